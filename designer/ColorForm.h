#pragma once
// TfrmColor: the borderless palette that drops from a colour button: a default-colour bar and 40
// swatches in 5 rows of 8. It tells its owner what happened through three messages, WParam the
// popup: a choice (LParam the colour), Esc, and the loss of the keyboard focus (LParam the
// window that takes it).
#include <array>

#include "platform/windows/Forms.h"

namespace qel {

class TPanel;
class TSpeedButton;

constexpr UINT WM_COLOR_DEACTIVE = 0x7E9;
constexpr UINT WM_COLOR_CANCEL = 0x7EA;
constexpr UINT WM_COLOR_CHOSEN = 0x7EB;

class TfrmColor : public TForm {
 public:
  explicit TfrmColor(TComponent* AOwner);

  // Any of the 41 buttons: the colour at the middle of its glyph goes to the owner.
  void btnDefaultClick(TSpeedButton* Button);
  // Paints the default bar's glyph in Color inside its frame.
  void SetDefaultBarColor(TColor Color);

  TPanel* Bar;
  TSpeedButton* btnDefault;
  std::array<TSpeedButton*, 40> Swatches{};

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Dispatch(TMessage& Message) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;

 private:
  void Tell(UINT Msg, LPARAM LParam);
};

}  // namespace qel
