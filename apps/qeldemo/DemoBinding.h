#pragma once
// The invoice database of the data-binding demo and a shown grid bound to it.
#include <memory>

#include "platform/data/SqlExpr.h"
#include "platform/windows/Forms.h"

#include "DemoSection.h"

namespace qel {
class TQelGrid;
}  // namespace qel

namespace qeldemo {

// The form goes before the connection, which owns the data sets and their data sources.
struct InvoiceForm {
  std::unique_ptr<qel::TSqlConnection> connection;
  std::unique_ptr<qel::TForm> form;
  qel::TQelGrid* grid = nullptr;      // owned by the form
  qel::TSqlDataSet* head = nullptr;   // the invoice head, shown in master cells
  qel::TSqlDataSet* items = nullptr;  // one body row per item, with the item's picture
};

// Writes invoice.sqlite into the output folder anew (a head table and an items table with
// picture BLOBs) and shows a grid bound to it: the head's fields in cells of the title rows, an
// item per body row. Nothing is edited yet.
std::unique_ptr<InvoiceForm> ShowInvoiceForm(DemoContext& context);

}  // namespace qeldemo
