// Demo section: a sales table with a bar chart, a pie chart, an embedded file, a picture
// pasted from the clipboard as a static object (paste special) and a link to a picture file
// anchored to its cells, the grid zoomed to 150 % so that the objects show their sizes scaled
// at their cells' zoomed corners. Saved as objects.png, the bar chart alone as chart.png, and
// the grid as objects.qld, which loads back into a second grid with every object at its cell.
// With --show the window stays open: a right click on the linked picture offers what an
// application offers for its objects (open, object properties with the link page, paste
// special), and a double click on the empty object beside it the insert-object dialog.
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <stdexcept>

#include "DemoSection.h"
#include "grid/documents/InnerControl.h"
#include "grid/documents/QelChart.h"
#include "grid/documents/QelOleContainer.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Canvas.h"
#include "platform/services/Clipboard.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Menus.h"

namespace qeldemo {
namespace {

using namespace qel;

struct Sale {
  const char16_t* Region;
  double Amount;
};
constexpr Sale kSales[] = {{u"华北", 420}, {u"华东", 650}, {u"华南", 380}, {u"西部", 210}};

void FillTable(TQelGrid& grid) {
  grid.Cells(0, 0)->SetText(QStringLiteral("地区"));
  grid.Cells(0, 1)->SetText(QStringLiteral("销售额"));
  for (int i = 0; i < 4; ++i) {
    grid.Cells(i + 1, 0)->SetText(QString::fromUtf16(kSales[i].Region));
    grid.Cells(i + 1, 1)->SetText(QString::number(kSales[i].Amount));
  }
}

// A chart of the sales at a cell, sized at 100 %.
TQelChart* AddChart(TQelGrid& grid, const QString& name, TSeriesType type, int row, int col,
                    const QString& title) {
  TQelChart* chart = grid.InsertChart(name, row, col, false);
  chart->Title().SetText(title);
  TQelSeries* series = chart->AddSeries(type);
  series->SetTitle(QStringLiteral("销售额"));
  for (const Sale& sale : kSales) series->Add(sale.Amount, QString::fromUtf16(sale.Region));
  chart->Chart()->SetBounds(chart->Left(), chart->Top(), 200, 130);
  return chart;
}

void WriteChartPicture(TQelChart& chart, DemoContext& context) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(chart.Width(), chart.Height());
  chart.Chart()->PaintTo(*bitmap.Canvas(), TRect(0, 0, chart.Width(), chart.Height()));
  const QString png = QStringLiteral("chart.png");
  if (!bitmap.ToImage().save(context.path(png), "PNG")) throw std::runtime_error("cannot write chart.png");
  context.wrote(png, QStringLiteral("the bar chart of the sales, painted on its own"));
}

// A short note embedded as a file, shown as an icon with its type name.
void AddNote(TQelGrid& grid, const QTemporaryDir& folder) {
  const QString path = folder.filePath(QStringLiteral("销售说明.txt"));
  QFile note(path);
  if (!note.open(QIODevice::WriteOnly) || note.write(QStringLiteral("各地区销售额，单位：万元。\n").toUtf8()) < 0)
    throw std::runtime_error("cannot write the note to embed");
  note.close();
  TQelOleContainer* ole = grid.InsertOleObject(7, 0, QStringLiteral("SalesNote"), false);
  ole->SetBounds(ole->Left(), ole->Top(), 150, 90);
  ole->CreateObjectFromFile(path, true);
}

// A stamp drawn by another program, put on the clipboard as a picture and pasted on the grid
// as a static picture object, as paste special's "Picture" does.
void AddPastedStamp(TQelGrid& grid) {
  TBitmap stamp;
  stamp.SetSize(120, 60);
  TCanvas& canvas = *stamp.Canvas();
  canvas.Brush().SetColor(clWhite);
  canvas.FillRect(TRect(0, 0, 120, 60));
  canvas.Pen().SetColor(clRed);
  canvas.Pen().SetWidth(3);
  canvas.Brush().SetStyle(bsClear);
  canvas.Ellipse(2, 2, 118, 58);
  canvas.Font().SetColor(clRed);
  canvas.Font().SetSize(14);
  canvas.TextOut(34, 18, QStringLiteral("已审核"));
  Clipboard()->Assign(&stamp);
  TQelOleContainer* ole = grid.InsertOleObject(7, 3, QStringLiteral("PastedStamp"), false);
  ole->SetBounds(ole->Left(), ole->Top(), 124, 64);
  ole->PasteSpecial(pkPicture, false);
}

// A map of the regions drawn as a picture file beside the demo's other files, and linked to: the
// object shows the file as it is, not a copy.
TQelOleContainer* AddLinkedMap(TQelGrid& grid, DemoContext& context) {
  TBitmap map;
  map.SetPixelFormat(pf24bit);
  map.SetSize(120, 70);
  TCanvas& canvas = *map.Canvas();
  const TColor colours[] = {RGB(90, 140, 220), RGB(240, 170, 60), RGB(110, 190, 110), RGB(200, 90, 90)};
  for (int i = 0; i < 4; ++i) {
    canvas.Brush().SetColor(colours[i]);
    canvas.FillRect(TRect((i % 2) * 60, (i / 2) * 35, (i % 2) * 60 + 60, (i / 2) * 35 + 35));
  }
  const QString file = QStringLiteral("regions.bmp");
  map.SaveToFile(context.path(file));
  context.wrote(file, QStringLiteral("a map of the regions, which the grid links to"));
  TQelOleContainer* ole = grid.InsertOleObject(7, 6, QStringLiteral("RegionsMap"), false);
  ole->SetBounds(ole->Left(), ole->Top(), 124, 74);
  ole->CreateLinkToFile(context.path(file), false);
  return ole;
}

// What an application offers on its objects: a menu at the linked map, and the insert-object
// dialog on a double click of an empty object.
void ShowObjects(TForm& form, TQelGrid& grid, TQelOleContainer& map) {
  auto* menu = new TPopupMenu(&form);
  const auto item = [menu](const QString& Caption, std::function<void()> Click) {
    auto* made = new TMenuItem(menu);
    made->SetCaption(Caption);
    made->OnClick = [Click = std::move(Click)](TObject*) { RunGuarded(Click); };
    menu->Items()->Add(made);
  };
  item(QStringLiteral("Open"), [&map] { map.DoVerb(ovPrimary); });
  item(QStringLiteral("Object Properties..."), [&map] { map.ObjectPropertiesDialog(); });
  item(QStringLiteral("Paste Special..."), [&map] { map.PasteSpecialDialog(); });
  map.SetAutoVerbMenu(false);
  map.SetPopupMenu(menu);
  TQelOleContainer* empty = grid.InsertOleObject(9, 8, QStringLiteral("NewObject"), false);
  empty->SetBounds(empty->Left(), empty->Top(), 124, 74);
  form.Hide();
  form.ShowModal();
}

void CheckReloaded(const TQelGrid& reloaded, const TQelGrid& grid) {
  if (reloaded.GetQelChartCount() != 2 || reloaded.GetChartHolder(1)->Col != 7)
    throw std::runtime_error("objects.qld did not load back with its two charts");
  const TQelOleContainer* ole = reloaded.GetOleObject(QStringLiteral("SalesNote"));
  if (!ole || ole->Anchor.Row != 7 || !ole->Iconic() ||
      ole->Object().PackageData() != grid.GetOleObject(0)->Object().PackageData())
    throw std::runtime_error("objects.qld did not load back with its embedded file");
  const TQelOleContainer* stamp = reloaded.GetOleObject(QStringLiteral("PastedStamp"));
  if (!stamp || stamp->Object().Storage() != grid.GetOleObject(1)->Object().Storage())
    throw std::runtime_error("objects.qld did not load back with its pasted picture");
  const TQelOleContainer* map = reloaded.GetOleObject(QStringLiteral("RegionsMap"));
  if (!map || map->SourceDoc() != grid.GetOleObject(2)->SourceDoc())
    throw std::runtime_error("objects.qld did not load back with its link to the map");
}

void WriteObjects(DemoContext& context) {
  auto form = std::make_unique<TForm>(nullptr);
  form->SetCaption(QStringLiteral("QelLib objects on cells"));
  form->SetBounds(40, 40, 1140, 520);
  auto* grid = new TQelGrid(form.get());
  grid->SetParent(form.get());
  grid->SetBounds(0, 0, 1120, 480);
  grid->SetRows(14);
  grid->SetCols(11);
  FillTable(*grid);
  form->Show();
  Application()->ProcessMessages();
  TQelChart* bars = AddChart(*grid, QStringLiteral("SalesBars"), stVertBar, 1, 3,
                             QStringLiteral("各地区销售额"));
  AddChart(*grid, QStringLiteral("SalesPie"), stPie, 1, 7, QStringLiteral("销售额占比"));
  const QTemporaryDir folder;
  AddNote(*grid, folder);
  AddPastedStamp(*grid);
  TQelOleContainer* map = AddLinkedMap(*grid, context);
  grid->SetViewScale(150);
  Application()->ProcessMessages();
  SaveFormPicture(*form, context, QStringLiteral("objects.png"),
                  QStringLiteral("a bar chart, a pie chart, an embedded file, a picture pasted as a "
                                 "static object and a linked picture file anchored to cells of a sales "
                                 "table, the grid at 150 %"));
  WriteChartPicture(*bars, context);
  const QString qld = QStringLiteral("objects.qld");
  grid->SaveToFile(context.path(qld), true);
  TQelGrid reloaded(nullptr);
  reloaded.LoadFromFile(context.path(qld));
  CheckReloaded(reloaded, *grid);
  context.wrote(qld, QStringLiteral("the sales table with its charts, embedded file, pasted picture and "
                                    "linked map as a grid document"));
  if (context.show) ShowObjects(*form, *grid, *map);
}

const DemoSection section(73, "Objects on cells", WriteObjects);

}  // namespace
}  // namespace qeldemo
