#pragma once
// What the format dialog shows that is not read from a cell: its item lists, the preset
// background colours, the mapping of number classes to value types, and the drawings of its
// owner-drawn items, glyphs and examples.
#include <QStringList>
#include <array>

#include "grid/model/GridTypes.h"
#include "platform/controls/StdCtrls.h"

namespace qel {

class TBitmap;
class THyperLinkLabel;

// The address the hyperlink example shows and opens.
inline constexpr const char* SampleLinkAddress = "https://www.example.com/";

// The 42 colour names of the colour boxes, "clWhite" first.
const QStringList& ColorNames();
// "psSolid" ... "psInsideFrame" and "bsSolid" ... "bsDiagCross", in ordinal order.
QStringList PenStyleNames();
QStringList BrushStyleNames();
// The 40 preset background colours, row by row.
const std::array<TColor, 40>& PresetColors();

// A colour by its name or number; false, and Color unchanged, for anything else.
bool TryNameToColor(const QString& Name, TColor& Color);
// The text of a combo's selected item; empty while none is.
QString SelectedItem(const TCustomComboBox& Combo);

// The value type of each number class, and the class of a value type (-1 for none).
TValueType ClassValueType(int Class);
int ValueTypeClass(TValueType Type);
// The example text of a number class: a sample number formatted as the class shows it.
QString ClassExample(int Class, int Digits, bool ThousandSeparators, bool TrimZero);

// The buttons beside the border previews.
enum TBorderButton { bbAll, bbTop, bbBottom, bbLeft, bbRight, bbNone };
void DrawBorderGlyph(TBitmap& Glyph, TBorderButton Button);
// A glyph of Width x Height filled with Color.
void FillGlyph(TBitmap& Glyph, int Width, int Height, TColor Color);

// Pictures of the examples that are no live controls.
void DrawCurrencyExample(TCanvas& Canvas, const TRect& Rect);
void DrawButtonExample(TCanvas& Canvas, const TRect& Rect);
void DrawRichEditExample(TCanvas& Canvas, const TRect& Rect);

// Owner-drawn items: font names (the "TRUETYPE" mark before outline fonts), colour names with
// their swatch, pen styles as a line, brush styles as a patch of the pattern.
void DrawFontItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State);
void DrawColorItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State);
void DrawPenStyleItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State);
void DrawBrushStyleItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State);

// The hyperlink example in the dialog's font, blue and underlined.
void StyleHyperLink(THyperLinkLabel& Label, const TFont& Font);

}  // namespace qel
