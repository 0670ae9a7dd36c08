#pragma once
// The properties dialog of a printer's driver: one list of choices for each setting the driver
// offers. It edits its own copy of the settings; whoever opens it takes them after OK.
#include <QString>
#include <vector>

#include "platform/printing/PrinterOptions.h"
#include "platform/windows/Forms.h"

namespace qel {

class TButton;
class TComboBox;
class TLabel;

class TfrmPrinterProperties : public TForm {
 public:
  TfrmPrinterProperties(TComponent* AOwner, const QString& PrinterName, TPrinterOptions Options);
  ~TfrmPrinterProperties() override;

  // The settings as the lists show them now.
  TPrinterOptions Options() const;

  std::vector<TLabel*> Labels;
  std::vector<TComboBox*> Choices;  // one for each setting, in the driver's order
  TButton *Button1 = nullptr, *Button2 = nullptr;

 private:
  TPrinterOptions options_;
};

}  // namespace qel
