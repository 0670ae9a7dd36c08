/*
 * Draws application hints as a plain box or a balloon with a tail, holding text and an optional
 * icon, and lets a settings component install that window for the whole application. Each
 * activation looks up the settings on the main form, measures the text, picks a side of the point,
 * paints into an offscreen bitmap, cuts the window to the painted shape and shows it; Paint only
 * copies that bitmap. With a positive pause a posted message then starts a timer and a message
 * watcher, and EndLoop takes both down. Changing the settings component's font makes the
 * application rebuild its hint window.
 */
#include "graphics/Qel_Hint.h"

#include <QRegularExpression>
#include <algorithm>

#include "graphics/QelUtilsCanvas.h"
#include "platform/drawing/Regions.h"
#include "platform/services/Resources.h"
#include "platform/windows/Forms.h"
#include "platform/windows/MessageWatch.h"
#include "platform/windows/WinApi.h"

namespace qel {

namespace {

// Height added to a balloon's window above or below its body, where the tail is drawn.
constexpr int TailStrip = 16;
constexpr std::uintptr_t HideTimer = 1;

// Lines as a string list reads them: CR LF, LF or CR ends a line; a final break adds none.
// Splitting the UTF-16 text directly keeps every character.
QStringList SplitLines(const QString& Text) {
  // CR LF stands first in the pattern so that the pair counts as one break and not as two.
  static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
  QStringList lines = Text.split(breaks);
  // The text "a", CR LF, "b", CR LF splits into three parts, the last one empty, and gives two
  // lines. An empty text splits into one empty part and gives no line at all.
  if (lines.size() > 1 && lines.last().isEmpty()) lines.removeLast();
  if (Text.isEmpty()) lines.clear();
  return lines;
}

// Win32 draws TColor bytes wrapping within each channel.
TColor KeyColourOf(TColor Border) {
  // The result differs from the border in every channel, so the area around the shape can be told
  // from its outline. Black gives (1, 2, 3) and white wraps to (0, 1, 2).
  const TColor rgb = ColorToRGB(Border);
  return RGB((GetRValue(rgb) + 1) & 0xFF, (GetGValue(rgb) + 2) & 0xFF, (GetBValue(rgb) + 3) & 0xFF);
}

// Keys, commands, mouse buttons, the wheel and activation changes end the hint at once. Plain
// mouse moves are left out because WatchMessage first checks which control they are over.
bool EndsHintLoop(UINT Msg) {
  return (Msg >= WM_KEYDOWN && Msg <= 0x108) || Msg == WM_COMMAND || Msg == WM_NCMOUSEMOVE ||
         (Msg >= WM_LBUTTONDOWN && Msg <= WM_MOUSEWHEEL) || Msg == CM_ACTIVATE || Msg == CM_DEACTIVATE ||
         Msg == CM_APPKEYDOWN || Msg == CM_APPSYSCOMMAND;
}

// In the form designer a new hint shows the information icon, when the application has one.
void LoadDesignIcon(const TComponent& Component, TBitmap& Graphic) {
  if (Component.ComponentState().Contains(csDesigning) && HasBitmapResource(QStringLiteral("INFO")))
    LoadBitmapResource(QStringLiteral("INFO"), Graphic);
}

// How far the cursor reaches below its hot spot. The cursor's mask is not readable here, so the
// system cursor height stands in for it.
int CursorExtent() { return GetSystemMetrics(SM_CYCURSOR); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// TVumiHint

TVumiHint::TVumiHint(TComponent* AOwner) : THintWindow(AOwner), graphic_(std::make_unique<TBitmap>()) {
  TControlStyle style = ControlStyle();
  style.Exclude(csOpaque);
  SetControlStyle(style);
  Canvas()->Brush().SetStyle(bsClear);
  // The handler is attached before the icon is loaded, so the icon gets its transparent colour
  // too.
  graphic_->OnChange = [this](TObject* Sender) { GraphicChange(Sender); };
  LoadDesignIcon(*this, *graphic_);
}

TVumiHint::~TVumiHint() {
  // The watcher's callback holds this object, so it has to be removed before the object goes.
  // OnHide isn't fired during destruction.
  EndLoop(false);
  graphic_->OnChange = nullptr;
}

void TVumiHint::CreateParams(TCreateParams& Params) {
  THintWindow::CreateParams(Params);
  // The border is part of the painted bitmap, and a window border would follow the rectangle
  // instead of the balloon.
  Params.Style &= ~WS_BORDER;
  Params.WindowClass.style |= CS_SAVEBITS;
}

void TVumiHint::Paint() {
  // Before the first activation there is no bitmap and nothing is painted.
  if (bitmap_ && !bitmap_->Empty())
    BitBlt(Canvas(), 0, 0, bitmap_->Width(), bitmap_->Height(), bitmap_->Canvas(), 0, 0, SRCCOPY);
}

void TVumiHint::ActivateHint(const TRect&, const QString& Hint) {
  TPoint cursor;
  GetCursorPos(&cursor);
  // The given rectangle is ignored because size and place are worked out from the text and the
  // cursor. A pause of 0 starts no hide loop, so hiding is left to the caller.
  ActivateHintPos(Hint, cursor, 0);
}

void TVumiHint::StopTimer() {
  if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
}

void TVumiHint::SetDirection(THintDirection Value) {
  direction_ = Value;
  // From now on the window's own direction wins over the one in the settings.
  directionChosen_ = true;
}

void TVumiHint::SetGraphic(TBitmap* Value) { graphic_->Assign(Value); }

void TVumiHint::GraphicChange(TObject*) {
  // Setting the transparent colour changes the graphic and would call this handler again.
  if (changing_) return;
  changing_ = true;
  // A graphic that is already transparent keeps its colour; any other takes the colour of its
  // top-left pixel.
  if (graphic_ && !graphic_->Transparent() && !graphic_->Empty()) {
    graphic_->SetTransparentColor(graphic_->Canvas()->Pixel(0, 0));
    graphic_->SetTransparent(true);
  }
  changing_ = false;
}

// The first match among the main form's own components wins. Without a main form or a match the
// callers fall back to built-in colours, font and style.
TQelHint* TVumiHint::FindQelHint() {
  TCustomForm* form = Application()->MainForm();
  if (!form) return nullptr;
  for (int i = 0; i < form->ComponentCount(); ++i) {
    if (auto* hint = dynamic_cast<TQelHint*>(form->Components(i))) return hint;
  }
  return nullptr;
}

int TVumiHint::GraphicWidth() const {
  // An icon missing either dimension counts as absent, and GraphicHeight relies on this so that
  // both are zero together.
  return graphic_->Width() > 0 && graphic_->Height() > 0 ? graphic_->Width() : 0;
}

int TVumiHint::GraphicHeight() const { return GraphicWidth() > 0 ? graphic_->Height() : 0; }

TSize TVumiHint::MeasureBody(TCanvas* Canvas, const QStringList& Lines) const {
  const int gw = GraphicWidth();
  const int gh = GraphicHeight();
  int widest = 0;
  int height = 0;
  bool widthPending = true;
  bool gapPending = true;
  for (const QString& line : Lines) {
    int w = CanvasTextWidth(Canvas, line);
    if (gw > 0) {
      // The icon sits beside the first line only; the lines below it start further down.
      if (height <= gh && widthPending) {
        w += gw + 6;
        widthPending = false;
      }
      // The gap is added once, before the first line that starts less than 10 pixels above the
      // icon's bottom edge or lower. With a 32 x 32 icon and three lines of 50 x 13, the first
      // line counts 50 + 38 = 88 wide, the third starts at 26 + 6 = 32, and the result is 88 x 45.
      if (gapPending && height + 10 >= gh) {
        height += 6;
        gapPending = false;
      }
    }
    height += CanvasTextHeight(Canvas, line);
    widest = std::max(widest, w);
  }
  // An icon taller than its text sets the height.
  height = std::max(height, gh);
  return {widest, height};
}

THintDirection TVumiHint::GetHintDirection(const TRect& WorkArea, int W, int H, TPoint P, bool Balloon) const {
  TRect a = WorkArea;
  // A hint that would come within 10 pixels of the work area's edge counts as not fitting.
  InflateRect(a, -10, -10);
  const int s = Balloon ? TailStrip : 0;
  // The settings decide only while no direction was set on the window itself.
  const THintDirection preferred = (!directionChosen_ && settings_) ? settings_->Direction() : direction_;
  const bool above = H + s < P.Y - a.Top;
  const bool below = H + s < a.Bottom - P.Y;
  // A balloon's body reaches back past the point by about the tail's inset, so it needs that much
  // less room sideways.
  const bool left = W - s <= P.X - a.Left;
  const bool right = (W - s) + P.X < a.Right;
  switch (preferred) {
    case hdUpLeft: if (above && left) return preferred; break;
    case hdUpRight: if (above && right) return preferred; break;
    case hdDownLeft: if (below && left) return preferred; break;
    case hdDownRight: if (below && right) return preferred; break;
  }
  // When the preferred corner doesn't fit, above is tried before below and right before left. Down
  // and left are taken without a test, so the result may still leave the work area;
  // ActivateHintPos shifts the window back afterwards.
  if (above) return right ? hdUpRight : hdUpLeft;
  return right ? hdDownRight : hdDownLeft;
}

// Works in screen coordinates and paints nothing, so it can be called again when the size changes.
// For a balloon going down and right from (100, 200), sized 120 x 40 with a cursor extent of 32,
// the body is (84, 242) to (204, 282), the window starts at 226 and the tail's tip is (100, 226),
// right below the point.
TVumiHint::Shape TVumiHint::Place(TPoint P, int W, int H, bool Balloon) {
  TRect work;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  const THintDirection direction = GetHintDirection(work, W, H, P, Balloon);
  const int c = CursorExtent();
  int left = 0;
  int top = 0;
  const bool up = direction == hdUpLeft || direction == hdUpRight;
  if (Balloon) {
    switch (direction) {
      case hdUpLeft: left = P.X - (W - 5); top = P.Y - 6 - H - c; break;
      case hdUpRight: left = P.X - 25; top = P.Y - 6 - H - c; break;
      case hdDownLeft: left = P.X - (W - 16); top = P.Y + c + 10; break;
      case hdDownRight: left = P.X - 16; top = P.Y + c + 10; break;
    }
  } else {
    switch (direction) {
      case hdUpLeft: left = P.X - (W + 10); top = P.Y - 15 - H; break;
      case hdUpRight: left = P.X - 10; top = P.Y - 15 - H; break;
      case hdDownLeft: left = P.X - W; top = P.Y + c; break;
      case hdDownRight: left = P.X; top = P.Y + c; break;
    }
  }
  Shape s;
  s.Body = Bounds(left, top, W, H);
  const TRect& b = s.Body;
  s.Window = b;
  if (Balloon) {
    if (up) s.Window.Bottom += TailStrip;
    else s.Window.Top -= TailStrip;
  }
  // Tail[0] and Tail[2] lie on the body's edge and Tail[1] is the tip. They are filled in for a
  // plain box as well, where PaintShape doesn't use them.
  switch (direction) {
    case hdUpLeft:
      s.Tail[0] = {b.Right - 16, b.Bottom - 1}, s.Tail[1] = {b.Right - 16, b.Bottom + 15}, s.Tail[2] = {b.Right - 33, b.Bottom - 2};
      break;
    case hdUpRight:
      s.Tail[0] = {b.Left + 16, b.Bottom - 1}, s.Tail[1] = {b.Left + 16, b.Bottom + 16}, s.Tail[2] = {b.Left + 33, b.Bottom - 1};
      break;
    case hdDownLeft:
      s.Tail[0] = {b.Right - 16, b.Top}, s.Tail[1] = {b.Right - 16, b.Top - 16}, s.Tail[2] = {b.Right - 33, b.Top + 1};
      break;
    case hdDownRight:
      s.Tail[0] = {b.Left + 16, b.Top}, s.Tail[1] = {b.Left + 16, b.Top - 16}, s.Tail[2] = {b.Left + 33, b.Top + 1};
      break;
  }
  return s;
}

void TVumiHint::PaintShape(TCanvas* Canvas, const Shape& S, bool Balloon) {
  const TColor back = settings_ ? settings_->BackColor() : clInfoBk;
  const TColor border = settings_ ? settings_->BorderColor() : clBlack;
  Canvas->Brush().SetStyle(bsSolid);
  // The whole bitmap gets the key colour first; what is still in that colour afterwards lies
  // outside the shape and is cut away by the window region.
  Canvas->Brush().SetColor(KeyColourOf(border));
  Canvas->FillRect(Rect(0, 0, bitmap_->Width(), bitmap_->Height()));
  Canvas->Brush().SetColor(back);
  Canvas->Pen().SetColor(border);
  Canvas->Pen().SetStyle(psSolid);
  const TRect& b = S.Body;
  if (Balloon) {
    Canvas->RoundRect(b.Left, b.Top, b.Right, b.Bottom, 15, 20);
    // The tail's inside joins the body without a border line between them.
    Canvas->Pen().SetStyle(psClear);
    Canvas->Polygon({S.Tail[0], S.Tail[1], S.Tail[2]});
    Canvas->Pen().SetStyle(psSolid);
    // Only the two outer sides are outlined, which leaves the root open towards the body.
    Canvas->MoveTo(S.Tail[0].X, S.Tail[0].Y);
    Canvas->LineTo(S.Tail[1].X, S.Tail[1].Y);
    Canvas->LineTo(S.Tail[2].X, S.Tail[2].Y);
  } else {
    Canvas->Rectangle(b);
    // The left and top edges are painted over in light grey, while the right and bottom keep the
    // border colour and look like a shadow.
    Canvas->Pen().SetColor(RGB(212, 208, 200));
    Canvas->MoveTo(b.Left, b.Bottom - 1);
    Canvas->LineTo(b.Left, b.Top);
    Canvas->LineTo(b.Right - 1, b.Top);
  }
}

void TVumiHint::ActivateHintPos(const QString& Text, TPoint P, int HidePause) {
  if (!bitmap_) bitmap_ = std::make_unique<TBitmap>();
  else bitmap_->SetSize(0, 0);
  TCanvas* canvas = bitmap_->Canvas();

  // The settings are looked up at each activation, so a component added or removed in between is
  // taken into account.
  settings_ = FindQelHint();
  THintStyle style = style_;
  if (settings_) {
    style = settings_->HintStyle();
    graphic_->Assign(settings_->Graphic());
    canvas->SetFont(*settings_->Font());
  } else {
    TFont font;
    font.SetName(QStringLiteral("Tahoma"));
    font.SetSize(8);
    font.SetColor(clBlack);
    canvas->SetFont(font);
  }
  // The window's own canvas keeps the chosen font, and it is taken back from there before the text
  // is drawn.
  Canvas()->SetFont(canvas->Font());

  text_ = Text;
  if (settings_ && !settings_->Title().isEmpty()) text_ = settings_->Title() + QStringLiteral("\r\n") + Text;
  // A title sits on a line of its own, so under hsAuto it always makes a balloon.
  const bool balloon = style == hsVumiHint || (style == hsAuto && text_.contains(QStringLiteral("\r\n")));

  const TSize content = MeasureBody(canvas, SplitLines(text_));
  // The 12 pixels are the margins of 6 on each side that DrawHintText takes off again.
  int w = content.cx + 12;
  int h = content.cy + 8;
  if (balloon) {
    // The tail's root reaches 33 pixels in from one side, so the minimum width of 50 keeps it on
    // the body even for a very short text.
    w = std::max(content.cx + 12, 50);
    h = std::max(content.cy + 18, 35);
  }
  Shape shape = Place(P, w, h, balloon);
  if (settings_ && settings_->OnMeasureRect) {
    TRect body = shape.Body;
    settings_->OnMeasureRect(settings_, body, text_);
    // Only the size of the handler's rectangle counts. The place is worked out anew because a
    // different size may call for a different direction.
    shape = Place(P, body.Width(), body.Height(), balloon);
  }

  // From here on the shape is drawn in window coordinates.
  TRect window = shape.Window;
  const int dx = -window.Left;
  const int dy = -window.Top;
  // Body and tail move together with the window's corner to the origin: a balloon with its tail on
  // top has its body starting at y = 16.
  OffsetRect(shape.Body, dx, dy);
  for (TPoint& p : shape.Tail) p = {p.X + dx, p.Y + dy};

  // The extra row takes the tip of the up-right tail, whose y equals the window's height.
  bitmap_->SetSize(window.Width(), window.Height() + 1);
  PaintShape(canvas, shape, balloon);
  canvas->Brush().SetStyle(bsClear);
  canvas->SetFont(Canvas()->Font());
  if (settings_ && settings_->OnBeforeHint) settings_->OnBeforeHint(settings_, shape.Body, text_);
  if (settings_ && settings_->OnOwnerDraw) settings_->OnOwnerDraw(settings_, canvas, shape.Body, text_);
  else DrawHintText(canvas, shape.Body, text_, balloon);

  const TColor corner = canvas->Pixel(0, 0);
  // In a balloon the top-left pixel lies outside the shape and has the key colour, so everything
  // of that colour is cut off. In a plain box it belongs to the edge, so the neighbouring colour
  // value is passed instead and the box stays whole.
  const TRegion region = CreateRegion(bitmap_.get(), balloon ? corner : corner - 1);
  SetWindowRgn(Handle(), &region, true);

  TRect work;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  // A window from 1850 to 1970 on a work area ending at 1920 moves left by 50. Right and bottom
  // are corrected last, so a window larger than the work area sticks out at the left or top.
  if (work.Left > window.Left) OffsetRect(window, work.Left - window.Left, 0);
  if (work.Top > window.Top) OffsetRect(window, 0, work.Top - window.Top);
  if (work.Right < window.Right) OffsetRect(window, work.Right - window.Right, 0);
  if (work.Bottom < window.Bottom) OffsetRect(window, 0, work.Bottom - window.Bottom);

  // Neither this call nor the next activates the window, so the user's input focus stays where it
  // is.
  SetWindowPos(Handle(), HWND_TOPMOST, window.Left, window.Top, window.Width(), window.Height(), SWP_NOACTIVATE);
  ShowWindow(Handle(), SW_SHOWNOACTIVATE);
  Invalidate();
  if (HidePause > 0) {
    // The message carries only the pause, so the point waits in a field. Posting lets the caller
    // return before the hide loop starts.
    pendingPoint_ = P;
    PostMessage(Handle(), WM_HINTNOTIFY, WPARAM(HidePause), 0);
  }
}

TRect TVumiHint::GetTextRect(TCanvas* Canvas, const QString& Text, const TRect& Area, TAlignment Alignment,
                             TVAlignMent VAlignment) {
  int w = 0;
  int h = 0;
  for (const QString& line : SplitLines(Text)) {
    if (line.isEmpty()) continue;
    w = std::max(w, CanvasTextWidth(Canvas, line));
    h += CanvasTextHeight(Canvas, line);
  }
  // Centred text that is larger than the area starts at its left or top edge instead of before it.
  int left = Area.Left;
  if (Alignment == taRightJustify) left = Area.Right - w;
  else if (Alignment == taCenter) left = Area.Left + std::max((Area.Width() - w) / 2, 0);
  int top = Area.Top + 3;
  if (VAlignment == vtaBottomJustify) top = Area.Bottom - h - 1;
  else if (VAlignment == vtaCenter) top = Area.Top + std::max((Area.Height() - h) / 2, 0);
  return Rect(left, top, left + w, top + h);
}

void TVumiHint::DrawHintText(TCanvas* Canvas, const TRect& R, const QString& Text, bool Balloon) {
  const TAlignment alignment = settings_ ? settings_->Alignment() : alignment_;
  // Takes off the side margins that were added to the measured width.
  const TRect area = Rect(R.Left + 6, R.Top, R.Right - 6, R.Bottom);
  const QStringList lines = SplitLines(Text);
  const QString crlf = QStringLiteral("\r\n");

  // Draws lines First..Last of the text from the top of Block, each aligned within it.
  auto drawLines = [&](const TRect& Block, int First, int Last) {
    int y = 0;
    for (int i = First; i <= Last; ++i) {
      const int width = CanvasTextWidth(Canvas, lines[i]);
      int x = Block.Left;
      if (alignment == taRightJustify) x = Block.Right - width;
      else if (alignment == taCenter) x = Block.Left + (Block.Width() - width) / 2;
      CanvasTextRect(Canvas, area, x, Block.Top + y, lines[i]);
      y += CanvasTextHeight(Canvas, lines[i]);
    }
  };

  const int gw = GraphicWidth();
  const int gh = GraphicHeight();
  if (gw <= 0) {
    // Without an icon all lines form one block, centred in the height of the body.
    drawLines(GetTextRect(Canvas, lines.join(crlf), area, alignment, vtaCenter), 0, int(lines.size()) - 1);
    return;
  }

  Canvas->Draw(area.Left, area.Top + 6, graphic_.get());
  const int pad = Balloon ? 10 : 5;
  int y = pad;
  int lastBeside = int(lines.size()) - 1;
  QString beside;
  for (int i = 0; i < lines.size(); ++i) {
    beside += lines[i] + crlf;
    if (gh <= y) {
      lastBeside = i - 1;
      beside.chop(2);
      y += CanvasTextHeight(Canvas, lines[i]);
      break;
    }
    y += CanvasTextHeight(Canvas, lines[i]);
  }
  const TRect besideArea = Rect(area.Left + gw + 6, area.Top + pad, area.Right, area.Top + y);
  drawLines(GetTextRect(Canvas, beside, besideArea, alignment, vtaTopJustify), 0, lastBeside);

  int below = 6;
  for (int i = 0; i <= lastBeside; ++i) below += CanvasTextHeight(Canvas, lines[i]);
  // When all lines fit beside the icon this list is empty, and the call below draws nothing
  // because its first index exceeds its last.
  const QStringList rest = lines.mid(lastBeside + 1);
  const TRect belowArea = Rect(area.Left, area.Top + below + 6, area.Right, area.Bottom);
  drawLines(GetTextRect(Canvas, rest.join(crlf), belowArea, alignment, vtaTopJustify), lastBeside + 1,
            int(lines.size()) - 1);
}

void TVumiHint::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_HINTNOTIFY) {
    HintNotify(int(Message.WParam));
    return;
  }
  THintWindow::Dispatch(Message);
}

// The hide loop watches every message of the thread instead of taking them off the queue
// itself: the user's next action still reaches its window exactly once, and the loop never
// blocks the caller.
void TVumiHint::HintNotify(int HidePause) {
  TPoint point;
  if (pendingPoint_) point = *pendingPoint_;
  else GetCursorPos(&point);
  // The stored point serves one loop only; a later message without one uses the cursor.
  pendingPoint_.reset();
  EndLoop(false);
  // Remembered so that WatchMessage can tell when the mouse has moved on to another control.
  loopControl_ = FindDragTarget(point, true);
  SetTimer(Handle(), HideTimer, UINT(HidePause), nullptr);
  watcher_ = AddMessageWatcher([this](HWND Wnd, const TMessage& Message) { WatchMessage(Wnd, Message); });
}

void TVumiHint::WatchMessage(HWND Wnd, const TMessage& Message) {
  if (Message.Msg == WM_TIMER) {
    // Other windows' timers pass through here as well, so both the window and the timer number
    // have to match.
    if (HandleAllocated() && Wnd == Handle() && Message.WParam == HideTimer) EndLoop(true);
    return;
  }
  if (EndsHintLoop(Message.Msg)) {
    EndLoop(true);
    return;
  }
  if (Message.Msg == WM_MOUSEMOVE) {
    TPoint cursor;
    GetCursorPos(&cursor);
    // Moving within the same control keeps the hint; only a change of control ends it.
    if (FindDragTarget(cursor, true) != loopControl_) EndLoop(true);
  }
}

void TVumiHint::EndLoop(bool FireHide) {
  // A zero watcher means that no loop is running. Repeated calls then do nothing, and a hint shown
  // without a pause isn't hidden from here.
  if (!watcher_) return;
  RemoveMessageWatcher(watcher_);
  watcher_ = 0;
  loopControl_ = nullptr;
  // The watcher is removed before this test, so it is released even when the window handle is
  // already gone.
  if (!HandleAllocated()) return;
  KillTimer(Handle(), HideTimer);
  ShowWindow(Handle(), SW_HIDE);
  // Comes last, when all loop state is cleared, so the handler finds the loop already ended.
  if (FireHide && OnHide) OnHide(this);
}

// ---------------------------------------------------------------------------------------------
// TQelHint

TQelHint::TQelHint(TComponent* AOwner)
    : TComponent(AOwner), font_(std::make_unique<TFont>()), graphic_(std::make_unique<TBitmap>()) {
  // The colour is set before the handler is attached, so construction doesn't rebuild the hint
  // window through FontChanged.
  font_->SetColor(clBlack);
  font_->OnChange = [this](TObject* Sender) { FontChanged(Sender); };
  graphic_->OnChange = [this](TObject*) {
    // Setting the transparent colour changes the graphic again.
    if (graphicChanging_ || graphic_->Empty()) return;
    graphicChanging_ = true;
    graphic_->SetTransparentColor(graphic_->Canvas()->Pixel(0, 0));
    graphic_->SetTransparent(true);
    graphicChanging_ = false;
  };
  LoadDesignIcon(*this, *graphic_);
  // Components created in code aren't streamed and get no Loaded call, so the window class is
  // installed here too. In the form designer the application's own hint window stays untouched.
  if (!ComponentState().Contains(csDesigning)) InstallHintWindow();
}

TQelHint::~TQelHint() {
  // Both handlers hold this object and are detached before its members are destroyed.
  font_->OnChange = nullptr;
  graphic_->OnChange = nullptr;
}

void TQelHint::SetFont(const TFont* Value) { font_->Assign(Value); }

void TQelHint::Loaded() {
  TComponent::Loaded();
  if (!ComponentState().Contains(csDesigning)) InstallHintWindow();
}

void TQelHint::InstallHintWindow() {
  // The application builds its hint windows through this function. It only names the class, so the
  // existing window has to be replaced in the next step.
  Application()->SetHintWindowClass([](TComponent* Owner) -> THintWindow* { return new TVumiHint(Owner); });
  RecreateHintWindow();
}

// Switching hints off and on again makes the application drop its hint window and build one
// of the current class.
void TQelHint::RecreateHintWindow() {
  TApplication* app = Application();
  // Two flips leave ShowHint with the value it had, whether hints were on or off.
  app->SetShowHint(!app->ShowHint());
  app->SetShowHint(!app->ShowHint());
  // The font goes to the window that exists after the switch, so this has to come last.
  UpdateFont();
}

void TQelHint::FontChanged(TObject*) {
  if (!ComponentState().Contains(csDesigning)) RecreateHintWindow();
}

void TQelHint::UpdateFont() {
  TApplication* app = Application();
  for (int i = 0; i < app->ComponentCount(); ++i) {
    // Only the first hint window among the application's components gets the font; when there is
    // none, nothing happens.
    if (auto* hint = dynamic_cast<TVumiHint*>(app->Components(i))) {
      hint->Canvas()->SetFont(*font_);
      return;
    }
  }
}

}  // namespace qel
