/*
 * Parse turns the mask into positions_, one entry for each character the edit shows, so an index
 * into the shown text is also an index into positions_. SetEditText and SetText rebuild the whole
 * shown text from those entries. Typing, pasting and deleting work on a copy instead: Blanked
 * clears a range, Put places a character and moves the caret, and ChangeText receives the result.
 * The key and message handlers step in only while a mask is set and leave the rest to TCustomEdit.
 */
#include "platform/controls/Mask.h"

#include <algorithm>

#include "platform/services/Clipboard.h"

namespace qel {
namespace {

// The parts of "mask;save-literals;blank" at the semicolons that no backslash escapes.
QStringList MaskParts(const QString& Value) {
  // Starting with one empty part means parts[0] exists even for an empty mask.
  QStringList parts(1);
  for (int i = 0; i < Value.size(); ++i) {
    if (Value[i] == u'\\' && i + 1 < Value.size()) {
      // The backslash stays with its character, because Parse resolves the escape later.
      parts.back() += Value.mid(i, 2);
      ++i;
    } else if (Value[i] == u';') {
      parts << QString();
    } else {
      parts.back() += Value[i];
    }
  }
  return parts;
}

// QChar converts one character to exactly one, so the shown text keeps its one character per
// position.
QChar Cased(QChar C, TEditCharCase Case) {
  if (Case == ecUpperCase) return C.toUpper();
  if (Case == ecLowerCase) return C.toLower();
  return C;
}

}  // namespace

TCustomMaskEdit::TCustomMaskEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}

void TCustomMaskEdit::Parse(const QString& Mask) {
  positions_.clear();
  TEditCharCase letterCase = ecNormal;
  for (int i = 0; i < Mask.size(); ++i) {
    const QChar c = Mask[i];
    // Tested before the single '<' and '>', which would otherwise read "<>" as lower and then
    // upper case.
    if (c == u'<' && i + 1 < Mask.size() && Mask[i + 1] == u'>') {
      letterCase = ecNormal;
      ++i;
    } else if (c == u'>') {
      letterCase = ecUpperCase;
    } else if (c == u'<') {
      letterCase = ecLowerCase;
    } else if (c == u'\\' && i + 1 < Mask.size()) {
      // The escaped character skips the tests above and below: "\0" gives a literal 0. A backslash
      // that ends the mask becomes a literal itself.
      positions_.push_back({QChar(), Mask[++i], letterCase});
    } else if (QStringLiteral("09#LlAaCc").contains(c)) {
      positions_.push_back({c, QChar(), letterCase});
    } else {
      positions_.push_back({QChar(), c, letterCase});
    }
  }
}

void TCustomMaskEdit::SetEditMask(const QString& Value) {
  // Text() depends on positions_, saveLiterals_ and blank_, so it is read under the old mask
  // before any of them changes.
  const QString saved = Text();
  editMask_ = Value;
  const QStringList parts = MaskParts(Value);
  Parse(parts[0]);
  // Only an exact "0" turns this off; a missing or empty part keeps the literals.
  saveLiterals_ = parts.size() < 2 || parts[1] != QStringLiteral("0");
  blank_ = parts.size() > 2 && !parts[2].isEmpty() ? parts[2][0] : QChar(u'_');
  SetText(saved);
}

// A position takes one UTF-16 character; half a surrogate pair never goes in.
bool TCustomMaskEdit::Accepts(const Position& P, QChar C) const {
  if (C.isSurrogate() || C.unicode() < 0x20) return false;
  switch (P.Kind.unicode()) {
    case u'0':
    case u'9':
      return C.isDigit();
    case u'#':
      return C.isDigit() || C == u'+' || C == u'-';
    case u'L':
    case u'l':
      return C.isLetter();
    case u'A':
    case u'a':
      return C.isLetterOrNumber();
    default:
      // C and c end here, and so do literals, whose answer SetEditText ignores.
      return true;
  }
}

