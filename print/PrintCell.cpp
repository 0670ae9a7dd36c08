// The contents of one cell object on the page: background and pattern, owner drawing, 3D face,
// graphics, then its text in one of its forms (diagonal split, rich text, wrapped, barcode,
// vertical, money ledger, turned, shrunk or plain). Sides are drawn by the frames pass.
#include <algorithm>
#include <optional>

#include "graphics/QelMetafile.h"
#include "graphics/QelUtilsCanvas.h"
#include "grid/model/CellInfo.h"
#include "grid/view/CellPainting.h"
#include "grid/view/QelGrids.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Types.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Canvas.h"
#include "platform/drawing/Picture.h"
#include "print/PrintCellKinds.h"
#include "print/PrintRenderer.h"

namespace qel {
namespace {


bool HasRoom(const TRect& R) { return R.Width() >= 2 && R.Height() >= 2; }

bool IsLedger(TValueType Type, bool ShowCurrencyLine) {
  return (Type == vtCurrency && ShowCurrencyLine) || Type == vtChineseCurrency;
}

}  // namespace

void TPrintRenderer::DrawCell(TCellInfo* Cell) {
  TCellInfo* cell = Owner(Cell);
  if (!cell) return;
  const int row = cell->Row(), col = cell->Col();
  FetchFrameData(row, col);
  TPrintCellData* data = &report_.FrameData;
  const TColor back = CellBackground(row, col, cell->BackColor());
  PrepareCellPens(back);
  const TRect cellRect = cell->GetPrintRect();
  const TRect d = MapRect(cellRect);
  const bool printable = report_.CellPrintable(row, col, data);
  if (!Mono() && printable) FillCell(row, col, cellRect, d, back);
  if (grid_.OnDrawCell && printable && DrawOwnerCell(row, col, *cell->Font(), cellRect, d)) {
    Rectangle(cellRect, row, col);
    return;
  }
  if (report_.CellCtl3D(row, col, data) && !Mono() && printable) Draw3DFace(row, col, d);
  const bool graphicOnly = printable && DrawGraphic(*this, cell, d);
  if (!printable || cell->CellType() == ctRadioButton || graphicOnly) return;
  canvas_->Brush().SetStyle(bsClear);
  DrawCellText(cell, cellRect, d);
  canvas_->Brush().SetStyle(bsSolid);
}

// The colour of the cell: its own, OnDrawCellColor on a data row, and OnGetCellData's last.
TColor TPrintRenderer::CellBackground(int Row, int Col, TColor Own) {
  if (grid_.OnDrawCellColor && grid_.RowRecord(Row).Kind == 0) grid_.OnDrawCellColor(&grid_, Row, Col, Own);
  return report_.FrameData.TestSet(cdBackColor) ? report_.FrameData.BackColor() : Own;
}

// The grid's background picture stands in for the fill. Otherwise a clear brush prints solid,
// a white solid background prints nothing, and a pattern goes over the background in the
// cell's pattern colour.
void TPrintRenderer::FillCell(int Row, int Col, const TRect& CellRect, const TRect& D, TColor Back) {
  if (HasBackgroundPicture()) {
    PaintBackgroundPicture(CellRect, D);
    return;
  }
  TPrintCellData* data = &report_.FrameData;
  TBrush& brush = canvas_->Brush();
  TBrushStyle style = report_.CellBrushStyle(Row, Col, data);
  if (style == bsClear) style = bsSolid;
  if (style == bsSolid && Plain(Back) == clWhite) return;
  canvas_->FillRect(D);
  if (style == bsSolid) return;
  const TColor color = brush.Color();
  brush.SetColor(Plain(report_.CellBiasColor(Row, Col, data)));
  brush.SetStyle(style);
  {
    const TPenKeeper pen(canvas_);
    canvas_->Pen().SetStyle(psClear);
    canvas_->Rectangle(D);
  }
  brush.SetStyle(bsSolid);
  brush.SetColor(color);
}

bool TPrintRenderer::HasBackgroundPicture() const {
  const TGraphic* graphic = grid_.BackGround() ? grid_.BackGround()->Graphic() : nullptr;
  const TBitmap* picture = report_.BackgroundBitmap();
  return graphic && !graphic->Empty() && picture && picture->Width() > 0 && picture->Height() > 0;
}

// A picture that moves with the cells (the page look, or an unlocked picture) is laid in tiles,
// or once, from the grid's corner at the page's scale, so that neighbouring cells join; a locked
// one gives each cell its own part, stretched over the cell. Where a cell reaches past a
// picture laid once, the background colour fills.
void TPrintRenderer::PaintBackgroundPicture(const TRect& CellRect, const TRect& D) {
  TBitmap* picture = report_.BackgroundBitmap();
  if (grid_.GridType() == gtInvoice || !grid_.LockBackGround()) {
    const int x0 = MapX(0), y0 = MapY(0);
    CopyTileGraph(grid_.TileBackGround(), canvas_, picture, RoundHalfAwayToInt(picture->Width() * page_.ScaleX),
                  RoundHalfAwayToInt(picture->Height() * page_.ScaleY), TRect(D.Left - x0, D.Top - y0, D.Right - x0, D.Bottom - y0),
                  D);
    return;
  }
  TRect part;
  const bool meets = IntersectRect(part, CellRect, TRect(0, 0, picture->Width(), picture->Height()));
  if (!meets || part != CellRect) canvas_->FillRect(D);
  if (meets) canvas_->CopyRect(MapRect(part), *picture->Canvas(), part);
}

// OnDrawCell draws into a metafile of the cell's size, which is laid over the cell; answers
// Handled.
bool TPrintRenderer::DrawOwnerCell(int Row, int Col, const TFont& Font, const TRect& CellRect,
                                   const TRect& D) {
  TMetafileEn metafile;
  metafile.SetWidth(CellRect.Width());
  metafile.SetHeight(CellRect.Height());
  bool handled = false;
  {
    TMetafileCanvasEn recorder(metafile, nullptr);
    recorder.Font().Assign(Font);
    report_.FrameData.ApplyFont(recorder.Font());
    grid_.OnDrawCell(&grid_, Row, Col, &recorder,
                     TRect(0, 0, CellRect.Width(), CellRect.Height()), handled);
  }
  canvas_->StretchDraw(D, &metafile);
  return handled;
}

// A raised face, its top and left edges kept off a raised neighbour's.
void TPrintRenderer::Draw3DFace(int Row, int Col, const TRect& D) {
  TRect r = D;
  if (report_.PrecedingRow3D(Row, Col)) r.Top += RoundHalfAwayToInt(page_.ScaleY);
  if (report_.PrecedingCol3D(Row, Col)) r.Left += RoundHalfAwayToInt(page_.ScaleX);
  Draw3DBackColor(canvas_, r, Plain(report_.CellBackColor(Row, Col, &report_.FrameData)));
}

// The cell's text in the form its attributes ask for.
void TPrintRenderer::DrawCellText(TCellInfo* Cell, const TRect& CellRect, const TRect& D) {
  const int row = Cell->Row(), col = Cell->Col();
  TPrintCellData* data = &report_.FrameData;
  AssignCellFont(Cell);
  if (!Cell->LeftText().isEmpty() || !Cell->RightText().isEmpty()) {
    DrawSlantedHeader(Cell, CellRect, D);
    return;
  }
  const TRect t = TextRect(row, col, CellRect);
  if (Cell->CellType() == ctRichEdit) {
    const bool wrap = Cell->AutoHeight() || report_.CellWordWrap(row, col, data);
    if (grid_.CellTextCanDraw(row, col)) DrawRichText(row, col, wrap, CellRect, t);
    canvas_->Font().SetColor(clBlack);
    return;
  }
  if (WrapsText(Cell)) {
    DrawAutoText(Cell);
    return;
  }
  const WideString text = grid_.PrepareCellText(Cell, TCustomQelGrid::ctuPaint, data);
  if (!HasRoom(t)) return;
  TAlignment align = report_.CellHorAlignment(row, col, data);
  TVerAlignment valign = report_.CellVerAlignment(row, col, data);
  if (grid_.OnGetAlignment) grid_.OnGetAlignment(&grid_, row, col, align, valign);
  if (Cell->ValueType() == vtBarCode) {
    if (!text.isEmpty()) DrawBarCode(row, col, CellRect, text);
  } else if (report_.CellVerticalText(row, col, data) && !report_.CellShrinkToFit(row, col, data)) {
    DrawVerticalText(report_.CellVerticalTextSpace(row, col, data), t, text, align, valign);
  } else {
    DrawLineText(row, col, Cell->ValueType(), InnerRect(row, col, CellRect), t, text, align, valign);
  }
}

// Word wrap (or automatic height) takes over plain text that is neither shrunk, turned, a
// ledger nor a barcode.
bool TPrintRenderer::WrapsText(TCellInfo* Cell) {
  const int row = Cell->Row(), col = Cell->Col();
  TPrintCellData* data = &report_.FrameData;
  if (report_.CellShrinkToFit(row, col, data) || report_.CellFontAngle(row, col, data) % 360 != 0)
    return false;
  if (IsLedger(Cell->ValueType(), report_.CellShowCurrencyLine(row, col, data)) ||
      Cell->ValueType() == vtBarCode)
    return false;
  return report_.CellWordWrap(row, col, data) ||
         (Cell->AutoHeight() && !report_.CellVerticalText(row, col, data));
}

// The print rectangle, relative to the origin, inside the framed sides' widths (1 elsewhere).
TRect TPrintRenderer::InnerRect(int Row, int Col, const TRect& CellRect) {
  TPrintCellData* data = &report_.FrameData;
  const auto inset = [&](bool line, bool frame, int width) { return line && frame ? width : 1; };
  const TRect r = Relative(CellRect);
  return TRect(r.Left + inset(report_.CellLeftLine(Row, Col, data), report_.CellLeftFrame(Row, Col, data),
                              report_.CellLeftFrameWidth(Row, Col, data)),
               r.Top + inset(report_.CellTopLine(Row, Col, data), report_.CellTopFrame(Row, Col, data),
                             report_.CellTopFrameWidth(Row, Col, data)),
               r.Right - inset(report_.CellRightLine(Row, Col, data), report_.CellRightFrame(Row, Col, data),
                               report_.CellRightFrameWidth(Row, Col, data)),
               r.Bottom - inset(report_.CellBottomLine(Row, Col, data), report_.CellBottomFrame(Row, Col, data),
                                report_.CellBottomFrameWidth(Row, Col, data)));
}

// The print rectangle, relative to the origin, inside the zoomed text margins.
TRect TPrintRenderer::TextRect(int Row, int Col, const TRect& CellRect) {
  TPrintCellData* data = &report_.FrameData;
  const TRect r = Relative(CellRect);
  return TRect(r.Left + report_.ZoomValue(report_.CellTextLMargin(Row, Col, data)),
               r.Top + report_.ZoomValue(report_.CellTextTMargin(Row, Col, data)),
               r.Right - report_.ZoomValue(report_.CellTextRMargin(Row, Col, data)),
               r.Bottom - report_.ZoomValue(report_.CellTextBMargin(Row, Col, data)));
}

void TPrintRenderer::AssignCellFont(TCellInfo* Cell) {
  report_.AssignFont(canvas_, *Cell->Font(), &report_.FrameData);
  if (Cell->CellType() == ctHyperLink) canvas_->Font().SetColor(0xFF0000);
  if (!report_.ColorPrinter && canvas_->Font().Color() != clWhite) canvas_->Font().SetColor(clBlack);
}

// ---------------------------------------------------------------------------------------------
// Text forms

// A line from corner to corner, LeftText in the lower-left (bdDown) or upper-left (bdUp) half,
// RightText in the other, inside the zoomed text margins and clipped to the cell.
void TPrintRenderer::DrawSlantedHeader(TCellInfo* Cell, const TRect& CellRect, const TRect& D) {
  const int row = Cell->Row(), col = Cell->Col();
  TPrintCellData* data = &report_.FrameData;
  const TRect r = Relative(CellRect);
  {
    const TPenKeeper keeper(canvas_);
    TPen& pen = canvas_->Pen();
    pen.SetColor(Plain(report_.CellBiasColor(row, col, data)));
    pen.SetStyle(report_.CellBiasStyle(row, col, data));
    pen.SetWidth(report_.CellBiasWidth(row, col, data));
    if (report_.CellBiasDirection(row, col, data) == bdDown)
      LineTo(TPoint(r.Left + 1, r.Top + 1), TPoint(r.Right, r.Bottom - 2), 1, 0, 0, 0, 0);
    else
      LineTo(TPoint(r.Left + 1, r.Bottom - 1), TPoint(r.Right - 1, r.Top + 1), 1, 0, 0, 0, 0);
  }
  const bool down = report_.CellBiasDirection(row, col, data) == bdDown;
  const TRect inside = MapRelative(TextRect(row, col, CellRect));
  const WideString left = Cell->LeftText(), right = Cell->RightText();
  const int leftHeight = CanvasTextHeight(canvas_, left);
  const int rightWidth = CanvasTextWidth(canvas_, right), rightHeight = CanvasTextHeight(canvas_, right);
  const TRect leftBox = down ? TRect(inside.Left, inside.Bottom - leftHeight, D.Right, inside.Bottom)
                             : TRect(inside.Left, inside.Top, D.Right, D.Bottom);
  const TRect rightBox = down ? TRect(inside.Right - rightWidth, inside.Top, inside.Right, D.Bottom)
                              : TRect(inside.Right - rightWidth, inside.Bottom - rightHeight, inside.Right,
                                      inside.Bottom);
  if (leftBox.Width() >= 2) CanvasTextRect(canvas_, D, leftBox.Left, leftBox.Top, left);
  if (rightBox.Width() >= 2) CanvasTextRect(canvas_, D, rightBox.Left, rightBox.Top, right);
}

// At 100 % the rich text is laid out on the page itself; at other zooms it is laid out at its
// unzoomed size into a metafile that is stretched over the text box. Either way only the lines
// that fit the box are drawn.
void TPrintRenderer::DrawRichText(int Row, int Col, bool Wrap, const TRect& CellRect, const TRect& T) {
  const TRect box = MapRelative(T);
  const int zoom = grid_.Zoom();
  if (zoom == 100) {
    grid_.DrawCellRichText(canvas_, Row, Col, box, Wrap);
    return;
  }
  TPrintCellData* data = &report_.FrameData;
  const auto unzoomed = [&](int v) { return RoundHalfAwayToInt(v * 100.0 / zoom); };
  const int width = unzoomed(CellRect.Width()) - report_.CellTextLMargin(Row, Col, data) -
                    report_.CellTextRMargin(Row, Col, data);
  const int height = unzoomed(CellRect.Height()) - report_.CellTextTMargin(Row, Col, data) -
                     report_.CellTextBMargin(Row, Col, data);
  if (width <= 0 || height <= 0) return;
  TMetafileEn metafile;
  metafile.SetWidth(width);
  metafile.SetHeight(height);
  {
    TMetafileCanvasEn recorder(metafile, nullptr);
    grid_.DrawCellRichText(&recorder, Row, Col, TRect(0, 0, width, height), Wrap);
  }
  const TClipKeeper clip(canvas_);
  canvas_->IntersectClipRect(box);
  canvas_->StretchDraw(box, &metafile);
}

// The barcode is drawn at the cell's unzoomed size into a metafile and laid over the content
// box at the zoomed size; data the symbology refuses leaves the box empty.
void TPrintRenderer::DrawBarCode(int Row, int Col, const TRect& CellRect, const WideString& Text) {
  TPrintCellData* data = &report_.FrameData;
  const int zoom = grid_.Zoom();
  const auto unzoomed = [&](int v) { return zoom == 100 ? v : RoundHalfAwayToInt(v * 100.0 / zoom); };
  const int l = report_.CellGraphicLMargin(Row, Col, data), t = report_.CellGraphicTMargin(Row, Col, data);
  const int r = report_.CellGraphicRMargin(Row, Col, data), b = report_.CellGraphicBMargin(Row, Col, data);
  const int width = unzoomed(CellRect.Width()) - l - r, height = unzoomed(CellRect.Height()) - t - b;
  if (width <= 0 || height <= 0) return;
  TBarCodeInfo info;
  info.Text = WideToAnsi(Text);
  info.Modul = report_.CellBarCode_Modul(Row, Col, data);
  info.Ratio = report_.CellBarCode_Ratio(Row, Col, data);
  info.Typ = report_.CellBarCode_Typ(Row, Col, data);
  info.Checksum = report_.CellBarCode_Checksum(Row, Col, data);
  info.CheckSumMethod = report_.CellBarCode_CheckSumMethod(Row, Col, data);
  info.Angle = report_.CellBarCode_Angle(Row, Col, data);
  info.Color = Plain(report_.CellBarCode_Color(Row, Col, data));
  info.ColorBar = Plain(report_.CellBarCode_ColorBar(Row, Col, data));
  info.ShowText = report_.CellBarCode_ShowText(Row, Col, data);
  const bool upright = info.Angle == 0.0 || info.Angle == 180.0;
  info.Width = upright ? width : height;
  info.Height = upright ? height : width;
  TMetafileEn metafile;
  if (!::qel::DrawBarCode(&grid_, Row, Col, &metafile, nullptr, info)) return;
  const TRect rel = Relative(CellRect);
  const TRect box = MapRelative(TRect(rel.Left + report_.ZoomValue(l), rel.Top + report_.ZoomValue(t),
                                      rel.Right - report_.ZoomValue(r), rel.Bottom - report_.ZoomValue(b)));
  const TClipKeeper clip(canvas_);
  canvas_->IntersectClipRect(box);
  canvas_->StretchDraw(TRect(box.Left, box.Top, box.Left + RoundHalfAwayToInt(report_.ZoomValue(metafile.Width()) * page_.ScaleX),
                             box.Top + RoundHalfAwayToInt(report_.ZoomValue(metafile.Height()) * page_.ScaleY)),
                       &metafile);
}

// One line of text in T: shrunk to fit, turned by the font angle, or as a ledger of digits.
void TPrintRenderer::DrawLineText(int Row, int Col, TValueType Type, const TRect& Inner, const TRect& T,
                                  WideString Text, TAlignment HAlign, TVerAlignment VAlign) {
  TPrintCellData* data = &report_.FrameData;
  const bool ledger = IsLedger(Type, report_.CellShowCurrencyLine(Row, Col, data));
  double value = 0;
  if (ledger && !Text.isEmpty()) {
    value = StrToFloatDef(Text, 0);
    Text = Format(QStringLiteral("%.*f"), {grid_.CurrencyDigits(), value});
  }
  TRect box = MapRelative(T);
  int angle = report_.CellFontAngle(Row, Col, data);
  if (report_.CellShrinkToFit(Row, Col, data)) {
    PrepareScaleText(canvas_, Text, box);
    angle = 0;
  }
  const TRect placed = GetTextRect(canvas_, Text, box, HAlign, VAlign, angle);
  box.Left -= 1;
  box.Right += 1;
  if (ledger) {
    DrawCurrenyCell(*this, Row, Col, Inner, box, placed.Top, Text, value);
  } else if (angle % 360 != 0) {
    int dy = 0, dx = 0;
    GetRotatedFontWidthHeight2(CanvasTextWidth(canvas_, Text), CanvasTextHeight(canvas_, Text), angle, dy, dx);
    const TLogFont rotated = CreateRotatedFont(&canvas_->Font(), angle, 100);
    const TFontSelection selection(canvas_, &rotated);
    CanvasTextRect(canvas_, box, placed.Left + dx, placed.Top + dy, Text);
  } else {
    CanvasTextRect(canvas_, box, placed.Left, placed.Top, Text);
  }
}

}  // namespace qel
