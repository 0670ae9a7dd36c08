// TCustomEdit: the edit control's text, caret, selection, layout, keys, mouse, clipboard and
// painting.
#include <climits>
#include <utility>

#include "platform/controls/StdCtrls.h"
#include "platform/core/AnsiText.h"
#include "platform/services/Clipboard.h"
#include "platform/windows/FormatRect.h"
#include "platform/windows/WinApi.h"

namespace qel {
namespace {

bool IsBreak(QChar c) { return c == u'\r' || c == u'\n'; }

// CR LF is one line break of two units.
int BreakLength(const QString& Text, int Index) {
  // The 0 for "no break here", also given at the end of the text, lets NextIndex use the result as
  // a condition.
  if (Index >= Text.size() || !IsBreak(Text[Index])) return 0;
  return Text[Index] == u'\r' && Index + 1 < Text.size() && Text[Index + 1] == u'\n' ? 2 : 1;
}

// Whether Index falls between the two units of one character (a surrogate pair or CR LF).
bool InsideCharacter(const QString& Text, int Index) {
  // Both ends of the text are boundaries. In "a\r\nb" only index 2 lies inside a character.
  if (Index <= 0 || Index >= Text.size()) return false;
  return (Text[Index].isLowSurrogate() && Text[Index - 1].isHighSurrogate()) ||
         (Text[Index - 1] == u'\r' && Text[Index] == u'\n');
}

// Counts code points, so a surrogate pair is one character and gets one password mask.
int Characters(const QString& Text) { return int(Text.toUcs4().size()); }

QString Cased(const QString& Text, TEditCharCase Case) {
  if (Case == ecUpperCase) return Text.toUpper();
  if (Case == ecLowerCase) return Text.toLower();
  return Text;
}

}  // namespace

TCustomEdit::TCustomEdit(TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(Left(), Top(), 121, 21);
  SetColor(clWindow);
  SetTabStop(true);
  SetCursor(crIBeam);
}

void TCustomEdit::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // The absence of this flag has two effects: TextLines wraps a multi-line edit, and Replace
  // refuses text too wide for a single-line one.
  Params.Style |= ES_AUTOHSCROLL;
  if (oemConvert_) Params.Style |= ES_OEMCONVERT;
  if (borderStyle_ == bsSingle) {
    if (Ctl3D()) Params.ExStyle |= WS_EX_CLIENTEDGE;
    else Params.Style |= WS_BORDER;
  }
}

void TCustomEdit::SetBorderStyle(TBorderStyle Value) {
  if (borderStyle_ == Value) return;
  borderStyle_ = Value;
  // CreateParams turns the border into window styles, so a window that already exists has to be
  // made again to show the change.
  if (HandleAllocated()) RecreateWnd();
}

void TCustomEdit::SetMaxLength(int Value) {
  maxLength_ = Value;
  // Zero or less means no limit, here as in Replace.
  if (Value > 0 && Text().size() > Value) SetText(Text().left(Value));
}

void TCustomEdit::SetPasswordChar(QChar Value) {
  passwordChar_ = Value;
  Invalidate();
}

// Text already there keeps its case; Replace applies the setting to what is inserted later.
void TCustomEdit::SetCharCase(TEditCharCase Value) { charCase_ = Value; }

void TCustomEdit::SetHideSelection(bool Value) {
  hideSelection_ = Value;
  Invalidate();
}

TRect TCustomEdit::EditRect() {
  TRect r = ClientRect();
  // The message carries a pointer to r, so a descendant that handles it can shrink the rectangle
  // in place for its frame. This class's own Dispatch leaves it as it is.
  Perform(WM_NCCALCSIZE, 0, reinterpret_cast<LPARAM>(&r));
  return r;
}

// ---------------------------------------------------------------------------------------------
// Layout

DWORD TCustomEdit::Style() {
  if (HandleAllocated()) return WindowStyle();
  // Before there is a window the style is worked out the way creation would do it, so the layout
  // can be asked for early.
  TCreateParams params;
  CreateParams(params);
  return params.Style;
}

