#pragma once
// A shown grid with the grid's own editing side, its editing events logged in order, the
// focus on (1, 1).
#include <QStringList>

#include "grid/editing/GridEditing.h"
#include "grid/editing/InplaceEditorList.h"
#include "grid/model/CellInfo.h"
#include "platform/windows/WinApi.h"
#include "tests/grid/view/GridFixture.h"

namespace qel::testing {

struct EditorFixture : SizedGridFixture {
  TGridEditing editing{*grid};
  QStringList events;

  EditorFixture() : SizedGridFixture(5, 5, 80, 20) {
    grid->SetNeighbours(&editing);
    const auto log = [this](const char* name) {
      return [this, name](TObject*, int r, int c) {
        events << QStringLiteral("%1 %2,%3").arg(QLatin1String(name)).arg(r).arg(c);
      };
    };
    grid->OnUpdateDataEvent = log("update");
    grid->OnButtonClick = log("button");
    grid->OnChangeEvent = log("change");
    grid->OnSetTextEvent = [this](TObject*, int r, int c, WideString& text) {
      events << QStringLiteral("settext %1,%2 %3").arg(r).arg(c).arg(text);
    };
    driver.focus(grid);
    grid->SetFocusCell(1, 1);
    driver.pump();
  }
  ~EditorFixture() { grid->SetNeighbours(nullptr); }

  TInplaceEditorList* editor() { return editing.LineEditor(); }
  bool shows(TWinControl* control) {
    return control && control->HandleAllocated() && IsWindowVisible(control->Handle());
  }
  // The focus cell made a cell of Type holding Text, with Items of its own.
  TCellInfo* cell(TCellType type, const QString& text, const QStringList& items = {}) {
    TCellInfo* c = grid->Cells(1, 1);
    c->SetCellType(type);
    for (const QString& item : items) c->Items()->Add(item);
    c->SetText(text);
    return c;
  }
  void open() {
    driver.key(VK_F2);
    driver.pump();
  }
  void key(WORD vk, TShiftState shift = {}) {
    driver.key(vk, shift);
    driver.pump();
  }
  // A point on the editor's button.
  TPoint button() {
    const TRect b = editor()->ButtonRect();
    return {(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2};
  }
};

}  // namespace qel::testing
