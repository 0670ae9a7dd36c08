// Fuzz target of formula rewriting: the input is a small script, one step a line, run on a
// grid of 6 rows and 6 columns.
//   B2 =A1*2     the cell B2 takes the text (a formula that raises, as a circular one, is kept)
//   ir 3 / ic C  a row (column) inserted before row 3 (column C)
//   dr 3 / dc C  row 3 (column C) deleted
//   mr 2 1 5     rows moved as MoveRow (From, Count, To) moves them, 1-based; mc likewise
//   xr 3 / xc C  a row (column) inserted at 3 (C) and deleted again: the saved document must be
//                the same as before unless the insert pushed a reference off the table
//   sl           the grid saved, loaded into another grid and saved again: the same bytes
// Numbers and letters are taken modulo the table's size. Whatever the script, a saved document
// loads into another grid which saves the same bytes again.
#include <QStringList>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "FuzzApplication.h"
#include "foundation/FormulaLexer.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"

namespace {

// The table never grows past this, so that a script stays quick.
constexpr int MostLines = 40;

QByteArray Saved(qel::TCustomQelGrid& Grid) {
  qel::TMemoryStream stream;
  Grid.SaveToStream(&stream, false, true);
  return stream.ToByteArray();
}

void ExpectRoundTrip(qel::TCustomQelGrid& Grid) {
  const QByteArray first = Saved(Grid);
  qel::TQelGrid again(nullptr);
  qel::TMemoryStream stream;
  stream.WriteBuffer(first.constData(), first.size());
  again.LoadFromStream(&stream);
  if (Saved(again) != first) throw std::logic_error("a loaded document saves other bytes");
}

// How many references the grid's formulas hold that name no cell.
qsizetype InvalidReferences(qel::TCustomQelGrid& Grid) {
  qsizetype count = 0;
  for (qel::TCellInfo* cell : Grid.FormulaCells().Cells())
    count += cell->StoredText().count(QStringLiteral("#REF!"));
  return count;
}

// A row number or column letters (1-based as written), 0-based modulo Size.
int Index(const QString& Word, int Size) {
  const qint64 bound = qint64(Size) * 1000;
  qint64 value = 0;
  for (QChar c : Word) {
    if (c.isDigit()) value = (value * 10 + c.digitValue()) % bound;
    else if (c.isLetter()) value = (value * 26 + (c.toUpper().unicode() - u'A' + 1)) % bound;
  }
  return static_cast<int>(((value - 1) % Size + Size) % Size);
}

// Every cell text of the table, row by row.
QStringList CellTexts(qel::TCustomQelGrid& Grid) {
  QStringList texts;
  for (int r = 0; r < Grid.Rows(); ++r)
    for (int c = 0; c < Grid.Cols(); ++c) texts << Grid.Cells(r, c)->StoredText();
  return texts;
}

bool SamePlace(const qel::TFormulaReference& A, const qel::TFormulaReference& B) {
  return A.Kind == B.Kind && A.Row == B.Row && A.Col == B.Col && A.FixedRow == B.FixedRow &&
         A.FixedCol == B.FixedCol && A.JoinsPrevious == B.JoinsPrevious &&
         A.OtherSheet == B.OtherSheet;
}

// Whether two cell texts say the same: the references name the same places, however they are
// spelt ("a1", "A01" and "A1" alike), and every other character is equal.
bool SameMeaning(const QString& A, const QString& B) {
  std::vector<qel::TFormulaReference> refsA, refsB;
  qel::FindFormulaReferences(A, refsA);
  qel::FindFormulaReferences(B, refsB);
  if (!std::equal(refsA.begin(), refsA.end(), refsB.begin(), refsB.end(), SamePlace)) return false;
  QString restA = A, restB = B;
  for (auto k = refsA.size(); k-- > 0;) {
    restA.remove(refsA[k].Start, refsA[k].Length);
    restB.remove(refsB[k].Start, refsB[k].Length);
  }
  return restA == restB;
}

// False when the insert pushed a reference off the table, which the delete cannot bring back.
bool InsertThenDelete(qel::TCustomQelGrid& Grid, bool Rows, int At) {
  const qsizetype invalid = InvalidReferences(Grid);
  if (Rows) Grid.InsertRow(At, 1, false);
  else Grid.InsertCol(At, 1);
  if (InvalidReferences(Grid) != invalid) return false;
  if (Rows) Grid.DeleteRow(At);
  else Grid.DeleteCol(At);
  return true;
}

// A reference the insert moved comes back in its plain spelling ("a01" as "A1"), so the first
// round may change the spelling only; from then on the document comes back byte for byte.
void InsertAndDelete(qel::TCustomQelGrid& Grid, bool Rows, int At) {
  const QStringList texts = CellTexts(Grid);
  if (!InsertThenDelete(Grid, Rows, At)) return;
  const QStringList after = CellTexts(Grid);
  if (!std::equal(texts.begin(), texts.end(), after.begin(), after.end(), SameMeaning))
    throw std::logic_error("an insert and its delete changed a cell's text");
  const QByteArray before = Saved(Grid);
  if (InsertThenDelete(Grid, Rows, At) && Saved(Grid) != before)
    throw std::logic_error("an insert and its delete changed the document");
}

void Step(qel::TCustomQelGrid& Grid, const QString& Line) {
  const QStringList words = Line.split(u' ', Qt::SkipEmptyParts);
  if (words.isEmpty()) return;
  const QString op = words[0];
  const auto row = [&](int k) { return Index(words.value(k), Grid.Rows()); };
  const auto col = [&](int k) { return Index(words.value(k), Grid.Cols()); };
  const bool grows = Grid.Rows() < MostLines && Grid.Cols() < MostLines;
  if (op == QStringLiteral("ir") && grows) Grid.InsertRow(row(1), 1, false);
  else if (op == QStringLiteral("ic") && grows) Grid.InsertCol(col(1), 1);
  else if (op == QStringLiteral("dr")) Grid.DeleteRow(row(1));
  else if (op == QStringLiteral("dc")) Grid.DeleteCol(col(1));
  else if (op == QStringLiteral("mr")) Grid.MoveRow(row(1), 1 + Index(words.value(2), 3), row(3));
  else if (op == QStringLiteral("mc")) Grid.MoveCol(col(1), 1 + Index(words.value(2), 3), col(3));
  else if (op == QStringLiteral("xr") && grows) InsertAndDelete(Grid, true, row(1));
  else if (op == QStringLiteral("xc") && grows) InsertAndDelete(Grid, false, col(1));
  else if (op == QStringLiteral("sl")) ExpectRoundTrip(Grid);
  else if (op[0].isLetter()) {
    const qsizetype digits = std::find_if(op.begin(), op.end(), [](QChar c) { return c.isDigit(); }) - op.begin();
    const int r = Index(op.mid(digits), Grid.Rows()), c = Index(op.left(digits), Grid.Cols());
    try {
      Grid.Cells(r, c)->SetText(Line.mid(Line.indexOf(u' ') + 1));
    } catch (const qel::EQelError&) {
      // A formula the evaluator refuses keeps its text, as a typed one does.
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qel::fuzz::EnsureApplication();
  const QString script = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  qel::TQelGrid grid(nullptr);
  grid.SetRows(6);
  grid.SetCols(6);
  for (const QString& line : script.split(u'\n').mid(0, 64)) {
    try {
      Step(grid, line.trimmed());
    } catch (const qel::EQelError&) {
      // Recalculation after a change may meet a formula the evaluator refuses.
    }
  }
  ExpectRoundTrip(grid);
  return 0;
}