TCanvas* TCustomEdit::MeasuringCanvas() {
  TCanvas* canvas = Canvas();
  canvas->SetFont(Font());
  return canvas;
}

// Never below 1, because callers divide by it.
int TCustomEdit::LineHeight() { return std::max(1, MeasuringCanvas()->TextHeight(QStringLiteral("Wg"))); }

// A formatting rectangle set by EM_SETRECT counts for a multi-line edit only, as on the system
// it comes from; by default the text keeps a pixel of air to the frame.
TRect TCustomEdit::FormatRect() {
  if (formatRect_ && Multiline()) return *formatRect_;
  TRect r = EditRect();
  r.Left += 1;
  r.Top += 1;
  return r;
}

// The margins (EM_SETMARGINS) inset the control's own rectangle. A formatting rectangle that
// its owner set is where the text goes as it stands: the owner placed it, margins included,
// and insetting it again would move the text off where the owner wants it.
TRect TCustomEdit::TextArea() {
  TRect r = FormatRect();
  if (formatRect_ && Multiline()) return r;
  r.Left += leftMargin_;
  r.Right -= rightMargin_;
  return r;
}

// Cuts the text at its breaks and, if it wraps, each stretch between them again. A line's End
// leaves out the break: "ab\r\ncd" gives {0, 2} and {4, 6}. At a wrap, End equals the next line's
// Start. A single-line edit is one line whatever the text holds.
std::vector<TCustomEdit::Line> TCustomEdit::TextLines() {
  const QString& text = Text();
  const int length = int(text.size());
  if (!Multiline()) return {{0, length}};
  const bool wrap = !(Style() & ES_AUTOHSCROLL);
  std::vector<Line> lines;
  int start = 0;
  while (true) {
    int end = start;
    while (end < length && !IsBreak(text[end])) ++end;
    // An empty paragraph skips the wrapping and still gets its own empty line.
    if (wrap && end > start) {
      const std::vector<int> starts = DrawTextLineStarts(MeasuringCanvas(), text.mid(start, end - start),
                                                         TextArea().Width(), DT_WORDBREAK | DT_NOPREFIX);
      // The starts count from the paragraph's beginning, so start is added to each; the last piece
      // runs to the paragraph's end.
      for (size_t i = 0; i < starts.size(); ++i)
        lines.push_back({start + starts[i], i + 1 < starts.size() ? start + starts[i + 1] : end});
    } else {
      lines.push_back({start, end});
    }
    // The test comes after the push, so empty text still gives one line and text ending in a break
    // gives an empty last line where the caret can stand.
    if (end >= length) break;
    start = end + BreakLength(text, end);
  }
  return lines;
}

int TCustomEdit::LineOf(const std::vector<Line>& Lines, int Index) const {
  int line = 0;
  while (line + 1 < int(Lines.size()) && Lines[line + 1].Start <= Index) ++line;
  return line;
}

// The width the text from From to To takes on screen; a password shows one mask per character.
int TCustomEdit::Advance(int From, int To) {
  const QString part = Text().mid(From, To - From);
  TCanvas* canvas = MeasuringCanvas();
  if (passwordChar_.isNull()) return canvas->TextWidth(part);
  return Characters(part) * canvas->TextWidth(QString(passwordChar_));
}

// The client x where the line's first character is drawn, with alignment and scrolling applied. In
// an area 100 wide, text of 40 is offset by 30 when centred and by 59 at the right. The pixel kept
// free at the right holds the caret: at offset 60 it would stand at 100, and KeepCaretInView would
// scroll. Text as wide as the area or wider is not aligned.
int TCustomEdit::LineLeft(const Line& L) {
  const TRect area = TextArea();
  const int width = Advance(L.Start, L.End);
  int offset = 0;
  if (width < area.Width()) {
    const DWORD align = Style() & (ES_CENTER | ES_RIGHT);
    if (align == ES_CENTER) offset = (area.Width() - width) / 2;
    else if (align == ES_RIGHT) offset = area.Width() - width - 1;
  }
  return area.Left + offset - scrollX_;
}

