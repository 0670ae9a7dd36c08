// Graphics in printed positions: check boxes and radio groups in both looks and at the print
// zoom, pictures at the print zoom, fitted, tiled, transparent or left out in black and white,
// image-list images and pictures of bound fields, read back from the PDF's pixels and words.
#include <map>
#include <memory>

#include "foundation/Ux_Theme.h"
#include "grid/model/CellInfo.h"
#include "grid/model/GridTypes.h"
#include "platform/core/Streams.h"
#include "platform/data/DB.h"
#include "platform/data/SqlExpr.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Icons.h"
#include "platform/drawing/Picture.h"
#include "platform/testing/Images.h"
#include "platform/testing/Pdf.h"
#include "tests/platform/data/TestDatabase.h"
#include "tests/print/PrintPageFixture.h"

namespace qel {
namespace {


// The themed look for as long as it lives.
struct ThemedLook {
  explicit ThemedLook(bool On) { SetThemedLook(On); }
  ~ThemedLook() { SetThemedLook(false); }
};

// A Fill picture of Width x Height with a blue pixel at its top-left corner.
std::unique_ptr<TPicture> MarkedPicture(int Width, int Height, TColor Fill) {
  auto picture = std::make_unique<TPicture>();
  TBitmap bitmap;
  bitmap.SetSize(Width, Height);
  bitmap.Canvas()->Brush().SetColor(Fill);
  bitmap.Canvas()->FillRect(Rect(0, 0, Width, Height));
  bitmap.Canvas()->SetPixel(0, 0, clBlue);
  picture->SetGraphic(&bitmap);
  return picture;
}

// The smallest rectangle holding every pixel that is not white.
TRect InkBox(const QImage& Image) {
  TRect box;
  bool any = false;
  for (int y = 0; y < Image.height(); ++y)
    for (int x = 0; x < Image.width(); ++x) {
      if (testing::PixelColor(Image, x, y) == clWhite) continue;
      box = any ? TRect(std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1), std::max(box.Bottom, y + 1))
                : TRect(x, y, x + 1, y + 1);
      any = true;
    }
  return box;
}

// The runs of Color along row Y (Across) or column X of Image.
int Runs(const QImage& Image, TColor Color, bool Across, int At) {
  int runs = 0;
  bool in = false;
  for (int i = 0; i < (Across ? Image.width() : Image.height()); ++i) {
    const TColor pixel = Across ? testing::PixelColor(Image, i, At) : testing::PixelColor(Image, At, i);
    const bool on = Near(pixel, Color);
    runs += on && !in;
    in = on;
  }
  return runs;
}

class PrintGraphicsTest : public PrintPageTest {
 protected:
  void SetUp() override {
    PrintPageTest::SetUp();
    print_.PrintGridLine = false;
    grid_.SetRows(1);
    grid_.SetCols(1);
  }
  // A cell at (0, Col) Width x Height without graphic margins.
  TCellInfo* Cell(int Col, int Width, int Height) {
    if (grid_.Cols() <= Col) grid_.SetCols(Col + 1);
    grid_.SetColWidth(Col, Width);
    grid_.SetRowHeight(0, Height);
    TCellInfo* cell = grid_.Cells(0, Col);
    cell->SetGraphicLMargin(0);
    cell->SetGraphicTMargin(0);
    cell->SetGraphicRMargin(0);
    cell->SetGraphicBMargin(0);
    return cell;
  }
  QImage Page() { return testing::PdfPageImage(Print(), 1, 96); }
  // The left edges of the words, by text.
  std::map<QString, QRectF> Boxes() {
    std::map<QString, QRectF> boxes;
    for (const auto& w : testing::PdfWords(Print())) boxes[w.Text] = w.Box;
    return boxes;
  }
  // The radio cell at (0, 0) with Texts as its items.
  TCellInfo* RadioCell(int Width, int Height, std::initializer_list<const char*> Texts) {
    TCellInfo* cell = Cell(0, Width, Height);
    cell->SetCellType(ctRadioButton);
    TQelStrings items;
    for (const char* t : Texts) items.Add(QString::fromLatin1(t));
    cell->SetItems(&items);
    return cell;
  }
};

TEST_F(PrintGraphicsTest, ACheckBoxIsAsLargeAsItsLookAtThePrintZoom) {
  for (const bool themed : {false, true}) {
    const ThemedLook look(themed);
    for (const int zoom : {100, 200}) {
      TCellInfo* cell = Cell(0, 100, 60);
      cell->SetCellType(ctCheckBox);
      cell->SetChecked(true);
      cell->SetGraphicHorAlignment(taCenter);
      cell->SetGraphicVerAlignment(vtaCenter);
      print_.SetPrintZoom(zoom);
      const TRect ink = InkBox(Page());
      const int side = (themed ? 17 : 11) * zoom / 100;
      EXPECT_EQ(ink.Width(), side) << themed << " " << zoom;
      EXPECT_EQ(ink.Height(), side) << themed << " " << zoom;
    }
  }
}

TEST_F(PrintGraphicsTest, CheckBoxesFollowTheGraphicAlignment) {
  grid_.SetCols(2);
  TCellInfo* left = Cell(0, 100, 30);
  left->SetCellType(ctCheckBox);
  left->SetGraphicVerAlignment(vtaTop);
  TCellInfo* right = Cell(1, 100, 30);
  right->SetCellType(ctCheckBox);
  right->SetGraphicHorAlignment(taRightJustify);
  right->SetGraphicVerAlignment(vtaBottom);
  const TRect ink = InkBox(Page());
  EXPECT_NEAR(ink.Width(), 200, 1);  // the left box at the first cell's left, the right at the second's right
  EXPECT_NEAR(ink.Height(), 30, 1);  // one at the top, the other at the bottom
}

TEST_F(PrintGraphicsTest, RadioItemsGoOnOneLineOrInColumns) {
  RadioCell(300, 30, {"Aa", "Bb", "Cc"});
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_DOUBLE_EQ(boxes["Aa"].top(), boxes["Cc"].top());
  EXPECT_LT(boxes["Aa"].left(), boxes["Bb"].left());
  EXPECT_LT(boxes["Bb"].left(), boxes["Cc"].left());
  // Narrow and tall: one under the other.
  Cell(0, 40, 200);
  boxes = Boxes();
  EXPECT_DOUBLE_EQ(boxes["Aa"].left(), boxes["Cc"].left());
  EXPECT_LT(boxes["Aa"].top(), boxes["Bb"].top());
  EXPECT_LT(boxes["Bb"].top(), boxes["Cc"].top());
  // Too narrow for one line (the three items need about 91 pixels) and too short for three
  // lines: the third starts a second column at the top.
  Cell(0, 80, 40);
  boxes = Boxes();
  EXPECT_DOUBLE_EQ(boxes["Aa"].top(), boxes["Cc"].top());
  EXPECT_LT(boxes["Aa"].top(), boxes["Bb"].top());
  EXPECT_GT(boxes["Cc"].left(), boxes["Bb"].right());
}

TEST_F(PrintGraphicsTest, AnItemIndexOutsideTheItemsChoosesNone) {
  TCellInfo* cell = RadioCell(300, 30, {"Aa", "Bb"});
  const auto ink = [this, cell](int Index) {
    cell->SetItemIndex(Index);
    return CountNear(Page(), clBlack);
  };
  // A chosen item adds its dot: each item alike, none without a choice.
  const int none = ink(-1), first = ink(0), second = ink(1);
  EXPECT_EQ(first, second);
  EXPECT_GT(first, none);
}

TEST_F(PrintGraphicsTest, AnImageIndexEqualToTheCountPrintsNothing) {
  TImageList images;
  images.SetSize(16, 16);
  images.Add(MarkedPicture(16, 16, clRed)->Bitmap(), nullptr);
  grid_.SetImages(&images);
  TCellInfo* cell = Cell(0, 60, 30);
  cell->SetImageIndex(1);
  EXPECT_EQ(CountNear(Page(), clRed), 0);
  cell->SetImageIndex(0);
  EXPECT_GT(CountNear(Page(), clRed), 0);
  grid_.SetImages(nullptr);
}

TEST_F(PrintGraphicsTest, FineFittingAWidePictureFillsTheWidthAndKeepsTheRatio) {
  TCellInfo* cell = Cell(0, 30, 100);
  const auto picture = MarkedPicture(40, 10, clRed);
  cell->SetGraphic(picture.get());
  cell->SetStretch(true);
  cell->SetStretchFine(true);
  const QImage page = Page();
  const TRect red = BoxNear(page, clRed);
  EXPECT_EQ(red.Width(), 30);
  EXPECT_NEAR(red.Height(), 7, 1);
}

TEST_F(PrintGraphicsTest, TilesCoverTheBoxRoundedUp) {
  TCellInfo* cell = Cell(0, 35, 25);
  const auto picture = MarkedPicture(10, 10, clRed);
  picture->Bitmap()->Canvas()->Brush().SetColor(clLime);
  picture->Bitmap()->Canvas()->FillRect(Rect(0, 0, 5, 5));
  cell->SetGraphic(picture.get());
  cell->SetTileGraphic(true);
  // The tiles cover the whole box, the last ones cut.
  const QImage page = Page();
  const TRect red = BoxNear(page, clRed);
  EXPECT_NEAR(red.Width(), 35, 1);
  EXPECT_NEAR(red.Height(), 25, 1);
  // Each tile shows its green corner: 4 across by 3 down.
  EXPECT_EQ(Runs(page, clLime, true, red.Top + 2), 4);
  EXPECT_EQ(Runs(page, clLime, false, red.Left + 2), 3);
}

// Pictures not stretched are as large on paper as the print zoom makes everything else.
TEST_F(PrintGraphicsTest, UnstretchedPicturesFollowThePrintZoom) {
  TCellInfo* cell = Cell(0, 100, 60);
  const auto picture = MarkedPicture(20, 10, clRed);
  cell->SetGraphic(picture.get());
  for (const int zoom : {50, 100, 200}) {
    print_.SetPrintZoom(zoom);
    const TRect red = BoxNear(Page(), clRed);
    EXPECT_NEAR(red.Width(), 20 * zoom / 100, 1) << zoom;
    EXPECT_NEAR(red.Height(), 10 * zoom / 100, 1) << zoom;
  }
}

// A bound BLOB column shows the picture its field holds in place of the field's text; a BLOB
// that is no picture keeps its text.
TEST_F(PrintGraphicsTest, ABoundPictureTakesThePlaceOfItsText) {
  const std::unique_ptr<testing::TestDatabase> database = testing::MakeTestDatabase(dir_);
  TSqlConnection connection(nullptr);
  database->Connect(connection);
  TMemoryStream bytes;
  MarkedPicture(20, 10, clRed)->Bitmap()->SaveToStream(&bytes);
  const QString hex = QString::fromLatin1(bytes.ToByteArray().toHex());
  for (const QString& statement :
       {QStringLiteral("CREATE TABLE pics (id INTEGER PRIMARY KEY, pic BLOB)"),
        QStringLiteral("INSERT INTO pics VALUES (1, x'%1')").arg(hex),
        QStringLiteral("INSERT INTO pics VALUES (2, x'6e6f2070696374757265')")})  // "no picture"
    database->Exec(connection, statement);
  TSqlDataSet table(nullptr);
  table.SetSQLConnection(&connection);
  table.SetCommandText(QStringLiteral("pics"));
  table.Open();
  TDataSource source(nullptr);
  source.SetDataSet(&table);
  grid_.SetDataSource(&source);
  struct Unbind {
    TQelGrid& Grid;
    ~Unbind() { Grid.SetDataSource(nullptr); }
  } unbind{grid_};
  ASSERT_EQ(grid_.Rows(), 2);
  grid_.SetColWidth(1, 120);
  const auto blobTexts = [this] {
    const QString file = Print();
    int count = 0;
    for (const auto& w : testing::PdfWords(file)) count += w.Text == QStringLiteral("(BLOB)");
    return std::pair(count, CountNear(testing::PdfPageImage(file, 1, 96), clRed));
  };
  // Without AutoShowBlobField both records print their text and no picture.
  EXPECT_EQ(blobTexts(), std::pair(2, 0));
  grid_.SetAutoShowBlobField(true);
  const auto [texts, red] = blobTexts();
  EXPECT_EQ(texts, 1);
  EXPECT_GT(red, 150);
}

TEST_F(PrintGraphicsTest, TheTransparentColourIsLeftOut) {
  TCellInfo* cell = Cell(0, 60, 30);
  const auto picture = MarkedPicture(20, 10, clLime);
  picture->Bitmap()->Canvas()->Brush().SetColor(clRed);
  picture->Bitmap()->Canvas()->FillRect(Rect(0, 0, 10, 10));
  cell->SetGraphic(picture.get());
  cell->SetTransparent(true);
  cell->SetTransparentColor(clLime);
  const QImage page = Page();
  EXPECT_EQ(CountNear(page, clLime), 0);
  EXPECT_GT(CountNear(page, clRed), 0);
}

TEST_F(PrintGraphicsTest, BlackAndWhiteDropsPicturesButKeepsMarks) {
  grid_.SetCols(2);
  TCellInfo* pictureCell = Cell(0, 60, 30);
  const auto picture = MarkedPicture(20, 10, clRed);
  pictureCell->SetGraphic(picture.get());
  Cell(1, 60, 30)->SetCellType(ctCheckBox);
  print_.ColorPrinter = false;
  const QImage page = Page();
  EXPECT_EQ(CountNear(page, clRed), 0);
  EXPECT_EQ(InkBox(page).Width(), 11);
}

}  // namespace
}  // namespace qel
