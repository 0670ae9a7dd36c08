// Reviewed pictures of what the cell painters draw, one sheet per family of contents. A change
// in any of them fails here with a diff image; a wanted change is reviewed by eye and written
// with QEL_UPDATE_GOLDEN=1.
#include <QPainter>
#include <QTransform>
#include <gtest/gtest.h>

#include "BarcodeDecoding.h"
#include "GridFixture.h"
#include "foundation/Ux_Theme.h"
#include "graphics/QelMetafile.h"
#include "graphics/gif/GIFPicture.h"
#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "platform/core/Streams.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Canvas.h"
#include "platform/drawing/Icons.h"
#include "platform/drawing/Picture.h"
#include "platform/testing/Images.h"

namespace qel::testing {
namespace {

// The macro must expand to a string literal, because the compiler joins it with "/golden" inside
// QStringLiteral.
const QString kGoldenDir = QStringLiteral(QEL_TEST_DATA "/golden");

// One fixture makes one sheet: a test fills cells through the helpers, then MatchesGolden renders
// the page and compares it with the picture of the given name. Nothing is drawn before that call,
// so the order of filling matters only where cells share a side or a setter depends on an earlier
// one.
struct SheetFixture : SizedGridFixture {
  SheetFixture(int rows, int cols, int width = 110, int height = 50)
      : SizedGridFixture(rows, cols, width, height) {}
  // Returns the cell so that a single property can be chained on. The text is stored before
  // whatever the caller sets next, including the value type.
  TCellInfo* Put(int row, int col, const QString& text) {
    TCellInfo* cell = grid->Cells(row, col);
    cell->SetText(text);
    return cell;
  }
  // The page drawn off the window, as image export draws it: no focus, selection or hint marks.
  QImage Page() {
    // The extra pixel in each direction is for the closing grid lines, which lie on the last
    // cell's Right and Bottom coordinates, just outside its width and height.
    const int w = grid->GetInnerWidth() + 1, h = grid->GetInnerHeight() + 1;
    TBitmap bitmap;
    bitmap.SetSize(w, h);
    // The final false keeps the colours; with true the same call draws all lines black.
    grid->DrawPrn(bitmap.Canvas(), w, h, 0, 0, false);
    // The deep copy gives the result its own pixels, since the bitmap is destroyed on return.
    return bitmap.Canvas()->Surface()->copy();
  }
  // An empty and a ticked check box in the first two cells of the first row.
  void CheckBoxes() {
    for (int col = 0; col < 2; ++col) {
      TCellInfo* box = grid->Cells(0, col);
      box->SetCellType(ctCheckBox);
      box->SetGraphicHorAlignment(taCenter);
      box->SetGraphicVerAlignment(vtaCenter);
      box->SetChecked(col == 1);
    }
  }
  // Items are separated by line breaks and the chosen index counts from 0, so 1 picks the middle
  // one of three. The items go in before the index that refers to them. The cell is returned so
  // that a caller can still merge it with its neighbour.
  TCellInfo* RadioItems(int row, int col, const QString& items, int chosen) {
    TCellInfo* cell = grid->Cells(row, col);
    cell->SetCellType(ctRadioButton);
    cell->Items()->SetText(items);
    cell->SetItemIndex(chosen);
    return cell;
  }
  ::testing::AssertionResult MatchesGolden(const QString& name) {
    // The qualification is needed: inside the struct the plain name finds this one-argument
    // member, which hides the namespace function.
    return qel::testing::MatchesGolden(Page(), kGoldenDir, name);
  }
};

TEST(GridCellGolden, PlainTextInEveryAlignment) {
  SheetFixture f(3, 3, 100, 44);
  const TAlignment across[] = {taLeftJustify, taCenter, taRightJustify};
  const TVerAlignment down[] = {vtaTop, vtaCenter, vtaBottom};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      TCellInfo* cell = f.Put(row, col, QStringLiteral("Ag 文字"));
      // The column picks the horizontal and the row the vertical alignment, so (2, 0) is bottom
      // left and (0, 2) top right. The text mixes a Latin descender with Chinese characters, so a
      // shift in the baseline of either script shows.
      cell->SetAlignment(across[col]);
      cell->SetVerAlignment(down[row]);
    }
  EXPECT_TRUE(f.MatchesGolden(QStringLiteral("alignment")));
}

TEST(GridCellGolden, TurnedWrappedShrunkAndStyledText) {
  SheetFixture f(2, 4, 110, 90);
  f.Put(0, 0, QStringLiteral("Rotated 30°"))->SetFontAngle(30);
  f.Put(0, 1, QStringLiteral("Up 90°"))->SetFontAngle(90);
  // Digits, brackets and a colon stand among the Chinese characters because vertical setting has
  // to place each of these kinds.
  TCellInfo* vertical = f.Put(0, 2, QStringLiteral("竖排文字(1:2)"));
  vertical->SetVerticalText(true);
  vertical->SetAlignment(taCenter);
  vertical->SetVerAlignment(vtaCenter);
  TCellInfo* spaced = f.Put(0, 3, QStringLiteral("竖排 two"));
  // The same vertical mode as the cell before it, but with a spacing of its own and default
  // alignments, so the two can be compared side by side.
  spaced->SetVerticalText(true);
  spaced->SetVerticalTextSpace(6);
  f.Put(1, 0, QStringLiteral("wrapped words in a narrow cell"))->SetWordWrap(true);
  TCellInfo* centred = f.Put(1, 1, QStringLiteral("wrapped and centred across and down"));
  centred->SetWordWrap(true);
  centred->SetAlignment(taCenter);
  centred->SetVerAlignment(vtaCenter);
  f.Put(1, 2, QStringLiteral("Shrunk to fit the cell"))->SetShrinkToFit(true);
  TCellInfo* styled = f.Put(1, 3, QStringLiteral("Styled"));
  styled->Font()->SetSize(14);
  styled->Font()->SetStyle(FontStyleBit(fsBold) | FontStyleBit(fsItalic) | FontStyleBit(fsUnderline));
  styled->Font()->SetColor(clMaroon);
  EXPECT_TRUE(f.MatchesGolden(QStringLiteral("text")));
}

TEST(GridCellGolden, FramesOfEveryWidthStyleAndTheirCrossings) {
  SheetFixture f(4, 5, 70, 36);
  // One style per column of the first row, all at the default width and colour. The fifth column
  // stays unframed.
  const TPenStyle styles[] = {psSolid, psDash, psDot, psDashDot};
  for (int col = 0; col < 4; ++col) {
    TCellInfo* cell = f.Put(0, col, QString());
    for (TCellSide side : {csLeft, csTop, csRight, csBottom}) {
      cell->SetFrame(side, true);
      cell->SetFrameStyle(side, styles[col]);
    }
  }
  // Neighbours with frames of different widths and colours meet at shared edges and corners.
  const int widths[2][3] = {{1, 2, 3}, {3, 1, 2}};
  // Colours go by column and widths by cell. The widths are chosen so that no two neighbours
  // agree: across they meet as 1|2|3 and 3|1|2, down as 1 over 3, 2 over 1 and 3 over 2.
  const TColor colours[] = {clBlack, clRed, clBlue};
  for (int row = 2; row < 4; ++row)
    for (int col = 0; col < 3; ++col) {
      TCellInfo* cell = f.Put(row, col, QString());
      for (TCellSide side : {csLeft, csTop, csRight, csBottom}) {
        cell->SetFrame(side, true);
        // Sheet rows 2 and 3 map to table rows 0 and 1, so cell (3, 0) takes widths[1][0], which
        // is 3.
        cell->SetFrameWidth(side, widths[row - 2][col]);
        cell->SetFrameColor(side, colours[col]);
      }
    }
  // A cell framed on two sides only, and one without its grid lines (a side carries over to
  // the neighbour, so it stands apart from the frames).
  TCellInfo* corner = f.Put(2, 3, QString());
  // This side is the same edge as the right side of (2, 2), which was framed above in blue at
  // width 3. Setting it again here without a width or colour tests how the two claims on one edge
  // combine.
  corner->SetFrame(csLeft, true);
  corner->SetFrame(csBottom, true);
  corner->SetFrameWidth(csBottom, 2);
  TCellInfo* bare = f.Put(1, 4, QString());
  for (TCellSide side : {csLeft, csTop, csRight, csBottom}) bare->SetLine(side, false);
  EXPECT_TRUE(f.MatchesGolden(QStringLiteral("frames")));
}

TEST(GridCellGolden, LedgerNumberSplitAndLinkCells) {
  SheetFixture f(3, 4, 120, 40);
  // The first split cell keeps the default direction, colour and line width; the second changes
  // all three.
  TCellInfo* down = f.Put(0, 0, QString());
  down->SetLeftText(QStringLiteral("项目"));
  down->SetRightText(QStringLiteral("月份"));
  TCellInfo* up = f.Put(0, 1, QString());
  up->SetLeftText(QStringLiteral("Left"));
  up->SetRightText(QStringLiteral("Right"));
  up->SetBiasDirection(bdUp);
  up->SetBiasColor(clBlue);
  up->SetBiasWidth(2);
  f.Put(0, 2, QStringLiteral("a link"))->SetCellType(ctHyperLink);
  TCellInfo* percent = f.Put(0, 3, QStringLiteral("0.125"));
  percent->SetValueType(vtPercent);
  percent->SetDigits(3);
  TCellInfo* ledger = f.Put(1, 0, QStringLiteral("1234.56"));
  ledger->SetValueType(vtCurrency);
  ledger->SetShowCurrencyLine(true);
  // The negative counterpart of the ledger cell before it: it needs room for a sign and has only
  // one decimal in its text.
  TCellInfo* wide = f.Put(1, 1, QStringLiteral("-98765.4"));
  wide->SetValueType(vtCurrency);
  wide->SetShowCurrencyLine(true);
  f.Put(1, 2, QStringLiteral("86.5"))->SetValueType(vtChineseCurrency);
  // The text has three decimals and the cell asks for two, so the last digit has to go:
  // 1234567.891 is shown to the hundredth, with its thousands separated.
  TCellInfo* number = f.Put(1, 3, QStringLiteral("1234567.891"));
  number->SetValueType(vtFloat);
  number->SetThousandSeparators(true);
  number->SetDigits(2);
  number->SetAlignment(taRightJustify);
  // Same value type as the ledger cells with the ruled columns switched off, so the amount is set
  // as ordinary text and follows the cell's alignment.
  TCellInfo* currency = f.Put(2, 0, QStringLiteral("1234.5"));
  currency->SetValueType(vtCurrency);
  currency->SetShowCurrencyLine(false);
  currency->SetAlignment(taRightJustify);
  TCellInfo* secret = f.Put(2, 1, QStringLiteral("secret"));
  secret->SetPasswordChar('*');
  TCellInfo* integer = f.Put(2, 2, QStringLiteral("42"));
  integer->SetValueType(vtInteger);
  integer->SetAlignment(taCenter);
  // Typed into a number cell, a word shows as it stands.
  TCellInfo* word = f.grid->Cells(2, 3);
  // The type is set before the text here, the reverse of the cells made with Put, so the word
  // arrives in a cell that is already numeric.
  word->SetValueType(vtFloat);
  word->SetText(QStringLiteral("not a number"));
  EXPECT_TRUE(f.MatchesGolden(QStringLiteral("numbers")));
}

// Two checks on one rendering: the golden picture catches any change in the drawing, and decoding
// proves that the bars still carry the text. A new golden picture alone could not show that a
// changed barcode is readable.
TEST(GridCellGolden, BarcodesReadBack) {
  SheetFixture f(3, 2, 240, 70);
  // The codes in this row are turned by 90 and 270 degrees, so their length runs down the cell and
  // needs far more than the usual 70 pixels.
  f.grid->SetRowHeight(2, 230);
  struct Case {
    int row, col;
    TzvbBarcodeType typ;
    int modul;
    const char* text;
    double angle;
  };
  // The EAN and UPC texts include their check digit, because the decoded string is compared with
  // the whole text. For 96385074 the weighted sum is 3 * (9 + 3 + 5 + 7) + 6 + 8 + 0 = 86, and the
  // final 4 brings it to 90. A new case needs a matching digit too.
  const Case cases[] = {{0, 0, bcCode128, 1, "QEL-7", 0},
                        {0, 1, bcCodeEAN13, 2, "6901234567892", 0},
                        {1, 0, bcCodeUPC_A, 2, "036000291452", 0},
                        {1, 1, bcCode39, 1, "QEL 39", 0},
                        {2, 0, bcCode128, 2, "QEL-90", 90},
                        {2, 1, bcCodeEAN8, 2, "96385074", 270}};
  for (const Case& c : cases) {
    TCellInfo* cell = f.Put(c.row, c.col, QString::fromLatin1(c.text));
    cell->SetValueType(vtBarCode);
    cell->SetBarCode_Typ(c.typ);
    cell->SetBarCode_Modul(c.modul);
    cell->SetBarCode_Angle(c.angle);
    cell->SetBarCode_ShowText(true);
  }
  const QImage page = f.Page();
  EXPECT_TRUE(qel::testing::MatchesGolden(page, kGoldenDir, QStringLiteral("barcodes")));
  // Cell rectangles are in grid coordinates while the page starts at the first cell, so this
  // corner is subtracted from each of them below.
  const TRect first = f.grid->InternalCellRect(0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The cell's inside, turned upright, on a white page: the reader wants a quiet zone.
    const TRect r = f.grid->InternalCellRect(c.row, c.col);
    // Starting one pixel in and taking one pixel less than the size leaves out the grid lines on
    // all four sides, which a reader could take for bars. QTransform turns clockwise on an image,
    // which undoes the barcode's own angle.
    const QImage inside = page.copy(r.Left - first.Left + 1, r.Top - first.Top + 1, r.Width() - 1,
                                    r.Height() - 1)
                              .transformed(QTransform().rotate(c.angle));
    // Sized from the turned image, since a quarter turn swaps width and height. The 40 extra
    // pixels give a margin of 20 on each side.
    QImage white(inside.width() + 40, inside.height() + 40, QImage::Format_RGB32);
    white.fill(Qt::white);
    // The painter is a temporary, so it has finished with the image by the end of this statement,
    // before Decode reads it.
    QPainter(&white).drawImage(20, 20, inside);
    EXPECT_EQ(Decode(white), c.text);
  }
}

TEST(GridCellGolden, HatchesAnd3DLook) {
  SheetFixture f(3, 4, 70, 36);
  const TBrushStyle hatches[] = {bsHorizontal, bsVertical, bsFDiagonal,
                                 bsBDiagonal,  bsCross,    bsDiagCross};
  for (int i = 0; i < 6; ++i) {
    // Four cells to a row: hatches 0 to 3 fill the first row, 4 and 5 land in (1, 0) and (1, 1),
    // and the solid cell follows at (1, 2) for comparison.
    TCellInfo* cell = f.Put(i / 4, i % 4, QStringLiteral("text"));
    cell->SetBrushStyle(hatches[i]);
    cell->SetBiasColor(i % 2 ? clBlue : clGreen);
    if (i >= 4) cell->SetBackColor(clYellow);
  }
  f.Put(1, 2, QStringLiteral("solid"))->SetBackColor(clAqua);
  // A full row of 3D cells, so the picture holds edges between two of them as well as the outer
  // ones. The last one also gets a background colour.
  for (int col = 0; col < 4; ++col) {
    TCellInfo* raised = f.Put(2, col, QStringLiteral("3D"));
    raised->SetCtl3D(true);
    raised->SetAlignment(taCenter);
    raised->SetVerAlignment(vtaCenter);
  }
  f.grid->Cells(2, 3)->SetBackColor(0xC0E0FF);
  EXPECT_TRUE(f.MatchesGolden(QStringLiteral("hatches")));
}

TEST(GridCellGolden, HintMarksOnTheWindow) {
  SheetFixture f(2, 3, 70, 30);
  // The option is added to the existing set, so the other defaults stay on.
  f.grid->SetOptions(f.grid->Options() | GridOptionBit(qgoShowHintSymbol));
  f.Put(1, 1, QStringLiteral("noted"))->SetHint(QStringLiteral("a note"));
  TCellInfo* coloured = f.Put(1, 2, QStringLiteral("noted"));
  coloured->SetHint(QStringLiteral("another"));
  coloured->SetBackColor(clYellow);
  // The first row and column stay out of the picture: the current cell is marked there.
  const TRect from = f.grid->GetCellRect(1, 1), to = f.grid->GetCellRect(1, 2);
  // Cut from the painted window, because Page leaves hint marks out. The extra pixel takes in the
  // closing lines at the second cell's right and bottom.
  const QImage window = f.Paint().copy(from.Left, from.Top, to.Right - from.Left + 1,
                                       to.Bottom - from.Top + 1);
  EXPECT_TRUE(qel::testing::MatchesGolden(window, kGoldenDir, QStringLiteral("hints")));
}

// A 24 x 16 picture: a red disc on yellow inside a blue border, so that its placement, its
// scaling and its edges all show.
void DrawDisc(TCanvas& Canvas, int Width, int Height) {
  Canvas.Brush().SetColor(clYellow);
  Canvas.Pen().SetColor(clBlue);
  Canvas.Rectangle(0, 0, Width, Height);
  Canvas.Brush().SetColor(clRed);
  Canvas.Pen().SetColor(clMaroon);
  // At 24 x 16 the bounds are 6, 2, 18, 14, a true circle; at 120 x 70 they are 30, 8, 90, 61, an
  // ellipse. Multiplying before dividing keeps the integer rounding small.
  Canvas.Ellipse(Width / 4, Height / 8, Width * 3 / 4, Height * 7 / 8);
}

// The returned picture outlives the graphic: the callers pass a local that is destroyed when they
// return. The helper therefore works only as long as SetGraphic keeps no pointer to its argument.
std::unique_ptr<TPicture> Holding(TGraphic& Graphic) {
  auto picture = std::make_unique<TPicture>();
  picture->SetGraphic(&Graphic);
  return picture;
}

std::unique_ptr<TPicture> DiscPicture(int Width = 24, int Height = 16) {
  TBitmap bitmap;
  bitmap.SetSize(Width, Height);
  DrawDisc(*bitmap.Canvas(), Width, Height);
  return Holding(bitmap);
}

// The disc as a one-frame GIF and as an enhanced metafile.
std::unique_ptr<TPicture> GifDisc() {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(24, 16);
  DrawDisc(*bitmap.Canvas(), 24, 16);
  TGIFPicture gif;
  gif.Add(&bitmap);
  return Holding(gif);
}

std::unique_ptr<TPicture> MetafileDisc() {
  TMetafileEn metafile;
  metafile.SetWidth(24);
  metafile.SetHeight(16);
  {
    // The block ends the recorder's life before Holding takes the metafile, since a metafile
    // canvas delivers its recording when it is destroyed.
    TMetafileCanvasEn recorder(metafile, nullptr);
    DrawDisc(recorder, 24, 16);
  }
  return Holding(metafile);
}

TEST(GridCellGolden, PositionsWithoutCellsFromTheirColumns) {
  SheetFixture f(2, 6, 100, 50);
  // Page draws without a focused cell, so the combo and spin columns rely on this option to have
  // their buttons in the picture.
  f.grid->SetOptions(f.grid->Options() | GridOptionBit(qgoAlwaysShowButton));
  // No cell is given a text in this test; this bound value is the only one supplied, and each
  // column shows it by its own settings.
  f.side.BoundText = QStringLiteral("9876.5");
  TQelColumn* ledger = f.grid->Columns(0);
  ledger->SetValueType(vtCurrency);
  ledger->SetShowCurrencyLine(true);
  TQelColumn* number = f.grid->Columns(1);
  number->SetValueType(vtFloat);
  number->SetThousandSeparators(true);
  number->SetBackColor(0xCCFFCC);
  number->SetAlignment(taCenter);
  TQelColumn* combo = f.grid->Columns(2);
  combo->SetCellType(ctCombo);
  combo->SetBrushStyle(bsHorizontal);
  f.grid->Columns(3)->SetCellType(ctSpinEdit);
  // A check-box column keeps its text clear of the box; the picture stands right of the text.
  f.grid->Columns(4)->SetCellType(ctCheckBox);
  const auto disc = DiscPicture();
  TQelColumn* picture = f.grid->Columns(5);
  picture->SetGraphic(disc.get());
  picture->SetGraphicHorAlignment(taRightJustify);
  EXPECT_TRUE(f.MatchesGolden(QStringLiteral("columns")));
}

TEST(GridCellGolden, CellsOverABackgroundPicture) {
  SheetFixture f(2, 3);
  TBitmap bitmap;
  // Smaller than a cell of 110 x 50, so the tile has to repeat within each cell and its seams are
  // visible.
  bitmap.SetSize(40, 30);
  // Red grows with x up to 239 and blue with y up to 218, so no two pixels of the tile are alike
  // and a shift by even one pixel changes the picture.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) bitmap.Canvas()->SetPixel(x, y, RGB(200 + x, 220, 160 + 2 * y));
  TPicture picture;
  picture.Assign(&bitmap);
  f.grid->SetTileBackGround(true);
  f.grid->SetBackGround(&picture);
  f.Put(0, 1, QStringLiteral("over the picture"));
  f.Put(1, 2, QStringLiteral("text"))->SetAlignment(taRightJustify);
  EXPECT_TRUE(f.MatchesGolden(QStringLiteral("background")));
}

TEST(GridCellGolden, RichTextCells) {
  SheetFixture f(1, 2, 170, 60);
  // The first text changes style and colour within a line, the second changes size and alignment
  // between paragraphs. Font sizes in RTF count half points, so fs20 is 10 points.
  const QByteArray rich[] = {
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red200\\green0\\blue0;}"
      "\\f0\\fs20 Plain \\b bold\\b0  and \\cf1 red\\cf0\\par \\i second\\i0  line\\par}",
      "{\\rtf1\\ansi\\fs28\\qc Centred\\par\\ql\\fs16 small and left\\par}"};
  for (int col = 0; col < 2; ++col) {
    TCellInfo* cell = f.grid->Cells(0, col);
    cell->SetCellType(ctRichEdit);
    // A new stream for each cell, so that reading begins at the start of its text.
    TStringStream stream(rich[col]);
    cell->LoadRichTextFromStream(&stream);
  }
  f.grid->Cells(0, 1)->SetBackColor(0xE0F0FF);
  EXPECT_TRUE(f.MatchesGolden(QStringLiteral("richtext")));
}

