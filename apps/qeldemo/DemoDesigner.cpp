// Demo section: the designer's inspector window on its Cell tab, with a colour swatch, a value
// drawn bold because it differs from its default, and the alignment list dropped open, saved as
// inspector.png; and three of the designer's dialogs side by side, the colour palette under its
// button, the input-mask editor on a sample and the barcode editor's preview, saved as
// dialogs.png; and the designer window opened on an invoice grid, a block filled from the
// inspector's Cell page, made bold and framed from its tool bars, saved as designer.png with the
// inspector beside it and the grid it gave back as designed.qld;
// and the inspector window on its Grid tab showing that grid's settings, its "Options" row
// opened, saved as designer-pages.png.
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>

#include "DemoSection.h"
#include "designer/BarCodeEdit.h"
#include "designer/ColorForm.h"
#include "designer/DesignGrid.h"
#include "designer/DropDownButton.h"
#include "designer/InspForm.h"
#include "designer/PropertyList.h"
#include "designer/MaskEdt.h"
#include "designer/PopupLb.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/controls/PageControls.h"
#include "platform/controls/SpeedButtons.h"
#include "platform/controls/StdCtrls.h"

namespace qeldemo {
namespace {

using namespace qel;

// What a window shows, frame included.
QImage Picture(TWinControl& window) {
  QImage image(window.Width(), window.Height(), QImage::Format_RGB32);
  image.fill(Qt::white);
  window.PaintTo(image, 0, 0);
  return image;
}

// Pictures side by side, a gap apart, on white.
QImage SideBySide(std::initializer_list<QImage> Pictures) {
  constexpr int gap = 12;
  int width = -gap, height = 0;
  for (const QImage& picture : Pictures) {
    width += picture.width() + gap;
    height = std::max(height, picture.height());
  }
  QImage all(width, height, QImage::Format_RGB32);
  all.fill(Qt::white);
  QPainter p(&all);
  int left = 0;
  for (const QImage& picture : Pictures) {
    p.drawImage(left, 0, picture);
    left += picture.width() + gap;
  }
  return all;
}

int RowOf(const TInspector& Page, const char* Name) {
  for (int i = 0; i < Page.GetCount(); ++i)
    if (Page.PropName(i) == QLatin1String(Name)) return i;
  throw std::runtime_error(std::string("no row ") + Name);
}

void Save(const QImage& image, DemoContext& context, const QString& name, const QString& what) {
  if (!image.save(context.path(name))) throw std::runtime_error("cannot write " + name.toStdString());
  context.wrote(name, what);
}

void WriteInspector(DemoContext& context) {
  TfrmInspForm form(nullptr, nullptr);
  form.SetBounds(40, 40, 260, 300);
  TInspector* cell = form.CellInspector;
  cell->SetNameWidth(110);
  TStringList aligns;
  for (const char* name : {"taLeftJustify", "taRightJustify", "taCenter"}) aligns.Add(name);
  cell->AddProperty("Text", Variant("Total"), {dtString});
  cell->AddProperty("BackColor", Variant(int(clYellow)), {dtColor}, nullptr, Variant(), {}, Variant(int(clWhite)));
  cell->AddProperty("FontColor", Variant(int(clNavy)), {dtColor}, nullptr, Variant(), {}, Variant(int(clNavy)));
  cell->AddProperty("FontSize", Variant(12), {dtInteger}, nullptr, Variant(), {}, Variant(9));
  cell->AddProperty("Bold", Variant(false), {dtBoolean}, nullptr, Variant(), {}, Variant(false));
  cell->AddProperty("Alignment", Variant(2), {dtEnum}, &aligns, VarArrayOf({0, 1, 2}), {}, Variant(0));
  form.Show();
  Application()->ProcessMessages();
  cell->SetItemIndex(5);
  cell->ComboBtnClick();
  Application()->ProcessMessages();
  QImage image = Picture(form);
  TPopupListBox* list = cell->DropList;
  QPainter(&image).drawImage(list->Left() - form.Left(), list->Top() - form.Top(), Picture(*list));
  Save(image, context, QStringLiteral("inspector.png"),
       QStringLiteral("the inspector window: a colour swatch, a bold non-default value, an open list"));
  cell->ComboBtnClick();
}

void WriteDialogs(DemoContext& context) {
  TForm toolbar(nullptr);
  toolbar.SetBounds(40, 40, 200, 180);
  auto* button = new TColorButton(&toolbar);
  button->SetParent(&toolbar);
  button->SetBounds(150, 8, 34, 23);
  button->SetSelected(clRed);
  toolbar.Show();
  Application()->ProcessMessages();
  button->Perform(WM_LBUTTONDOWN, 0, MAKELPARAM(30, 5));
  Application()->ProcessMessages();
  QImage palette = Picture(toolbar);
  TfrmColor* popup = button->Popup();
  QPainter(&palette).drawImage(popup->Left() - toolbar.Left(), popup->Top() - toolbar.Top(), Picture(*popup));
  button->Perform(WM_COLOR_CANCEL, reinterpret_cast<WPARAM>(popup), 0);

  TfrmMasks masks(nullptr);
  masks.Show();
  masks.SelMask(masks.lsbSample->Items()->Strings(4));
  masks.lsbSample->SetItemIndex(4);
  Application()->ProcessMessages();
  const QImage maskImage = Picture(masks);

  TBarCodeEditorDlg barcode(nullptr);
  barcode.edtCode->SetText(QStringLiteral("5901234123457"));
  barcode.Show();
  Application()->ProcessMessages();
  const QImage barcodeImage = Picture(barcode);

  Save(SideBySide({palette, maskImage, barcodeImage}), context, QStringLiteral("dialogs.png"),
       QStringLiteral("the colour palette, the input-mask editor and the barcode editor"));
}

// Opens the designer on Grid. The designer runs its own loop: Work comes from a timer inside
// that loop and closes the window; true when the designer applied its edits.
bool Design(TQelGrid& Grid, const std::function<void(TfrmDesign&)>& Work) {
  TfrmDesign* designer = nullptr;
  SetGridDesignerFactory([&designer] {
    auto made = std::make_unique<TfrmDesign>(nullptr);
    designer = made.get();
    return made;
  });
  QTimer::singleShot(0, [&] {
    Application()->ProcessMessages();
    Work(*designer);
  });
  const bool applied = Grid.DesignCells(true, QString());
  SetGridDesignerFactory({});
  return applied;
}

void WriteDesignWindow(DemoContext& context, TQelGrid& grid) {
  QImage shot;
  const bool applied = Design(grid, [&](TfrmDesign& designer) {
    TQelGrid& g = *designer.QelGrid1;
    g.SetFocusCell(1, 1);
    g.SelectCells(1, 1, 3, 3);
    // The block's fill from the inspector's Cell page, which shows the value changed.
    TInspector& cell = *designer.CellPage();
    cell.SetItemIndex(RowOf(cell, "BackColor"));
    cell.SetItemValue(QStringLiteral("clYellow"));
    designer.btnBold->SetDown(true);
    designer.btnBoldClick();
    designer.btnFrameClick();
    Application()->ProcessMessages();
    if (g.Cells(2, 2)->BackColor() != clYellow) throw std::runtime_error("the inspector did not fill the block");
    shot = SideBySide({Picture(designer), Picture(*designer.frmInspForm)});
    designer.btnOKClick();
  });
  if (!applied) throw std::runtime_error("the designer did not apply its edit");
  Save(shot, context, QStringLiteral("designer.png"),
       QStringLiteral("the designer window and beside it its inspector, whose BackColor row filled a block; "
                      "the block then made bold and framed"));
  grid.SaveToFile(context.path(QStringLiteral("designed.qld")), true);
  context.wrote(QStringLiteral("designed.qld"), QStringLiteral("the grid the designer gave back"));
}

// A click of the mouse on the box at the left of a compound row opens it into its sub-rows.
void ClickRowBox(TInspector& Page, int Row) {
  const LPARAM at = MAKELPARAM(7, Page.ScrollOffset() + Row * Page.RowHeight() + Page.RowHeight() / 2);
  Page.Perform(WM_LBUTTONDOWN, MK_LBUTTON, at);
  Page.Perform(WM_LBUTTONUP, 0, at);
}

// The Grid tab, tall enough for all its rows, after "GridType" was set to gtGrid from it and
// the "Options" row was opened into its options.
void WritePages(DemoContext& context, TQelGrid& grid) {
  QImage shot;
  Design(grid, [&](TfrmDesign& designer) {
    TfrmInspForm& inspector = *designer.frmInspForm;
    inspector.PageControl1->SetActivePage(inspector.TabGrid);
    TInspector* page = designer.GridPage();
    page->SetItemIndex(RowOf(*page, "GridType"));
    page->SetItemValue(QStringLiteral("gtGrid"));
    const int closed = page->GetCount();
    inspector.SetBounds(inspector.Left(), inspector.Top(), 260, 84 + closed * page->RowHeight());
    Application()->ProcessMessages();
    ClickRowBox(*page, RowOf(*page, "Options"));
    const int opened = page->GetCount() - closed;
    if (opened == 0) throw std::runtime_error("the Options row did not open");
    inspector.SetBounds(inspector.Left(), inspector.Top(), 260, inspector.Height() + opened * page->RowHeight());
    Application()->ProcessMessages();
    shot = Picture(inspector);
    designer.btnOKClick();
  });
  Save(shot, context, QStringLiteral("designer-pages.png"),
       QStringLiteral("the inspector's Grid tab with the designed grid's settings, Options opened"));
}

// The inspector window keeps its bounds in the user's settings. The demo keeps them in a
// folder of its own, made afresh, so that its pictures never take the size of a window from an
// earlier run and the user's layout stays as it was.
class OwnSettings {
 public:
  OwnSettings() : wasSet_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")), saved_(qgetenv("XDG_CONFIG_HOME")) {
    qputenv("XDG_CONFIG_HOME", folder_.path().toUtf8());
  }
  ~OwnSettings() {
    if (wasSet_) qputenv("XDG_CONFIG_HOME", saved_);
    else qunsetenv("XDG_CONFIG_HOME");
  }
  OwnSettings(const OwnSettings&) = delete;
  OwnSettings& operator=(const OwnSettings&) = delete;

 private:
  QTemporaryDir folder_;
  bool wasSet_;
  QByteArray saved_;
};

void WriteDesigner(DemoContext& context) {
  {
    // The inspector of inspector.png leaves its bounds behind: not for the designer's.
    const OwnSettings settings;
    WriteInspector(context);
  }
  const OwnSettings settings;
  WriteDialogs(context);
  TForm owner(nullptr);
  owner.SetBounds(0, 0, 500, 300);
  auto* grid = new TQelGrid(&owner);
  grid->SetParent(&owner);
  grid->SetRows(8);
  grid->SetCols(5);
  const char* heads[] = {"Item", "Qty", "Price", "Amount", "Note"};
  for (int c = 0; c < 5; ++c) grid->Cells(0, c)->SetText(QString::fromLatin1(heads[c]));
  grid->Cells(1, 0)->SetText(QStringLiteral("Paper"));
  grid->Cells(2, 0)->SetText(QStringLiteral("Ink"));
  WriteDesignWindow(context, *grid);
  WritePages(context, *grid);
}

const DemoSection section(90, "Designer", WriteDesigner);

}  // namespace
}  // namespace qeldemo