// The first position at or after From that takes input; the mask's length when none does.
int TCustomMaskEdit::NextInput(int From) const {
  while (From < int(positions_.size()) && positions_[From].Kind.isNull()) ++From;
  return From;
}

// The last position before From that takes input; -1 when none does.
int TCustomMaskEdit::PriorInput(int From) const {
  // Steps back before it looks, so From itself is never the answer and From 0 gives -1.
  do --From;
  while (From >= 0 && positions_[From].Kind.isNull());
  return From;
}

QString TCustomMaskEdit::Blanked(QString Shown, int From, int To) const {
  // Literals inside the range stay, and an empty range returns the text unchanged, so callers need
  // not test for a selection.
  for (int i = From; i < To && i < Shown.size(); ++i)
    if (!positions_[i].Kind.isNull()) Shown[i] = blank_;
  return Shown;
}

// Puts C at the next input position from Caret; a literal of the run before that position
// is taken as typed and steps over it.
bool TCustomMaskEdit::Put(QString& Shown, int& Caret, QChar C) const {
  const int at = NextInput(Caret);
  // Put leaves the caret past the literals, yet the user may still type them. With "(000) 000",
  // the third digit moves the caret to 6; a ')' typed there is found at 4, where the run starts,
  // and the caret stays at 6.
  int run = at;
  while (run > 0 && positions_[run - 1].Kind.isNull()) --run;
  for (int k = std::min(run, Caret); k < at; ++k) {
    if (positions_[k].Literal == C) {
      Caret = at;
      return true;
    }
  }
  // The bound is tested first, since NextInput returns the mask's length when no input position is
  // left.
  if (at >= int(positions_.size()) || !Accepts(positions_[at], C)) return false;
  Shown[at] = Cased(C, positions_[at].Case);
  Caret = NextInput(at + 1);
  return true;
}

void TCustomMaskEdit::SetShown(const QString& Value) {
  TCustomEdit::SetText(Value);
  // Text set by code becomes the text Reset returns to; typed changes go through ChangeText
  // instead.
  oldValue_ = Value;
}

void TCustomMaskEdit::SetEditText(const QString& Value) {
  if (!IsMasked()) {
    SetShown(Value);
    return;
  }
  QString shown;
  for (int i = 0; i < int(positions_.size()); ++i) {
    const Position& p = positions_[i];
    // A space is how the saved form writes a blank.
    const QChar c = i < Value.size() ? Value[i] : blank_;
    // Value is read position by position: with "00/00", "1x-345" shows as "1_/34". The refused x
    // leaves a blank, the mask's own literal replaces '-', and the surplus 5 is dropped.
    const bool typed = c != blank_ && c != u' ' && Accepts(p, c);
    shown += p.Kind.isNull() ? p.Literal : typed ? Cased(c, p.Case) : blank_;
  }
  SetShown(shown);
}

QString TCustomMaskEdit::Text() const {
  if (!IsMasked()) return EditText();
  QString saved;
  const QString& shown = EditText();
  for (int i = 0; i < int(positions_.size()) && i < shown.size(); ++i) {
    if (positions_[i].Kind.isNull()) {
      if (saveLiterals_) saved += shown[i];
    } else {
      // With "00/00" showing "1_/34", the result is "1 /34", or "1 34" when literals are not
      // saved.
      saved += shown[i] == blank_ ? QChar(u' ') : shown[i];
    }
  }
  return saved;
}

void TCustomMaskEdit::SetText(const QString& Value) {
  if (!IsMasked() || saveLiterals_) {
    SetEditText(Value);
    return;
  }
  // The saved form holds the input positions only.
  QString shown;
  int next = 0;
  // Only input positions use up a character of Value, so "1 34" under "00/00" becomes "1 /34",
  // which SetEditText then checks and turns into "1_/34".
  for (const Position& p : positions_) shown += p.Kind.isNull() ? p.Literal : next < Value.size() ? Value[next++] : blank_;
  SetEditText(shown);
}