TPoint TCustomEdit::PosOf(int Index) {
  const std::vector<Line> lines = TextLines();
  const int line = LineOf(lines, Index);
  const Line& L = lines[line];
  // An index past the line's End, inside its break, is measured at End, so the break's own units
  // add no width.
  return {LineLeft(L) + Advance(L.Start, std::min(Index, L.End)), TextArea().Top + (line - topLine_) * LineHeight()};
}

// The character boundary nearest to a client point.
int TCustomEdit::CharAt(TPoint P) {
  const std::vector<Line> lines = TextLines();
  const int dy = P.Y - TextArea().Top;
  // Integer division rounds towards zero, so a point 3 pixels above the area would land in row 0;
  // the test sends it to the row above instead. The clamp below then keeps the row among the
  // existing lines.
  const int row = topLine_ + (dy < 0 ? -1 : dy / LineHeight());
  const Line& L = lines[std::clamp(row, 0, int(lines.size()) - 1)];
  const int left = LineLeft(L);
  int best = L.Start, bestDistance = INT_MAX;
  // Walks from boundary to boundary with NextIndex, so the answer never splits a surrogate pair.
  // On equal distances the earlier boundary stays, and the walk ends at the line's End, before any
  // break.
  for (int i = L.Start;; i = NextIndex(i)) {
    const int x = left + Advance(L.Start, i);
    if (std::abs(x - P.X) < bestDistance) {
      best = i;
      bestDistance = std::abs(x - P.X);
    } else if (x > P.X) {
      // Positions further along are taken to lie further right, so none after this one can be
      // nearer.
      break;
    }
    if (i >= L.End) break;
  }
  return best;
}

int TCustomEdit::NextIndex(int Index) const {
  const QString& text = Text();
  if (Index >= text.size()) return int(text.size());
  if (const int brk = BreakLength(text, Index)) return Index + brk;
  // A surrogate pair makes Index + 1 an inside position, and the step becomes 2.
  return InsideCharacter(text, Index + 1) ? Index + 2 : Index + 1;
}

int TCustomEdit::PriorIndex(int Index) const {
  if (Index <= 0) return 0;
  // In "a\r\nb", going back from 3 finds 2 inside the break and answers 1.
  return InsideCharacter(Text(), Index - 1) ? Index - 2 : Index - 1;
}

// ---------------------------------------------------------------------------------------------
// Caret, selection and scrolling

void TCustomEdit::SetSel(int Start, int End) {
  const QString& text = Text();
  const int length = int(text.size());
  // Limits an index to the text and moves one that splits a character back to that character's
  // start.
  auto snap = [&](int Index) {
    Index = std::clamp(Index, 0, length);
    return InsideCharacter(text, Index) ? Index - 1 : Index;
  };
  // A negative Start drops the selection and leaves the caret alone. A negative End stands for the
  // end of the text, so (0, -1) selects everything with the caret last.
  if (Start < 0) {
    anchor_ = caret_;
  } else {
    anchor_ = snap(Start);
    caret_ = snap(End < 0 ? length : End);
  }
  ScrollToCaret();
  Invalidate();
}

// The selection spans anchor_ to caret_, so leaving the anchor in place extends it. Unlike SetSel
// this does no snapping: Index must already be a character boundary within the text.
void TCustomEdit::MoveCaret(int Index, bool Extend) {
  caret_ = Index;
  if (!Extend) anchor_ = Index;
  ScrollToCaret();
  Invalidate();
}

void TCustomEdit::ScrollToCaret() {
  // The scroll position has to be settled first, because the bars show it.
  KeepCaretInView();
  UpdateScrollBars();
}

