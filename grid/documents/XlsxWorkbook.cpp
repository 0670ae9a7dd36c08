#include "grid/documents/XlsxWorkbook.h"

#include <algorithm>

namespace qel {

const TXlsxCell* TXlsxSheet::Cell(int row, int col) const {
  auto before = [](const TXlsxCell& cell, std::pair<int, int> at) {
    return std::pair(cell.Row, cell.Col) < at;
  };
  auto it = std::lower_bound(Cells.begin(), Cells.end(), std::pair(row, col), before);
  return it != Cells.end() && it->Row == row && it->Col == col ? &*it : nullptr;
}

const TXlsxStyle& TXlsxWorkbook::StyleOf(const TXlsxCell& cell) const {
  bool known = cell.Style >= 0 && static_cast<std::size_t>(cell.Style) < Styles.size();
  return Styles[known ? cell.Style : 0];
}

}  // namespace qel
