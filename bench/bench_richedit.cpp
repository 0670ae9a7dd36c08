// The rich edit control beside QTextEdit in the same run, both shown in a window of the same
// size and painted after each step:
// - typing one character at the end of 10,000 paragraphs; the goal: at most 2x QTextEdit;
// - loading and painting a rich text of about 1 MB, QTextEdit given the same content as HTML;
//   the goal: at least as fast as QTextEdit;
// - loading and showing 1 MB of rich text, most of it a 300 x 3 table, in a fresh control (its
//   Lines()->LoadFromStream, then one paint), beside a fresh QTextEdit in a shown window given
//   the same content by QTextEdit::setHtml and painted once (viewport()->repaint()): /1 with the
//   table as a QTextTable, /0 with the table's cells as paragraphs, as the rich edit holds and
//   shows them (the lighter work, which the goal is set against); the goal: at least as fast;
// - walking the lines with EM_LINEINDEX after a change, over 1,500 and 6,000 lines: the time
//   grows with the lines walked, not with their square.
#include <QApplication>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextTable>
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/core/Streams.h"
#include "platform/richtext/RichEditMessages.h"
#include "platform/richtext/RichText.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/windows/Forms.h"
#include "richedit/QelRichEdit.h"

namespace {

using namespace qel;

constexpr int kWidth = 640, kHeight = 480;

QString Paragraphs(int Count) {
  QStringList lines;
  for (int i = 0; i < Count; ++i)
    lines << QStringLiteral("Paragraph %1 of the text, with enough words in it to fill a line of the window.").arg(i);
  return lines.join(QStringLiteral("\r\n"));
}

// A rich edit on a form that shows.
struct ShownRichEdit {
  ShownRichEdit() {
    form.SetBounds(0, 0, kWidth, kHeight);
    edit = new TQelRichEdit(&form);
    edit->SetParent(&form);
    edit->SetBounds(0, 0, kWidth, kHeight);
    form.Show();
  }
  TForm form{nullptr};
  TQelRichEdit* edit = nullptr;
};

struct ShownTextEdit {
  ShownTextEdit() {
    edit.resize(kWidth, kHeight);
    edit.show();
    QCoreApplication::processEvents();
  }
  void Paint() { edit.viewport()->repaint(); }
  QTextEdit edit;
};

void BM_TypeAtEndQelRichEdit(benchmark::State& State) {
  ShownRichEdit shown;
  shown.edit->SetText(Paragraphs(10'000));
  shown.edit->SetSelStart(shown.edit->GetTextLen());
  shown.edit->Update();
  for (auto _ : State) {
    shown.edit->Perform(WM_CHAR, 'x', 0);
    shown.edit->Update();
  }
}
BENCHMARK(BM_TypeAtEndQelRichEdit)->Unit(benchmark::kMillisecond);

void BM_TypeAtEndQTextEdit(benchmark::State& State) {
  ShownTextEdit shown;
  shown.edit.setPlainText(Paragraphs(10'000).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  shown.edit.moveCursor(QTextCursor::End);
  shown.Paint();
  for (auto _ : State) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(&shown.edit, &key);
    shown.Paint();
  }
}
BENCHMARK(BM_TypeAtEndQTextEdit)->Unit(benchmark::kMillisecond);

// A paragraph of four runs in several fonts, sizes, colours and effects.
void InsertRuns(QTextCursor& Cursor, int Paragraph) {
  static const QColor colours[] = {Qt::black, Qt::darkBlue, Qt::darkRed, Qt::darkGreen};
  for (int run = 0; run < 4; ++run) {
    QTextCharFormat format;
    format.setFontFamilies({run % 2 ? QStringLiteral("Times New Roman") : QStringLiteral("Arial")});
    format.setFontPointSize(9 + run * 2);
    format.setFontWeight(run == 1 ? QFont::Bold : QFont::Normal);
    format.setFontItalic(run == 2);
    format.setForeground(colours[run]);
    Cursor.insertText(QStringLiteral("Run %1 of paragraph %2 with some words, ").arg(run).arg(Paragraph), format);
  }
}

// About 1 MB of rich text: paragraphs of runs in several fonts, sizes, colours and effects.
const QTextDocument& LargeDocument() {
  static const std::unique_ptr<QTextDocument> document = [] {
    auto made = std::make_unique<QTextDocument>();
    QTextCursor cursor(made.get());
    for (int i = 0; i < 5'000; ++i) {
      if (i > 0) cursor.insertBlock();
      InsertRuns(cursor, i);
    }
    return made;
  }();
  return *document;
}

// The same content twice: about 1 MB of rich text, most of it a table of 300 rows of 3 cells
// whose cells hold formatted runs, which shows from the second line on, and paragraphs after
// it. The rich edit's table is its paragraphs that end cells and rows (as it reads them from
// rich text); QTextEdit's is a QTextTable.
constexpr int kTableRows = 300, kTableColumns = 3, kRunsPerCell = 4;
constexpr int kParagraphsBefore = 1, kParagraphsAfter = 200;

void InsertCell(QTextCursor& Cursor, int Row, int Column) {
  for (int i = 0; i < kRunsPerCell; ++i) InsertRuns(Cursor, Row * kTableColumns + Column);
}

std::unique_ptr<QTextDocument> TableDocument(bool QtTable) {
  auto made = std::make_unique<QTextDocument>();
  QTextCursor cursor(made.get());
  for (int i = 0; i < kParagraphsBefore; ++i) {
    if (i > 0) cursor.insertBlock();
    InsertRuns(cursor, i);
  }
  cursor.insertBlock();
  if (QtTable) {
    QTextTable* table = cursor.insertTable(kTableRows, kTableColumns);
    for (int row = 0; row < kTableRows; ++row)
      for (int column = 0; column < kTableColumns; ++column) {
        QTextCursor cell = table->cellAt(row, column).firstCursorPosition();
        InsertCell(cell, row, column);
      }
    cursor.movePosition(QTextCursor::End);
  } else {
    for (int row = 0; row < kTableRows; ++row) {
      for (int column = 0; column <= kTableColumns; ++column) {
        QTextBlockFormat cell;
        cell.setProperty(TableEffectsProperty, column < kTableColumns ? PFE_TABLECELLEND : PFE_TABLEROW);
        cursor.setBlockFormat(cell);
        if (column < kTableColumns) InsertCell(cursor, row, column);
        cursor.insertBlock(QTextBlockFormat());
      }
    }
  }
  for (int i = 0; i < kParagraphsAfter; ++i) {
    if (i > 0) cursor.insertBlock();
    InsertRuns(cursor, i);
  }
  return made;
}

void BM_LoadRichTextQelRichEdit(benchmark::State& State) {
  const QByteArray rtf = WriteRichText(LargeDocument());
  ShownRichEdit shown;
  for (auto _ : State) {
    TStringStream stream(rtf);
    shown.edit->Lines()->LoadFromStream(&stream);
    shown.edit->Update();
  }
  State.counters["bytes"] = double(rtf.size());
}
BENCHMARK(BM_LoadRichTextQelRichEdit)->Unit(benchmark::kMillisecond);

void BM_LoadHtmlQTextEdit(benchmark::State& State) {
  const QString html = LargeDocument().toHtml();
  ShownTextEdit shown;
  for (auto _ : State) {
    shown.edit.setHtml(html);
    shown.Paint();
  }
  State.counters["bytes"] = double(html.toUtf8().size());
}
BENCHMARK(BM_LoadHtmlQTextEdit)->Unit(benchmark::kMillisecond);

// A fresh control on a shown form reads the rich text and paints once.
void BM_LoadTableFreshQelRichEdit(benchmark::State& State) {
  const QByteArray rtf = WriteRichText(*TableDocument(false));
  TForm form{nullptr};
  form.SetBounds(0, 0, kWidth, kHeight);
  form.Show();
  for (auto _ : State) {
    auto* edit = new TQelRichEdit(&form);
    edit->SetParent(&form);
    edit->SetBounds(0, 0, kWidth, kHeight);
    TStringStream stream(rtf);
    edit->Lines()->LoadFromStream(&stream);
    edit->Update();
    delete edit;
  }
  State.counters["bytes"] = double(rtf.size());
}
BENCHMARK(BM_LoadTableFreshQelRichEdit)->Unit(benchmark::kMillisecond);

// A fresh QTextEdit in a shown window is given the same content as HTML and paints once: the
// table as a QTextTable, or (Arg 0) as the rich edit holds and shows it, its cells' paragraphs.
void BM_LoadTableFreshQTextEdit(benchmark::State& State) {
  const QString html = TableDocument(State.range(0) != 0)->toHtml();
  QWidget window;
  window.resize(kWidth, kHeight);
  window.show();
  QCoreApplication::processEvents();
  for (auto _ : State) {
    auto* edit = new QTextEdit(&window);
    edit->resize(kWidth, kHeight);
    edit->setHtml(html);
    edit->show();
    edit->viewport()->repaint();
    delete edit;
  }
  State.counters["bytes"] = double(html.toUtf8().size());
}
BENCHMARK(BM_LoadTableFreshQTextEdit)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Every line's start, as a program walks the lines, after a character typed at the end.
void BM_WalkLines(benchmark::State& State) {
  ShownRichEdit shown;
  shown.edit->SetText(Paragraphs(int(State.range(0))));
  shown.edit->SetSelStart(shown.edit->GetTextLen());
  for (auto _ : State) {
    shown.edit->Perform(WM_CHAR, 'x', 0);
    const int count = int(shown.edit->Perform(EM_GETLINECOUNT, 0, 0));
    for (int line = 0; line < count; ++line) benchmark::DoNotOptimize(shown.edit->Perform(EM_LINEINDEX, line, 0));
  }
}
BENCHMARK(BM_WalkLines)->Arg(1'500)->Arg(6'000)->Unit(benchmark::kMillisecond);

}  // namespace