// Scrolls as little as it takes to show the caret: by lines in a multi-line edit, by pixels
// along a line that does not wrap.
void TCustomEdit::KeepCaretInView() {
  if (!HandleAllocated()) {
    scrollX_ = topLine_ = 0;
    return;
  }
  const std::vector<Line> lines = TextLines();
  const TRect area = TextArea();
  const int line = LineOf(lines, caret_);
  // At least one line, even in an area lower than a line; otherwise the clamp below would get a
  // lower bound above its upper one.
  const int shown = std::max(1, area.Height() / LineHeight());
  topLine_ = Multiline() ? std::clamp(topLine_, line - shown + 1, line) : 0;
  if (Multiline() && !(Style() & ES_AUTOHSCROLL)) {
    scrollX_ = 0;
    return;
  }
  const Line& L = lines[line];
  // LineLeft has already taken scrollX_ off, so adding it back gives the caret's distance from the
  // area's left edge as if nothing were scrolled.
  const int x = LineLeft(L) + scrollX_ - area.Left + Advance(L.Start, caret_);
  // With an area of 100 and the caret at 130, scrollX_ becomes 31, which puts the caret on the
  // last visible pixel, 99.
  if (x - scrollX_ >= area.Width()) scrollX_ = x - area.Width() + 1;
  if (x < scrollX_) scrollX_ = x;
}

// The scroll bars of the window style show how far the text reaches: the vertical one by
// lines, the horizontal one by pixels.
void TCustomEdit::UpdateScrollBars() {
  if (!HandleAllocated() || !(Style() & (WS_VSCROLL | WS_HSCROLL))) return;
  const std::vector<Line> lines = TextLines();
  const TRect area = TextArea();
  const auto set = [this](int Bar, int Max, int Page, int Pos) {
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMax = Max;
    info.nPage = UINT(std::max(1, Page));
    info.nPos = Pos;
    SetScrollInfo(Handle(), Bar, &info, true);
  };
  // The range ends at the last line's index, so 20 lines give a maximum of 19, and the page is the
  // number of whole lines that fit.
  if (Style() & WS_VSCROLL) set(SB_VERT, int(lines.size()) - 1, area.Height() / LineHeight(), topLine_);
  if (Style() & WS_HSCROLL) {
    int widest = 0;
    for (const Line& L : lines) widest = std::max(widest, Advance(L.Start, L.End));
    set(SB_HORZ, widest, area.Width(), scrollX_);
  }
}

