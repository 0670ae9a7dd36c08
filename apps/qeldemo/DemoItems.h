#pragma once
// The invoice's item lines as a grid of their own: a heading row, then one row per item with
// its amount as the invoice computed it (read from invoice.qld in the output folder).
#include "DemoSection.h"

namespace qel {
class TQelGrid;
}  // namespace qel

namespace qeldemo {

constexpr int kAmountCol = 3;

void FillItems(qel::TQelGrid& grid, DemoContext& context);

}  // namespace qeldemo