// One placement of the same small picture. Fine is set only together with Stretch in the table
// below.
struct PictureCase {
  int Row, Col;
  bool Stretch, Fine, Tile;
  TAlignment Hor;
  TVerAlignment Ver;
};

TEST(GridCellGolden, CheckBoxesRadioItemsAndPictures) {
  SheetFixture f(3, 5, 90, 50);
  f.grid->SetRowHeight(0, 70);
  f.CheckBoxes();
  // The merge also covers (0, 3), which is why the next radio cell stands in column 4.
  f.RadioItems(0, 2, QStringLiteral("甲\n乙\n丙"), 1)->SetCols(2);
  f.RadioItems(0, 4, QStringLiteral("one\ntwo\nthree"), 2);

  // The small disc fits a cell of 90 x 50 with room to spare; the large one exceeds it by 30
  // pixels across and 20 down. The cells get plain pointers, and ownership stays with these
  // variables.
  const auto disc = DiscPicture(), large = DiscPicture(120, 70);
  // In order: own size at the top left, stretched, stretched finely, tiled, own size at the bottom
  // right. Neither side of the cell is a multiple of 24 x 16, so the tiles at the right and bottom
  // are cut.
  const PictureCase pictures[] = {{1, 0, false, false, false, taLeftJustify, vtaTop},
                                  {1, 1, true, false, false, taCenter, vtaCenter},
                                  {1, 2, true, true, false, taCenter, vtaCenter},
                                  {1, 3, false, false, true, taLeftJustify, vtaTop},
                                  {1, 4, false, false, false, taRightJustify, vtaBottom}};
  for (const PictureCase& c : pictures) {
    TCellInfo* cell = f.grid->Cells(c.Row, c.Col);
    cell->SetGraphic(disc.get());
    cell->SetStretch(c.Stretch);
    cell->SetStretchFine(c.Fine);
    cell->SetTileGraphic(c.Tile);
    cell->SetGraphicHorAlignment(c.Hor);
    cell->SetGraphicVerAlignment(c.Ver);
  }
  TCellInfo* oversized = f.grid->Cells(2, 0);
  oversized->SetGraphic(large.get());
  oversized->SetGraphicHorAlignment(taCenter);
  oversized->SetGraphicVerAlignment(vtaCenter);
  // Yellow shows the cell's green through it.
  TCellInfo* transparent = f.grid->Cells(2, 1);
  transparent->SetGraphic(disc.get());
  transparent->SetTransparent(true);
  transparent->SetTransparentColor(clYellow);
  transparent->SetBackColor(0xC0FFC0);
  const auto gif = GifDisc(), emf = MetafileDisc();
  for (const auto& [col, picture] : {std::pair{2, gif.get()}, std::pair{3, emf.get()}}) {
    TCellInfo* cell = f.grid->Cells(2, col);
    cell->SetGraphic(picture);
    cell->SetStretch(true);
    cell->SetStretchFine(true);
  }
  TImageList images;
  // The list's image size equals the disc's, so the bitmap added next becomes exactly one image,
  // at index 0.
  images.SetSize(24, 16);
  images.Add(disc->Bitmap(), nullptr);
  f.grid->SetImages(&images);
  TCellInfo* fromList = f.Put(2, 4, QStringLiteral("with text"));
  fromList->SetImageIndex(0);
  fromList->SetVerAlignment(vtaBottom);
  EXPECT_TRUE(f.MatchesGolden(QStringLiteral("graphics")));
}

TEST(GridCellGolden, ThemedCheckBoxesAndRadioItems) {
  // The themed look is a global switch, so it has to be on while the page is drawn.
  SetThemedLook(true);
  SheetFixture f(1, 3, 90, 40);
  f.CheckBoxes();
  f.RadioItems(0, 2, QStringLiteral("A\nB"), 0);
  const QImage page = f.Page();
  // Switched back as soon as the page is captured, so that tests running later in the same process
  // draw the plain look again. The comparison needs only the finished image.
  SetThemedLook(false);
  EXPECT_TRUE(qel::testing::MatchesGolden(page, kGoldenDir, QStringLiteral("themed")));
}

}  // namespace
}  // namespace qel::testing