// A scroll bar moved the text; the caret stays where it is.
void TCustomEdit::Scrolled(int Bar, int Code) {
  const bool vertical = Bar == SB_VERT;
  const int line = vertical ? 1 : LineHeight();
  const int page = vertical ? std::max(1, TextArea().Height() / LineHeight()) : TextArea().Width();
  // A reference, so the code below moves either the top line or the pixel offset.
  int& position = vertical ? topLine_ : scrollX_;
  switch (Code) {
    case SB_LINEUP: position -= line; break;
    case SB_LINEDOWN: position += line; break;
    case SB_PAGEUP: position -= page; break;
    case SB_PAGEDOWN: position += page; break;
    case SB_THUMBTRACK:
    // The thumb's place is read from the bar; the message's code is all that is passed in.
    case SB_THUMBPOSITION: position = ScrollBarValues(Bar).TrackPos(); break;
    default: return;
  }
  ScrollBarValues(Bar).SetPos(position);
  // Reading the value back keeps the text at the position the bar really took. ScrollToCaret is
  // not called here, as it would bring the view back to the caret and undo the scroll.
  position = ScrollBarValues(Bar).Pos();
  ScrollBarsChanged();
  Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Editing

// Replaces the text from Start to End by Insert as the user's edit: the case and the OEM code
// page apply, what goes past MaxLength is cut (never half a surrogate pair), and a single-line
// edit that does not scroll takes nothing it cannot show.
void TCustomEdit::Replace(int Start, int End, QString Insert) {
  // Typing, erasing, pasting and EM_REPLACESEL all come through here, so this one test guards the
  // text against each of them.
  if (readOnly_) return;
  // Case and code page go before the length check because they can change the length: "ß" in upper
  // case is "SS".
  Insert = Cased(Insert, charCase_);
  if (oemConvert_) Insert = AnsiToWide(WideToAnsi(Insert));
  const QString& text = Text();
  if (maxLength_ > 0) {
    // The replaced part gives its room back: with a limit of 10, a text of 8 and 3 selected, 10 -
    // 8 + 3 = 5 units may go in. Text already over the limit gives 0, not a negative room.
    int room = std::max(0, maxLength_ - int(text.size()) + (End - Start));
    if (room < Insert.size()) {
      if (room > 0 && Insert[room - 1].isHighSurrogate()) --room;
      Insert.truncate(room);
    }
  }
  // Nothing to insert and nothing to remove: leaving here avoids a change notice and keeps
  // modified_ as it was.
  if (Insert.isEmpty() && Start == End) return;
  QString changed = text;
  changed.replace(Start, End - Start, Insert);
  // Such an edit is refused whole, not shortened to fit.
  if (!Multiline() && !(Style() & ES_AUTOHSCROLL) &&
      MeasuringCanvas()->TextWidth(changed) > TextArea().Width())
    return;
  ChangeText(changed, Start + int(Insert.size()));
}

void TCustomEdit::ChangeText(const QString& Value, int Caret) {
  // The caret is set before SetText because the CM_TEXTCHANGED handler scrolls to it. While
  // editing_ is true, that handler neither moves the caret to the start nor clears modified_.
  anchor_ = caret_ = Caret;
  modified_ = true;
  editing_ = true;
  SetText(Value);
  editing_ = false;
}

void TCustomEdit::TypeChar(char16_t Key) {
  // Every character takes the waiting high half away, so it can pair only with the one that comes
  // directly after it.
  const char16_t high = std::exchange(pendingHigh_, 0);
  const int start = SelStart(), end = start + SelLength();
  switch (Key) {
    case 0x03:  // Ctrl+C
      // Sent as messages rather than called directly, so a descendant that handles WM_COPY,
      // WM_PASTE or WM_CUT sees the keys too.
      Perform(WM_COPY, 0, 0);
      return;
    case 0x16:  // Ctrl+V
      Perform(WM_PASTE, 0, 0);
      return;
    case 0x18:  // Ctrl+X
      Perform(WM_CUT, 0, 0);
      return;
    case VK_BACK:
      EraseBack();
      return;
    case u'\r':
      if (Multiline()) Replace(start, end, QStringLiteral("\r\n"));
      return;
    case u'\t':
      if (Multiline()) Replace(start, end, QStringLiteral("\t"));
      return;
    default:
      break;
  }
  // Control characters not handled above are dropped.
  if (Key < 0x20) return;
  if (QChar::isHighSurrogate(Key)) {
    pendingHigh_ = Key;  // the low half follows in the next WM_CHAR
    return;
  }
  if (QChar::isLowSurrogate(Key)) {
    // U+1F600 arrives as D83D and then DE00 and goes in as one edit, so the length limit cannot
    // part the halves. A low half with no high one before it is ignored.
    if (high) Replace(start, end, QString(QChar(high)) + QChar(Key));
    return;
  }
  Replace(start, end, QString(QChar(Key)));
}

void TCustomEdit::KeyCommand(WORD Key) {
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const bool ctrl = GetKeyState(VK_CONTROL) < 0;
  const bool multi = Multiline();
  // With a single line there is nothing above or below, so Up and Down act as Left and Right.
  if (!multi && (Key == VK_UP || Key == VK_DOWN)) Key = Key == VK_UP ? VK_LEFT : VK_RIGHT;
  switch (Key) {
    case VK_LEFT:
    case VK_RIGHT: {
      const bool right = Key == VK_RIGHT;
      // Without Shift, an arrow key first collapses a selection to the side it points to, and the
      // caret goes no further.
      if (!shift && SelLength() > 0) MoveCaret(right ? SelStart() + SelLength() : SelStart(), false);
      else MoveCaret(right ? NextIndex(caret_) : PriorIndex(caret_), shift);
      return;
    }
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
      if (!multi) return;
      const int lh = LineHeight();
      const int page = std::max(1, TextArea().Height() / lh);
      const int step = Key == VK_UP ? -1 : Key == VK_DOWN ? 1 : Key == VK_PRIOR ? -page : page;
      const std::vector<Line> lines = TextLines();
      const int line = LineOf(lines, caret_);
      // The limits keep the caret on its line when Up is pressed on the first or Down on the last.
      const int target = std::clamp(line + step, 0, int(lines.size()) - 1);
      const TPoint p = PosOf(caret_);
      // The move goes by pixels: the caret keeps its x and CharAt picks the nearest boundary
      // there, so a shorter line gives its end and proportional fonts keep the visual column.
      MoveCaret(CharAt({p.X, p.Y + (target - line) * lh}), shift);
      return;
    }
    case VK_HOME:
    case VK_END: {
      const bool home = Key == VK_HOME;
      // Home and End reach the ends of the whole text here; otherwise they stop at the ends of the
      // displayed line, which may be one piece of a wrapped paragraph.
      if (!multi || ctrl) {
        MoveCaret(home ? 0 : int(Text().size()), shift);
        return;
      }
      const std::vector<Line> lines = TextLines();
      const Line& L = lines[LineOf(lines, caret_)];
      MoveCaret(home ? L.Start : L.End, shift);
      return;
    }
    case VK_DELETE:
      if (shift) Perform(WM_CUT, 0, 0);
      else EraseForward();
      return;
    case VK_INSERT:
      if (shift) Perform(WM_PASTE, 0, 0);
      else if (ctrl) Perform(WM_COPY, 0, 0);
      return;
    case 'A':
      // Ctrl+A selects the whole text, as the system's edit controls do, so that what is typed
      // next replaces it.
      if (ctrl && GetKeyState(VK_MENU) >= 0) SelectAll();
      return;
    default:
      return;
  }
}

