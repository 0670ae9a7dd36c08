#pragma once
// TfrmAbout: names the component library and its version.
#include "platform/windows/Forms.h"

namespace qel {

class TButton;
class TImage;
class TLabel;

class TfrmAbout : public TForm {
 public:
  explicit TfrmAbout(TComponent* AOwner);
  TImage* Image1;
  TLabel* lblVersion;  // "QelLib V " and the grid's version
  TButton* btnOK;
};

}  // namespace qel
