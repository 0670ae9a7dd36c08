// The cell painter: background colour, hatch and overrides, owner drawing, radio cells,
// diagonal splits, in-cell buttons (at the left edge right to left), hyperlinks and off-screen
// drawing.
#include <QPainter>
#include <QTransform>
#include <gtest/gtest.h>

#include "BarcodeDecoding.h"
#include "GridFixture.h"
#include "grid/model/CellData.h"
#include "grid/model/CellInfo.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Canvas.h"
#include "platform/testing/Images.h"

namespace qel::testing {
namespace {


struct CellPaintFixture : SizedGridFixture {
  CellPaintFixture() : SizedGridFixture(4, 4, 80, 40) {}
  TCellInfo* Cell(int row, int col) { return grid->Cells(row, col); }
  // A cell with red text.
  TCellInfo* TextCell(int row, int col, const QString& text) {
    TCellInfo* cell = Cell(row, col);
    cell->SetText(text);
    cell->Font()->SetColor(clRed);
    return cell;
  }
  int Count(int row, int col, TColor color) { return CountColor(Paint(), Inside(row, col), color); }
};

TEST(GridCellPaint, BackgroundsTakeTheCellColourTheHatchAndTheOverridesInOrder) {
  CellPaintFixture f;
  f.Cell(0, 0)->SetBackColor(clYellow);
  f.Cell(0, 1)->SetBackColor(clYellow);
  f.Cell(0, 1)->SetBrushStyle(bsCross);
  f.Cell(0, 1)->SetBiasColor(clBlue);
  f.Cell(0, 2)->SetBackColor(clYellow);
  f.Cell(0, 2)->SetBrushStyle(bsClear);  // painted solid
  const int area = f.Inside(0, 0).Width() * f.Inside(0, 0).Height();
  EXPECT_EQ(f.Count(0, 0, clYellow), area);
  EXPECT_GT(f.Count(0, 1, clBlue), area / 10);
  EXPECT_GT(f.Count(0, 1, clYellow), area / 2);
  EXPECT_EQ(f.Count(0, 2, clYellow), area);

  // OnDrawCellColor changes every cell of a data row; OnGetCellData wins over it.
  f.grid->OnDrawCellColor = [](TObject*, int, int, TColor& color) { color = clLime; };
  f.grid->OnGetCellDataEvent = [](TObject*, int row, int col, TCellData* data) {
    if (row == 0 && col == 2) data->SetBackColor(clAqua);
  };
  EXPECT_EQ(f.Count(0, 0, clLime), area);
  EXPECT_EQ(f.Count(0, 2, clAqua), area);
}

TEST(GridCellPaint, OwnerDrawingGetsTheInsideOfTheGridLinesAndHandledLeavesOutTheText) {
  CellPaintFixture f;
  f.TextCell(1, 1, QStringLiteral("WWW"))->SetBackColor(clYellow);
  TRect given;
  bool handled = true;
  f.grid->OnDrawCell = [&](TObject*, int row, int col, TCanvas* canvas, const TRect& rect,
                           bool& Handled) {
    if (row != 1 || col != 1) return;
    given = rect;
    canvas->Brush().SetColor(clBlue);
    canvas->FillRect(TRect(rect.Left, rect.Top, rect.Right + 20, rect.Top + 4));  // clipped
    Handled = handled;
  };
  const TRect inside = f.Inside(1, 1);
  EXPECT_EQ(f.Count(1, 1, clRed), 0);
  EXPECT_EQ(given, inside);
  EXPECT_EQ(CountColor(f.driver.surface(f.grid), f.Inside(1, 2), clBlue), 0);
  EXPECT_EQ(f.Count(1, 1, clBlue), inside.Width() * 4);
  EXPECT_GT(f.Count(1, 1, clYellow), 0);
  EXPECT_EQ(PixelColor(f.driver.surface(f.grid), inside.Left - 1, inside.Top + 10), kLineColor);
  handled = false;
  EXPECT_GT(f.Count(1, 1, clRed), 0);
}

TEST(GridCellPaint, RadioCellsAndCellsWithoutRoomShowNoText) {
  CellPaintFixture f;
  f.TextCell(1, 1, QStringLiteral("WWW"));
  f.TextCell(1, 2, QStringLiteral("WWW"))->SetCellType(ctRadioButton);
  TCellInfo* narrow = f.TextCell(1, 3, QStringLiteral("WWW"));
  narrow->SetTextLMargin(40);
  narrow->SetTextRMargin(39);  // one pixel left between the margins
  EXPECT_GT(f.Count(1, 1, clRed), 0);
  EXPECT_EQ(f.Count(1, 2, clRed), 0);
  EXPECT_EQ(f.Count(1, 3, clRed), 0);
}

TEST(GridCellPaint, InCellButtonsAreDrawnEvenWhereTheTextHasNoRoom) {
  CellPaintFixture f;
  f.grid->SetOptions(f.grid->Options() | GridOptionBit(qgoAlwaysShowButton));
  const int bw = f.grid->VertScrollBarWidth();
  ASSERT_GT(bw, 8);
  f.grid->SetColWidth(0, bw + 1);  // the text rectangle is a single pixel wide
  const TCellType types[] = {ctCombo, ctButton, ctSpinEdit, ctDate};
  for (int row = 0; row < 4; ++row) {
    f.TextCell(row, 0, QStringLiteral("WWW"))->SetCellType(types[row]);
    f.TextCell(row, 1, QStringLiteral("WWW"))->SetCellType(types[row]);
  }
  f.TextCell(0, 2, QStringLiteral("WWW"));  // an edit cell has no button
  const QImage& s = f.Paint();
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    const TRect r = f.grid->GetCellRect(row, 0);
    const TRect button(r.Right - bw + 2, r.Top + 2, r.Right, r.Bottom - 2);
    EXPECT_GT(CountColor(s, button, ColorToRGB(clBtnFace)), button.Width() * button.Height() / 2);
    EXPECT_GT(CountColor(s, button, clBlack), 0);  // the arrow or the dots
    EXPECT_EQ(CountColor(s, f.Inside(row, 0), clRed), 0);
    // With room, the text stops before the button.
    const TRect wide = f.grid->GetCellRect(row, 1);
    EXPECT_GT(CountColor(s, f.Inside(row, 1), clRed), 0);
    EXPECT_EQ(CountColor(s, TRect(wide.Right - bw, wide.Top, wide.Right, wide.Bottom), clRed), 0);
  }
  EXPECT_EQ(CountColor(s, f.Inside(0, 2), ColorToRGB(clBtnFace)), 0);
}

// Right to left, the pick-list button is drawn inside the cell's left edge as it is inside the
// right edge left to right, and nothing else of the grid changes; the change repaints. A text
// keeps clear of the button there.
TEST(GridCellPaint, RightToLeftThePickListButtonStandsAtTheCellsLeftEdge) {
  CellPaintFixture f;
  f.grid->SetOptions(f.grid->Options() | GridOptionBit(qgoAlwaysShowButton));
  f.Cell(1, 1)->SetCellType(ctCombo);
  const TRect r = f.grid->GetCellRect(1, 1);
  const int bw = f.grid->VertScrollBarWidth();
  // The strip of the button's face inside either edge of the cell.
  const QRect right(r.Right - bw + 2, r.Top + 1, bw - 2, r.Height() - 1);
  const QRect left(r.Left + 1, r.Top + 1, bw - 2, r.Height() - 1);
  const QImage ltr = f.Paint().copy();
  ASSERT_GT(CountColor(ltr, TRect(right.left(), right.top(), right.right(), right.bottom()), clBlack), 0);
  f.grid->SetBiDiMode(bdRightToLeft);
  f.driver.pump();
  QImage expected = ltr;
  QPainter p(&expected);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(left.topLeft(), ltr.copy(right));
  p.drawImage(right.topLeft(), ltr.copy(left));
  p.end();
  EXPECT_EQ(f.driver.surface(f.grid), expected);

  for (int row : {2, 3}) f.TextCell(row, 1, QStringLiteral("WWW"))->SetCellType(row == 2 ? ctCombo : ctEdit);
  f.grid->SetColWidth(1, bw + 60);
  const QImage& s = f.Paint();
  const TRect combo = f.grid->GetCellRect(2, 1), edit = f.grid->GetCellRect(3, 1);
  EXPECT_EQ(CountColor(s, TRect(combo.Left, combo.Top, combo.Left + bw, combo.Bottom), clRed), 0);
  EXPECT_GT(CountColor(s, TRect(edit.Left, edit.Top, edit.Left + bw, edit.Bottom), clRed), 0);
  EXPECT_EQ(CountColor(s, f.Inside(2, 1), clRed), CountColor(s, f.Inside(3, 1), clRed));  // all of it
}

TEST(GridCellPaint, DiagonalSplitDrawsTheLineAndTheTwoTextsButNotTheCellsText) {
  for (TBiasDirection direction : {bdDown, bdUp}) {
    SCOPED_TRACE(direction);
    CellPaintFixture f;
    TCellInfo* cell = f.TextCell(1, 1, QStringLiteral("WWWWWW"));
    cell->SetLeftText(QStringLiteral("L"));
    cell->SetRightText(QStringLiteral("R"));
    cell->SetBiasColor(clBlue);
    cell->SetBiasWidth(1);
    cell->SetBiasDirection(direction);
    const QImage& s = f.Paint();
    const TRect r = f.grid->GetCellRect(1, 1);
    const int midX = (r.Left + r.Right) / 2, midY = (r.Top + r.Bottom) / 2;
    const TRect topLeft(r.Left + 1, r.Top + 1, midX, midY), topRight(midX, r.Top + 1, r.Right, midY);
    const TRect bottomLeft(r.Left + 1, midY, midX, r.Bottom), bottomRight(midX, midY, r.Right, r.Bottom);
    // The line runs through the middle, down to the right or up to the right.
    EXPECT_GT(CountColor(s, TRect(midX - 2, midY - 2, midX + 3, midY + 3), clBlue), 0);
    const bool down = direction == bdDown;
    EXPECT_GT(CountColor(s, down ? topLeft : bottomLeft, clBlue), 10);
    EXPECT_GT(CountColor(s, down ? bottomRight : topRight, clBlue), 10);
    // LeftText sits below (bdDown) or above (bdUp) the line, RightText on the other side.
    EXPECT_GT(CountColor(s, down ? bottomLeft : topLeft, clRed), 0);
    EXPECT_GT(CountColor(s, down ? topRight : bottomRight, clRed), 0);
    EXPECT_EQ(CountColor(s, down ? topLeft : bottomLeft, clRed), 0);
  }
}

// The barcode fills the graphic area and reads back as the cell's text, upright and turned by
// 90 degrees; turned, its bars run across the cell for the length they have upright.
TEST(GridCellPaint, BarcodeCellsReadBackAsTheirText) {
  CellPaintFixture f;
  f.grid->SetColWidth(1, 240);
  f.grid->SetRowHeight(0, 10);
  f.grid->SetRowHeight(1, 40);
  f.grid->SetRowHeight(2, 150);
  for (const int row : {1, 2}) {
    TCellInfo* cell = f.Cell(row, 1);
    cell->SetValueType(vtBarCode);
    cell->SetBarCode_Typ(bcCode128);
    cell->SetBarCode_Angle(row == 1 ? 0 : 90);
    cell->SetText(QStringLiteral("QEL-42"));
  }
  const QImage& s = f.Paint();
  TRect bars[3];
  for (const int row : {1, 2}) {
    SCOPED_TRACE(row);
    const TRect in = f.Inside(row, 1);
    // Only what the window shows: a copy reaching past it comes back black.
    const QRect shown(in.Left, in.Top, in.Width(), in.Height());
    ASSERT_TRUE(s.rect().contains(shown));
    QImage inside = s.copy(shown);
    bars[row] = BoundingBox(inside, clBlack);
    if (row == 2) inside = inside.transformed(QTransform().rotate(90));
    // On a white page: the reader wants a quiet zone.
    QImage page(inside.width() + 40, inside.height() + 40, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter(&page).drawImage(20, 20, inside);
    EXPECT_EQ(Decode(page), "QEL-42");
  }
  EXPECT_NEAR(bars[2].Height(), bars[1].Width(), 1);
}

// Painting a wrapped auto-height cell fits its row; the painter then answers true, so that the
// walk over the cells stops for the new layout.
TEST(GridCellPaint, WrappedAutoHeightCellsFitTheirRowWhenPainted) {
  CellPaintFixture f;
  const QString text = QStringLiteral("word word word word word");
  TCellInfo* cell = f.TextCell(1, 1, text);
  cell->SetAutoHeight(true);
  f.Paint();
  const int fitted = f.grid->GetRowAutoHeight(1, 1, text);
  EXPECT_NE(fitted, 40);
  EXPECT_EQ(f.grid->RowRecord(1).Height, fitted);
  f.grid->SetRowHeight(1, fitted + 30);
  EXPECT_TRUE(f.grid->DrawCell(f.grid->Canvas(), cell, 0, 0, false, false));
  EXPECT_EQ(f.grid->RowRecord(1).Height, fitted);
  EXPECT_FALSE(f.grid->DrawCell(f.grid->Canvas(), cell, 0, 0, false, false));
  EXPECT_GT(f.Count(1, 1, clRed), 0);
}

TEST(GridCellPaint, HyperlinksAreBlueWhateverColourTheOverridesGive) {
  CellPaintFixture f;
  f.TextCell(1, 1, QStringLiteral("WWW"))->SetCellType(ctHyperLink);
  f.grid->OnGetCellDataEvent = [](TObject*, int, int, TCellData* data) {
    data->SetFontColor(clGreen);
  };
  EXPECT_GT(f.Count(1, 1, clBlue), 0);
  EXPECT_EQ(f.Count(1, 1, clGreen), 0);
  EXPECT_EQ(f.Count(1, 1, clRed), 0);
}

TEST(GridCellPaint, TheHintMarkShowsOnTheWindowOnly) {
  CellPaintFixture f;
  f.grid->SetOptions(f.grid->Options() | GridOptionBit(qgoShowHintSymbol));
  f.Cell(0, 0)->SetHint(QStringLiteral("note"));
  EXPECT_GT(f.Count(0, 0, clRed), 0);
  const int w = f.grid->GetInnerWidth() + 1, h = f.grid->GetInnerHeight() + 1;
  TBitmap bitmap;
  bitmap.SetSize(w, h);
  f.grid->DrawPrn(bitmap.Canvas(), w, h, 0, 0, false);
  EXPECT_EQ(CountColor(*bitmap.Canvas()->Surface(), clRed), 0);
}

// Off the window the page is drawn from its margin origin; black and white draws the lines
// black and leaves the background alone.
TEST(GridCellPaint, OffScreenDrawingStartsAtTheMarginsAndBlackAndWhitePaintsNoBackground) {
  CellPaintFixture f;
  f.grid->SetLeftMargin(25);
  f.grid->SetTopMargin(15);
  f.TextCell(0, 0, QStringLiteral("WWW"))->SetBackColor(clYellow);
  f.Paint();
  for (const bool blackWhite : {false, true}) {
    SCOPED_TRACE(blackWhite);
    const int w = 2 * 80 + 1, h = 2 * 40 + 1;
    TBitmap bitmap;
    bitmap.SetSize(w, h);
    bitmap.Canvas()->Brush().SetColor(clFuchsia);
    bitmap.Canvas()->FillRect(TRect(0, 0, w, h));
    f.grid->DrawPrn(bitmap.Canvas(), w, h, 0, 0, blackWhite);
    const QImage& s = *bitmap.Canvas()->Surface();
    EXPECT_EQ(PixelColor(s, 0, 10), blackWhite ? clBlack : kLineColor);  // the first cell's left line
    EXPECT_EQ(PixelColor(s, 10, 0), blackWhite ? clBlack : kLineColor);
    EXPECT_EQ(PixelColor(s, 80, 10), blackWhite ? clBlack : kLineColor);
    EXPECT_EQ(PixelColor(s, 70, 35), blackWhite ? clFuchsia : clYellow);
    // The text is black too.
    EXPECT_EQ(CountColor(s, TRect(1, 1, 80, 40), clRed) > 0, !blackWhite);
    EXPECT_EQ(CountColor(s, TRect(1, 1, 80, 40), clBlack) > 0, blackWhite);
  }
}

TEST(GridCellPaint, SelectedBackgroundsAreMixedTowardTheFocusColour) {
  // A current cell alone is never tinted: only a selected range is.
  CellPaintFixture f;
  EXPECT_EQ(f.grid->BrushColor(clYellow, true), clYellow);
  EXPECT_EQ(TCustomQelGrid::LightenColor(clBlack, clBlack, false), 0x878787);
  // White toward the highlight colour (0x6A240A): half-way, lifted toward 225, pushed away
  // from 122.
  EXPECT_EQ(TCustomQelGrid::LightenColor(clWhite, 0x6A240A, true), 0xE4D3CC);
}

// Painting keeps what it shaped of the texts it drew: a cell whose text, font or place changed
// after a paint shows the change, exactly as a grid that never showed the old look paints it.
TEST(GridCellPaint, ATextFontOrPlaceChangedAfterAPaintIsPaintedAnew) {
  struct Change {
    const char* What;
    void (*Apply)(CellPaintFixture&, TCellInfo*);
  };
  const Change changes[] = {
      {"text", [](CellPaintFixture&, TCellInfo* c) { c->SetText(QStringLiteral("12.80")); }},
      {"size", [](CellPaintFixture&, TCellInfo* c) { c->Font()->SetSize(12); }},
      {"bold", [](CellPaintFixture&, TCellInfo* c) { c->Font()->SetStyle(FontStyleBit(fsBold)); }},
      {"face",
       [](CellPaintFixture&, TCellInfo* c) { c->Font()->SetName(QStringLiteral("DejaVu Sans Mono")); }},
      {"width", [](CellPaintFixture& f, TCellInfo*) { f.grid->SetColWidth(1, 50); }},
  };
  const auto shownCell = [](CellPaintFixture& f) {
    TCellInfo* cell = f.TextCell(1, 1, QStringLiteral("12.50"));
    cell->SetAlignment(taRightJustify);
    return cell;
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.What);
    CellPaintFixture shown;
    TCellInfo* cell = shownCell(shown);
    const QImage before = shown.Paint().copy();
    change.Apply(shown, cell);
    const QImage after = shown.Paint().copy();
    EXPECT_NE(before, after);
    CellPaintFixture fresh;
    change.Apply(fresh, shownCell(fresh));
    EXPECT_TRUE(SameImage(fresh.Paint(), after));
  }
}

}  // namespace
}  // namespace qel::testing