void TCustomEdit::EraseBack() {
  if (SelLength() > 0) ClearSel();
  else if (caret_ > 0) Replace(PriorIndex(caret_), caret_, QString());
}

void TCustomEdit::EraseForward() {
  if (SelLength() > 0) ClearSel();
  else if (caret_ < Text().size()) Replace(caret_, NextIndex(caret_), QString());
}

// A password never leaves the edit through the clipboard.
void TCustomEdit::CopySelection() {
  if (SelLength() > 0 && passwordChar_.isNull()) Clipboard()->SetAsText(SelText());
}

// A single-line edit takes the clipboard's first line.
void TCustomEdit::Paste() {
  QString text = Clipboard()->AsText();
  if (!Multiline()) {
    // Without a break find_if answers the end, and truncate then changes nothing.
    const qsizetype end = std::find_if(text.begin(), text.end(), IsBreak) - text.begin();
    text.truncate(end);
  }
  Replace(SelStart(), SelStart() + SelLength(), text);
}

void TCustomEdit::ClearSel() { Replace(SelStart(), SelStart() + SelLength(), QString()); }

void TCustomEdit::NotifyParent(WORD Code) {
  if (!HandleAllocated()) return;
  const LPARAM window = reinterpret_cast<LPARAM>(Handle());
  // The parent hears of the change as WM_COMMAND. An edit without a parent sends itself
  // CN_COMMAND, the message that Dispatch turns into Change.
  if (Parent()) Parent()->Perform(WM_COMMAND, MAKEWPARAM(0, Code), window);
  else Perform(CN_COMMAND, MAKEWPARAM(0, Code), window);
}

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

void TCustomEdit::DoEnter() {
  // Entering by the keyboard selects everything; a click places the caret instead.
  if (autoSelect_ && !Multiline() && GetKeyState(VK_LBUTTON) >= 0) SelectAll();
  // Runs after the selection is made, so whatever the inherited method triggers can still change
  // it.
  TCustomControl::DoEnter();
}

// ---------------------------------------------------------------------------------------------
// Mouse

void TCustomEdit::MouseSelect(UINT Msg, int X, int Y) {
  const int at = CharAt({X, Y});
  if (Msg == WM_LBUTTONDOWN) {
    if (!Focused() && CanFocus()) SetFocus();
    MoveCaret(at, GetKeyState(VK_SHIFT) < 0);
    return;
  }
  if (Msg == WM_MOUSEMOVE) {
    // Dragging keeps the anchor from the button press and moves only the caret; without the
    // capture or the button the pointer just passes over.
    if (MouseCapture() && GetKeyState(VK_LBUTTON) < 0) MoveCaret(at, true);
    return;
  }
  // A double click selects the word under the pointer.
  const QString& text = Text();
  // Anything but white space counts as part of a word, punctuation included. In "one two", a
  // double click at 5 selects from 4 to 7.
  auto inWord = [&](int i) { return !text[i].isSpace(); };
  int start = at, end = at;
  while (start > 0 && inWord(start - 1)) --start;
  while (end < text.size() && inWord(end)) ++end;
  SetSel(start, end);
}

