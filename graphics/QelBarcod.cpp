#include "graphics/QelBarcod.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "graphics/QelMetafile.h"
#include "platform/metafile/EmfCanvas.h"
#include "platform/metafile/EmfPlayer.h"
#include "platform/core/Types.h"

namespace qel {

namespace {

// Symbologies of two element widths whose wide-to-narrow ratio the standards bound.
bool RatioBetween2And3(TzvbBarcodeType typ) {
  switch (typ) {
    case bcCode_2_5_interleaved: case bcCode_2_5_industrial: case bcCode39:
    case bcCode39Extended: case bcCodeCodabar: case bcCodeEAN8: case bcCodeEAN13:
    case bcCodeUPC_A: case bcCodeUPC_E0: case bcCodeUPC_E1: case bcCodeUPC_Supp2:
    case bcCodeUPC_Supp5:
      return true;
    default:
      return false;
  }
}

// The angle in [0, 360), so that 450 degrees draws as 90 does.
double NormalAngle(double angle) {
  const double a = std::fmod(angle, 360.0);
  return a < 0 ? a + 360.0 : a;
}

// A piece of the human-readable text: it clears the bars from x1 to x2 and is written there
// (see PieceWrites); a centred piece is centred under the whole symbol.
struct TextPiece {
  QString text;
  int x1;
  int x2;
  bool centred = false;
};

// The text pieces of a symbology whose bars are width units wide; positions count in narrow
// modules of width m, so they stay under their digits at any module width.
std::vector<TextPiece> TextPieces(const TBarcodeSettings& settings, int width, int m) {
  const AnsiString& text = settings.Text;
  auto part = [&](int from, int count) { return AnsiToWide(text.mid(from, count)); };
  switch (settings.Typ) {
    case bcCodeEAN8:
      return {{part(0, 4), 3 * m, 30 * m}, {part(4, 4), 35 * m, width - 4 * m}};
    case bcCodeEAN13:
      return {{part(0, 1), -8 * m, -2 * m},
              {part(1, 6), 3 * m, 44 * m},
              {part(7, 6), 49 * m, width - 4 * m}};
    case bcCodeUPC_A:
      return {{part(0, 1), -8 * m, -2 * m},
              {part(1, 5), 10 * m, 44 * m},
              {part(6, 5), 49 * m, 83 * m},
              {part(11, 1), width + 1 * m, width + 8 * m}};
    case bcCodeUPC_E0: case bcCodeUPC_E1:
      return {{part(0, 6), 3 * m, 44 * m}, {part(6, 1), width + 1 * m, width + 8 * m}};
    default: {
      const AnsiString shown = IsCode128Type(settings.Typ) ? Code128ReadableText(settings) : text;
      return {{AnsiToWide(shown), 0, width, true}};
    }
  }
}

// Where a piece's text is written along the bars. A centred piece is one string; the digits of
// an EAN or UPC group each stand centred under their own symbol character, so that the group
// fills its half of the symbol whatever the width of the font's digits.
std::vector<std::pair<int, QString>> PieceWrites(const TextPiece& piece, int width, TCanvas& canvas) {
  if (piece.centred) return {{(width - canvas.TextWidth(piece.text)) / 2, piece.text}};
  std::vector<std::pair<int, QString>> writes;
  const int count = int(piece.text.size()), room = piece.x2 - piece.x1 + 1;
  for (int i = 0; i < count; ++i) {
    const QString digit = piece.text.mid(i, 1);
    writes.push_back({piece.x1 + (room * (2 * i + 1) / count - canvas.TextWidth(digit)) / 2, digit});
  }
  return writes;
}

TRect Normalised(const TRect& r) {
  return {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
          std::max(r.Top, r.Bottom)};
}

}  // namespace

TQelBarcode::TQelBarcode(TComponent* AOwner) : TComponent(AOwner), font_(std::make_unique<TFont>()) {
  font_->SetName(QStringLiteral("Arial"));
  font_->SetSize(9);
}

TQelBarcode::~TQelBarcode() = default;

void TQelBarcode::Assign(const TPersistent* Source) {
  const auto* other = dynamic_cast<const TQelBarcode*>(Source);
  if (!other) return;
  height_ = other->height_;
  text_ = other->text_;
  top_ = other->top_;
  left_ = other->left_;
  modul_ = other->modul_;
  ratio_ = other->ratio_;
  typ_ = other->typ_;
  checksum_ = other->checksum_;
  angle_ = other->angle_;
  color_ = other->color_;
  colorBar_ = other->colorBar_;
  checkSumMethod_ = other->checkSumMethod_;
}

void TQelBarcode::MakeModules() {
  if (RatioBetween2And3(typ_)) ratio_ = std::clamp(ratio_, 2.0, 3.0);
  if (typ_ == bcCode_2_5_matrix) ratio_ = std::clamp(ratio_, 2.25, 3.0);
  // The widths are bytes: too wide a module is clamped at 255 rather than wrapped.
  const int narrow = std::clamp(modul_, 1, 255);
  const int wide = int(Round(std::clamp(narrow * ratio_, 1.0, 255.0)));
  modules_ = {std::uint8_t(narrow), std::uint8_t(wide), std::uint8_t(std::min(wide * 3 / 2, 255)),
              std::uint8_t(std::min(wide * 2, 255))};
}

TBarcodeSettings TQelBarcode::Settings() const {
  return {text_, typ_, checksum_, checkSumMethod_};
}

const QString& TQelBarcode::NameForMessages() const {
  if (className_.isEmpty()) className_ = ClassName();
  return className_;
}

AnsiString TQelBarcode::MakeData() {
  MakeModules();
  TBarcodeSettings settings = Settings();
  try {
    const AnsiString data = EncodeBarcode(settings, NameForMessages());
    text_ = settings.Text;
    return data;
  } catch (const EBarcodeError&) {
    text_ = settings.Text;
    throw;
  }
}

AnsiString TQelBarcode::DoCheckSumming(const AnsiString& Data) const {
  return qel::DoCheckSumming(Data, checkSumMethod_);
}

int TQelBarcode::ModuleWidth(char module, const QString& className, TzvbBarLineType& kind) const {
  int widthClass = 0;
  ModuleElement(module, className, widthClass, kind);
  return modules_[widthClass - 1];
}

int TQelBarcode::DataWidth(const AnsiString& data) const {
  const QString& className = NameForMessages();
  int width = 0;
  for (char module : data) {
    TzvbBarLineType kind{};
    width += ModuleWidth(module, className, kind);
  }
  return width;
}

int TQelBarcode::Width() { return DataWidth(MakeData()); }

void TQelBarcode::DoLines(const AnsiString& Data, TCanvas& Canvas) {
  DrawLines(Data, DataWidth(Data), Canvas, nullptr);
}

void TQelBarcode::DrawLines(const AnsiString& Data, int Width, TCanvas& Canvas, const emf::TFrameMapping* Mapping) {
  const double alpha = angle_ / 180.0 * std::numbers::pi;
  const double s = std::sin(alpha), c = std::cos(alpha);
  const double w = Width, h = height_;
  // The bars cover W x Height pixels; the origin moves so that this box, rotated, lies right
  // of and below (Left, Top) whatever the quadrant of the angle.
  const double minX = std::min({0.0, w * c, h * s, w * c + h * s});
  const double minY = std::min({0.0, -w * s, h * c, -w * s + h * c});
  const bool upright = s == 0 && c == 1;
  auto place = [&](int x, int y) {
    const TPoint p{left_ + int(std::lround(x * c + y * s - minX)), top_ + int(std::lround(-x * s + y * c - minY))};
    return Mapping ? Mapping->Map(p) : p;
  };
  // Unrotated, every term is a whole number already and needs no rounding, and each axis maps
  // alone: the rows of the bars are mapped once for all of them.
  auto placeX = [&](int x) { return Mapping ? Mapping->MapX(left_ + x) : left_ + x; };
  auto placeY = [&](int y) { return Mapping ? Mapping->MapY(top_ + y) : top_ + y; };
  // Full bars cover rows 0 to Height - 1; half bars stand on the base line, two fifths as high.
  const int halfTop = height_ - height_ * 2 / 5;
  const int uprightTops[2] = {placeY(0), placeY(halfTop)}, uprightBottom = placeY(height_);
  // Elements are filled without an outline: a polygon's area scales exactly with the metafile
  // it is recorded in, where a one-pixel outline would not. The gaps are the background of
  // the whole box, laid once; then each bar goes on it.
  std::vector<TPoint> corners(4);
  auto element = [&](int x, int width, bool half) {
    if (upright) {
      const int left = placeX(x), right = placeX(x + width), top = uprightTops[half];
      corners[0] = {left, top};
      corners[1] = {left, uprightBottom};
      corners[2] = {right, uprightBottom};
      corners[3] = {right, top};
    } else {
      const int top = half ? halfTop : 0;
      corners[0] = place(x, top);
      corners[1] = place(x, height_);
      corners[2] = place(x + width, height_);
      corners[3] = place(x + width, top);
    }
    Canvas.Polygon(corners);
  };
  Canvas.Pen().SetStyle(psClear);
  Canvas.Brush().SetStyle(bsSolid);
  Canvas.Brush().SetColor(color_);
  element(0, int(w), false);
  Canvas.Brush().SetColor(colorBar_);
  const QString& className = NameForMessages();
  int x = 0;
  for (char module : Data) {
    TzvbBarLineType kind{};
    const int width = ModuleWidth(module, className, kind);
    if (kind != TzvbBarLineType::white) element(x, width, kind == TzvbBarLineType::black_half);
    x += width;
  }
  Canvas.Pen().SetStyle(psSolid);
}

void TQelBarcode::DrawText(TCanvas& Canvas, int width, int metafileWidth, int metafileHeight) {
  const int T = std::abs(font_->Height()) + 4;
  const int MW = metafileWidth, MH = metafileHeight;
  Canvas.SetFont(*font_);
  TLogFont rotated = Canvas.Font().LogFont();
  const int angle = int(std::lround(NormalAngle(angle_))) % 360;
  rotated.Escapement = rotated.Orientation = angle * 10;
  Canvas.SelectLogFont(&rotated);
  Canvas.Brush().SetColor(color_);
  // Pieces are laid out along the bars as if unrotated; these place them in the metafile.
  auto cleared = [&](int x1, int x2) -> TRect {
    switch (angle) {
      case 90: return {MW - T, MH - x1, MW, MH - x2 - 1};
      case 180: return {MW - x1, 0, MW - x2 - 1, T + 2};
      case 270: return {0, x1, T, x2 + 1};
      default: return {x1, MH - T - 2, x2 + 1, MH};
    }
  };
  auto origin = [&](int x) -> TPoint {
    switch (angle) {
      case 90: return {MW - T, MH - x};
      case 180: return {MW - x, T};
      case 270: return {T, x};
      default: return {x, MH - T};
    }
  };
  for (const TextPiece& piece : TextPieces(Settings(), width, modules_[0])) {
    // The piece clears the bars behind it, then its text is written over transparently.
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.FillRect(Normalised(cleared(piece.x1, piece.x2)));
    Canvas.Brush().SetStyle(bsClear);
    for (const auto& [x, text] : PieceWrites(piece, width, Canvas)) {
      const TPoint at = origin(x);
      Canvas.TextOut(at.X, at.Y, text);
    }
  }
  Canvas.SelectLogFont(nullptr);
}

void TQelBarcode::DrawBarcode(TCanvas& Canvas, const TRect& Rect, bool ShowText) {
  const AnsiString data = MakeData();
  const int width = DataWidth(data);
  if (IsRectEmpty(Rect) || width <= 0) return;
  left_ = top_ = 0;
  const int T = std::abs(font_->Height()) + 4;
  const double angle = NormalAngle(angle_);
  const bool horizontal = angle == 0 || angle == 180;
  int metafileWidth, metafileHeight;
  // The bars keep the height they would have at the rectangle's scale, but never more than the
  // rectangle holds: a rectangle narrower than the bars would otherwise get bars beyond it.
  if (horizontal) {
    const double scale = double(Rect.Width()) / width;
    metafileWidth = width;
    metafileHeight = Rect.Height();
    height_ = int(std::min<long>(std::lround(Rect.Height() / scale), Rect.Height()));
  } else {
    const double scale = double(Rect.Height()) / width;
    metafileWidth = Rect.Width();
    metafileHeight = width;
    height_ = int(std::min<long>(std::lround(Rect.Width() / scale), Rect.Width()));
  }
  if (ShowText) {
    // EAN and UPC texts sit half beside the guard bars.
    const bool guarded = typ_ == bcCodeEAN8 || typ_ == bcCodeEAN13 || typ_ == bcCodeUPC_A ||
                         typ_ == bcCodeUPC_E0 || typ_ == bcCodeUPC_E1;
    const int room = guarded ? T / 2 : T + 2;
    const int shift = guarded ? (T + 2) / 2 : T + 2;
    height_ -= room;
    if (horizontal && angle == 180) top_ = shift;
    if (!horizontal && angle == 270) left_ = shift;
  }
  // On pixels the bars go straight where the stretched picture would put them, and the text,
  // whose font scales with the picture, plays as it is recorded. Any other canvas (a
  // recording, a printer) gets the whole picture.
  if (Canvas.Surface()) {
    const TRect frame = Bounds(0, 0, metafileWidth, metafileHeight);
    PlayLines(data, width, Canvas, Rect, frame);
    if (!ShowText) return;
    emf::PlayOnto(Canvas, frame, Rect, [&](emf::TEmfSink& player) {
      emf::TEmfCanvas recorder(player);
      DrawText(recorder, width, metafileWidth, metafileHeight);
    });
    return;
  }
  TMetafileEn metafile;
  metafile.SetWidth(metafileWidth);
  metafile.SetHeight(metafileHeight);
  {
    TMetafileCanvasEn recorder(metafile, nullptr);
    DrawLines(data, width, recorder, nullptr);
    if (ShowText) DrawText(recorder, width, metafileWidth, metafileHeight);
  }
  Canvas.StretchDraw(Rect, &metafile);
}

// The bars as playing them from a picture of the given frame stretched onto Rect draws them:
// the same canvas state while drawing, the canvas's own afterwards.
void TQelBarcode::PlayLines(const AnsiString& Data, int Width, TCanvas& Canvas, const TRect& Rect, const TRect& Frame) {
  TPen& pen = Canvas.Pen();
  TBrush& brush = Canvas.Brush();
  const TPenStyle penStyle = pen.Style();
  const TPenMode penMode = pen.Mode();
  const TBrushStyle brushStyle = brush.Style();
  const TColor brushColor = brush.Color();
  const int fillMode = Canvas.PolyFillMode();
  pen.SetMode(pmCopy);
  Canvas.SetPolyFillMode(ALTERNATE);
  const emf::TFrameMapping mapping(Frame, Rect);
  DrawLines(Data, Width, Canvas, &mapping);
  pen.SetStyle(penStyle);
  pen.SetMode(penMode);
  brush.SetStyle(brushStyle);
  brush.SetColor(brushColor);
  Canvas.SetPolyFillMode(fillMode);
}

void TQelBarcode::GetOff(TCanvas& Canvas, bool ShowText, int& R, int& L) {
  R = L = 0;
  if (!ShowText) return;
  const int width = Width();
  Canvas.SetFont(*font_);
  for (const TextPiece& piece : TextPieces(Settings(), width, modules_[0])) {
    const int textWidth = Canvas.TextWidth(piece.text);
    if (piece.centred) {
      const int excess = std::max(0, (textWidth - width) / 2);
      R = std::max(R, excess);
      L = std::max(L, excess);
    } else {
      R = std::max(R, piece.x1 + textWidth - width);
      L = std::max(L, -piece.x1);
    }
  }
}

}  // namespace qel
