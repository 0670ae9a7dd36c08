#pragma once
// The invoice's item lines in a grid of their own on a form not shown yet: a heading row, then
// one row per item with its amount as the invoice computed it (read from invoice.qld in the
// output folder).
#include <QString>
#include <memory>

#include "DemoSection.h"
#include "platform/windows/Forms.h"

namespace qel {
class TQelGrid;
}  // namespace qel

namespace qeldemo {

constexpr int kAmountCol = 3;

std::unique_ptr<qel::TForm> ItemsForm(const QString& caption, DemoContext& context,
                                      qel::TQelGrid*& grid);

}  // namespace qeldemo
