#pragma once
// What the two cell painters share inside the grid view: the look of one position resolved
// for one paint, and keepers that give a canvas its font and pen back however the drawing in
// between ends.
#include <optional>

#include "grid/model/CellData.h"
#include "grid/model/GridTypes.h"
#include "graphics/QelUtilsCanvas.h"
#include "grid/view/GridTextAttrs.h"
#include "grid/view/QelGrids.h"
#include "platform/drawing/Canvas.h"
#include "platform/drawing/Regions.h"

namespace qel {

// One position as it is painted: where, in which state, and every display attribute of its
// cell object (or, without one, of its column) with the overrides OnGetCellData set.
struct TCellLook {
  // ---- the position and its placement ----
  int Row = 0, Col = 0;
  TCellInfo* Cell = nullptr;  // null for a position painted from its column
  TRect R;                    // the position's rectangle on the canvas
  int X = 0, Y = 0;           // the painter's origin, passed on to the borders
  TPoint Shift;               // what R was moved by from its place in the client area
  bool OnScreen = false;
  bool BlackWhite = false;
  bool Selected = false;
  bool Focused = false;
  bool TintFocused = false;  // the current cell is tinted with the rest when Selected

  // ---- attributes ----
  TCellType CellType = ctEdit;
  TValueType ValueType = vtString;
  TColor BackColor = 0;
  TBrushStyle BrushStyle = bsSolid;
  TColor HatchColor = 0;
  const TFont* BaseFont = nullptr;
  bool Ctl3D = false;
  WideString Hint;
  TTextMargins TextMargins;
  int GraphicLMargin = 0, GraphicTMargin = 0, GraphicRMargin = 0, GraphicBMargin = 0;
  bool WordWrap = false, ShrinkToFit = false, VerticalText = false, AutoHeight = false;
  bool ShowCurrencyLine = false;
  int FontAngle = 0;
  char PasswordChar = 0;
  // The alignments before OnGetAlignment and OnGetCellData have their say.
  TAlignment Alignment = taLeftJustify;
  TVerAlignment VerAlignment = vtaTop;
  int VerticalTextSpace = 0;
  // The diagonal split of a cell: its two texts and its line.
  WideString LeftText, RightText;
  TBiasDirection BiasDirection = bdDown;
  TColor BiasColor = 0;
  TPenStyle BiasStyle = psSolid;
  int BiasWidth = 1;
  // The barcode settings; the text and the size are filled when it is drawn.
  TBarCodeInfo BarCode;
  // The room of the in-cell button: at the right edge, or negative at the left (ClearOfButton).
  int ButtonWidth = 0;

  // A money cell drawn one digit per column between rules.
  bool Ledger() const {
    return (ValueType == vtCurrency && ShowCurrencyLine) || ValueType == vtChineseCurrency;
  }
};

// The attributes a cell object and a column both carry under the same names, each replaced by
// what OnGetCellData set.
template <typename Source>
void ResolveCommonLook(TCellLook& L, const Source& S, const TCellData& cd) {
  L.ValueType = S.ValueType();
  L.PasswordChar = S.PasswordChar();
  L.AutoHeight = S.AutoHeight();
  L.BrushStyle = cd.TestSet(cdBrushStyle) ? cd.BrushStyle() : S.BrushStyle();
  L.Hint = cd.TestSet(cdHint) ? cd.Hint() : WideString(S.Hint());
  L.TextMargins = TextMarginsOf(S, cd);
  L.GraphicLMargin = cd.TestSet(cdGraphicLMargin) ? cd.GraphicLMargin() : S.GraphicLMargin();
  L.GraphicTMargin = cd.TestSet(cdGraphicTMargin) ? cd.GraphicTMargin() : S.GraphicTMargin();
  L.GraphicRMargin = cd.TestSet(cdGraphicRMargin) ? cd.GraphicRMargin() : S.GraphicRMargin();
  L.GraphicBMargin = cd.TestSet(cdGraphicBMargin) ? cd.GraphicBMargin() : S.GraphicBMargin();
  L.WordWrap = cd.TestSet(cdWordWrap) ? cd.WordWrap() : S.WordWrap();
  L.ShrinkToFit = cd.TestSet(cdShrinkToFit) ? cd.ShrinkToFit() : S.ShrinkToFit();
  L.VerticalText = cd.TestSet(cdVerticalText) ? cd.VerticalText() : S.VerticalText();
  L.FontAngle = cd.TestSet(cdFontAngle) ? cd.FontAngle() : S.FontAngle();
  L.ShowCurrencyLine =
      cd.TestSet(cdShowCurrencyLine) ? cd.ShowCurrencyLine() : S.ShowCurrencyLine();
  L.Alignment = S.Alignment();
  L.VerAlignment = S.VerAlignment();
  L.VerticalTextSpace =
      cd.TestSet(cdVerticalTextSpace) ? cd.VerticalTextSpace() : S.VerticalTextSpace();
  TBarCodeInfo& b = L.BarCode;
  b.Modul = cd.TestSet(cdBarCode_Modul) ? cd.BarCode_Modul() : S.BarCode_Modul();
  b.Ratio = cd.TestSet(cdBarCode_Ratio) ? cd.BarCode_Ratio() : S.BarCode_Ratio();
  b.Typ = cd.TestSet(cdBarCode_Typ) ? cd.BarCode_Typ() : S.BarCode_Typ();
  b.Checksum = cd.TestSet(cdBarCode_Checksum) ? cd.BarCode_Checksum() : S.BarCode_Checksum();
  b.CheckSumMethod = cd.TestSet(cdBarCode_CheckSumMethod) ? cd.BarCode_CheckSumMethod()
                                                          : S.BarCode_CheckSumMethod();
  b.Angle = cd.TestSet(cdBarCode_Angle) ? cd.BarCode_Angle() : S.BarCode_Angle();
  b.Color = cd.TestSet(cdBarCode_Color) ? cd.BarCode_Color() : S.BarCode_Color();
  b.ColorBar = cd.TestSet(cdBarCode_ColorBar) ? cd.BarCode_ColorBar() : S.BarCode_ColorBar();
  b.ShowText = cd.TestSet(cdBarCode_ShowText) ? cd.BarCode_ShowText() : S.BarCode_ShowText();
}

// Selects a font into a canvas (nullptr: the canvas's own Font) for as long as it lives.
class TFontSelection {
 public:
  TFontSelection(TCanvas* Canvas, const TLogFont* Font) : canvas_(Canvas) {
    if (const TLogFont* current = canvas_->SelectedLogFont()) previous_ = *current;
    canvas_->SelectLogFont(Font);
  }
  TFontSelection(const TFontSelection&) = delete;
  TFontSelection& operator=(const TFontSelection&) = delete;
  ~TFontSelection() { canvas_->SelectLogFont(previous_ ? &*previous_ : nullptr); }

 private:
  TCanvas* canvas_;
  std::optional<TLogFont> previous_;
};

// Gives a canvas its pen back.
class TPenKeeper {
 public:
  explicit TPenKeeper(TCanvas* Canvas) : canvas_(Canvas) { saved_.Assign(canvas_->Pen()); }
  TPenKeeper(const TPenKeeper&) = delete;
  TPenKeeper& operator=(const TPenKeeper&) = delete;
  ~TPenKeeper() { canvas_->Pen().Assign(saved_); }

 private:
  TCanvas* canvas_;
  TPen saved_;
};

}  // namespace qel
