// Positions without a cell object on the page. They take the steps of a cell object, with
// their column's defaults (and what OnGetCellData sets for them) in the cell's place: their
// colour, graphic, text and its form. What differs: the text is the position's own (a bound
// field's, or OnGetText's), no formula and no diagonal split; word wrapping alone decides a
// wrapped text; and what OnGetCellData sets for the alignment has the last word.
#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "grid/view/QelGrids.h"
#include "platform/drawing/Canvas.h"
#include "print/PrintCellKinds.h"
#include "print/PrintRenderer.h"

namespace qel {

// The steps of one position, on the renderer's own painters.
class TEmptyCellPainter {
 public:
  TEmptyCellPainter(TPrintRenderer& Renderer, int Row, int Col)
      : r_(Renderer),
        grid_(Renderer.grid_),
        report_(Renderer.report_),
        canvas_(Renderer.canvas_),
        data_(&Renderer.report_.FrameData),
        row_(Row),
        col_(Col),
        column_(*Renderer.grid_.Columns(Col)),
        rect_(Renderer.grid_.GetCellPrintRect(Row, Col)) {}

  void Draw() {
    r_.FetchFrameData(row_, col_);
    if (!DrawFace()) return;
    canvas_->Brush().SetStyle(bsClear);
    AssignFont();
    DrawText();
    canvas_->Brush().SetStyle(bsSolid);
  }

 private:
  // Background, owner drawing, 3D face and graphic; false when the position is finished.
  bool DrawFace() {
    const TColor back = r_.CellBackground(row_, col_, report_.CellBackColor(row_, col_, data_));
    r_.PrepareCellPens(back);
    const TRect d = r_.MapRect(rect_);
    const bool printable = report_.CellPrintable(row_, col_, data_);
    if (!r_.Mono() && printable) r_.FillCell(row_, col_, rect_, d, back);
    if (grid_.OnDrawCell && printable && r_.DrawOwnerCell(row_, col_, *grid_.Font(), rect_, d)) {
      r_.RectangleEmptyCell(rect_, row_, col_, grid_.GetCellTopLine(row_, col_), grid_.GetCellBottomLine(row_, col_));
      return false;
    }
    if (report_.CellCtl3D(row_, col_, data_) && !r_.Mono() && printable) r_.Draw3DFace(row_, col_, d);
    const bool graphicOnly = printable && DrawEmptyCellGraphic(r_, row_, col_);
    return printable && grid_.EmptyCellKind(row_, col_) != ctRadioButton && !graphicOnly;
  }

  // The grid's font with what OnGetCellData sets; a hyperlink column's is blue.
  void AssignFont() {
    report_.AssignFont(canvas_, *grid_.Font(), data_);
    if (grid_.EmptyCellKind(row_, col_) == ctHyperLink) canvas_->Font().SetColor(0xFF0000);
    if (!report_.ColorPrinter && canvas_->Font().Color() != clWhite) canvas_->Font().SetColor(clBlack);
  }

  void DrawText() {
    const TRect t = r_.TextRect(row_, col_, rect_);
    if (grid_.EmptyCellKind(row_, col_) == ctRichEdit) {
      if (grid_.CellTextCanDraw(row_, col_))
        r_.DrawRichText(row_, col_, report_.CellWordWrap(row_, col_, data_), rect_, t);
      canvas_->Font().SetColor(clBlack);
      return;
    }
    const TValueType type = column_.ValueType();
    const bool ledger = (type == vtCurrency && report_.CellShowCurrencyLine(row_, col_, data_)) ||
                        type == vtChineseCurrency;
    const WideString text = grid_.EmptyCellText(row_, col_, ledger, true, data_);
    const bool shrink = report_.CellShrinkToFit(row_, col_, data_);
    if (!shrink && report_.CellFontAngle(row_, col_, data_) % 360 == 0 && !ledger && type != vtBarCode &&
        report_.CellWordWrap(row_, col_, data_)) {
      DrawWrappedText(text, t);
      return;
    }
    // An empty text leaves only a ledger's rules to draw.
    if ((text.isEmpty() && !ledger) || t.Width() < 2 || t.Height() < 2) return;
    TAlignment align = column_.Alignment();
    TVerAlignment valign = column_.VerAlignment();
    if (grid_.OnGetAlignment) grid_.OnGetAlignment(&grid_, row_, col_, align, valign);
    if (data_->TestSet(cdAlignment)) align = data_->Alignment();
    if (data_->TestSet(cdVerAlignment)) valign = data_->VerAlignment();
    if (type == vtBarCode) {
      if (!text.isEmpty()) r_.DrawBarCode(row_, col_, rect_, text);
    } else if (report_.CellVerticalText(row_, col_, data_) && !shrink) {
      r_.DrawVerticalText(report_.CellVerticalTextSpace(row_, col_, data_), t, text, align, valign);
    } else {
      r_.DrawLineText(row_, col_, type, r_.InnerRect(row_, col_, rect_), t, text, align, valign);
    }
  }

  void DrawWrappedText(const WideString& Text, const TRect& T) {
    TAlignment align = report_.CellHorAlignment(row_, col_, data_);
    TVerAlignment valign = report_.CellVerAlignment(row_, col_, data_);
    if (grid_.OnGetAlignment) grid_.OnGetAlignment(&grid_, row_, col_, align, valign);
    grid_.WrappedText(canvas_, row_, col_, Text, r_.MapRelative(T), align, valign, false);
  }

  TPrintRenderer& r_;
  TCustomQelGrid& grid_;
  TQelPrint& report_;
  TCanvas* canvas_;
  TPrintCellData* data_;
  const int row_, col_;
  const TQelColumn& column_;
  const TRect rect_;
};

void DrawEmptyCell(TPrintRenderer& Renderer, int Row, int Col) {
  if (!Renderer.Grid().Columns(Col)) return;
  TEmptyCellPainter(Renderer, Row, Col).Draw();
}

}  // namespace qel
