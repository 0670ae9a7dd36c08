/*
 * Puts a small grid on a form with a formula side the fixture owns, and lets tests reach cells by
 * labels such as B5. Set enters text, Value reads the computed result and Text the stored formula,
 * all through Cell.
 */
#pragma once
// A grid on a form, not shown, with its own formula side at hand so that tests can read the
// last expression handed to the evaluator.
#include <initializer_list>
#include <utility>

#include "grid/data/GridFormulas.h"
#include "grid/model/CellInfo.h"
#include "platform/testing/Harness.h"
#include "platform/windows/Forms.h"

namespace qel::testing {

struct FormulaFixture {
  Driver driver;
  TForm form{nullptr};
  TQelGrid* grid;
  std::unique_ptr<TGridFormulas> formulas;

  explicit FormulaFixture(int rows = 6, int cols = 4) {
    grid = new TQelGrid(&form);
    grid->SetParent(&form);
    formulas = std::make_unique<TGridFormulas>(*grid);
    grid->SetFormulas(formulas.get());
    grid->SetRows(rows);
    grid->SetCols(cols);
  }
  // The grid holds a raw pointer to formulas, which is destroyed before form, so it is detached
  // while both still exist.
  ~FormulaFixture() { grid->SetFormulas(nullptr); }
  TCellInfo* Cell(const char* Label) {
    int row = 0, col = 0;
    Position(Label, row, col);
    return grid->Cells(row, col);
  }
  static void Position(const char* Label, int& Row, int& Col) {
    const WideString label = QString::fromLatin1(Label);
    // Label needs a digit after its column letters to end this scan: B5 splits at 1, giving Col 1
    // and Row 4.
    qsizetype digits = 0;
    while (!label[digits].isDigit()) ++digits;
    Col = TextToCol(label.left(digits));
    Row = label.mid(digits).toInt() - 1;
  }
  void Set(const char* Label, const QString& Text) { Cell(Label)->SetText(Text); }
  void Set(std::initializer_list<std::pair<const char*, const char16_t*>> Texts) {
    // Entered in list order; a text that throws leaves the earlier ones in place.
    for (const auto& [label, text] : Texts) Set(label, QString::fromUtf16(text));
  }
  QString Value(const char* Label) { return Cell(Label)->FormulaValue().ToString(); }
  QString Text(const char* Label) { return Cell(Label)->StoredText(); }
  QString LastExpression() { return AnsiToWide(formulas->Evaluator().Text()); }
};

}  // namespace qel::testing
