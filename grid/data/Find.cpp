// Finding a text in the current column with the grid's modeless find dialog.
#include "graphics/QelDialogs.h"
#include "grid/view/QelGrids.h"

namespace qel {

void TCustomQelGrid::ShowFindDialog() { findDialog_->Execute(); }

// The texts are compared with ASCII letters folded unless case must match; other characters
// always compare as they stand.
void TCustomQelGrid::DoFind(TObject*) {
  const int row = Row(), col = Col();
  if (ErrorRowCol(row, col)) return;
  const TFindOptions options = findDialog_->Options();
  const bool matchCase = options.Contains(frMatchCase);
  const bool wholeCell = options.Contains(frWholeWord);
  const WideString sought = matchCase ? findDialog_->FindText() : AnsiLowerCase(findDialog_->FindText());
  const int step = options.Contains(frDown) ? 1 : -1;
  if (step > 0) ShowAllRecords();
  for (int r = row + step; r >= 0 && r < rows_; r += step) {
    WideString text = GetCellText(r, col);
    // GetCellText asks OnGetText for a position without a cell; a cell's text is offered too.
    if (OnGetTextEvent && PeekCell(r, col)) OnGetTextEvent(this, r, col, text);
    if (!matchCase) text = AnsiLowerCase(text);
    // An empty text sought is found only as a whole empty cell.
    const bool hit = wholeCell ? text == sought : !sought.isEmpty() && text.contains(sought);
    if (!hit) continue;
    SetRow(r);
    ShowCell(GetRealRow(), col);
    return;
  }
}

}  // namespace qel
