// The format dialog's lists, tables and drawings.
#include "grid/editing/EntityStyleTables.h"

#include "graphics/QelFlatCombo.h"
#include "platform/controls/FontFamilies.h"
#include "platform/core/Colors.h"
#include "platform/core/SysUtils.h"
#include "platform/drawing/Bitmap.h"
#include "platform/services/Resources.h"

namespace qel {

namespace {

// Supplies the fixed choices a cell format dialog offers and paints the pictures that go with
// them. A position in a list doubles as a value: the place of a pen or brush style is cast to its
// enum, and a class number indexes the table of value types. Each owner-drawn item first fills its
// background in the brush its list has set, then draws its sample or text over it. The helpers
// hand state on through the canvas's brush and pen, so the order of their calls matters.
constexpr TColor Rgb(int R, int G, int B) { return TColor(R | (G << 8) | (B << 16)); }

// The index is the class number, so the order is fixed: ClassExample relies on 4 and 7 being the
// negative classes and on floats running from FirstFloatClass to the end.
constexpr TValueType ClassTypes[] = {vtString, vtCurrency, vtInteger, vtWord, vtNegInt, vtFloat, vtPosFloat, vtNegFloat};
constexpr int FirstFloatClass = 5;
constexpr int BorderGlyphSize = 20;

TCanvas* ItemCanvasOf(TWinControl* Control) {
  if (auto* combo = dynamic_cast<TCustomComboBox*>(Control)) return combo->ItemCanvas();
  // Anything that is not a combo is taken for a list box unchecked, so Control must be one of the
  // two.
  return static_cast<TCustomListBox*>(Control)->Canvas();
}

QString ItemText(TWinControl* Control, int Index) {
  if (auto* combo = dynamic_cast<TCustomComboBox*>(Control)) return combo->Items()->Strings(Index);
  return static_cast<TCustomListBox*>(Control)->Items()->Strings(Index);
}

// The item's background in the brush its list set, and the canvas to draw the rest on.
TCanvas* StartItem(TWinControl* Control, const TRect& Rect) {
  TCanvas* canvas = ItemCanvasOf(Control);
  canvas->Brush().SetStyle(bsSolid);
  canvas->FillRect(Rect);
  return canvas;
}

// A sample box at the item's left, framed in black, filled as Fill leaves the brush.
template <typename Fill>
void DrawSampleBox(TCanvas& Canvas, const TRect& Box, Fill fill) {
  Canvas.Pen().SetColor(clBlack);
  Canvas.Pen().SetStyle(psSolid);
  // White goes under the sample first, so the gaps of a hatched or clear brush show white and not
  // the item's background.
  Canvas.Brush().SetColor(clWhite);
  Canvas.Brush().SetStyle(bsSolid);
  Canvas.FillRect(Box);
  fill();
  Canvas.Rectangle(Box);
  // Only the style is reset; the brush keeps the colour that fill gave it, and a caller that needs
  // the old one must restore it.
  Canvas.Brush().SetStyle(bsSolid);
}

void DrawItemText(TCanvas& Canvas, const QString& Text, TRect Rect) {
  // A clear brush keeps the text from painting a box over the background; DT_NOPREFIX shows an
  // ampersand as it is.
  Canvas.Brush().SetStyle(bsClear);
  DrawText(&Canvas, Text, Rect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  Canvas.Brush().SetStyle(bsSolid);
}

}  // namespace

const QStringList& ColorNames() {
  static const QStringList names = {
      "clWhite",        "clBlack",         "clMaroon",     "clGreen",         "clOlive",
      "clNavy",         "clPurple",        "clTeal",       "clGray",          "clSilver",
      "clRed",          "clLime",          "clYellow",     "clBlue",          "clFuchsia",
      "clAqua",         "clNone",          "clScrollBar",  "clBackground",    "clActiveCaption",
      "clInactiveCaption", "clMenu",       "clWindow",     "clWindowFrame",   "clMenuText",
      "clWindowText",   "clCaptionText",   "clActiveBorder", "clInactiveBorder", "clAppWorkSpace",
      "clHighlight",    "clHighlightText", "clBtnFace",    "clBtnShadow",     "clGrayText",
      "clBtnText",      "clInactiveCaptionText", "clBtnHighlight", "cl3DDkShadow", "cl3DLight",
      "clInfoText",     "clInfoBk"};
  return names;
}

QStringList PenStyleNames() {
  return {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame"};
}

QStringList BrushStyleNames() {
  return {"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal", "bsCross", "bsDiagCross"};
}

const std::array<TColor, 40>& PresetColors() {
  // Red sits in the lowest byte: Rgb(255, 102, 0) gives 0x0066FF. Dropping an entry would still
  // compile and leave a zero colour at the end.
  static const std::array<TColor, 40> colors = {
      Rgb(0, 0, 0),       Rgb(153, 51, 0),    Rgb(51, 51, 0),     Rgb(0, 51, 0),      Rgb(0, 51, 102),
      Rgb(0, 0, 128),     Rgb(51, 51, 153),   Rgb(51, 51, 51),    Rgb(128, 0, 0),     Rgb(255, 102, 0),
      Rgb(128, 128, 0),   Rgb(0, 128, 0),     Rgb(0, 128, 128),   Rgb(0, 0, 255),     Rgb(102, 102, 153),
      Rgb(128, 128, 128), Rgb(255, 0, 0),     Rgb(255, 153, 0),   Rgb(153, 204, 0),   Rgb(51, 153, 102),
      Rgb(51, 204, 204),  Rgb(51, 102, 255),  Rgb(128, 0, 128),   Rgb(150, 150, 150), Rgb(255, 0, 255),
      Rgb(255, 204, 0),   Rgb(255, 255, 0),   Rgb(0, 255, 0),     Rgb(0, 255, 255),   Rgb(0, 204, 255),
      Rgb(153, 51, 102),  Rgb(192, 192, 192), Rgb(255, 153, 204), Rgb(255, 204, 153), Rgb(255, 255, 153),
      Rgb(204, 255, 204), Rgb(204, 255, 255), Rgb(153, 204, 255), Rgb(204, 153, 255), Rgb(255, 255, 255)};
  return colors;
}

bool TryNameToColor(const QString& Name, TColor& Color) {
  if (IdentToColor(Name, Color)) return true;
  try {
    // StringToColor throws before the assignment takes place, so a failed conversion leaves Color
    // as it was.
    Color = StringToColor(Name);
    return true;
  } catch (const EConvertError&) {
    return false;
  }
}

QString SelectedItem(const TCustomComboBox& Combo) {
  return Combo.ItemIndex() < 0 ? QString() : Combo.Items()->Strings(Combo.ItemIndex());
}

// Class is not checked and must lie in 0 to 7; the -1 that ValueTypeClass returns for an unlisted
// type must not be passed here.
TValueType ClassValueType(int Class) { return ClassTypes[Class]; }

int ValueTypeClass(TValueType Type) {
  for (int i = 0; i < int(std::size(ClassTypes)); ++i)
    if (ClassTypes[i] == Type) return i;
  return -1;
}

// Integers show "12345" (negative "-12345"), floats "12345.200" with more zeros for more than
// three digits. Thousand separators format the number with Digits decimals (integers with
// none); trimming drops the trailing zeros and a point left bare; at most Digits characters
// stay after a point.
QString ClassExample(int Class, int Digits, bool ThousandSeparators, bool TrimZero) {
  // Classes 0 and 1, text and currency, have no example text, and neither has a number outside the
  // table.
  if (Class < 2 || Class >= int(std::size(ClassTypes))) return {};
  const bool isFloat = Class >= FirstFloatClass;
  const bool negative = Class == 4 || Class == 7;
  QString text = QString(negative ? "-" : "") + (isFloat ? "12345.200" : "12345");
  // The sample already has three decimals, so Digits = 5 adds two zeros: "12345.20000".
  if (isFloat && Digits > 3) text += QString(Digits - 3, u'0');
  if (ThousandSeparators) text = FloatToStrF(text.toDouble(), ffNumber, 18, isFloat ? Digits : 0);
  const int point = text.indexOf(u'.');
  // Integers leave here, before trimming could eat zeros that belong to the number itself.
  if (point < 0) return text;
  if (TrimZero) {
    while (text.endsWith(u'0')) text.chop(1);
    if (text.endsWith(u'.')) return text.chopped(1);
  }
  // The text is cut, not rounded: with Digits = 2 "12345.200" becomes "12345.20", or "12345.2" if
  // trimmed before.
  return text.left(point + 1 + Digits);
}

void DrawBorderGlyph(TBitmap& Glyph, TBorderButton Button) {
  FillGlyph(Glyph, BorderGlyphSize, BorderGlyphSize, clWhite);
  TCanvas* canvas = Glyph.Canvas();
  const int far = BorderGlyphSize - 3;
  // Left, top, right and bottom, each one pixel thick, as a rectangle's right and bottom edges are
  // exclusive. With far = 17 the frame covers pixels 2 to 17 both ways.
  const std::array<TRect, 4> sides = {Rect(2, 2, 3, far + 1), Rect(2, 2, far + 1, 3), Rect(far, 2, far + 1, far + 1),
                                      Rect(2, far, far + 1, far + 1)};
  // Rows follow the order of TBorderButton and columns that of sides; a change to either order
  // must be made here too.
  const bool set[6][4] = {{true, true, true, true},   {false, true, false, false}, {false, false, false, true},
                          {true, false, false, false}, {false, false, true, false}, {false, false, false, false}};
  for (int side = 0; side < 4; ++side) {
    // Sides that are not set are still drawn, in silver. Neighbours share a corner pixel, which
    // takes the colour of the side drawn later.
    canvas->Brush().SetColor(set[Button][side] ? clBlack : clSilver);
    canvas->FillRect(sides[side]);
  }
}

void FillGlyph(TBitmap& Glyph, int Width, int Height, TColor Color) {
  Glyph.SetSize(Width, Height);
  Glyph.Canvas()->Brush().SetColor(Color);
  Glyph.Canvas()->FillRect(Rect(0, 0, Width, Height));
}

// Digits in boxes parted by thin lines, as a currency cell shows them.
void DrawCurrencyExample(TCanvas& Canvas, const TRect& Rect) {
  const QString digits = QStringLiteral("1234520");
  // Whole pixels only: a width of 100 gives seven boxes of 14 and leaves 2 pixels free at the
  // right.
  const int width = Rect.Width() / int(digits.size());
  Canvas.Pen().SetColor(clRed);
  for (int i = 0; i < digits.size(); ++i) {
    const int left = Rect.Left + i * width;
    if (i > 0) {
      Canvas.MoveTo(left, Rect.Top);
      Canvas.LineTo(left, Rect.Bottom);
    }
    // The parameter Rect hides the function of that name, hence the qualified call.
    DrawItemText(Canvas, digits.mid(i, 1), qel::Rect(left + 2, Rect.Top, left + width, Rect.Bottom));
  }
}

void DrawButtonExample(TCanvas& Canvas, const TRect& Rect) {
  TRect face = Rect;
  Canvas.Brush().SetColor(clBtnFace);
  Canvas.FillRect(face);
  DrawEdge(&Canvas, face, EDGE_RAISED, BF_RECT);
  DrawText(&Canvas, QStringLiteral("..."), face, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
}

void DrawRichEditExample(TCanvas& Canvas, const TRect& Rect) {
  Canvas.Font().SetStyle(FontStyleBit(fsBold));
  Canvas.TextOut(Rect.Left + 4, Rect.Top + 4, QStringLiteral("Rich"));
  // The canvas font is not restored: it stays italic and red after the call.
  Canvas.Font().SetStyle(FontStyleBit(fsItalic));
  Canvas.Font().SetColor(clRed);
  Canvas.TextOut(Rect.Left + 4, Rect.Top + 24, QStringLiteral("Text"));
}

void DrawFontItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState) {
  TCanvas* canvas = StartItem(Control, Rect);
  auto* list = static_cast<TCustomListBox*>(Control);
  // The object slot holds the font type's flag bits as a plain number, not a pointer to follow.
  // The cast above means this drawing serves list boxes only.
  const auto type = reinterpret_cast<std::uintptr_t>(list->Items()->Objects(Index));
  if (type & TRUETYPE_FONTTYPE) {
    RegisterFontListResources();
    TBitmap mark;
    LoadBitmapResource(QStringLiteral("TRUETYPE"), mark);
    mark.SetTransparent(true);
    canvas->Draw(Rect.Left + 1, (Rect.Top + Rect.Bottom - mark.Height()) / 2, &mark);
  }
  // The text starts at 18 with or without the mark, so all names line up.
  DrawItemText(*canvas, ItemText(Control, Index), qel::Rect(Rect.Left + 18, Rect.Top, Rect.Right, Rect.Bottom));
}

void DrawColorItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState) {
  TCanvas* canvas = StartItem(Control, Rect);
  const QString name = ItemText(Control, Index);
  // A name that gives no colour leaves clNone in place for the swatch.
  TColor color = clNone;
  TryNameToColor(name, color);
  const TColor brush = canvas->Brush().Color();
  DrawSampleBox(*canvas, qel::Rect(Rect.Left + 2, Rect.Top + 2, Rect.Left + 24, Rect.Bottom - 2),
                [&] { canvas->Brush().SetColor(color); });
  // The swatch left its own colour in the brush, so the item's background colour is put back.
  canvas->Brush().SetColor(brush);
  DrawItemText(*canvas, name, qel::Rect(Rect.Left + 28, Rect.Top, Rect.Right, Rect.Bottom));
}

void DrawPenStyleItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState) {
  TCanvas* canvas = StartItem(Control, Rect);
  const int middle = (Rect.Top + Rect.Bottom) / 2;
  // The font's colour lets the line contrast with the background just as the item's text would.
  canvas->Pen().SetColor(canvas->Font().Color());
  // Index is the style's ordinal, so the list must hold PenStyleNames in its order, unsorted.
  canvas->Pen().SetStyle(TPenStyle(Index));
  canvas->MoveTo(Rect.Left + 4, middle);
  canvas->LineTo(Rect.Right - 4, middle);
  canvas->Pen().SetStyle(psSolid);
}

void DrawBrushStyleItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState) {
  TCanvas* canvas = StartItem(Control, Rect);
  const TRect box = qel::Rect(Rect.Left + 4, Rect.Top + 2, Rect.Right - 4, Rect.Bottom - 2);
  DrawSampleBox(*canvas, box, [&] {
    canvas->Brush().SetColor(clBlack);
    // The list must likewise keep the order of BrushStyleNames: index 0 fills the box black, index
    // 1 leaves it white.
    canvas->Brush().SetStyle(TBrushStyle(Index));
  });
}

void StyleHyperLink(THyperLinkLabel& Label, const TFont& Font) {
  // The font comes first, since it would overwrite the colour and style set next. The style
  // becomes underline alone, so bold or italic in Font does not carry over.
  Label.SetFont(Font);
  Label.Font().SetColor(clBlue);
  Label.Font().SetStyle(FontStyleBit(fsUnderline));
}

}  // namespace qel