void TCustomMaskEdit::Reset() {
  if (!Modified()) return;
  SetShown(oldValue_);
  SetModified(false);
}

void TCustomMaskEdit::DoEnter() {
  oldValue_ = EditText();
  TCustomEdit::DoEnter();
}

// ---------------------------------------------------------------------------------------------
// Keys and the clipboard

void TCustomMaskEdit::Type(char16_t Key) {
  const int start = SelStart(), end = start + SelLength();
  if (Key == VK_BACK) {
    // Without a selection, Backspace jumps over literals: at caret 3 in "00/00" it blanks position
    // 1 and puts the caret there.
    const int at = start == end ? PriorInput(start) : start;
    if (at >= 0) ChangeText(Blanked(EditText(), at, start == end ? at + 1 : end), at);
    return;
  }
  QString shown = Blanked(EditText(), start, end);
  int caret = start;
  // The selection is blanked in the copy only, so a refused key leaves the edit as it was.
  if (!Put(shown, caret, QChar(Key))) return;
  if (shown != EditText()) ChangeText(shown, caret);
  else SetSel(caret, caret);
}

// Does not look at ReadOnly itself; callers must do so first.
void TCustomMaskEdit::BlankSelection() {
  if (SelLength() > 0) ChangeText(Blanked(EditText(), SelStart(), SelStart() + SelLength()), SelStart());
}

// The clipboard's characters go in as if typed, up to the first one the mask refuses.
void TCustomMaskEdit::PasteMasked() {
  QString shown = Blanked(EditText(), SelStart(), SelStart() + SelLength());
  int caret = SelStart();
  for (QChar c : Clipboard()->AsText()) {
    if (!Put(shown, caret, c)) break;
  }
  // The caret test catches a paste that changes no character but still moves on, such as one that
  // repeats what is shown.
  if (shown != EditText() || caret != SelStart()) ChangeText(shown, caret);
}

void TCustomMaskEdit::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomEdit::KeyDown(Key, Shift);
  if (!IsMasked() || Key != VK_DELETE || Shift.Contains(ssShift) || Shift.Contains(ssCtrl)) return;
  // Cleared before the read-only test, so a read-only edit swallows the key too.
  Key = 0;
  if (ReadOnly()) return;
  if (SelLength() > 0) {
    BlankSelection();
    return;
  }
  // Delete blanks the next input position but leaves the caret: at 2 in "00/00" it blanks 3 and
  // stays at 2.
  const int at = NextInput(SelStart());
  if (at < int(positions_.size())) ChangeText(Blanked(EditText(), at, at + 1), SelStart());
}

void TCustomMaskEdit::KeyPress(char16_t& Key) {
  TCustomEdit::KeyPress(Key);
  if (!IsMasked() || Key == 0) return;
  // The clipboard keys and the control characters keep their meaning; what is typed is ours.
  if (Key != VK_BACK && Key < 0x20) return;
  if (!ReadOnly()) Type(Key);
  Key = 0;
}

void TCustomMaskEdit::Dispatch(TMessage& Message) {
  if (!IsMasked()) {
    TCustomEdit::Dispatch(Message);
    return;
  }
  switch (Message.Msg) {
    case WM_PASTE:
      if (!ReadOnly()) PasteMasked();
      return;
    case WM_CUT:
      // With a password character set, the whole cut is refused, so hidden text does not reach the
      // clipboard.
      if (ReadOnly() || !PasswordChar().isNull()) return;
      // The copy must come first; after blanking, the selection would hold only blanks and
      // literals.
      Perform(WM_COPY, 0, 0);
      BlankSelection();
      return;
    case WM_CLEAR:
      if (!ReadOnly()) BlankSelection();
      return;
    default:
      TCustomEdit::Dispatch(Message);
  }
}

}  // namespace qel
