// Demo section: the invoice with its line editor open over a price, a new price typed into it
// with the caret after it, and below it a row of the texts cells display: thousands
// separators, a percentage, Chinese capital money, a Chinese date and a password. Saved as
// editing.png.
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

void WriteEditing(DemoContext& context) {
  auto form = std::make_unique<TForm>(nullptr);
  form->SetCaption(QStringLiteral("QelLib editing"));
  form->SetBounds(40, 40, 780, 540);
  auto* invoice = new TQelGrid(form.get());
  invoice->SetParent(form.get());
  invoice->SetBounds(0, 0, 760, 370);
  invoice->LoadFromFile(context.path(QStringLiteral("invoice.qld")));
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

const DemoSection section(65, "Editing", WriteEditing);

}  // namespace
}  // namespace qeldemo
