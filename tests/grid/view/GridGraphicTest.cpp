// The graphic part of a position: check boxes, radio items and pictures, drawn onto a bitmap
// and read back by pixel rules.
#include <gtest/gtest.h>

#include <QImage>

#include "GridFixture.h"
#include "foundation/Ux_Theme.h"
#include "graphics/QelUtilsCanvas.h"
#include "grid/model/CellData.h"
#include "grid/model/CellInfo.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Icons.h"
#include "platform/core/Streams.h"
#include "platform/drawing/Picture.h"
#include "platform/testing/Images.h"

namespace qel::testing {
namespace {

// The themed look for as long as it lives.
struct ThemedLook {
  // The switch is global, and the destructor turns it off instead of restoring the earlier state,
  // so two of these must not overlap.
  explicit ThemedLook(bool On) { SetThemedLook(On); }
  ~ThemedLook() { SetThemedLook(false); }
};

// The smallest rectangle holding every pixel that is not Background.
TRect InkBox(const QImage& Image, TColor Background = clWhite) {
  // Right and Bottom lie one past the last pixel, hence the + 1. If nothing was drawn, the box
  // stays empty, which the tests use to mean no output.
  TRect box;
  bool any = false;
  for (int y = 0; y < Image.height(); ++y)
    for (int x = 0; x < Image.width(); ++x) {
      if (PixelColor(Image, x, y) == Background) continue;
      // The first pixel found starts the box by itself; merging it with the initial rectangle
      // would drag the box towards the corner (0, 0).
      box = any ? TRect(std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1),
                        std::max(box.Bottom, y + 1))
                : TRect(x, y, x + 1, y + 1);
      any = true;
    }
  return box;
}

// A 3 x 3 grid with a bitmap to draw on directly, bypassing the painters. The column pointer is
// fetched after the grid has its final size, so that it belongs to a column that stays.
struct GraphicFixture : GridFixture {
  TBitmap target;
  TQelColumn* column;

  GraphicFixture() {
    grid->SetCols(3);
    grid->SetRows(3);
    column = grid->Columns(0);
    target.SetSize(160, 100);
  }

  void Clear() {
    // The brush is set again each time, since the drawing before may have left another style or
    // colour. The white ground is what InkBox takes as empty.
    target.Canvas()->Brush().SetStyle(bsSolid);
    target.Canvas()->Brush().SetColor(clWhite);
    target.Canvas()->FillRect(Rect(0, 0, target.Width(), target.Height()));
    grid->CellData2()->Init();
  }

  // Draws the graphic of the empty position (0, 0) into R of a white bitmap.
  QImage DrawEmpty(const TRect& R, TRect& GraphicRect, TCellType* Kind = nullptr) {
    Clear();
    // The flag for a field's picture is dropped here; tests that need it call DrawEmptyCellGraphic
    // themselves.
    bool fieldPicture = false;
    const TCellType kind =
        grid->DrawEmptyCellGraphic(target.Canvas(), 0, 0, R, fieldPicture, GraphicRect, 0);
    if (Kind) *Kind = kind;
    return target.ToImage();
  }

  QImage DrawCell(TCellInfo* Cell, const TRect& R, TRect& GraphicRect) {
    Clear();
    grid->DrawGraphic(target.Canvas(), Cell, R, GraphicRect, 0);
    return target.ToImage();
  }