// ---------------------------------------------------------------------------------------------
// Painting

void TCustomEdit::PaintSelection(TCanvas* C, const Line& L, int Y) {
  if (SelLength() == 0 || (hideSelection_ && !Focused())) return;
  // Limits the selection to this line, since Paint calls this for each visible line; lines without
  // a selected part leave just below.
  const int from = std::max(SelStart(), L.Start), to = std::min(SelStart() + SelLength(), L.End);
  if (from >= to) return;
  const int left = LineLeft(L) + Advance(L.Start, from);
  TRect r{left, Y, LineLeft(L) + Advance(L.Start, to), Y + LineHeight()};
  // Only the filled rectangle is cut to the text area. The text is still drawn from left, so a
  // selection scrolled partly out of view keeps its characters in place.
  IntersectRect(r, r, TextArea());
  const QString shown = passwordChar_.isNull() ? Text().mid(from, to - from)
                                               : QString(Characters(Text().mid(from, to - from)), passwordChar_);
  C->Brush().SetStyle(bsSolid);
  C->Brush().SetColor(clHighlight);
  const TColor textColor = C->Font().Color();
  C->Font().SetColor(clHighlightText);
  C->TextRect(r, left, Y, shown);
  C->Font().SetColor(textColor);
}

void TCustomEdit::Paint() {
  TCanvas* canvas = Canvas();
  canvas->Brush().SetStyle(bsSolid);
  canvas->Brush().SetColor(Color());
  canvas->FillRect(ClientRect());
  canvas->SetFont(Font());
  if (!Enabled()) canvas->Font().SetColor(clGrayText);
  const TRect area = TextArea();
  const int lh = LineHeight();
  const std::vector<Line> lines = TextLines();
  for (int i = topLine_; i < int(lines.size()); ++i) {
    const int y = area.Top + (i - topLine_) * lh;
    // The first line that starts below the area ends the loop; one that is partly visible is still
    // drawn and clipped by TextRect.
    if (y >= area.Bottom) break;
    const Line& L = lines[i];
    const QString part = Text().mid(L.Start, L.End - L.Start);
    // Set again for every line because PaintSelection leaves the brush solid, and the text goes
    // over the background that is already filled.
    canvas->Brush().SetStyle(bsClear);
    canvas->TextRect(area, LineLeft(L), y, passwordChar_.isNull() ? part : QString(Characters(part), passwordChar_));
    PaintSelection(canvas, L, y);
  }
  // The caret is a line drawn in the font's colour, shown only with the focus and when nothing is
  // selected.
  if (Focused() && SelLength() == 0) {
    const TPoint p = PosOf(caret_);
    canvas->Pen().SetColor(canvas->Font().Color());
    canvas->MoveTo(p.X, p.Y);
    canvas->LineTo(p.X, p.Y + lh);
  }
  // Sent last, so that a frame painted by a descendant lies over the text; this class ignores the
  // message.
  Perform(WM_NCPAINT, 1, 0);
}

// ---------------------------------------------------------------------------------------------
// Messages

void TCustomEdit::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_NCCALCSIZE:
    case WM_NCPAINT:
      return;  // no frame of its own
    case CM_TEXTCHANGED:
      TCustomControl::Dispatch(Message);
      if (!editing_) {
        // Text set from outside: the caret goes to the start and the text counts as unchanged.
        anchor_ = caret_ = 0;
        modified_ = false;
      }
      // Both kinds of change can alter the lines, so the view and the scroll bars are worked out
      // again before the owner is told.
      ScrollToCaret();
      NotifyParent(EN_CHANGE);
      return;
    case CN_COMMAND:
      if (HIWORD(Message.WParam) == EN_CHANGE) Change();
      return;
    case WM_SIZE:
      TCustomControl::Dispatch(Message);
      // A new width can wrap the text differently, so this follows the inherited handling of the
      // size.
      ScrollToCaret();
      return;
    case WM_VSCROLL:
    case WM_HSCROLL:
      Scrolled(Message.Msg == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(Message.WParam));
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // A high surrogate typed before the focus changed must not pair with a character typed after
      // it.
      pendingHigh_ = 0;
      TCustomControl::Dispatch(Message);
      Invalidate();
      return;
    default:
      TCustomControl::Dispatch(Message);
  }
}

