// TCustomQelGrid: the cell painter, and the layers it shares with the painter of positions
// without a cell object: background (colour, hatch or picture), owner drawing, 3D look,
// graphic (check box, radio items or picture), borders, hint mark, text (plain, rotated, shrunk, vertical, wrapped, ledger, barcode, the
// two texts of a diagonal split) and the in-cell buttons.
#include <algorithm>

#include "graphics/QelUtilsCanvas.h"
#include "grid/model/CellData.h"
#include "grid/model/CellInfo.h"
#include "grid/view/CellPainting.h"
#include "grid/view/QelGrids.h"
#include "platform/core/SysUtils.h"
#include "platform/core/AnsiText.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Canvas.h"

namespace qel {
namespace {

// The inside of a position's left and top grid lines.
TRect CellInside(const TRect& R) { return TRect(R.Left + 1, R.Top + 1, R.Right, R.Bottom); }

// Whether a text rectangle leaves room for at least one pixel of text.
bool HasRoom(const TRect& r) { return r.Width() - 1 > 0 && r.Height() - 1 > 0; }

// The canvas's font at the view scale.
TLogFont ZoomedFont(TCanvas* Canvas, int Zoom) { return CreateRotatedFont(&Canvas->Font(), 0, Zoom); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Resolving a position's look

// Where a position lies on Canvas and in which state it is painted; Rect is its place in the
// client area.
void TCustomQelGrid::PlaceLook(TCellLook& Look, TCanvas* Canvas, const TRect& Rect, int X,
                               int Y, bool BlackWhite) {
  Look.OnScreen = Canvas == WindowCanvas();
  Look.BlackWhite = BlackWhite;
  Look.X = X;
  Look.Y = Y;
  Look.Shift = PaintShift(Canvas, X, Y);
  Look.R = TRect(Rect.Left - Look.Shift.X, Rect.Top - Look.Shift.Y, Rect.Right - Look.Shift.X,
                 Rect.Bottom - Look.Shift.Y);
}

// The background comes from the cell, then OnDrawCellColor on data rows, then OnGetCellData.
void TCustomQelGrid::ResolveCellLook(TCellLook& Look, TCellInfo* Cell) {
  const TCellData& cd = *paintCellData_;
  ResolveCommonLook(Look, *Cell, cd);
  Look.Cell = Cell;
  Look.CellType = Cell->CellType();
  Look.BackColor = Cell->BackColor();
  if (OnDrawCellColor && RowRecord(Look.Row).Kind == 0)
    OnDrawCellColor(this, Look.Row, Look.Col, Look.BackColor);
  if (cd.TestSet(cdBackColor)) Look.BackColor = cd.BackColor();
  Look.BiasColor = cd.TestSet(cdBiasColor) ? cd.BiasColor() : Cell->BiasColor();
  Look.HatchColor = Look.BiasColor;
  const TFont* own = Cell->OwnFont();
  Look.BaseFont = own ? own : &TControl::Font();
  Look.Ctl3D = cd.TestSet(cdCtl3D) ? cd.Ctl3D() : Cell->Ctl3D();
  Look.LeftText = Cell->LeftText();
  Look.RightText = Cell->RightText();
  Look.BiasDirection = cd.TestSet(cdBiasDirection) ? cd.BiasDirection() : Cell->BiasDirection();
  Look.BiasStyle = cd.TestSet(cdBiasStyle) ? cd.BiasStyle() : Cell->BiasStyle();
  Look.BiasWidth = cd.TestSet(cdBiasWidth) ? cd.BiasWidth() : Cell->BiasWidth();
  Look.ButtonWidth = CellButtonWidth(Look.CellType);
}

// The room the in-cell button takes at the right edge of a position of this type, negative
// for the left edge of a grid laid out right to left (see ClearOfButton).
int TCustomQelGrid::CellButtonWidth(TCellType Type) const {
  const bool button = Type == ctCombo || Type == ctButton || Type == ctDate || Type == ctSpinEdit;
  if (!button || !(options_ & GridOptionBit(qgoAlwaysShowButton))) return 0;
  return UseRightToLeftAlignment() ? -vertScrollBarWidth_ : vertScrollBarWidth_;
}

// An in-place editor showing this cell follows it when the cell moved.
void TCustomQelGrid::FollowEditor(int Row, int Col) {
  if (!editing_) return;
  for (TGridEditorKind kind : {gekMask, gekMemo, gekRich})
    if (EditorOn(kind, Row, Col, false)) UpdateEditorPos(kind, CellEditRect(Row, Col));
}

// ---------------------------------------------------------------------------------------------
// The cell painter

// A covered cell paints as its merge owner; null when the owner's slot is empty.
TCellInfo* TCustomQelGrid::PaintingCell(TCellInfo* Cell) {
  if (Cell->NeedDraw()) return Cell;
  if (Cell->MergeRow() < 0) return nullptr;
  return cellStore_.Get(Cell->MergeRow() * cols_ + Cell->MergeCol());
}

void TCustomQelGrid::PlaceCellLook(TCellLook& Look, TCanvas* Canvas, TCellInfo* Cell, int X,
                                   int Y, bool BlackWhite) {
  Look.Row = Cell->Row();
  Look.Col = Cell->Col();
  TRect rect;
  Cell->GetRect(rect);
  PlaceLook(Look, Canvas, rect, X, Y, BlackWhite);
}

// Whether the current cell lies in the cell's merged area.
bool TCustomQelGrid::SpansFocus(const TCellInfo& Cell) const {
  const int row = Row(), col = Col();
  return row >= Cell.Row() && row < Cell.Row() + std::max(1, Cell.Rows()) &&
         col >= Cell.Col() && col < Cell.Col() + std::max(1, Cell.Cols());
}

bool TCustomQelGrid::DrawCell(TCanvas* Canvas, TCellInfo* Cell, int X, int Y, bool BlackWhite,
                              bool) {
  if (!Cell || (Canvas == WindowCanvas() && updateCount_ > 0)) return false;
  Cell = PaintingCell(Cell);
  if (!Cell) return false;
  TCellLook look;
  PlaceCellLook(look, Canvas, Cell, X, Y, BlackWhite);
  look.Focused = look.OnScreen && SpansFocus(*Cell);
  look.Selected = (Selected(look.Row, look.Col) || look.Focused) && !IsOtherGridActive();
  FetchPaintCellData(look.Row, look.Col);
  FollowEditor(look.Row, look.Col);
  ResolveCellLook(look, Cell);
  return PaintLayers(Canvas, look);
}

bool TCustomQelGrid::DrawFocusSelectCell(TCanvas* Canvas, TCellInfo* Cell, bool Selected, int X,
                                         int Y) {
  if (!TWinControl::HandleAllocated() || !Cell) return false;
  Cell = PaintingCell(Cell);
  if (!Cell) return false;
  TCellLook look;
  // Laid out and tinted as on the window whatever the canvas: the state asked for decides.
  PlaceCellLook(look, TCustomControl::Canvas(), Cell, X, Y, false);
  look.Focused = SpansFocus(*Cell);
  const bool focusCell = Cell->Row() == Row() && Cell->Col() == Col();
  look.Selected = Selected && !(focusCell && selection_.Top != -1) && !IsOtherGridActive();
  look.TintFocused = true;
  FetchPaintCellData(look.Row, look.Col);
  ResolveCellLook(look, Cell);
  return PaintLayers(Canvas, look);
}

// ---------------------------------------------------------------------------------------------
// The layers

// Answers true when the text layer changed a row's height.
bool TCustomQelGrid::PaintLayers(TCanvas* Canvas, const TCellLook& Look) {
  PrepareCellPens(Canvas, Look.BackColor, Look.BlackWhite);
  SetCellFont(Canvas, Look);
  // Without owner drawing the current cell of a cell object keeps its own colour.
  PaintBackgroundLayer(Canvas, Look, Look.TintFocused || OnDrawCell || !Look.Cell);
  if (OnDrawCell && PaintOwnerDrawn(Canvas, Look)) {
    PaintBordersLayer(Canvas, Look);
    PaintHintLayer(Canvas, Look);
    PaintButtonsLayer(Canvas, Look);
    return false;
  }
  if (Look.Ctl3D) Paint3DLook(Canvas, Look);
  const bool graphicOnly = PaintGraphicLayer(Canvas, Look);
  // A position painted from its column in the 3D look shows no grid lines.
  if (Look.Cell || !Look.Ctl3D) PaintBordersLayer(Canvas, Look);
  const TLogFont zoomed = ZoomedFont(Canvas, viewScale_);
  const TFontSelection selection(Canvas, &zoomed);
  PaintHintLayer(Canvas, Look);
  // Radio items and a bound field's picture are the whole content.
  if (graphicOnly || Look.CellType == ctRadioButton) return false;
  // The text goes over the background; the brush fills again afterwards.
  Canvas->Brush().SetStyle(bsClear);
  const bool diagonal = !Look.LeftText.isEmpty() || !Look.RightText.isEmpty();
  const bool changed = !diagonal && PaintTextLayer(Canvas, Look);
  if (diagonal) PaintDiagonalLayer(Canvas, Look);
  Canvas->Brush().SetStyle(bsSolid);
  if (!diagonal) PaintButtonsLayer(Canvas, Look);
  return changed;
}

// The position's font with the overrides; a hyperlink is blue whatever the overrides say.
void TCustomQelGrid::SetCellFont(TCanvas* Canvas, const TCellLook& Look) {
  TFont& font = Canvas->Font();
  font.Assign(*Look.BaseFont);
  paintCellData_->ApplyFont(font);
  if (Look.CellType == ctHyperLink) font.SetColor(0xFF0000);
  if (Look.BlackWhite) font.SetColor(clBlack);
}

// The inside of the grid lines in the brush colour, a hatch over it or the background
// picture; tinted while the position lies in a selected range on screen.
void TCustomQelGrid::PaintBackgroundLayer(TCanvas* Canvas, const TCellLook& Look,
                                          bool TintFocused) {
  if (Look.BlackWhite && !Look.OnScreen) return;
  const TRect inner = CellInside(Look.R);
  if (IsRectEmpty(inner)) return;
  const bool tint = !Look.BlackWhite && Look.Selected && Look.OnScreen &&
                    (TintFocused || !Look.Focused);
  TBrush& brush = Canvas->Brush();
  const TColor back = brush.Color();
  const TBrushStyle style = Look.BrushStyle == bsClear ? bsSolid : Look.BrushStyle;
  if (HasBackGround()) {
    // The picture is taken from the position's place in the client area.
    const TRect placed(inner.Left + Look.Shift.X, inner.Top + Look.Shift.Y,
                       inner.Right + Look.Shift.X, inner.Bottom + Look.Shift.Y);
    TRect shown;
    if (!Look.OnScreen || IntersectRect(shown, placed, TRect(0, 0, ClientWidth(), ClientHeight())))
      CopyBackGround(Canvas, placed, inner, tint);
  } else if (style != bsSolid) {
    Canvas->FillRect(inner);
    brush.SetStyle(style);
    brush.SetColor(BrushColor(Look.HatchColor, tint));
    const TPenKeeper pen(Canvas);
    Canvas->Pen().SetStyle(psClear);
    Canvas->Rectangle(inner);
    brush.SetStyle(bsSolid);
  } else {
    brush.SetColor(BrushColor(back, tint));
    Canvas->FillRect(inner);
  }
  brush.SetColor(back);
}

// OnDrawCell draws inside the position's grid lines in the zoomed font; answers Handled.
bool TCustomQelGrid::PaintOwnerDrawn(TCanvas* Canvas, const TCellLook& Look) {
  const TRect area = CellInside(Look.R);
  const TPenKeeper pen(Canvas);
  const TClipKeeper clip(Canvas);
  Canvas->IntersectClipRect(area);
  const TLogFont zoomed = ZoomedFont(Canvas, viewScale_);
  const TFontSelection selection(Canvas, &zoomed);
  bool handled = false;
  OnDrawCell(this, Look.Row, Look.Col, Canvas, area, handled);
  return handled;
}

// A raised face, its top and left edges kept off a raised neighbour's.
void TCustomQelGrid::Paint3DLook(TCanvas* Canvas, const TCellLook& Look) {
  TRect r = Look.R;
  if (PrecedingRow3D(Look.Row, Look.Col)) ++r.Top;
  if (PrecedingCol3D(Look.Row, Look.Col)) ++r.Left;
  Draw3DBackColor(Canvas, r, Canvas->Brush().Color());
}

// The check box, radio items or picture; answers true when a bound field's picture was drawn.
bool TCustomQelGrid::PaintGraphicLayer(TCanvas* Canvas, const TCellLook& Look) {
  // The borders that follow fill with the brush the graphic may have changed.
  TBrush& brush = Canvas->Brush();
  const TColor color = brush.Color();
  const TBrushStyle style = brush.Style();
  TRect drawn;
  bool fieldPicture = false;
  if (Look.Cell)
    fieldPicture = DrawGraphic(Canvas, Look.Cell, Look.R, drawn, Look.ButtonWidth);
  else
    DrawEmptyCellGraphic(Canvas, Look.Row, Look.Col, Look.R, fieldPicture, drawn,
                         Look.ButtonWidth);
  brush.SetColor(color);
  brush.SetStyle(style);
  return fieldPicture;
}

void TCustomQelGrid::PaintBordersLayer(TCanvas* Canvas, const TCellLook& Look) {
  if (Look.Cell) {
    Rectangle(Canvas, Look.R, Look.Row * cols_ + Look.Col, Look.X, Look.Y, false,
              Look.BlackWhite, Look.Selected, Look.Focused, Look.BackColor);
    return;
  }
  RectangleEmptyCell(Canvas, Look.R, Look.Row, Look.Col,
                     !RowSuppressesLine(false, Look.Row, Look.Col),
                     !RowSuppressesLine(true, Look.Row, Look.Col), Look.X, Look.Y, false,
                     Look.BlackWhite, Look.Selected, Look.Focused, Look.BackColor);
}

void TCustomQelGrid::PaintHintLayer(TCanvas* Canvas, const TCellLook& Look) {
  if (Look.OnScreen && (options_ & GridOptionBit(qgoShowHintSymbol)) && !Look.Hint.isEmpty())
    DrawHintArrow(Canvas, Look.R);
}

// A line from corner to corner, LeftText in the lower-left (bdDown) or upper-left (bdUp)
// half, RightText in the other.
void TCustomQelGrid::PaintDiagonalLayer(TCanvas* Canvas, const TCellLook& Look) {
  const TRect& r = Look.R;
  TPen& pen = Canvas->Pen();
  pen.SetColor(Look.BiasColor);
  pen.SetStyle(Look.BiasStyle);
  pen.SetWidth(Look.BiasWidth);
  const bool down = Look.BiasDirection == bdDown;
  if (down)
    LineTo(Canvas, Point(r.Left + 1, r.Top + 1), Point(r.Right, r.Bottom - 2), 1);
  else
    LineTo(Canvas, Point(r.Left + 1, r.Bottom - 1), Point(r.Right - 1, r.Top + 1), 1);
  const int leftHeight = CanvasTextHeight(Canvas, Look.LeftText);
  const int rightWidth = CanvasTextWidth(Canvas, Look.RightText);
  const int rightHeight = CanvasTextHeight(Canvas, Look.RightText);
  const TRect inside = Look.TextMargins.Inside(r, Look.ButtonWidth);
  const int left = inside.Left, right = inside.Right, bottom = inside.Bottom, top = inside.Top;
  const TRect leftBox = down ? TRect(left, bottom - leftHeight, r.Right, bottom)
                             : TRect(left, top, r.Right, r.Bottom);
  const TRect rightBox = down ? TRect(right - rightWidth, top, right, r.Bottom)
                              : TRect(right - rightWidth, bottom - rightHeight, right, bottom);
  if (HasRoom(leftBox)) CanvasTextRect(Canvas, r, leftBox.Left, leftBox.Top, Look.LeftText);
  if (HasRoom(rightBox)) CanvasTextRect(Canvas, r, rightBox.Left, rightBox.Top, Look.RightText);
}

// Answers true when wrapped text changed the row's height instead of drawing.
bool TCustomQelGrid::PaintTextLayer(TCanvas* Canvas, const TCellLook& Look) {
  if (Look.CellType == ctRichEdit) {
    const TRect rt = Look.TextMargins.Inside(Look.R, Look.ButtonWidth);
    if (CellTextCanDraw(Look.Row, Look.Col))
      DrawCellRichText(Canvas, Look.Row, Look.Col, rt, Look.AutoHeight || Look.WordWrap);
    return false;
  }
  const bool wraps = !Look.ShrinkToFit && Look.FontAngle % 360 == 0 && !Look.Ledger() &&
                     Look.ValueType != vtBarCode &&
                     ((Look.AutoHeight && !Look.VerticalText) || Look.WordWrap);
  if (Look.Cell && wraps) return PaintWrappedText(Canvas, Look, {});
  const WideString text = Look.Cell ? PrepareCellText(Look.Cell, ctuPaint)
                                    : EmptyCellText(Look.Row, Look.Col, Look.Ledger(), true);
  if (wraps) return !text.isEmpty() && PaintWrappedText(Canvas, Look, text);
  const TRect rt = Look.TextMargins.Inside(Look.R, Look.ButtonWidth);
  if (!HasRoom(rt)) return false;
  TAlignment align = Look.Alignment;
  TVerAlignment valign = Look.VerAlignment;
  ResolveAlignment(Look.Row, Look.Col, align, valign);
  if (Look.ValueType == vtBarCode) {
    if (!text.isEmpty()) PaintBarCodeLayer(Canvas, Look, text);
  } else if (Look.VerticalText && !Look.ShrinkToFit) {
    DrawVerticalText(Look.VerticalTextSpace, Canvas, rt, text, align, valign);
  } else {
    PaintHorizontalText(Canvas, Look, text, rt, align, valign);
  }
  return false;
}

// A cell's wrapped text is prepared by the wrapping painter itself; a check-box data cell
// shows none.
bool TCustomQelGrid::PaintWrappedText(TCanvas* Canvas, const TCellLook& Look,
                                      const WideString& Text) {
  if (!Look.Cell)
    return DrawEmptyCellAutoText(Canvas, Look.Row, Look.Col, Columns(Look.Col), Text, Look.R,
                                 Look.Alignment, Look.ButtonWidth, Look.X, Look.Y);
  return !CheckBoxDataCell(*Look.Cell) && DrawAutoText(Canvas, Look.Cell, Look.R, Look.ButtonWidth);
}

// The barcode fills the graphic area, turned with its angle; data the symbology refuses
// leaves the area empty.
void TCustomQelGrid::PaintBarCodeLayer(TCanvas* Canvas, const TCellLook& Look,
                                       const WideString& Text) {
  const TRect area(Look.R.Left + Look.GraphicLMargin + 2, Look.R.Top + Look.GraphicTMargin + 2,
                   Look.R.Right - Look.GraphicRMargin, Look.R.Bottom - Look.GraphicBMargin);
  TBarCodeInfo info = Look.BarCode;
  info.Text = WideToAnsi(Text);
  const bool upright = info.Angle == 0.0 || info.Angle == 180.0;
  info.Width = upright ? area.Width() : area.Height();
  info.Height = upright ? area.Height() : area.Width();
  TBitmap bitmap;
  if (!DrawBarCode(this, Look.Row, Look.Col, &bitmap, bitmap.Canvas(), info)) return;
  const TClipKeeper clip(Canvas);
  Canvas->IntersectClipRect(area);
  Canvas->Draw(area.Left, area.Top, &bitmap);
}

// One line of text: shrunk to fit, turned by the font angle, or as a ledger of digits.
void TCustomQelGrid::PaintHorizontalText(TCanvas* Canvas, const TCellLook& Look,
                                         WideString Text, TRect RT, TAlignment Align,
                                         TVerAlignment VAlign) {
  const bool ledger = Look.Ledger();
  double value = 0;
  if (ledger && !Text.isEmpty()) {
    value = StrToFloatDef(Text, 0);
    Text = Format(QStringLiteral("%.*f"), {currencyDigits_, value});
  }
  int angle = Look.FontAngle;
  std::optional<TFontSelection> ownFont;
  if (Look.ShrinkToFit) {
    // The shrinking works on the canvas's own font, at the zoomed size.
    Canvas->Font().SetHeight(ZoomedFont(Canvas, viewScale_).Height);
    ownFont.emplace(Canvas, nullptr);
    PrepareScaleText(Canvas, Text, RT);
    angle = 0;
  }
  const TRect tr = GetTextRect(Canvas, Text, RT, Align, VAlign, angle);
  RT.Left -= 1;
  RT.Right += 1;
  if (ledger) {
    DrawCurrenyCell(Canvas, LedgerRuleRect(Look), RT, tr.Top, currencyDecimalSeparatorColor_,
                    currencyThousandSeparatorColor_, currencySymbol_, Text, value,
                    Look.PasswordChar, Look.ValueType == vtChineseCurrency);
  } else if (angle % 360 != 0) {
    int dy = 0, dx = 0;
    GetRotatedFontWidthHeight2(CanvasTextWidth(Canvas, Text), CanvasTextHeight(Canvas, Text),
                               angle, dy, dx);
    const TLogFont rotated = CreateRotatedFont(&Canvas->Font(), angle, viewScale_);
    const TFontSelection selection(Canvas, &rotated);
    CanvasTextRect(Canvas, RT, tr.Left + dx, tr.Top + dy, Text);
  } else {
    CanvasTextRect(Canvas, RT, tr.Left, tr.Top, Text);
  }
}

// A cell's rules stop inside its frames; a position without a cell object runs them over its
// whole height.
TRect TCustomQelGrid::LedgerRuleRect(const TCellLook& Look) {
  if (!Look.Cell) return Look.R;
  TCellData* cd = paintCellData_.get();
  // A framed side keeps its frame's width clear, any other side its grid line.
  const auto inset = [&](TCellSide side) {
    const bool framed = CellLine(side, Look.Row, Look.Col, cd) && CellFrame(side, Look.Row, Look.Col, cd);
    return framed ? CellFrameWidth(side, Look.Row, Look.Col, cd) : 1;
  };
  return TRect(Look.R.Left + inset(csLeft), Look.R.Top + inset(csTop),
               Look.R.Right - inset(csRight), Look.R.Bottom - inset(csBottom));
}

void TCustomQelGrid::PaintButtonsLayer(TCanvas* Canvas, const TCellLook& Look) {
  if (!(options_ & GridOptionBit(qgoAlwaysShowButton))) return;
  switch (Look.CellType) {
    case ctCombo:
    case ctDate: PaintButton(Canvas, Look.R, esPickList, false); break;
    case ctButton: PaintButton(Canvas, Look.R, esEllipsis, false); break;
    case ctSpinEdit: PaintSpinButton(Canvas, Look.R, false, false); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------------------------
// In-cell buttons

void TCustomQelGrid::PaintButton(TCanvas* Canvas, const TRect& R, TEditStyle Style,
                                 bool Pressed) {
  DrawCellButton(Canvas, CellButtonRect(R), Style, Pressed);
}

void TCustomQelGrid::PaintSpinButton(TCanvas* Canvas, const TRect& R, bool UpPressed,
                                     bool DownPressed) {
  DrawSpinButtons(Canvas, CellButtonRect(R), UpPressed, DownPressed);
}

}  // namespace qel
