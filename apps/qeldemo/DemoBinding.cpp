// Demo section: an invoice kept in an SQLite database, invoice.sqlite: its head (number,
// customer, date) in cells above the items, one bound body row per item with a picture BLOB.
// A quantity is edited and posted through the grid; the picture shows what the grid shows.
// Saved as invoice.sqlite and invoice-grid.png.
#include "DemoBinding.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <stdexcept>

#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "grid/view/QelGrids.h"
#include "platform/data/SqlExpr.h"
#include "platform/windows/Forms.h"

namespace qeldemo {

using namespace qel;

namespace {

// The name holds UTF-8 bytes and is decoded with fromUtf8 before use; the colour is not stored
// itself but only paints the item's picture.
struct Item {
  const char* name;
  int quantity;
  double price;
  QRgb colour;
};

// Other code leans on this list: the footer text says three items, WriteBinding edits the second
// entry, and its check needs a quantity here other than 36.
const Item kItems[] = {{"钢笔 Pen", 12, 8.5, qRgb(200, 40, 40)},
                       {"墨水 Ink", 30, 3.2, qRgb(40, 60, 200)},
                       {"订书机 Stapler", 4, 26, qRgb(40, 150, 60)}};

// A small PNG picture: a disc of the item's colour.
QByteArray ItemPicture(QRgb Colour) {
  QImage image(48, 48, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(Colour));
  painter.drawEllipse(6, 6, 36, 36);
  // Painting has to be finished before the image is read for saving.
  painter.end();
  QByteArray bytes;
  // The buffer writes straight into the byte array, so after the save it holds the whole PNG file.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Needs a database without these tables, since a plain CREATE TABLE fails on an existing one;
// ShowInvoiceForm removes the old file first.
void CreateInvoiceDatabase(TSqlConnection& connection) {
  connection.ExecuteDirect(QStringLiteral(
      "CREATE TABLE head (id INTEGER PRIMARY KEY, number TEXT, customer TEXT, issued DATE)"));
  connection.ExecuteDirect(QStringLiteral(
      "INSERT INTO head VALUES (1, 'FP-2024-0301', '北方文具公司 Northern Stationery', '2024-03-01')"));
  // SQLite does not enforce the declared scale of the price, and it stores an x'..' literal as a
  // BLOB whatever type the column declares.
  connection.ExecuteDirect(QStringLiteral(
      "CREATE TABLE items (id INTEGER PRIMARY KEY, head INTEGER, name TEXT, quantity INTEGER, "
      "price NUMERIC(10,2), picture IMAGE)"));
  int id = 1;
  for (const Item& item : kItems) {
    // The picture goes in as a hexadecimal BLOB literal. The second item becomes VALUES (2, 1, '墨水
    // Ink', 30, 3.2, x'89504e47...'), where the 1 is the id of the only head row. A plain %4
    // writes the price with a decimal point in any locale.
    connection.ExecuteDirect(QStringLiteral("INSERT INTO items VALUES (%1, 1, '%2', %3, %4, x'%5')")
                                 .arg(id++)
                                 .arg(QString::fromUtf8(item.name))
                                 .arg(item.quantity)
                                 .arg(item.price)
                                 .arg(QString::fromLatin1(ItemPicture(item.colour).toHex())));
  }
}

// The connection owns the returned data set, so callers keep a plain pointer and must not delete
// it.
TSqlDataSet* OpenTable(TSqlConnection& connection, const QString& table) {
  auto* dataSet = new TSqlDataSet(&connection);
  dataSet->SetSQLConnection(&connection);
  dataSet->SetCommandText(table);
  dataSet->Open();
  return dataSet;
}

// Owned by its data set, the source goes away together with it.
TDataSource* SourceOf(TSqlDataSet* dataSet) {
  auto* source = new TDataSource(dataSet);
  source->SetDataSet(dataSet);
  return source;
}

// Two rows of head fields (a label, then a master cell naming its field), a row of column
// titles, the items, and a footer row.
void LayOutInvoice(TQelGrid& grid) {
  grid.SetCols(4);
  // Before binding, rows 0 and 1 are the head, row 2 the column titles, row 3 the single body row
  // and row 4 the footer.
  grid.SetRows(5);
  const int widths[] = {150, 90, 90, 120};
  const char* titles[] = {"品名 Item", "数量 Qty", "单价 Price", "图片 Picture"};
  // These must match column names of the items table; its id and head columns are not shown.
  const char* fields[] = {"name", "quantity", "price", "picture"};
  for (int col = 0; col < 4; ++col) {
    grid.SetColWidth(col, widths[col]);
    grid.Columns(col)->SetFieldName(QString::fromUtf8(fields[col]));
    TCellInfo* title = grid.Cells(2, col);
    title->SetText(QString::fromUtf8(titles[col]));
    title->SetBackColor(RGB(220, 230, 245));
    title->SetAlignment(taCenter);
  }
  const struct {
    int row, col;
    const char* label;
    const char* field;
  } head[] = {{0, 0, "发票号 Number", "number"},
              {0, 2, "日期 Date", "issued"},
              {1, 0, "客户 Customer", "customer"}};
  for (const auto& h : head) {
    grid.Cells(h.row, h.col)->SetText(QString::fromUtf8(h.label));
    // The field sits one column right of its label: the number in (0, 1), the date in (0, 3), the
    // customer in (1, 1).
    TCellInfo* master = grid.Cells(h.row, h.col + 1);
    master->SetFieldName(QString::fromUtf8(h.field));
    master->SetAlignment(taLeftJustify);
  }
  // The long customer name gets columns 1 to 3, 90 + 90 + 120 = 300 pixels wide.
  grid.MergeCells(1, 1, 1, 3);
  grid.Cells(4, 0)->SetText(QStringLiteral("共三项 Three items"));
  grid.SetTitleRows(3);
  grid.SetFooterRows(1);
  for (int col = 1; col < 3; ++col) grid.Columns(col)->SetAlignment(taRightJustify);
}

void WriteBinding(DemoContext& context) {
  std::unique_ptr<InvoiceForm> invoice = ShowInvoiceForm(context);
  TQelGrid& grid = *invoice->grid;
  // A quantity edited through the grid and posted to the database.
  const int firstItem = grid.TitleRows();
  // With three title rows this is row 4, the second item, whose quantity of 30 becomes 36. The
  // focus goes there first because the check below reads the data set's current record.
  grid.SetFocusCell(firstItem + 1, 1);
  grid.SetCellText(firstItem + 1, 1, QStringLiteral("36"));
  grid.PostDataSet();
  // The items start with 12, 30 and 4, so an unedited record cannot pass this check.
  if (invoice->items->FieldByName(QStringLiteral("quantity"))->AsInteger() != 36)
    throw std::runtime_error("the edited quantity was not posted");
  context.wrote(QStringLiteral("invoice.sqlite"),
                QStringLiteral("an SQLite invoice: head table and items with picture BLOBs, one "
                               "quantity edited and posted through a bound grid"));
  invoice->form->Show();
  Application()->ProcessMessages();
  SaveFormPicture(*invoice->form, context, QStringLiteral("invoice-grid.png"),
                  QStringLiteral("the grid bound to invoice.sqlite: head fields in master cells, "
                                 "a row per item"));
}

const DemoSection section(69, "Data binding", WriteBinding);

}  // namespace

std::unique_ptr<InvoiceForm> ShowInvoiceForm(DemoContext& context) {
  auto invoice = std::make_unique<InvoiceForm>();
  const QString file = context.path(QStringLiteral("invoice.sqlite"));
  // Every call starts from a new file, so a quantity posted by an earlier run or section is lost
  // and the ink is back at 30.
  QFile::remove(file);
  invoice->connection = std::make_unique<TSqlConnection>(nullptr);
  invoice->connection->SetDatabaseName(file);
  CreateInvoiceDatabase(*invoice->connection);
  invoice->form = std::make_unique<TForm>(nullptr);
  invoice->form->SetCaption(QStringLiteral("QelLib data binding"));
  invoice->form->SetBounds(40, 40, 520, 240);
  invoice->grid = new TQelGrid(invoice->form.get());
  invoice->grid->SetParent(invoice->form.get());
  invoice->grid->SetAlign(alClient);
  invoice->form->Show();
  Application()->ProcessMessages();
  // The field names are set on cells and columns before the data sources are attached.
  LayOutInvoice(*invoice->grid);
  invoice->head = OpenTable(*invoice->connection, QStringLiteral("head"));
  // The whole table is opened without a filter on its head column, which suits a database holding
  // a single invoice.
  invoice->items = OpenTable(*invoice->connection, QStringLiteral("items"));
  // The head feeds the cells that carry their own field name, while the items feed the columns.
  invoice->grid->SetMasterDataSource(SourceOf(invoice->head));
  invoice->grid->SetDataSource(SourceOf(invoice->items));
  Application()->ProcessMessages();
  return invoice;
}

}  // namespace qeldemo
