// Rich text in cells: the grid's pools of rich edits, loading a position's rich text, rendering
// it as the rich edit itself renders, measuring and line spacing.
#include <gtest/gtest.h>

#include <vector>

#include "GridFixture.h"
#include "grid/model/CellInfo.h"
#include "grid/model/CellRichText.h"
#include "platform/core/Streams.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Canvas.h"
#include "platform/richtext/RichEdit.h"
#include "platform/testing/Images.h"

namespace qel::testing {
namespace {

const QByteArray kRich =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red200\\green0\\blue0;}"
    "\\f0\\fs20 Plain \\b bold\\b0  and \\cf1 red\\cf0\\par second line\\par}";
const QByteArray kOther = "{\\rtf1\\ansi\\fs28 Something else entirely\\par}";
const TRect kTextRect(6, 4, 150, 44);

void LoadRich(TCellInfo* cell, const QByteArray& bytes) {
  cell->SetCellType(ctRichEdit);
  TStringStream stream(bytes);
  cell->LoadRichTextFromStream(&stream);
}

// A white bitmap of the size every rendering below draws on.
std::unique_ptr<TBitmap> WhiteBitmap() {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetWidth(160);
  bitmap->SetHeight(50);
  bitmap->Canvas()->Brush().SetColor(clWhite);
  bitmap->Canvas()->FillRect(TRect(0, 0, 160, 50));
  return bitmap;
}

// The rich edit's own rendering of Bytes into kTextRect.
QImage EngineRendering(const QByteArray& bytes, bool wrap) {
  auto bitmap = WhiteBitmap();
  TRichEdit edit(nullptr);
  edit.SetWordWrap(wrap);
  TStringStream stream(bytes);
  edit.Lines()->LoadFromStream(&stream);
  FORMATRANGE range = CanvasFormatRange(bitmap->Canvas(), kTextRect);
  edit.Perform(EM_FORMATRANGE, 1, reinterpret_cast<LPARAM>(&range));
  return bitmap->ToImage();
}

QImage GridRendering(TCustomQelGrid& grid, int row, int col, bool wrap) {
  auto bitmap = WhiteBitmap();
  grid.DrawCellRichText(bitmap->Canvas(), row, col, kTextRect, wrap);
  return bitmap->ToImage();
}

bool IsBlank(const QImage& image) { return CountColor(image, clWhite) == image.width() * image.height(); }

TEST(GridRichText, CellRendersAsTheRichEditRendersItsText) {
  GridFixture f;
  LoadRich(f.grid->Cells(1, 1), kRich);
  for (bool wrap : {false, true}) {
    const QImage expected = EngineRendering(kRich, wrap);
    ASSERT_FALSE(IsBlank(expected));
    EXPECT_TRUE(SameImage(expected, GridRendering(*f.grid, 1, 1, wrap))) << "wrap " << wrap;
    // Painted again from what the first paint kept.
    EXPECT_TRUE(SameImage(expected, GridRendering(*f.grid, 1, 1, wrap))) << "wrap " << wrap;
  }
}

TEST(GridRichText, ChangedContentIsRenderedAnew) {
  GridFixture f;
  TCellInfo* cell = f.grid->Cells(0, 0);
  LoadRich(cell, kRich);
  GridRendering(*f.grid, 0, 0, true);
  TStringStream other(kOther);
  cell->LoadRichTextFromStream(&other);
  EXPECT_TRUE(SameImage(EngineRendering(kOther, true), GridRendering(*f.grid, 0, 0, true)));
}

TEST(GridRichText, MissingOrUnreadableRichTextDrawsNothing) {
  GridFixture f;
  const QByteArray tooDeep = "{\\rtf1 " + QByteArray(400, '{') + "x" + QByteArray(400, '}') + "}";
  LoadRich(f.grid->Cells(1, 0), QByteArray());
  LoadRich(f.grid->Cells(1, 1), tooDeep);
  f.grid->Cells(1, 2)->SetText(QStringLiteral("plain text, no rich text"));
  for (int col : {0, 1, 2, 3}) {
    QImage image;
    EXPECT_NO_THROW(image = GridRendering(*f.grid, 1, col, true)) << col;
    EXPECT_TRUE(IsBlank(image)) << col;
  }
  // Painted twice: what could not be read the first time is not a failure the second time.
  EXPECT_NO_THROW(GridRendering(*f.grid, 1, 1, true));
  // A cell whose rich text cannot be read has no text, and the grid paints.
  EXPECT_EQ(f.grid->Cells(1, 1)->Text(), QString());
  f.grid->Invalidate();
  EXPECT_NO_THROW(f.driver.pump());
  // The unreadable content is kept as it was.
  TMemoryStream kept;
  f.grid->Cells(1, 1)->SaveRichTextToStream(&kept);
  EXPECT_EQ(kept.ToByteArray(), tooDeep);
}

TEST(GridRichText, PoolsGrowToTheirLimitThenLendTemporaryControls) {
  GridFixture f;
  struct Case {
    TObjList& list;
    int max;
  };
  for (const Case& c : {Case{f.grid->RichPaintList(), TCustomQelGrid::RichPaintMax},
                        Case{f.grid->RichMeasureList(), TCustomQelGrid::RichMeasureMax}}) {
    EXPECT_EQ(c.list.Count(), 1);  // the grid starts with one control in each pool
    const int components = f.grid->ComponentCount();
    std::vector<TBaseRichEdit*> lent;
    for (int i = 0; i <= c.max; ++i) lent.push_back(f.grid->GetRichEdt(c.list, c.max));
    EXPECT_EQ(c.list.Count(), c.max);
    for (int i = 0; i < c.max; ++i) {
      EXPECT_TRUE(lent[i]->InUse());
      EXPECT_FALSE(lent[i]->FreeAfterUse());
      EXPECT_TRUE(lent[i]->PoolMade());
      EXPECT_EQ(lent[i]->Parent(), f.grid);
      EXPECT_FALSE(lent[i]->Visible());
      for (int j = 0; j < i; ++j) EXPECT_NE(lent[i], lent[j]);
    }
    EXPECT_TRUE(lent.back()->FreeAfterUse());
    EXPECT_EQ(c.list.IndexOf(lent.back()), -1);
    for (TBaseRichEdit* edit : lent) f.grid->ReleaseRichEdt(edit);
    EXPECT_EQ(f.grid->ComponentCount(), components + c.max - 1);  // the temporary one is gone
    for (int i = 0; i < c.list.Count(); ++i)
      EXPECT_FALSE(static_cast<TBaseRichEdit*>(c.list.Get(i))->InUse());
    // A free member is handed out again before anything new is made.
    EXPECT_EQ(f.grid->GetRichEdt(c.list, c.max), c.list.Get(0));
    f.grid->ReleaseRichEdt(static_cast<TBaseRichEdit*>(c.list.Get(0)));
  }
}

TEST(GridRichText, CellsBorrowFromTheMeasuringPool) {
  GridFixture f;
  TCellInfo* cell = f.grid->Cells(0, 0);
  cell->SetText(QStringLiteral("text turned into rich text"));
  cell->SetCellType(ctRichEdit);
  EXPECT_EQ(f.grid->RichMeasureList().Count(), 1);
  EXPECT_FALSE(static_cast<TBaseRichEdit*>(f.grid->RichMeasureList().Get(0))->InUse());
  EXPECT_TRUE(cell->RichTextStream() && cell->RichTextStream()->Size() > 0);
}

// A grid whose data side binds column 0 to a BLOB field; rows from 2 on show records.
struct BlobNeighbours : RecordingNeighbours {
  TField* const field = reinterpret_cast<TField*>(0x10);
  int active = 7;
  std::vector<int> visited;
  TField* MasterDBField(int row, int col) override { return row == 0 && col == 0 ? field : nullptr; }
  int GetDBNo(int row, int) override { return row >= 2 ? row : -1; }
  TField* ColumnField(int col) override { return col == 0 ? field : nullptr; }
  bool FieldIsBlob(TField* f) override { return f == field; }
  int ActiveRecord() override { return active; }
  void SetActiveRecord(int record) override {
    active = record;
    visited.push_back(record);
  }
  void SaveFieldToStream(TField*, TMemoryStream* stream) override {
    const QByteArray bytes = active == 7 ? kRich : kOther;
    stream->WriteBuffer(bytes.constData(), bytes.size());
  }
};

TEST(GridRichText, AssignToRichReadsBoundFieldsThenCells) {
  GridFixture f;
  BlobNeighbours side;
  f.grid->SetNeighbours(&side);
  LoadRich(f.grid->Cells(1, 1), kOther);
  TRichEdit expectRich(nullptr), expectOther(nullptr);
  TStringStream rich(kRich), other(kOther);
  expectRich.Lines()->LoadFromStream(&rich);
  expectOther.Lines()->LoadFromStream(&other);
  struct Case {
    int row, col;
    QString text;
    std::vector<int> visited;
  };
  for (const Case& c : {Case{0, 0, expectRich.Text(), {}},           // the master's field
                        Case{3, 0, expectOther.Text(), {3, 7}},      // a record's field
                        Case{1, 1, expectOther.Text(), {}},          // a cell's rich text
                        Case{1, 2, QString(), {}}}) {                // nothing there
    TLentRichEdit edit(*f.grid);
    edit->SetText(QStringLiteral("left over"));
    side.visited.clear();
    f.grid->AssignToRich(c.row, c.col, edit.get());
    EXPECT_EQ(edit->Text(), c.text) << c.row << "," << c.col;
    EXPECT_EQ(side.visited, c.visited) << c.row << "," << c.col;
    EXPECT_EQ(side.active, 7);
  }
  f.grid->AssignToRich(0, 0, nullptr);
  f.grid->SetNeighbours(&f.side);
}

TEST(GridRichText, RichStringIsTheWholeStreamAsText) {
  TStringStream stream(kOther);
  stream.Seek(0, soEnd);
  EXPECT_EQ(TCustomQelGrid::GetRichString(&stream), QString::fromLatin1(kOther));
  EXPECT_EQ(TCustomQelGrid::GetRichString(nullptr), QString());
}

// The height GetRTFHeight gives for content loaded into a measuring control 200 pixels wide.
int RtfHeight(TCustomQelGrid& grid, const QByteArray& bytes) {
  TLentRichEdit edit(grid);
  edit->SetWidth(200);
  TStringStream stream(bytes);
  edit->Lines()->LoadFromStream(&stream);
  return grid.GetRTFHeight(edit.get());
}

TEST(GridRichText, RtfHeightGrowsWithLinesAndSpacing) {
  GridFixture f;
  const int size = static_cast<TBaseRichEdit*>(f.grid->RichMeasureList().Get(0))->Font().Size();
  const int one = RtfHeight(*f.grid, "{\\rtf1\\fs20 one\\par}") - size;
  const int three = RtfHeight(*f.grid, "{\\rtf1\\fs20 one\\par two\\par three\\par}") - size;
  EXPECT_GT(one, 8);
  EXPECT_LT(one, 30);
  EXPECT_EQ(three, 3 * one);
  // A line far wider than the control wraps.
  EXPECT_GT(RtfHeight(*f.grid, "{\\rtf1\\fs20 " + QByteArray("word ").repeated(60) + "\\par}") - size,
            2 * one);
  // At least 10 mm (567 twips, 37.8 pixels) per line.
  const int spaced =
      RtfHeight(*f.grid, "{\\rtf1\\sl567\\fs20 one\\par two\\par three\\par}") - size;
  EXPECT_NEAR(spaced, 3 * 37.8, 3);
}

// A cell's text becomes rich text and back through a control the grid lends, whether or not
// an editing side is attached and whether or not the grid has a window, or a form, yet.
void TurnToRichTextAndBack(TCustomQelGrid& Grid) {
  TCellInfo* cell = Grid.Cells(1, 1);
  cell->SetText(QStringLiteral("plain words"));
  Grid.Cells(2, 0)->SetText(QStringLiteral("in a column"));
  cell->SetCellType(ctRichEdit);
  Grid.Columns(0)->SetCellType(ctRichEdit);
  for (TCellInfo* rich : {cell, Grid.Cells(2, 0)}) {
    ASSERT_TRUE(rich->RichTextStream());
    EXPECT_GT(rich->RichTextStream()->Size(), 0);
  }
  const auto texts = [&] { return std::pair(cell->Text(), Grid.Cells(2, 0)->Text()); };
  const auto expected = std::pair(QStringLiteral("plain words"), QStringLiteral("in a column"));
  EXPECT_EQ(texts(), expected);
  cell->SetCellType(ctEdit);
  Grid.Columns(0)->SetCellType(ctEdit);
  EXPECT_EQ(texts(), expected);
}

TEST(GridRichText, CellsTurnToRichTextAndBackWithoutAnEditingSide) {
  for (const bool shown : {true, false}) {
    for (const bool side : {true, false}) {
      SCOPED_TRACE(std::string(shown ? "shown" : "not shown") + (side ? ", recorder" : ", no side"));
      GridFixture f(shown);
      if (!side) f.grid->SetNeighbours(nullptr);
      TurnToRichTextAndBack(*f.grid);
    }
  }
  SCOPED_TRACE("no form");
  Driver driver;
  TQelGrid alone(nullptr);
  alone.SetRows(3);
  alone.SetCols(3);
  TurnToRichTextAndBack(alone);
}

// On the window rich text is its cell's whole content: no in-cell button follows it.
TEST(GridRichText, PaintedRichTextIsItsCellsWholeContent) {
  SizedGridFixture f(3, 3, 160, 50);
  f.grid->SetOptions(f.grid->Options() | GridOptionBit(qgoAlwaysShowButton));
  LoadRich(f.grid->Cells(1, 1), kRich);
  const TColor red = 0x0000C8, face = ColorToRGB(clBtnFace);
  const TRect r = f.grid->GetCellRect(1, 1);
  const TRect buttonStrip(r.Right - f.grid->VertScrollBarWidth(), r.Top + 1, r.Right, r.Bottom);
  const QImage& s = f.Paint();
  EXPECT_GT(CountColor(s, f.Inside(1, 1), red), 0);
  EXPECT_EQ(CountColor(s, buttonStrip, face), 0);
}

TEST(GridRichText, AutoHeightFitsARowToItsRichText) {
  GridFixture f;
  TCellInfo* cell = f.grid->Cells(1, 1);
  LoadRich(cell, "{\\rtf1\\fs20 one\\par two\\par three\\par four\\par five\\par}");
  cell->SetAutoHeight(true);
  const int lines5 = f.grid->RichTextHeight(1, 1, f.grid->GetColWidth(1));
  f.grid->CalAutoHeight();
  EXPECT_GT(lines5, 4 * f.grid->DefaultRowHeight());
  EXPECT_EQ(f.grid->GetRowHeight(1), lines5);
  EXPECT_EQ(f.grid->GetRowAutoHeight(1, 1, QString()), lines5);
}

TEST(GridRichText, LineSpacingIsAppliedToEveryRichTextCell) {
  GridFixture f;
  LoadRich(f.grid->Cells(0, 1), kRich);
  LoadRich(f.grid->Cells(2, 3), kOther);
  f.grid->Cells(1, 1)->SetText(QStringLiteral("plain"));
  const auto spacingOf = [&](int row, int col) {
    TLentRichEdit edit(*f.grid);
    f.grid->AssignToRich(row, col, edit.get());
    PARAFORMAT2 format;
    edit->Perform(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format));
    return std::pair(int(format.bLineSpacingRule), format.dyLineSpacing);
  };
  struct Case {
    double mm;
    int twips;
    std::pair<int, int> spacing;
  };
  for (const Case& c : {Case{5, 283, {3, 283}}, Case{10, 567, {3, 567}}, Case{0, 0, {0, 0}}}) {
    f.grid->SetRTFLineSpace(c.mm);
    EXPECT_EQ(f.grid->RTFLineSpace(), c.mm);
    EXPECT_EQ(f.grid->RTFLineSpaceTwips(), c.twips);
    EXPECT_EQ(spacingOf(0, 1), c.spacing) << c.mm;
    EXPECT_EQ(spacingOf(2, 3), c.spacing) << c.mm;
    EXPECT_EQ(f.grid->Cells(1, 1)->Text(), QStringLiteral("plain"));
    EXPECT_EQ(f.grid->UpdateCount(), 0);
  }
}

}  // namespace
}  // namespace qel::testing
