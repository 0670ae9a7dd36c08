// Demo section: the grid's further editors, captured one after another from one grid and laid
// out as one sheet, editors.png: the in-cell buttons shown under qgoAlwaysShowButton, a combo
// cell with its pick list open, a date cell with its calendar open, a spin cell stepped up
// and a memo cell with two lines being edited.
#include <QPainter>
#include <memory>
#include <vector>

#include "DemoSection.h"
#include "grid/editing/PopupCalendar.h"
#include "grid/editing/PopupListBox.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Input.h"

namespace qeldemo {
namespace {

using namespace qel;

enum EditorRow { kCombo = 1, kDate, kSpin, kMemo, kButton };

void FillEditorCells(TQelGrid& grid) {
  grid.SetRows(6);
  grid.SetCols(2);
  grid.SetColWidth(0, 90);
  grid.SetColWidth(1, 170);
  for (int r = 0; r < 6; ++r) grid.SetRowHeight(r, 22);
  grid.SetRowHeight(kMemo, 40);
  grid.Cells(0, 0)->SetText(QStringLiteral("Editor"));
  grid.Cells(0, 1)->SetText(QStringLiteral("Cell"));
  const struct {
    int row;
    const char* label;
    TCellType type;
    const char* text;
  } cells[] = {{kCombo, "combo", ctCombo, "梨 pear"},       {kDate, "date", ctDate, "2024-03-05"},
               {kSpin, "spin", ctSpinEdit, "5"},            {kMemo, "memo", ctMemo, ""},
               {kButton, "button", ctButton, "details…"}};
  for (const auto& c : cells) {
    grid.Cells(c.row, 0)->SetText(QString::fromLatin1(c.label));
    TCellInfo* cell = grid.Cells(c.row, 1);
    cell->SetCellType(c.type);
    cell->SetText(QString::fromUtf8(c.text));
  }
  for (const char* item : {"苹果 apple", "梨 pear", "樱桃 cherry", "葡萄 grape"})
    grid.Cells(kCombo, 1)->Items()->Add(QString::fromUtf8(item));
  grid.Cells(kSpin, 1)->SetValueType(vtInteger);
  grid.Cells(kMemo, 1)->SetWordWrap(true);
  grid.SetOptions(grid.Options() | GridOptionBit(qgoAlwaysShowButton));
}

// The drop-down of the grid's editor that shows, if any: it is a window of its own.
TWinControl* ShownPopup(TComponent* Owner) {
  for (int i = 0; i < Owner->ComponentCount(); ++i) {
    TComponent* child = Owner->Components(i);
    auto* popup = dynamic_cast<TWinControl*>(child);
    const bool dropped = dynamic_cast<TPopupEditListbox*>(child) || dynamic_cast<TPopupMonthCalendar*>(child);
    if (dropped && popup->HandleAllocated() && popup->Visible()) return popup;
    if (TWinControl* found = ShownPopup(child)) return found;
  }
  return nullptr;
}

// The form as it shows, with the editor's open drop-down painted where it stands on screen.
QImage Capture(TForm& form, TQelGrid& grid) {
  Application()->ProcessMessages();
  QImage image(form.ClientWidth(), form.ClientHeight(), QImage::Format_RGB32);
  image.fill(Qt::white);
  form.PaintTo(image, 0, 0);
  if (TWinControl* popup = ShownPopup(&grid)) {
    const TPoint at = form.ScreenToClient(popup->ClientToScreen({0, 0}));
    popup->PaintTo(image, at.X, at.Y);
  }
  return image;
}

void Keys(std::initializer_list<WORD> keys, bool alt = false) {
  for (WORD key : keys) {
    if (alt) Input().Key(VK_MENU, true);
    Input().Key(key, true);
    Input().Key(key, false);
    if (alt) Input().Key(VK_MENU, false);
    Application()->ProcessMessages();
  }
}

// Opens the editor on the editor cell of a row.
void Edit(TQelGrid& grid, int row) {
  Keys({VK_ESCAPE});
  grid.SetFocusCell(row, 1);
  Application()->ProcessMessages();
  Keys({VK_F2});
}

void WriteEditors(DemoContext& context) {
  auto form = std::make_unique<TForm>(nullptr);
  form->SetCaption(QStringLiteral("QelLib editors"));
  form->SetBounds(40, 40, 400, 420);
  auto* grid = new TQelGrid(form.get());
  grid->SetParent(form.get());
  grid->SetBounds(0, 0, 390, 240);
  FillEditorCells(*grid);
  form->Show();
  grid->SetFocus();
  std::vector<QImage> shots;
  shots.push_back(Capture(*form, *grid));  // the in-cell buttons
  Edit(*grid, kCombo);
  Keys({VK_DOWN}, true);
  shots.push_back(Capture(*form, *grid));
  Edit(*grid, kDate);
  Keys({VK_DOWN}, true);
  shots.push_back(Capture(*form, *grid));
  Edit(*grid, kSpin);
  Keys({VK_UP, VK_UP});
  shots.push_back(Capture(*form, *grid));
  Edit(*grid, kMemo);
  Input().Commit(QStringLiteral("first line"));
  Keys({VK_RETURN});
  Input().Commit(QStringLiteral("second line"));
  shots.push_back(Capture(*form, *grid));
  QImage sheet(shots[0].width() * 3 + 20, shots[0].height() * 2 + 10, QImage::Format_RGB32);
  sheet.fill(Qt::lightGray);
  QPainter painter(&sheet);
  for (size_t i = 0; i < shots.size(); ++i)
    painter.drawImage(int(i % 3) * (shots[0].width() + 10), int(i / 3) * (shots[0].height() + 10), shots[i]);
  painter.end();
  if (sheet.save(context.path(QStringLiteral("editors.png"))))
    context.wrote(QStringLiteral("editors.png"),
                  QStringLiteral("one grid's editors: in-cell buttons, a combo cell's pick list "
                                 "and a date cell's calendar open, a spin cell stepped up, a memo "
                                 "cell with two lines being edited"));
  form->Hide();
}

const DemoSection section(66, "Editors", WriteEditors);

}  // namespace
}  // namespace qeldemo
