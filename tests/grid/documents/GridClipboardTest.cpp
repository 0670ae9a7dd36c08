// The grid and the clipboard: what a copy puts there, and what a paste makes of it.
#include <gtest/gtest.h>

#include <malloc.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>

#include "GridFixture.h"
#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "grid/view/QelGrids.h"
#include "platform/core/AnsiText.h"
#include "platform/core/Streams.h"
#include "platform/services/Clipboard.h"
#include "platform/services/MessageBoxes.h"
#include "platform/testing/Sanitizers.h"

namespace qel::testing {
namespace {

TClipboardFormat GridFormat() { return RegisterClipboardFormat(QStringLiteral("QelGridFormat")); }
TClipboardFormat CsvFormat() { return RegisterClipboardFormat(QStringLiteral("CSV")); }

struct ClipboardGrid : GridFixture {
  ClipboardGrid(int Rows = 5, int Cols = 4) : GridFixture(false) {
    grid->SetRows(Rows);
    grid->SetCols(Cols);
    Clipboard()->Clear();
  }
  QString Text(int r, int c) { return grid->PeekCell(r, c) ? grid->Cells(r, c)->Text() : QString(); }
  void Put(int r, int c, const QString& text) { grid->Cells(r, c)->SetText(text); }
  void Focus(int r, int c) {
    grid->SetFocusCell(r, c);
    grid->ClearSelection();
  }
  // Each position's text is its column letter and row number ("b2" at (1, 1)), or only the
  // letter, so that every row reads alike.
  void Fill(bool RowNumbers = true) {
    for (int r = 0; r < grid->Rows(); ++r)
      for (int c = 0; c < grid->Cols(); ++c) Put(r, c, RowNumbers ? GetCellLabel(r, c).toLower() : ColToText(c).toLower());
  }
  QStringList Texts() {
    QStringList texts;
    for (int r = 0; r < grid->Rows(); ++r)
      for (int c = 0; c < grid->Cols(); ++c) texts << Text(r, c);
    return texts;
  }
  void Cut(int Top, int Left, int Bottom, int Right) {
    grid->SelectCells(Top, Left, Bottom, Right);
    grid->CutToClipBoard();
  }
  void PasteAt(int r, int c, bool TextOnly = false) {
    Focus(r, c);
    grid->PasteFromClipBoard(TextOnly);
  }
  // Pastes Text as another program would offer it.
  void PasteForeign(const QString& Text) {
    QGuiApplication::clipboard()->setText(Text);
    grid->PasteFromClipBoard(false);
  }
};

TEST(GridClipboard, ACopyOffersCsvTextAndTheBlockSideBySide) {
  ClipboardGrid s;
  s.Put(1, 1, "a");
  s.Put(1, 2, "b \"quoted\"");
  s.Put(2, 1, "\U0001F600");
  s.Put(2, 2, "\u6C49\u5B57");
  s.grid->SelectCells(1, 1, 2, 2);
  s.grid->CopyToClipBoard();

  const QString text = "a\tb \"quoted\"\r\n\U0001F600\t\u6C49\u5B57\r\n";
  const QString csv = "\"a\",\"b \"\"quoted\"\"\"\r\n\"\U0001F600\",\"\u6C49\u5B57\"\r\n";
  EXPECT_EQ(Clipboard()->GetBuffer(CF_UNICODETEXT), WideToUtf16Le(text).append(2, '\0'));
  EXPECT_EQ(Clipboard()->GetBuffer(CsvFormat()), WideToUtf16Le(csv));
  TMemoryStream block;
  s.grid->SaveCellsToStream(1, 1, 2, 2, &block);
  EXPECT_EQ(Clipboard()->GetBuffer(GridFormat()), block.ToByteArray().append('\0'));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
  const QStringList mimes = QGuiApplication::clipboard()->mimeData()->formats();
  EXPECT_EQ(mimes, (QStringList{"application/x-qel-CSV", "text/plain", "application/x-qel-QelGridFormat"}));
}

// The process's resident memory, from /proc/self/status.
double ResidentBytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ')[0].toDouble() * 1024;
  return 0;
}

// A copy whose first cells are long and the rest short holds its block in memory of about the
// block's size, however the first cells compare with the others: the memory stays taken for as
// long as the copy is on the clipboard.
TEST(GridClipboard, ACopyHoldsMemoryOfItsBlocksSize) {
  constexpr int kRows = 20000, kLongRows = 256;
  ClipboardGrid s(kRows, 1);
  for (int r = 0; r < kRows; ++r) s.Put(r, 0, r < kLongRows ? QString(4000, u'w') : QStringLiteral("x"));
  TMemoryStream stream;
  s.grid->SaveCellsToStream(0, 0, kRows, 1, &stream);
  s.grid->SelectCells(0, 0, kRows - 1, 0);
  malloc_trim(0);
  const double before = ResidentBytes();
  s.grid->CopyToClipBoard();
  const QByteArray block = Clipboard()->GetBuffer(GridFormat());
  EXPECT_EQ(block.size(), stream.Size() + 1);
  EXPECT_LE(block.capacity(), block.size() + block.size() / 16);
  // The block, its texts as text and CSV, huge pages filled in part and what the allocator keeps
  // of the smaller blocks the block grew through; the room once taken from the first cells'
  // sizes made it 20 times the block. The address sanitizer keeps freed blocks resident.
  if (!kAddressSanitizer) {
    EXPECT_LE(ResidentBytes() - before, 4.0 * double(block.size()));
  }
}

// A copy that replaces a larger one or a cut on the clipboard holds its own block whole and
// nothing of what was there.
TEST(GridClipboard, ACopyReplacesTheBlockBeforeItWhole) {
  ClipboardGrid s(300, 4);
  s.Fill();
  const auto expectBlockOf = [&](int Top, int Left, int Bottom, int Right) {
    TMemoryStream block;
    s.grid->SaveCellsToStream(Top, Left, Bottom - Top + 1, Right - Left + 1, &block);
    EXPECT_EQ(Clipboard()->GetBuffer(GridFormat()), block.ToByteArray().append('\0'));
  };
  s.grid->SelectCells(0, 0, 299, 3);
  s.grid->CopyToClipBoard();
  expectBlockOf(0, 0, 299, 3);
  s.grid->SelectCells(2, 1, 3, 2);
  s.grid->CopyToClipBoard();
  expectBlockOf(2, 1, 3, 2);
  EXPECT_EQ(Clipboard()->AsText(), QStringLiteral("b3\tc3\r\nb4\tc4\r\n"));
  s.Cut(5, 0, 9, 3);
  s.grid->SelectCells(7, 1, 7, 1);
  s.grid->CopyToClipBoard();
  expectBlockOf(7, 1, 7, 1);
  s.PasteAt(20, 0);
  EXPECT_EQ(s.Text(20, 0), "b8");
  EXPECT_EQ(s.Text(5, 0), "a6");  // the cut was replaced by a copy: its cells stay
}

TEST(GridClipboard, WithoutASelectionTheFocusCellsMergedAreaIsCopied) {
  ClipboardGrid s;
  s.Put(1, 1, "owner");
  s.grid->MergeCells(1, 1, 2, 2);
  s.side.BoundText = "bound";
  s.grid->OnGetTextEvent = [](TObject*, int, int, WideString& Text) { Text += "!"; };
  s.Focus(2, 2);
  s.grid->CopyToClipBoard();
  EXPECT_EQ(Clipboard()->AsText(), QStringLiteral("owner!\r\n"));
}

// The text field of each record in a copied block: behind the record's tag, a byte count and
// UTF-16LE.
QStringList RecordTexts(const QByteArray& Block) {
  QStringList texts;
  const char* bytes = Block.constData();
  for (qsizetype at = 21; at < Block.size() - 1; at += 4 + qFromLittleEndian<std::int32_t>(bytes + at)) {
    const auto count = qFromLittleEndian<std::int32_t>(bytes + at + 8);
    texts << QString(reinterpret_cast<const QChar*>(bytes + at + 12), count / 2);
  }
  return texts;
}

// A rich-text cell copies the text its rich text reads as, whether the type is its own or its
// column's; its record in the block holds the same text.
TEST(GridClipboard, RichTextCellsCopyTheirPlainText) {
  ClipboardGrid s;
  s.grid->Columns(1)->SetCellType(ctRichEdit);
  s.grid->Cells(0, 0)->SetCellType(ctRichEdit);
  const QByteArray rtf = "{\\rtf1\\ansi {\\b bold} text\\par}";
  for (const int col : {0, 1}) {
    TMemoryStream rich;
    rich.WriteBuffer(rtf.constData(), rtf.size());
    rich.SetPosition(0);
    s.grid->Cells(0, col)->LoadRichTextFromStream(&rich);
  }
  s.grid->SelectCells(0, 0, 0, 2);
  s.grid->CopyToClipBoard();
  EXPECT_EQ(Clipboard()->AsText(), "bold text\tbold text\t\r\n");
  EXPECT_EQ(RecordTexts(Clipboard()->GetBuffer(GridFormat())), (QStringList{"bold text", "bold text", ""}));
}

TEST(GridClipboard, TextIsSpreadAtTabsAndLineBreaks) {
  struct Case {
    const char* name;
    QString text;
    int row, col;
    std::vector<std::tuple<int, int, QString>> expected;  // (row, col, text) afterwards
  };
  const Case cases[] = {
      {"two lines of two", "a\tb\r\nc\td\r\n", 1, 1, {{1, 1, "a"}, {1, 2, "b"}, {2, 1, "c"}, {2, 2, "d"}}},
      {"trailing tab gives no empty field", "x\t", 0, 0, {{0, 0, "x"}, {0, 1, "keep"}}},
      {"inner empty field clears", "x\t\ty", 0, 0, {{0, 0, "x"}, {0, 1, ""}, {0, 2, "y"}}},
      {"lone LF and CR stay in the text", "p\nq\tr\rs", 0, 0, {{0, 0, "p\nq"}, {0, 1, "r\rs"}}},
      {"the last column drops the rest", "x\ty", 4, 3, {{4, 3, "x"}}},
      {"lines past the last row are dropped", "1\r\n2\r\n3\r\n", 3, 0, {{3, 0, "1"}, {4, 0, "2"}}},
  };
  for (const Case& c : cases) {
    ClipboardGrid s;
    s.Put(0, 1, "keep");
    s.Focus(c.row, c.col);
    s.PasteForeign(c.text);
    for (const auto& [r, col, text] : c.expected) EXPECT_EQ(s.Text(r, col), text) << c.name << " at " << r << "," << col;
  }
}

TEST(GridClipboard, PastedTextStepsOverMergedAreasAndReadOnlyCells) {
  ClipboardGrid s(4, 5);
  s.grid->MergeCells(0, 1, 0, 2);  // a single row skips the covered column
  s.Focus(0, 0);
  s.PasteForeign("a\tb\tc");
  EXPECT_EQ(s.Text(0, 0), "a");
  EXPECT_EQ(s.Text(0, 1), "b");
  EXPECT_EQ(s.Text(0, 3), "c");

  ClipboardGrid t(4, 4);
  t.side.ReadOnlyCells = true;
  t.Focus(1, 1);
  t.PasteForeign("x\ty");
  EXPECT_EQ(t.Text(1, 1), "");
  EXPECT_EQ(t.Text(1, 2), "");
}

TEST(GridClipboard, ACutBlockEmptiesItsSourceOnceWhereverItIsPasted) {
  ClipboardGrid source, other;
  source.Put(0, 0, "moved");
  source.grid->Cells(0, 0)->SetBackColor(clYellow);
  source.grid->SelectCells(0, 0, 0, 0);
  source.grid->CutToClipBoard();
  EXPECT_EQ(source.Text(0, 0), "moved");  // nothing changes until the paste

  other.Focus(2, 2);
  other.grid->PasteFromClipBoard(false);
  EXPECT_EQ(other.Text(2, 2), "moved");
  EXPECT_EQ(other.grid->Cells(2, 2)->BackColor(), clYellow);
  EXPECT_EQ(source.Text(0, 0), "");
  EXPECT_NE(source.grid->Cells(0, 0)->BackColor(), clYellow);
  EXPECT_FALSE(Clipboard()->HasFormat(GridFormat()));

  // A copy pastes as often as wanted and leaves its source alone.
  source.Put(1, 1, "copied");
  source.grid->SelectCells(1, 1, 1, 1);
  source.grid->CopyToClipBoard();
  other.Focus(3, 3);
  other.grid->PasteFromClipBoard(false);
  other.Focus(4, 3);
  other.grid->PasteFromClipBoard(false);
  EXPECT_EQ(other.Text(3, 3), "copied");
  EXPECT_EQ(other.Text(4, 3), "copied");
  EXPECT_EQ(source.Text(1, 1), "copied");
}

TEST(GridClipboard, ACutWhoseGridIsGoneOrFromElsewherePastesAsACopy) {
  ClipboardGrid target;
  {
    ClipboardGrid source;
    source.Put(0, 0, "orphan");
    source.grid->SelectCells(0, 0, 0, 0);
    source.grid->CutToClipBoard();
  }
  target.Focus(1, 1);
  target.grid->PasteFromClipBoard(false);
  EXPECT_EQ(target.Text(1, 1), "orphan");
  EXPECT_TRUE(Clipboard()->HasFormat(GridFormat()));
}

// Whatever changes the table under a cut block makes its paste a copy: the cells that stand
// where the block stood are other cells now, or hold something else, and none of them is
// emptied. Every row reads alike, so that the cells there look the same as the cut ones.
TEST(GridClipboard, ACutIsForgottenWhenItsTableChanges) {
  struct Case {
    const char* name;
    std::function<void(ClipboardGrid&)> change;
  };
  const Case cases[] = {
      {"insert a row above", [](ClipboardGrid& s) { s.grid->InsertRow(0, 1, false); }},
      {"insert a column before", [](ClipboardGrid& s) { s.grid->InsertCol(0, 1); }},
      {"delete a row above", [](ClipboardGrid& s) { s.grid->DeleteRow(0); }},
      {"delete a column before", [](ClipboardGrid& s) { s.grid->DeleteCol(0); }},
      {"move a row", [](ClipboardGrid& s) { s.grid->MoveRow(3, 1, 0); }},
      {"sort", [](ClipboardGrid& s) { s.grid->Sort(1, false); }},
      {"group", [](ClipboardGrid& s) { s.grid->Group("1:DESC:False", -1, true); }},
      {"load a document",
       [](ClipboardGrid& s) {
         TMemoryStream stored;
         s.grid->SaveToStream(&stored, true, true);
         stored.SetPosition(0);
         s.grid->LoadFromStream(&stored);
       }},
      {"import a workbook",
       [](ClipboardGrid& s) {
         QTemporaryDir dir;
         const QString book = dir.filePath("grid.xlsx");
         ASSERT_TRUE(s.grid->ExportToExcel(book, nullptr));
         ASSERT_TRUE(s.grid->ImportFromExcel(book, nullptr));
       }},
      {"clear and fill again",
       [](ClipboardGrid& s) {
         s.grid->Clear();
         s.grid->SetCols(4);
         s.grid->SetRows(5);
         s.Fill(false);
       }},
      {"another row count", [](ClipboardGrid& s) { s.grid->SetRows(6); s.Fill(false); }},
      {"edit the cut cell", [](ClipboardGrid& s) { s.Put(1, 1, "edited"); }},
  };
  for (const Case& c : cases) {
    ClipboardGrid source, target;
    source.Fill(false);
    source.Cut(1, 1, 1, 1);
    c.change(source);
    const QStringList before = source.Texts();
    target.PasteAt(0, 0);
    EXPECT_EQ(target.Text(0, 0), "b") << c.name;
    EXPECT_EQ(source.Texts(), before) << c.name;
    EXPECT_TRUE(Clipboard()->HasFormat(GridFormat())) << c.name;
  }
}

// A cut block that the target takes only in part empties only the cells it took; a block moved
// within its own grid keeps what it laid over its own source.
TEST(GridClipboard, ACutEmptiesOnlyTheCellsThePasteTook) {
  ClipboardGrid source, target;
  source.Fill();
  source.Cut(0, 0, 1, 1);
  target.PasteAt(4, 3);  // the last row and column: room for "a1" only
  EXPECT_EQ(target.Text(4, 3), "a1");
  EXPECT_EQ(source.Text(0, 0), "");
  EXPECT_EQ(source.Text(0, 1), "b1");
  EXPECT_EQ(source.Text(1, 0), "a2");
  EXPECT_EQ(source.Text(1, 1), "b2");
  EXPECT_FALSE(Clipboard()->HasFormat(GridFormat()));

  ClipboardGrid s;
  s.Fill();
  s.Cut(0, 0, 1, 0);
  s.PasteAt(1, 0);
  EXPECT_EQ(s.Text(0, 0), "");
  EXPECT_EQ(s.Text(1, 0), "a1");
  EXPECT_EQ(s.Text(2, 0), "a2");
}

// A paste that no cell takes leaves the cut where it was, on the clipboard too, and says why;
// a target that can take it later still moves it.
TEST(GridClipboard, ACutThatNothingTakesStaysAndSaysWhy) {
  ClipboardGrid source, target;
  source.Put(0, 0, "kept");
  source.Cut(0, 0, 0, 0);
  target.side.ReadOnlyCells = true;
  MessageBoxService().Reset();
  target.PasteAt(1, 1);
  EXPECT_EQ(target.Text(1, 1), "");
  EXPECT_EQ(source.Text(0, 0), "kept");
  EXPECT_TRUE(Clipboard()->HasFormat(GridFormat()));
  ASSERT_EQ(MessageBoxService().Log().size(), 1u);
  EXPECT_EQ(MessageBoxService().Log()[0].Text, "Nothing was pasted at B2: the cells there are read-only.");

  target.side.ReadOnlyCells = false;
  target.PasteAt(1, 1);
  EXPECT_EQ(target.Text(1, 1), "kept");
  EXPECT_EQ(source.Text(0, 0), "");
}

// Formulas of a pasted block move their references by the block's offset, as the cut or copied
// cells would be filled there; text that another program offers keeps its formula as written.
TEST(GridClipboard, PastedFormulasReadTheCellsBesideThem) {
  struct Case {
    const char* name;
    QString formula;  // at C1
    int row, col;     // pasted there
    bool cut, textOnly;
    QString expected;
  };
  const Case cases[] = {
      {"down", "=A1*B1", 2, 2, false, false, "=A3*B3"},
      {"down and right", "=A1*B1", 2, 3, false, false, "=B3*C3"},
      {"texts only", "=A1*B1", 2, 3, false, true, "=B3*C3"},
      {"cut", "=Sum(A1:B1)", 3, 2, true, false, "=Sum(A4:B4)"},
      {"absolute stays", "=$A$1*B1", 3, 2, false, false, "=$A$1*B4"},
      {"off the left", "=A1*B1", 0, 1, false, false, "=#REF!*A1"},
      {"past the last row", "=A2+C1", 5, 2, false, false, "=#REF!+C6"},
  };
  for (const Case& c : cases) {
    ClipboardGrid s(6, 5);
    s.Put(0, 2, c.formula);
    s.grid->SelectCells(0, 2, 0, 2);
    if (c.cut)
      s.grid->CutToClipBoard();
    else
      s.grid->CopyToClipBoard();
    s.PasteAt(c.row, c.col, c.textOnly);
    EXPECT_EQ(s.Text(c.row, c.col), c.expected) << c.name;
  }
  ClipboardGrid s;
  s.Focus(2, 2);
  s.PasteForeign("=A1*B1");
  EXPECT_EQ(s.Text(2, 2), "=A1*B1");
}

TEST(GridClipboard, APastedBlockKeepsReadOnlyCellsAndSelectsWhatItCovers) {
  ClipboardGrid source, target;
  source.Put(0, 0, "one");
  source.Put(0, 1, "two");
  source.grid->SelectCells(0, 0, 0, 1);
  source.grid->CopyToClipBoard();
  target.side.ReadOnlyCells = true;
  target.Focus(1, 1);
  target.grid->PasteFromClipBoard(false);
  EXPECT_EQ(target.Text(1, 1), "");
  target.side.ReadOnlyCells = false;
  target.grid->PasteFromClipBoard(true);
  EXPECT_EQ(target.Text(1, 1), "one");
  EXPECT_EQ(target.Text(1, 2), "two");
  EXPECT_EQ(target.grid->Selection(), (TGridRect{1, 1, 1, 2}));
}

TEST(GridClipboard, ADamagedBlockIsPassedOverForTheTextBesideIt) {
  ClipboardGrid s;
  Clipboard()->Open();
  Clipboard()->Clear();
  Clipboard()->SetBuffer(GridFormat(), QByteArray("Cells\0\0\0\0\xFF\xFF\xFF\x7F", 13).append('\0'));
  Clipboard()->SetAsText("plain");
  Clipboard()->Close();
  const QByteArray before = s.grid->Cells(0, 0)->Text().toUtf8();
  s.Focus(1, 1);
  s.grid->PasteFromClipBoard(false);
  EXPECT_EQ(s.Text(1, 1), "plain");
}

TEST(GridClipboard, ACsvWithoutTextSelectsNothing) {
  ClipboardGrid s;
  Clipboard()->SetBuffer(CsvFormat(), QByteArray());
  s.Focus(3, 2);
  s.grid->PasteFromClipBoard(false);
  EXPECT_EQ(s.grid->Selection(), TGridRect{});
}

TEST(GridClipboard, PasteNeedsAFocusCellAndEditing) {
  ClipboardGrid s;
  s.grid->SetOptions(s.grid->Options() & ~GridOptionBit(qgoEditing));
  s.Focus(1, 1);
  s.PasteForeign("x");
  EXPECT_EQ(s.Text(1, 1), "");
}

}  // namespace
}  // namespace qel::testing