  // Without margins the graphic area is the whole rectangle passed in, so expected positions can
  // be counted from its corner.
  void NoGraphicMargins() {
    column->SetGraphicLMargin(0);
    column->SetGraphicTMargin(0);
    column->SetGraphicRMargin(0);
    column->SetGraphicBMargin(0);
  }
};

// ---------------------------------------------------------------------------------------------
// Check boxes

TEST(GridGraphic, CheckBoxSizeFollowsLookAndViewScaleAndIsCentred) {
  // The box is 11 pixels in the classic look and 17 in the themed one, and grows with the view
  // scale to 22 and 34.
  struct Case {
    bool Themed;
    int Scale;
    int Size;
  };
  for (const Case c : {Case{false, 100, 11}, Case{true, 100, 17}, Case{false, 200, 22},
                       Case{true, 200, 34}}) {
    // Declared before the fixture, so the look is in force while the grid is built and until after
    // it is gone.
    const ThemedLook look(c.Themed);
    GraphicFixture f;
    f.grid->SetViewScale(c.Scale);
    f.column->SetCellType(ctCheckBox);
    f.column->SetGraphicHorAlignment(taCenter);
    f.column->SetGraphicVerAlignment(vtaCenter);
    // Margins 4, 2, 4, 2: a graphic area of 60 x 40 at (14, 12).
    const TRect r(10, 10, 78, 54);
    TRect g;
    // Starts as another type, so the check below shows that the call reported the check box.
    TCellType kind = ctEdit;
    const QImage image = f.DrawEmpty(r, g, &kind);
    // For a size of 11 the offsets are (60 - 11) / 2 = 24 and (40 - 11) / 2 = 14, both rounded
    // down, which puts the box at (38, 26) on the bitmap.
    const TRect box = Bounds(14 + (60 - c.Size) / 2, 12 + (40 - c.Size) / 2, c.Size, c.Size);
    const std::string name = (c.Themed ? "themed " : "classic ") + std::to_string(c.Scale);
    EXPECT_EQ(kind, ctCheckBox) << name;
    EXPECT_EQ(f.grid->ButtonSize(), c.Size) << name;
    // The rectangle handed back counts from the corner of the cell's rectangle, not of the bitmap
    // or the graphic area: (38, 26) becomes (28, 16).
    EXPECT_EQ(g, Bounds(box.Left - r.Left, box.Top - r.Top, c.Size, c.Size)) << name;
    const TRect ink = InkBox(image);
    EXPECT_TRUE(ink.Left >= box.Left && ink.Top >= box.Top && ink.Right <= box.Right &&
                ink.Bottom <= box.Bottom)
        << name;
    // Whatever the platform draws, it fills most of the box.
    EXPECT_GE(ink.Width(), c.Size - 2) << name;
    EXPECT_GE(ink.Height(), c.Size - 2) << name;
  }
}

// The classic box is checked pixel by pixel, using a cell object with its own alignment in place
// of the column's.
TEST(GridGraphic, ClassicCheckBoxIsFlatWithAGreyBorderAndAMarkWhenChecked) {
  GraphicFixture f;
  TCellInfo* cell = f.grid->Cells(1, 1);
  cell->SetCellType(ctCheckBox);
  cell->SetGraphicHorAlignment(taCenter);
  cell->SetGraphicVerAlignment(vtaCenter);
  for (bool checked : {false, true}) {
    cell->SetChecked(checked);
    TRect g;
    // A 40 x 20 graphic area: the box lies 14 right and 4 down of its corner.
    const QImage image = f.DrawCell(cell, TRect(0, 0, 48, 24), g);
    const TRect box = Bounds(4 + 14, 2 + 4, 11, 11);
    EXPECT_EQ(g, Bounds(18, 6, 11, 11));
    EXPECT_EQ(InkBox(image), box);
    // The border of an 11 x 11 box has 4 * 10 = 40 pixels, as each corner counts once.
    EXPECT_EQ(CountColor(image, box, ColorToRGB(clBtnShadow)), 40) << "a one-pixel border all round";
    const TRect inside(box.Left + 1, box.Top + 1, box.Right - 1, box.Bottom - 1);
    EXPECT_EQ(CountColor(image, inside, ColorToRGB(clWindowText)) > 0, checked);
    // The inside is 9 x 9 = 81 pixels, and each must be either mark or window colour, so the mark
    // has no blended edges.
    EXPECT_EQ(CountColor(image, inside, ColorToRGB(clWindowText)) +
                  CountColor(image, inside, ColorToRGB(clWindow)),
              81);
  }
}

// The themed drawing is left to the platform, so only the relation is tested: the state changes
// the picture but not the area it covers.
TEST(GridGraphic, ThemedCheckBoxShowsItsState) {
  const ThemedLook look(true);
  GraphicFixture f;
  TCellInfo* cell = f.grid->Cells(0, 0);
  cell->SetCellType(ctCheckBox);
  TRect g;
  // The second drawing goes onto the same bitmap; the copy keeps the first image independent of
  // it.
  const QImage unchecked = f.DrawCell(cell, TRect(0, 0, 60, 30), g).copy();
  cell->SetChecked(true);
  const QImage checked = f.DrawCell(cell, TRect(0, 0, 60, 30), g);
  EXPECT_FALSE(SameImage(unchecked, checked));
  EXPECT_EQ(InkBox(checked), InkBox(unchecked));
}

// ---------------------------------------------------------------------------------------------
// Radio items

// The width of Text in the grid's font at its view scale, as the painter measures it.
int ZoomedTextWidth(TQelGrid* Grid, const WideString& Text) {
  // Measuring on a scratch bitmap with the same scaled font makes the expected positions follow
  // the font in use, so no text width has to be written down as a number.
  TBitmap scratch;
  scratch.Canvas()->Font().Assign(*Grid->Font());
  const TLogFont zoomed = CreateRotatedFont(&scratch.Canvas()->Font(), 0, Grid->ViewScale());
  scratch.Canvas()->SelectLogFont(&zoomed);
  return scratch.Canvas()->TextWidth(Text);
}

int ZoomedLineHeight(TQelGrid* Grid) {
  TBitmap scratch;
  scratch.Canvas()->Font().Assign(*Grid->Font());
  const TLogFont zoomed = CreateRotatedFont(&scratch.Canvas()->Font(), 0, Grid->ViewScale());
  scratch.Canvas()->SelectLogFont(&zoomed);
  // The two letters cover a capital and a descender, so the result is the height of a full line.
  return scratch.Canvas()->TextHeight(QStringLiteral("Wg"));
}

// Items go side by side if they all fit. Otherwise they are stacked, and a new column starts where
// the height runs out.
TEST(GridGraphic, RadioItemsLayOutInOneRowWhenTheyFitElseInColumns) {
  GraphicFixture f;
  f.column->SetCellType(ctRadioButton);
  f.NoGraphicMargins();
  TStringList items;
  items.SetText(QStringLiteral("A\nBB\nCCC"));
  f.column->SetItems(&items);
  // The button is centred in its line of text, d pixels below the top of the line.
  const int s = 11, lh = ZoomedLineHeight(f.grid), d = (lh - s) / 2;
  const int wa = ZoomedTextWidth(f.grid, "A"), wb = ZoomedTextWidth(f.grid, "BB"),
            wc = ZoomedTextWidth(f.grid, "CCC");
  // Each item counts its text, its button, 4 pixels between them and 3 after. With text widths of
  // 7, 14 and 21 this gives -6 + 25 + 32 + 39 = 90: at 90 the items share one row, at 89 they go
  // into columns.
  const int need = -6 + (wa + s + 7) + (wb + s + 7) + (wc + s + 7);
  // A column is as wide as its widest text: with A and BB at 7 and 14 the next one starts at 11 +
  // 4 + 14 + 3 = 32.
  const int colA = s + 4 + std::max(wa, wb) + 3;  // the second column's offset when A, B stack
  struct Case {
    const char* Name;
    TRect Area;
    std::vector<TPoint> Buttons;  // each item's button corner
    int Used;
  };
  // Both column cases are one pixel too narrow for the single row and differ in height. In the
  // last one the third line would end at 3 * lh + 6, which is d pixels below the area, so CCC
  // moves to the top of a second column.
  const Case cases[] = {
      {"one row, just fits", TRect(0, 0, need, 40),
       {{0, d}, {s + 4 + wa + 3, d}, {2 * (s + 4) + wa + wb + 6, d}},
       need},
      {"columns, all stacked", TRect(0, 0, need - 1, 3 * (lh + 3) + lh + 10),
       {{0, d}, {0, lh + 3 + d}, {0, 2 * (lh + 3) + d}},
       s + 4 + std::max({wa, wb, wc})},
      {"columns, a new one at the top", TRect(0, 0, need - 1, 3 * lh + 6 - d),
       {{0, d}, {0, lh + 3 + d}, {colA, d}},
       std::min(colA + s + 4 + wc, need - 1)},
  };
  for (const Case& c : cases) {
    TRect g;
    const QImage image = f.DrawEmpty(c.Area, g);
    // The width reported is what the items use, but the height is that of the whole area, however
    // few lines there are.
    EXPECT_EQ(g, Bounds(0, 0, c.Used, c.Area.Height())) << c.Name;
    for (size_t i = 0; i < c.Buttons.size(); ++i) {
      // The square is one pixel larger than the button, and the text starts at s + 4, which leaves
      // the 3 empty pixels tested below.
      const TRect button = Bounds(c.Buttons[i].X, c.Buttons[i].Y, s + 1, s + 1);
      EXPECT_GT(CountColor(image, button, ColorToRGB(clBtnShadow)), 0) << c.Name << " item " << i;
      // The text starts 3 pixels after its button: nothing is drawn in between.
      const TRect gap(button.Right, c.Buttons[i].Y - d, button.Right + 3, c.Buttons[i].Y - d + lh);
      EXPECT_EQ(CountColor(image, gap, clWhite), 3 * lh) << c.Name << " item " << i;
    }
  }
}

TEST(GridGraphic, TheChosenRadioItemIsMarked) {
  GraphicFixture f;
  TCellInfo* cell = f.grid->Cells(0, 1);
  cell->SetCellType(ctRadioButton);
  // Clearing the left and top margins puts the first line at the bitmap's corner; the rectangle is
  // wide enough for both items in one row.
  cell->SetGraphicLMargin(0);
  cell->SetGraphicTMargin(0);
  cell->Items()->SetText(QStringLiteral("A\nB"));
  cell->SetItemIndex(1);
  const int s = 11, d = (ZoomedLineHeight(f.grid) - s) / 2;
  const int secondX = s + 4 + ZoomedTextWidth(f.grid, "A") + 3;
  TRect g;
  const QImage image = f.DrawCell(cell, TRect(0, 0, 150, 30), g);
  const TColor mark = ColorToRGB(clWindowText);
  // The square runs from pixel 2 to 9 of the 11-pixel button, inside its border and clear of the
  // text beside it, so only the mark can be counted.
  EXPECT_EQ(CountColor(image, Bounds(2, d + 2, s - 3, s - 3), mark), 0);
  EXPECT_GT(CountColor(image, Bounds(secondX + 2, d + 2, s - 3, s - 3), mark), 0);
}

// The hit test has to agree with the painted layout at both scales. The button and the text both
// belong to an item; the gaps around them answer -1.
TEST(GridGraphic, GetRadioButtonAnswersTheItemUnderThePointAsPainted) {
  for (const int scale : {100, 200}) {
    GraphicFixture f;
    f.grid->SetViewScale(scale);
    // At 100 % this is wide enough for both items in one row, and it grows with the view scale
    // along with them.
    f.grid->SetColWidth(1, 150);
    TCellInfo* cell = f.grid->Cells(1, 1);
    cell->SetCellType(ctRadioButton);
    cell->Items()->SetText(QStringLiteral("A\nB"));
    const TRect r = f.grid->GetCellRect(1, 1);
    // A radio cell keeps 5 pixels above its items, 4 at the sides and 2 below.
    const TRect area(r.Left + 4, r.Top + 5, r.Right - 4, r.Bottom - 2);
    const int s = f.grid->ButtonSize(), wa = ZoomedTextWidth(f.grid, "A"),
              wb = ZoomedTextWidth(f.grid, "B");
    // The 4 and 3 pixels around the text are the same at 200 %; only the button and the font grow.
    const int secondX = area.Left + s + 4 + wa + 3;
    const int y = area.Top + 1;
    const std::string name = std::to_string(scale) + " %";
    EXPECT_EQ(f.grid->GetRadioButton(1, 1, {area.Left, y}), 0) << name;
    // This point is in the middle of the second text, well past its button.
    EXPECT_EQ(f.grid->GetRadioButton(1, 1, {secondX + s + 4 + wb / 2, y}), 1) << name;
    // The last of the 3 pixels between the end of the first text and the second button.
    EXPECT_EQ(f.grid->GetRadioButton(1, 1, {secondX - 1, y}), -1) << name << ": between items";
    EXPECT_EQ(f.grid->GetRadioButton(1, 1, {area.Left, area.Top - 1}), -1) << name << ": above";
    EXPECT_EQ(f.grid->GetRadioButton(1, 1, {secondX + s + 4 + wb + 1, y}), -1)
        << name << ": after the last text";
    EXPECT_EQ(f.grid->GetRadioButton(1, 2, {r.Right + 5, y}), -1) << name << ": no items";
    EXPECT_EQ(f.grid->GetRadioButton(-1, 1, {area.Left, y}), -1) << name << ": bad row";
  }
}

// ---------------------------------------------------------------------------------------------
// Pictures

// A black (or Fill) picture of Width x Height with a red pixel at its top-left corner.
std::unique_ptr<TPicture> MarkedPicture(int Width, int Height, TColor Fill = clBlack) {
  auto picture = std::make_unique<TPicture>();
  TBitmap bitmap;
  bitmap.SetSize(Width, Height);
  bitmap.Canvas()->Brush().SetColor(Fill);
  // The fill comes first, or it would cover the red pixel. That pixel serves as a marker: counting
  // red afterwards tells how many top-left corners were drawn.
  bitmap.Canvas()->FillRect(Rect(0, 0, Width, Height));
  bitmap.Canvas()->SetPixel(0, 0, clRed);
  picture->SetGraphic(&bitmap);
  return picture;
}

TEST(GridGraphic, PicturePlacement) {
  // The picture comes from the column itself or from the grid's image list by index; the last
  // source uses an index one past the end of the list.
  enum Source { Column, ImageList, ImageOutOfRange };
  struct Case {
    const char* Name;
    Source From;
    int PW, PH;
    int AW, AH;  // the graphic area, at (20, 10) of the bitmap
    bool Stretch, Fine, Tile, Transparent;
    TAlignment Hor;
    TVerAlignment Ver;
    TRect Graphic;  // relative to the area's corner
    TRect Ink;      // everything drawn, relative to the area's corner; empty for nothing
    int Marks;      // red top-left pixels shown; -1 where shrinking may drop them
  };
  // A fine stretch keeps the proportions. 100 x 50 in 40 x 40 shrinks by 0.4 to 40 x 20 and is
  // centred at (40 - 20) / 2 = 10. 10 x 40 in 40 x 20 shrinks by half to 5 x 20 and, aligned
  // right, starts at 35. Unstretched, 100 x 50 centred in 40 x 40 starts at (-30, -5), so the
  // reported rectangle exceeds the area while the drawing is clipped to it.
  const Case cases[] = {
      {"natural size, top left", Column, 20, 10, 40, 40, false, false, false, false,
       taLeftJustify, vtaTop, Bounds(0, 0, 20, 10), Bounds(0, 0, 20, 10), 1},
      {"natural size, bottom right", Column, 20, 10, 40, 40, false, false, false, false,
       taRightJustify, vtaBottom, Bounds(20, 30, 20, 10), Bounds(20, 30, 20, 10), 1},
      {"stretched", Column, 100, 50, 40, 40, true, false, false, false, taCenter, vtaCenter,
       Bounds(0, 0, 40, 40), Bounds(0, 0, 40, 40), -1},
      {"fine stretch of a wide picture", Column, 100, 50, 40, 40, true, true, false, false,
       taCenter, vtaCenter, Bounds(0, 10, 40, 20), Bounds(0, 10, 40, 20), -1},
      {"fine stretch of a tall picture", Column, 10, 40, 40, 20, true, true, false, false,
       taRightJustify, vtaTop, Bounds(35, 0, 5, 20), Bounds(35, 0, 5, 20), -1},
      {"oversized, centred and clipped", Column, 100, 50, 40, 40, false, false, false, false,
       taCenter, vtaCenter, Bounds(-30, -5, 100, 50), Bounds(0, 0, 40, 40), 0},
      {"tiled 16 x 16 over 40 x 20", Column, 16, 16, 40, 20, false, false, true, false,
       taLeftJustify, vtaTop, Bounds(0, 0, 40, 20), Bounds(0, 0, 40, 20), 6},
      {"transparent black", Column, 20, 10, 40, 40, false, false, false, true, taLeftJustify,
       vtaTop, Bounds(0, 0, 20, 10), Bounds(0, 0, 1, 1), 1},
      {"image list", ImageList, 16, 16, 40, 40, false, false, false, false, taLeftJustify,
       vtaTop, Bounds(0, 0, 16, 16), Bounds(0, 0, 16, 16), 1},
      {"image index equal to the count", ImageOutOfRange, 16, 16, 40, 40, false, false, false,
       false, taLeftJustify, vtaTop, TRect(), TRect(), 0},
  };
  for (const Case& c : cases) {
    GraphicFixture f;
    TImageList images;
    const auto picture = MarkedPicture(c.PW, c.PH);
    if (c.From == Column) {
      f.column->SetGraphic(picture.get());
    } else {
      images.SetSize(c.PW, c.PH);
      images.Add(picture->Bitmap(), nullptr);
      f.grid->SetImages(&images);
      // Valid indexes end at Count() - 1, so an index equal to the count must draw nothing and
      // report an empty rectangle.
      f.column->SetImageIndex(c.From == ImageList ? 0 : images.Count());
    }
    f.NoGraphicMargins();
    f.column->SetStretch(c.Stretch);
    f.column->SetStretchFine(c.Fine);
    f.column->SetTileGraphic(c.Tile);
    f.column->SetTransparent(c.Transparent);
    // The colour is set in every case and has to stay without effect while transparency is off;
    // otherwise the black pictures would vanish down to their red pixel.
    f.column->SetTransparentColor(clBlack);
    f.column->SetGraphicHorAlignment(c.Hor);
    f.column->SetGraphicVerAlignment(c.Ver);
    TRect g;
    // The area lies away from the bitmap's corner, so that drawing from the wrong origin or beyond
    // the area shows up in the ink box.
    const QImage image = f.DrawEmpty(Bounds(20, 10, c.AW, c.AH), g);
    const auto shifted = [](const TRect& r) {
      // An empty rectangle stays as it is, because InkBox returns the plain empty one when nothing
      // was drawn.
      return IsRectEmpty(r) ? r : TRect(r.Left + 20, r.Top + 10, r.Right + 20, r.Bottom + 10);
    };
    EXPECT_EQ(g, c.Graphic) << c.Name;
    EXPECT_EQ(InkBox(image), shifted(c.Ink)) << c.Name;
    if (c.Marks >= 0) {
      // Tiling 16 x 16 over 40 x 20 takes 3 columns and 2 rows, the last ones cut off, hence 6
      // markers. The oversized picture shows none, as its corner lies outside the area.
      EXPECT_EQ(CountColor(image, clRed), c.Marks) << c.Name;
    }
  }
}

// One cell's transparency must not reach the column's shared picture: the other cells of the
// column and the saved document would show it.
TEST(GridGraphic, TransparencyIsAppliedWhenDrawingOnly) {
  GraphicFixture f;
  const auto picture = MarkedPicture(20, 10);
  f.column->SetGraphic(picture.get());
  f.column->SetGraphicVerAlignment(vtaTop);
  // Placement and margins are set on the column only, before the cells are fetched; both cells
  // below draw at the corner without settings of their own.
  f.NoGraphicMargins();
  TMemoryStream before;
  // The saved bytes are taken before any drawing, so that a change left in the shared picture
  // would show in the comparison further down.
  f.column->Graphic()->SaveToStream(&before);
  TCellInfo* transparentCell = f.grid->Cells(0, 0);
  transparentCell->SetTransparent(true);
  transparentCell->SetTransparentColor(clBlack);
  TRect g;
  // The cell has no picture of its own and draws the column's. With black left out, only the red
  // pixel remains.
  EXPECT_EQ(InkBox(f.DrawCell(transparentCell, Bounds(0, 0, 40, 40), g)), Bounds(0, 0, 1, 1));
  const TGraphic* shared = f.column->Graphic()->Graphic();
  // Neither the flag nor the mode of the shared picture may keep what the cell asked for.
  EXPECT_FALSE(shared->Transparent());
  EXPECT_EQ(static_cast<const TBitmap*>(shared)->TransparentMode(), tmAuto);
  TMemoryStream after;
  f.column->Graphic()->SaveToStream(&after);
  EXPECT_EQ(before.Size(), after.Size());
  EXPECT_EQ(QByteArray(static_cast<const char*>(before.Memory()), int(before.Size())),
            QByteArray(static_cast<const char*>(after.Memory()), int(after.Size())));
  // Another cell of the same column, drawn afterwards, still shows the full picture with its
  // black.
  EXPECT_EQ(InkBox(f.DrawCell(f.grid->Cells(1, 0), Bounds(0, 0, 40, 40), g)),
            Bounds(0, 0, 20, 10));
}

// What a bound picture field holds: 8 x 8 red pixels.
std::unique_ptr<TGraphic> RedFieldPicture() {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetSize(8, 8);
  bitmap->Canvas()->Brush().SetColor(clRed);
  bitmap->Canvas()->FillRect(Rect(0, 0, 8, 8));
  return bitmap;
}

// A data side that binds column 0 to a Boolean field: row 1 shows record 7, whose value is
// true, and a picture field that may fail to read.
struct BoundSide : RecordingNeighbours {
  // The active record starts somewhere other than 7, so a drawing that fails to put it back is
  // noticed.
  int Active = 3;
  bool PictureFails = false;
  // The object's own address serves as a non-null handle; the overrides here compare it at most
  // and do not read through it.
  TField* Field() { return reinterpret_cast<TField*>(this); }
  bool IsBodyDBCell(int Row, int Col) override { return Row >= 1 && Col == 0; }
  // Only row 1 of column 0 has a record; -1 means none.
  int GetDBNo(int Row, int Col) override { return Row == 1 && Col == 0 ? 7 : -1; }
  TField* ColumnField(int Col) override { return Col == 0 ? Field() : nullptr; }
  TFieldKind FieldKind(TField*) override { return fkBoolean; }
  // The value depends on the active record, so the position shows as checked only if the drawing
  // moves to record 7 before reading.
  bool FieldAsBoolean(TField*) override { return Active == 7; }
  int ActiveRecord() override { return Active; }
  void SetActiveRecord(int Record) override { Active = Record; }
  std::unique_ptr<TGraphic> GetDBCellGraphic(int, int) override {
    if (PictureFails) throw EQelError("the field cannot be read");
    return RedFieldPicture();
  }
};

TEST(GridGraphic, BoundPositionsReadTheirRecordAndShowTheFieldPicture) {
  GraphicFixture f;
  BoundSide side;
  f.grid->SetNeighbours(&side);
  TRect g;
  TCellType kind = ctEdit;
  f.Clear();
  bool fieldPicture = false;
  // No cell type is set anywhere: the check box follows from the field being Boolean.
  f.grid->DrawEmptyCellGraphic(f.target.Canvas(), 1, 0, Bounds(0, 0, 40, 20), fieldPicture, g, 0);
  const QImage image = f.target.ToImage();
  EXPECT_GT(CountColor(image, ColorToRGB(clWindowText)), 0) << "record 7 is checked";
  // The drawing went from record 3 to 7 to read the value and has to return to 3.
  EXPECT_EQ(side.Active, 3) << "the active record is restored";
  EXPECT_FALSE(fieldPicture);

  // Without this option the picture field was ignored above; from here on it takes precedence.
  f.grid->SetAutoShowBlobField(true);
  auto drawPicture = [&] {
    f.Clear();
    // Reset before each call, so the value checked afterwards comes from that call and not from
    // the one before.
    fieldPicture = false;
    kind = f.grid->DrawEmptyCellGraphic(f.target.Canvas(), 0, 0, Bounds(0, 0, 40, 20),
                                        fieldPicture, g, 0);
    return CountColor(f.target.ToImage(), clRed);
  };
  // All 8 * 8 = 64 pixels, so the picture is drawn at its natural size and uncut.
  EXPECT_EQ(drawPicture(), 64);
  EXPECT_TRUE(fieldPicture);
  EXPECT_EQ(kind, ctEdit);
  side.PictureFails = true;
  // The error raised by the field must not leave the drawing; the flag staying false shows that no
  // picture was drawn.
  EXPECT_EQ(drawPicture(), 0) << "a field that cannot be read shows nothing";
  EXPECT_FALSE(fieldPicture);
  // The local side is destroyed before the fixture, so the grid is given back the fixture's own
  // side first.
  f.grid->SetNeighbours(&f.side);
}

// ---------------------------------------------------------------------------------------------
// Through the painters


// A painted grid whose text is blue; column 1 is the one under test.
struct PaintedGraphicFixture : SizedGridFixture {
  TQelColumn* column;
  PaintedGraphicFixture() : SizedGridFixture(4, 3, 80, 40), column(grid->Columns(1)) {
    grid->Font()->SetColor(clBlue);
  }
  // Row 1 of column 1 as a cell object or as a position painted from its column.
  void Show(bool CellObject, const QString& Text) {
    if (CellObject)
      grid->Cells(1, 1)->SetText(Text);
    else
      side.BoundText = Text;
  }
  // Paints afresh on each call, so a setting changed just before is already in the count.
  int Count(TColor Color) { return CountColor(Paint(), Inside(1, 1), Color); }
};

// Both painters draw the graphic part first: the grid lines and the text go over it, and a
// handled owner drawing leaves it out.
TEST(GridGraphic, PaintersDrawPicturesUnderTheGridLinesAndTheText) {
  for (const bool cellObject : {true, false}) {
    SCOPED_TRACE(cellObject ? "cell object" : "empty position");
    PaintedGraphicFixture f;
    const auto picture = MarkedPicture(40, 20, clYellow);
    f.column->SetGraphic(picture.get());
    f.column->SetStretch(true);
    // With no margin at the left and top the picture reaches under the grid lines, which would
    // disappear if they were painted first.
    f.column->SetGraphicLMargin(0);
    f.column->SetGraphicTMargin(0);
    f.Show(cellObject, QStringLiteral("WWW"));
    const QImage& s = f.Paint();
    const TRect r = f.grid->GetCellRect(1, 1), in = f.Inside(1, 1);
    // The text and the remaining margins take some of the area, so only more than half is required
    // to be yellow.
    EXPECT_GT(CountColor(s, in, clYellow), in.Width() * in.Height() / 2);
    EXPECT_GT(CountColor(s, in, clBlue), 0);
    // One pixel halfway down the left edge and one halfway along the top edge stand for the two
    // lines.
    EXPECT_EQ(PixelColor(s, r.Left, (r.Top + r.Bottom) / 2), kLineColor);
    EXPECT_EQ(PixelColor(s, (r.Left + r.Right) / 2, r.Top), kLineColor);
    f.grid->OnDrawCell = [](TObject*, int, int, TCanvas*, const TRect&, bool& Handled) {
      // The handler draws nothing itself, so yellow left in the cell could only come from the
      // graphic part.
      Handled = true;
    };
    EXPECT_EQ(f.Count(clYellow), 0);
  }
}

// The types are set on the columns and have to reach both a cell object and an empty position.
TEST(GridGraphic, PaintersDrawCheckBoxesAndRadioItems) {
  for (const bool cellObject : {true, false}) {
    SCOPED_TRACE(cellObject ? "cell object" : "empty position");
    PaintedGraphicFixture f;
    f.column->SetCellType(ctCheckBox);
    f.grid->Columns(2)->SetCellType(ctRadioButton);
    TStringList items;
    items.SetText(QStringLiteral("A\nB"));
    f.grid->Columns(2)->SetItems(&items);
    f.Show(cellObject, QString());
    // Only a cell object can hold a state here; the empty position has none and is expected
    // unchecked, which is why the mark is compared with cellObject.
    if (cellObject) f.grid->Cells(1, 1)->SetChecked(true);
    const QImage& s = f.Paint();
    const TColor shadow = ColorToRGB(clBtnShadow);
    EXPECT_EQ(CountColor(s, f.Inside(1, 1), shadow), 40) << "a flat box";
    EXPECT_EQ(CountColor(s, f.Inside(1, 1), ColorToRGB(clWindowText)) > 0, cellObject);
    // Column 2 has no cell object in either round, so its radio items are painted from the column
    // both times.
    EXPECT_GT(CountColor(s, f.Inside(1, 2), shadow), 0) << "radio buttons";
    EXPECT_GT(CountColor(s, f.Inside(1, 2), clBlue), 0) << "their texts";
  }
}

// Positions of a bound Boolean field show their record's state as a check box and no text.
TEST(GridGraphic, BoundBooleanPositionsShowACheckBoxAndNoText) {
  PaintedGraphicFixture f;
  BoundSide side;
  side.BoundText = QStringLiteral("WWW");
  f.grid->SetNeighbours(&side);
  const QImage& s = f.Paint();
  const TColor shadow = ColorToRGB(clBtnShadow), mark = ColorToRGB(clWindowText);
  // Again the 40 border pixels of an 11 x 11 box.
  EXPECT_EQ(CountColor(s, f.Inside(1, 0), shadow), 40);
  EXPECT_GT(CountColor(s, f.Inside(1, 0), mark), 0) << "record 7 is checked";
  // Row 2 is bound too but has no record, so it shows a box without a mark.
  EXPECT_EQ(CountColor(s, f.Inside(2, 0), mark), 0) << "no record: unchecked";
  // The side offers WWW for these positions, so text that was not held back would be counted here.
  for (const int row : {1, 2}) EXPECT_EQ(CountColor(s, f.Inside(row, 0), clBlue), 0);
  EXPECT_GT(CountColor(s, f.Inside(1, 1), clBlue), 0) << "an unbound position shows its text";
  f.grid->SetNeighbours(&f.side);
}

// A data side whose every field holds an 8 x 8 red picture.
struct PictureSide : RecordingNeighbours {
  std::unique_ptr<TGraphic> GetDBCellGraphic(int, int) override { return RedFieldPicture(); }
};

TEST(GridGraphic, ABoundFieldsPictureIsThePositionsWholeContent) {
  for (const bool cellObject : {true, false}) {
    SCOPED_TRACE(cellObject ? "cell object" : "empty position");
    PaintedGraphicFixture f;
    PictureSide side;
    f.grid->SetNeighbours(&side);
    // Show writes to the fixture's side while the grid now reads the local one, so both need the
    // text for the empty position.
    f.side.BoundText = side.BoundText = QStringLiteral("WWW");
    f.Show(cellObject, QStringLiteral("WWW"));
    // As long as the option is off the field's picture is not shown and the text is painted as
    // usual.
    EXPECT_EQ(f.Count(clRed), 0);
    EXPECT_GT(f.Count(clBlue), 0);
    f.grid->SetAutoShowBlobField(true);
    EXPECT_EQ(f.Count(clRed), 64);
    EXPECT_EQ(f.Count(clBlue), 0) << "no text";
    f.grid->SetNeighbours(&f.side);
  }
}

// The graphic of one position cut out as it paints: a cell's own picture, a column's picture
// under an empty position; a barcode (drawn as the cell's text) and plain text have none.
TEST(GridGraphic, GetDrawBmpOfCellCutsOutWhatTheGraphicPartDraws) {
  GraphicFixture f;
  const auto picture = MarkedPicture(20, 10);
  TCellInfo* pictured = f.grid->Cells(0, 0);
  pictured->SetGraphic(picture.get());
  pictured->SetGraphicLMargin(0);
  pictured->SetGraphicTMargin(0);
  pictured->SetGraphicRMargin(0);
  pictured->SetGraphicBMargin(0);
  // Right and bottom alignment give offsets other than 0, so the ratios checked below cannot be
  // right by chance.
  pictured->SetGraphicHorAlignment(taRightJustify);
  pictured->SetGraphicVerAlignment(vtaBottom);
  f.grid->Columns(1)->SetGraphic(picture.get());
  TCellInfo* barcode = f.grid->Cells(1, 0);
  barcode->SetText(QStringLiteral("QEL-7"));
  barcode->SetValueType(vtBarCode);
  barcode->SetBarCode_Typ(bcCode128);
  f.grid->Cells(2, 0)->SetText(QStringLiteral("text"));

  TBitmap bitmap;
  // No valid ratio is negative, so these values show whether the call wrote its results.
  double x = -1, y = -1;
  ASSERT_TRUE(f.grid->GetDrawBmpOfCell(0, 0, &bitmap, x, y));
  const TRect cell = f.grid->GetCellRect(0, 0);
  EXPECT_EQ(bitmap.Width(), 20);
  EXPECT_EQ(bitmap.Height(), 10);
  // The position is given as a share of the cell's size: in a cell of 60 x 18 the picture starts
  // at 40 / 60 across and 8 / 18 down.
  EXPECT_DOUBLE_EQ(x, double(cell.Width() - 20) / cell.Width());
  EXPECT_DOUBLE_EQ(y, double(cell.Height() - 10) / cell.Height());
  EXPECT_EQ(PixelColor(bitmap.ToImage(), 0, 0), clRed);
  // Every pixel except the red one is black, so the cut-out holds the picture and nothing of the
  // cell around it.
  EXPECT_EQ(CountColor(bitmap.ToImage(), clBlack), 20 * 10 - 1);

  // The column's picture under an empty position, by the column's placement.
  ASSERT_FALSE(f.grid->PeekCell(0, 1));
  TBitmap columnBitmap;
  ASSERT_TRUE(f.grid->GetDrawBmpOfCell(0, 1, &columnBitmap, x, y));
  EXPECT_EQ(PixelColor(columnBitmap.ToImage(), 0, 0), clRed);
  EXPECT_EQ(columnBitmap.Width(), 20);

  // Without a graphic: false, and the bitmap and the ratios as they were.
  const QImage before = bitmap.ToImage();
  struct Case {
    const char* name;
    int row, col;
  };
  // The bitmap still holds the first cell's picture, so clearing or resizing it on failure would
  // be noticed. Column 2 has no picture, and row 5 lies beyond the three rows.
  for (const Case& c : {Case{"barcode", 1, 0}, Case{"text", 2, 0}, Case{"empty", 2, 2}, Case{"outside", 5, 0}}) {
    double cx = 0.25, cy = 0.75;
    EXPECT_FALSE(f.grid->GetDrawBmpOfCell(c.row, c.col, &bitmap, cx, cy)) << c.name;
    EXPECT_EQ(cx, 0.25) << c.name;
    EXPECT_EQ(cy, 0.75) << c.name;
    EXPECT_TRUE(SameImage(bitmap.ToImage(), before)) << c.name;
  }
}

}  // namespace
}  // namespace qel::testing
