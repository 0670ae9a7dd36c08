// Demo sections: the invoice with its line editor open over a price, a new price typed into it
// with the caret after it, and below it a row of the texts cells display: thousands
// separators, a percentage, Chinese capital money, a Chinese date and a password, saved as
// editing.png; and the invoice after a quantity was typed over and committed with Enter, its
// amount and total recalculated by their formulas, saved as formulas.png.
#include <memory>

#include "DemoSection.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Input.h"

namespace qeldemo {
namespace {

using namespace qel;

constexpr int kPriceRow = 4;  // the notebook's line of the invoice
constexpr int kPriceCol = 2;
constexpr int kPenRow = 3;  // the pen's line, its quantity column
constexpr int kQuantityCol = 1;

struct Display {
  const char* caption;
  const char* text;
  TValueType type;
  char passwordChar;
};

void FillDisplays(TQelGrid& grid) {
  const Display displays[] = {{"千位分隔 1234567.891", "1234567.891", vtFloat, 0},
                              {"百分比 0.125", "0.125", vtPercent, 0},
                              {"大写金额 1234.56", "1234.56", vtChineseLongCurr, 0},
                              {"中文日期 2008-10-01", "2008-10-01", vtChineseDate, 0},
                              {"密码 secret", "secret", vtString, '*'}};
  grid.SetRows(2);
  grid.SetCols(5);
  for (int c = 0; c < 5; ++c) {
    const Display& d = displays[c];
    grid.SetColWidth(c, 140);
    grid.Cells(0, c)->SetText(QString::fromUtf8(d.caption));
    grid.Cells(0, c)->SetBackColor(RGB(230, 236, 245));
    TCellInfo* cell = grid.Cells(1, c);
    cell->SetValueType(d.type);
    cell->SetThousandSeparators(true);
    cell->SetDigits(3);
    cell->SetPasswordChar(d.passwordChar);
    cell->SetText(QString::fromUtf8(d.text));
  }
}

// A form of the given height with the invoice loaded into a grid at its top.
TQelGrid* InvoiceForm(DemoContext& context, TForm& form, const QString& caption, int height) {
  form.SetCaption(caption);
  form.SetBounds(40, 40, 780, height);
  auto* invoice = new TQelGrid(&form);
  invoice->SetParent(&form);
  invoice->SetBounds(0, 0, 760, 370);
  invoice->LoadFromFile(context.path(QStringLiteral("invoice.qld")));
  return invoice;
}

void WriteEditing(DemoContext& context) {
  auto form = std::make_unique<TForm>(nullptr);
  TQelGrid* invoice = InvoiceForm(context, *form, QStringLiteral("QelLib editing"), 540);
  auto* displays = new TQelGrid(form.get());
  displays->SetParent(form.get());
  displays->SetBounds(0, 375, 760, 140);
  FillDisplays(*displays);
  form->Show();
  invoice->SetFocus();
  invoice->SetFocusCell(kPriceRow, kPriceCol);
  Application()->ProcessMessages();
  Input().Commit(QStringLiteral("45.6"));
  Application()->ProcessMessages();
  SaveFormPicture(*form, context, QStringLiteral("editing.png"),
                  QStringLiteral("the invoice with its line editor open over a price typed anew, "
                                 "and cells displaying thousands, a percentage, Chinese capital "
                                 "money, a Chinese date and a password"));
}

// Each key goes down and up as from the keyboard, the window system's queue delivered between.
void PressKeys(const QString& Keys) {
  for (const QChar key : Keys) {
    const WORD virtKey = key == u'\r' ? VK_RETURN : WORD(key.unicode());
    Input().Key(virtKey, true);
    Input().Key(virtKey, false);
    Application()->ProcessMessages();
  }
}

void WriteFormulaEdit(DemoContext& context) {
  auto form = std::make_unique<TForm>(nullptr);
  TQelGrid* invoice = InvoiceForm(context, *form, QStringLiteral("QelLib formulas"), 400);
  form->Show();
  invoice->SetFocus();
  invoice->SetFocusCell(kPenRow, kQuantityCol);
  Application()->ProcessMessages();
  PressKeys(QStringLiteral("24\r"));
  SaveFormPicture(*form, context, QStringLiteral("formulas.png"),
                  QStringLiteral("the invoice after the pen's quantity was typed over with 24 "
                                 "and Enter pressed: its amount and the totals recalculated"));
}

const DemoSection section(65, "Editing", WriteEditing);
const DemoSection formulaSection(65, "Editing a formula's operand", WriteFormulaEdit);

}  // namespace
}  // namespace qeldemo
