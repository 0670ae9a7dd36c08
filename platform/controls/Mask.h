#pragma once
// An edit that holds its text to a mask. EditMask is "mask;save-literals;blank", the last two
// parts optional. In the mask, 0 is a required digit and 9 an optional one, # an optional digit
// or sign, L and l a letter, A and a a letter or digit, C and c any character (capitals
// required, small letters optional); > turns what follows to upper case, < to lower case, <>
// leaves it as typed; \ makes the next character a literal, and every other character is a
// literal. Save-literals "0" leaves the literals out of Text; blank (default "_") fills the
// positions nobody typed yet. The edit always shows the whole mask: a typed character
// overwrites the next position it fits, literals are stepped over, and Backspace, Delete, cut
// and clear blank positions instead of closing the gap. Without a mask it is a plain edit.
#include <QString>
#include <vector>

#include "platform/controls/StdCtrls.h"

namespace qel {

class TCustomMaskEdit : public TCustomEdit {
 public:
  explicit TCustomMaskEdit(TComponent* AOwner);

  const QString& EditMask() const { return editMask_; }
  void SetEditMask(const QString& Value);
  bool IsMasked() const { return !positions_.empty(); }
  // The text as shown: literals and blanks included.
  const QString& EditText() const { return TControl::Text(); }
  void SetEditText(const QString& Value);
  // The text as the mask saves it: literals only when the mask saves them, blanks as spaces.
  // Setting it reads a text of that form.
  QString Text() const;
  void SetText(const QString& Value);
  // Back to the text it had when it was set or entered, when the user changed it since.
  void Reset();

 protected:
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char16_t& Key) override;
  void Dispatch(TMessage& Message) override;
  void DoEnter() override;

 private:
  struct Position {
    QChar Kind;  // the mask character, or null for a literal
    QChar Literal;
    TEditCharCase Case = ecNormal;
  };
  void Parse(const QString& Mask);
  bool Accepts(const Position& P, QChar C) const;
  int NextInput(int From) const;
  int PriorInput(int From) const;
  QString Blanked(QString Shown, int From, int To) const;
  bool Put(QString& Shown, int& Caret, QChar C) const;
  void SetShown(const QString& Value);
  void Type(char16_t Key);
  void BlankSelection();
  void PasteMasked();
  QString editMask_;
  std::vector<Position> positions_;
  bool saveLiterals_ = true;
  QChar blank_ = u'_';
  QString oldValue_;
};

}  // namespace qel