// The edit's own window procedure: what a descendant's handlers pass on ends here.
void TCustomEdit::DefaultHandler(TMessage& Message) {
  switch (Message.Msg) {
    case WM_KEYDOWN:
      KeyCommand(WORD(Message.WParam));
      return;
    case WM_CHAR:
      TypeChar(char16_t(Message.WParam));
      return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
      MouseSelect(Message.Msg, GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
      TCustomControl::DefaultHandler(Message);
      return;
    case WM_GETDLGCODE:
      // A multi-line edit asks for all keys, so Enter and Tab reach TypeChar instead of working
      // the dialog.
      Message.Result = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL | (Multiline() ? DLGC_WANTALLKEYS : 0);
      return;
    case WM_CUT:
      // Only what can go from the text goes to the clipboard.
      if (!passwordChar_.isNull() || readOnly_) return;
      // Copying has to come first, since ClearSel removes the selected text.
      CopySelection();
      ClearSel();
      return;
    case WM_COPY:
      CopySelection();
      return;
    case WM_PASTE:
      Paste();
      return;
    case WM_CLEAR:
      ClearSel();
      return;
    case EM_REPLACESEL:
      // LParam points to a QString here, not to a character buffer, and the string has to live
      // until the call returns.
      Replace(SelStart(), SelStart() + SelLength(), *reinterpret_cast<const QString*>(Message.LParam));
      return;
    case EM_GETSEL:
      AnswerGetSel(Message, DWORD(SelStart()), DWORD(SelStart() + SelLength()));
      return;
    case EM_SETSEL:
      // The conversion through a signed type keeps a start of -1 negative, which SetSel takes as
      // "drop the selection".
      SetSel(int(std::intptr_t(Message.WParam)), int(Message.LParam));
      return;
    case EM_GETRECT:
    case EM_SETRECT:
    case EM_SETRECTNP:
      // The view is laid out and drawn again only when the helper answers true.
      if (!AnswerFormatRect(Message, formatRect_, [this] { return FormatRect(); })) return;
      ScrollToCaret();
      Invalidate();
      return;
    case EM_SETMARGINS:
      // Both margins travel in one LParam, the left in its low word and the right in its high
      // word; a side whose flag is not set keeps its margin.
      if (Message.WParam & EC_LEFTMARGIN) leftMargin_ = LOWORD(std::uintptr_t(Message.LParam));
      if (Message.WParam & EC_RIGHTMARGIN) rightMargin_ = HIWORD(std::uintptr_t(Message.LParam));
      ScrollToCaret();
      Invalidate();
      return;
    case EM_GETMARGINS:
      Message.Result = MAKELPARAM(leftMargin_, rightMargin_);
      return;
    case EM_GETMODIFY:
      Message.Result = modified_;
      return;
    case EM_SETMODIFY:
      modified_ = Message.WParam != 0;
      return;
    case EM_SETREADONLY:
      readOnly_ = Message.WParam != 0;
      Message.Result = 1;
      return;
    case EM_POSFROMCHAR: {
      const int index = int(Message.WParam);
      // The index just past the last character is valid and gives the caret's place at the end of
      // the text.
      if (index < 0 || index > Text().size()) {
        Message.Result = -1;
        return;
      }
      const TPoint p = PosOf(index);
      Message.Result = MAKELPARAM(p.X, p.Y);
      return;
    }
    case EM_CHARFROMPOS: {
      const int index = CharAt({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)});
      // The low word holds the character index and the high word its line, both counted from 0.
      Message.Result = MAKELPARAM(index, LineOf(TextLines(), index));
      return;
    }
    default:
      TCustomControl::DefaultHandler(Message);
  }
}

}  // namespace qel
