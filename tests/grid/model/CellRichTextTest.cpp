// Rich text of cells: bytes through streams and files, controls, events, rendering.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ColumnTestGrid.h"
#include "grid/model/CellInfo.h"
#include "grid/model/CellRichText.h"
#include "platform/core/Streams.h"
#include "platform/drawing/Bitmap.h"
#include "platform/services/Clipboard.h"

namespace qel::testing {
namespace {

const QByteArray kRich = "{\\rtf1\\ansi {\\b bold} text\\par}";

QByteArray ReadFile(const QString& name) {
  QFile file(name);
  // A file that cannot be opened reads as empty, the same as an empty one, so absence is tested
  // with QFile::exists.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& name, const QByteArray& bytes) {
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

void Fill(TMemoryStream& stream, const QByteArray& bytes) {
  stream.WriteBuffer(bytes.constData(), bytes.size());
  // Writing leaves the position at the end; callers get the stream at its start and move it
  // themselves where the position matters.
  stream.SetPosition(0);
}

TEST(CellRichText, StreamLoadTellsTheApplicationOfRichCellsOnly) {
  ColumnTestGrid grid(2, 2);
  QStringList events;
  grid.OnChangeEvent = [&](TObject*, int r, int c) {
    events << QString("change %1,%2").arg(r).arg(c);
  };
  grid.OnUpdateDataEvent = [&](TObject*, int r, int c) {
    events << QString("update %1,%2").arg(r).arg(c);
  };
  TCellInfo& plain = *grid.Cells(0, 0);
  TMemoryStream source;
  Fill(source, kRich);
  // The load must take the whole stream wherever it stands: position 5 still yields all of kRich,
  // and the later loads reuse the source without rewinding it.
  source.SetPosition(5);
  plain.LoadRichTextFromStream(&source);
  EXPECT_EQ(plain.RichTextStream()->ToByteArray(), kRich);
  EXPECT_TRUE(events.isEmpty());

  TCellInfo& rich = *grid.Cells(1, 1);
  rich.SetCellType(ctRichEdit);
  rich.LoadRichTextFromStream(&source);
  // The change event has to arrive before the update event.
  EXPECT_EQ(events, QStringList({"change 1,1", "update 1,1"}));

  // Deferred delivery posts them; a loading grid stays quiet.
  grid.PostEventsFlag = true;
  rich.LoadRichTextFromStream(&source);
  ASSERT_EQ(grid.Posted.size(), 2u);
  EXPECT_EQ(grid.Posted[0], (PostedMessage{WM_QEL_CELLCHANGE, 1, 1}));
  EXPECT_EQ(grid.Posted[1], (PostedMessage{WM_QEL_CELLUPDATEDATA, 1, 1}));
  grid.LoadingFlag = true;
  rich.LoadRichTextFromStream(&source);
  EXPECT_EQ(grid.Posted.size(), 2u);
}

TEST(CellRichText, SavedWhereTheStreamStands) {
  ColumnTestGrid grid(1, 1);
  TCellInfo& cell = *grid.Cells(0, 0);
  TMemoryStream target;
  Fill(target, "head");
  // Fill rewinds, so without this seek the save would write over "head".
  target.Seek(0, soEnd);
  cell.SaveRichTextToStream(&target);
  EXPECT_EQ(target.ToByteArray(), "head");
  TMemoryStream source;
  Fill(source, kRich);
  cell.LoadRichTextFromStream(&source);
  cell.SaveRichTextToStream(&target);
  // A null target passes without effect, so exactly one copy of kRich follows the head.
  cell.SaveRichTextToStream(nullptr);
  EXPECT_EQ(target.ToByteArray(), "head" + kRich);
}

TEST(CellRichText, Files) {
  QTemporaryDir dir;
  const QString name = dir.filePath("cell.rtf");
  ColumnTestGrid grid(1, 1);
  TCellInfo& cell = *grid.Cells(0, 0);

  // Without rich text nothing is written, and an existing file stays.
  cell.SaveRichTextToFile(name);
  EXPECT_FALSE(QFile::exists(name));
  WriteFile(name, "old");
  cell.SaveRichTextToFile(name);
  EXPECT_EQ(ReadFile(name), "old");

  // A missing file changes nothing.
  cell.LoadRichTextFromFile(dir.filePath("missing.rtf"));
  // A failed load must not even leave an empty stream behind.
  EXPECT_EQ(cell.RichTextStream(), nullptr);

  WriteFile(name, kRich);
  cell.LoadRichTextFromFile(name);
  EXPECT_EQ(cell.RichTextStream()->ToByteArray(), kRich);
  const QString copy = dir.filePath("copy.rtf");
  cell.SaveRichTextToFile(copy);
  EXPECT_EQ(ReadFile(copy), kRich);
}

TEST(CellRichText, PlainTextInTheCellsFontAndBack) {
  ColumnTestGrid grid(1, 1);
  TCellInfo& cell = *grid.Cells(0, 0);
  // The font is set first because the conversion gives the text the font the cell has at that
  // moment.
  cell.Font()->SetName("Arial");
  cell.SetRichText("hello rich");
  ASSERT_NE(cell.RichTextStream(), nullptr);
  EXPECT_GT(cell.RichTextStream()->Size(), 0);
  EXPECT_EQ(grid.RichEditsOut, 0);

  TBaseRichEdit edit(nullptr);
  cell.AssignToRich(&edit);
  EXPECT_EQ(edit.Text(), "hello rich");
  // SelAttributes speaks for the selection, so the first five characters, "hello", are selected
  // before the font name is read.
  edit.SetSelStart(0);
  edit.SetSelLength(5);
  EXPECT_EQ(edit.SelAttributes()->Name(), "Arial");

  // A cell without rich text empties the control.
  ColumnTestGrid other(1, 1);
  // The control still holds "hello rich", so an empty result shows that the assignment cleared it.
  other.Cells(0, 0)->AssignToRich(&edit);
  EXPECT_EQ(edit.Text(), "");
}

TEST(CellRichText, TakenFromAControl) {
  ColumnTestGrid grid(1, 1);
  TCellInfo& cell = *grid.Cells(0, 0);
  cell.SetCellType(ctRichEdit);
  int changes = 0;
  grid.OnChangeEvent = [&](TObject*, int, int) { ++changes; };
  TRichEdit source(nullptr);
  source.SetText("from the control");
  cell.LoadRichTextFromRichEdit(&source);
  EXPECT_EQ(changes, 1);
  TRichEdit target(nullptr);
  cell.SaveRichTextToRichEdit(&target);
  EXPECT_EQ(target.Text(), "from the control");
}

TEST(CellRichText, ColumnCellTypeTurnsTextsIntoRichTextAndBack) {
  ColumnTestGrid grid(2, 1);
  grid.Cells(0, 0)->SetText("first");
  // CheckNil gives this cell an attribute record while 0,0 goes without that call; the column's
  // conversion has to handle both.
  grid.Cells(1, 0)->CheckNil();
  grid.Cells(1, 0)->SetText("second");
  grid.Columns(0)->SetCellType(ctRichEdit);
  EXPECT_FALSE(grid.Cells(0, 0)->PeekFont());
  for (int row = 0; row < 2; ++row) {
    TBaseRichEdit edit(nullptr);
    grid.Cells(row, 0)->AssignToRich(&edit);
    EXPECT_EQ(edit.Text(), row == 0 ? "first" : "second");
  }
  grid.Columns(0)->SetCellType(ctEdit);
  EXPECT_EQ(grid.Cells(1, 0)->Text(), "second");
  // The stream object remains after the way back, only emptied, so its size tells more than a test
  // for null.
  EXPECT_EQ(grid.Cells(1, 0)->RichTextStream()->Size(), 0);
  EXPECT_EQ(grid.RichEditsOut, 0);
}

TEST(CellRichText, PaintsIntoTheRectangleOnly) {
  TBaseRichEdit edit(nullptr);
  QString text;
  // 200 times 19 characters are far more than a rectangle of 80 x 50 pixels can show, so drawing
  // without clipping would spill over its edges.
  for (int i = 0; i < 200; ++i) text += "many words of text ";
  edit.SetText(text);
  TBitmap bitmap;
  bitmap.SetSize(120, 80);
  const TRect r = Rect(20, 10, 100, 60);
  edit.PaintToCanvas(bitmap.Canvas(), r);
  bool inked = false;
  bool outside = false;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 120; ++x) {
      if (bitmap.Canvas()->Pixel(x, y) == clWhite) continue;
      // PtInRect leaves out the right and bottom edges, so ink at x = 100 or y = 60 counts as
      // outside.
      if (PtInRect(r, Point(x, y)))
        inked = true;
      else
        outside = true;
    }
  EXPECT_TRUE(inked);
  EXPECT_FALSE(outside);
  // Locks taken on the canvas while painting must be released again.
  EXPECT_EQ(bitmap.Canvas()->LockCount(), 0);
}

TEST(CellRichText, PastesPlainOrRichByCellType) {
  ColumnTestGrid grid(1, 2);
  Clipboard()->SetAsText("pasted");
  TCellInfo& plain = *grid.Cells(0, 0);
  plain.PasteFromClipboard();
  EXPECT_EQ(plain.Text(), "pasted");
  EXPECT_EQ(plain.RichTextStream(), nullptr);

  TCellInfo& rich = *grid.Cells(0, 1);
  rich.SetCellType(ctRichEdit);
  // SetAsText put plain text on the clipboard; the cell type decides that it is stored as rich
  // text here and as Text above.
  rich.PasteFromClipboard();
  TBaseRichEdit edit(nullptr);
  rich.AssignToRich(&edit);
  EXPECT_EQ(edit.Text(), "pasted");
  EXPECT_EQ(grid.RichEditsOut, 0);
}

}  // namespace
}  // namespace qel::testing
