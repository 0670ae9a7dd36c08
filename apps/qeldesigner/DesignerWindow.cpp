// The designer application's window: palette, form, tray, inspector and documents.
#include "DesignerWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "designer/DesignGrid.h"
#include "designer/PropertyList.h"
#include "graphics/QelDialogs.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Lists.h"
#include "platform/services/MessageBoxes.h"
#include "platform/windows/QelHostWidget.h"
#include "print/QelPrint.h"

namespace qeldesigner {

using namespace qel;

namespace {

const QString AppName = QStringLiteral("QelLib Designer");
const QString DocumentFilter = QStringLiteral("Qel Library Data (*.qld)|*.qld");

void Tell(const QString& Text) { MessageBox(Text, AppName, MB_OK | MB_ICONINFORMATION); }

// The inspector's kinds of a row: a value list drops down, a dialog adds the ellipsis.
TDataTypes RowTypes(const TPublishedProperty& Property, unsigned Attributes) {
  // The order of the tests decides: a boolean stays a check of its own even with a value list, and
  // a value list comes before color and integer. The ellipsis is then added to whatever was
  // chosen, so a color with a dialog ends as {dtColor, dtHasEditor}.
  TDataTypes types;
  if (Property.Kind == pkBoolean)
    types = {dtBoolean};
  else if (Attributes & paValueList)
    types = {dtEnum};
  else if (Property.Kind == pkColor)
    types = {dtColor};
  else if (Property.Kind == pkInteger)
    types = {dtInteger};
  else
    types = {dtString};
  if (Attributes & paDialog) types.Include(dtHasEditor);
  return types;
}

}  // namespace

TDesignerWindow::TDesignerWindow() : form_(std::make_unique<TComponent>(nullptr)) {
  // Registration comes before CreatePalette, which reads the registry once to build its buttons.
  // The inspector must exist before anything is selected, as Select uses it without a check.
  Register();
  resize(1000, 640);
  CreateMenus();
  CreatePalette();
  CreateForm();
  CreateInspector();
  RefreshTitle();
}

// The inspector lets go of its rows before their editors and lists go; the print component
// goes with the form, and the hosts free the grid and the inspector.
TDesignerWindow::~TDesignerWindow() {
  Select(nullptr);
  // The members are destroyed after this body, form_ with the print component among them, and the
  // child widgets later still in the base class. The link is cut here while both ends are alive.
  if (print_) print_->SetQelGrid(nullptr);
}

void TDesignerWindow::CreateMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  file->addAction(QStringLiteral("&New"), QKeySequence::New, this, [this] { FileNew(); });
  file->addAction(QStringLiteral("&Open..."), QKeySequence::Open, this, [this] { FileOpen(); });
  file->addAction(QStringLiteral("&Save"), QKeySequence::Save, this, [this] { FileSave(); });
  file->addAction(QStringLiteral("Save &As..."), this, [this] { FileSaveAs(); });
  file->addSeparator();
  file->addAction(QStringLiteral("E&xit"), this, [this] { close(); });
}

void TDesignerWindow::CreatePalette() {
  palette_ = addToolBar(QStringLiteral("Palette"));
  palette_->setMovable(false);
  const std::vector<TPaletteItem>& entries = ComponentRegistry().Palette();
  QString page;
  for (size_t i = 0; i < entries.size(); ++i) {
    // A label is added whenever the page differs from that of the entry before, so the entries of
    // one page must stand together in the registry or its label appears twice.
    if (entries[i].Page != page) {
      page = entries[i].Page;
      palette_->addWidget(new QLabel(QStringLiteral(" %1: ").arg(page)));
    }
    // The action keeps only the entry's index, and Place looks it up again on each click. The
    // registry's order must therefore not change once the tool bar is built.
    QAction* place = palette_->addAction(entries[i].ClassName, this, [this, i] { Place(int(i)); });
    place->setToolTip(QStringLiteral("Place a %1 on the form").arg(entries[i].ClassName));
  }
}

void TDesignerWindow::CreateForm() {
  auto* form = new QWidget;
  auto* layout = new QVBoxLayout(form);
  gridHost_ = new TQelHostWidget;
  gridHost_->setMinimumSize(400, 240);
  layout->addWidget(gridHost_, 1);
  tray_ = new QListWidget;
  tray_->setFlow(QListView::LeftToRight);
  tray_->setFixedHeight(48);
  tray_->setContextMenuPolicy(Qt::CustomContextMenu);
  // Row is -1 when the list has no current item; the range check ignores that. Any other row is an
  // index into Components().
  connect(tray_, &QListWidget::currentRowChanged, this, [this](int Row) {
    const std::vector<TComponent*> components = Components();
    if (Row >= 0 && Row < int(components.size())) Select(components[size_t(Row)]);
  });
  // For a scroll area the point arrives in viewport coordinates, so the viewport maps it to the
  // screen. A click beside the items gives row -1, which ShowVerbs turns away.
  connect(tray_, &QListWidget::customContextMenuRequested, this, [this](const QPoint& At) {
    ShowVerbs(tray_->indexAt(At).row(), tray_->viewport()->mapToGlobal(At));
  });
  layout->addWidget(tray_);
  setCentralWidget(form);
}

void TDesignerWindow::CreateInspector() {
  auto* dock = new QDockWidget(QStringLiteral("Inspector"), this);
  dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
  inspectorHost_ = new TQelHostWidget;
  inspectorHost_->setMinimumSize(260, 300);
  inspector_ = new TInspector(nullptr);  // the host frees it
  inspectorHost_->SetControl(inspector_);
  inspector_->SetNameWidth(120);
  inspector_->OnModify = [this](int Index) { CommitRow(Index); };
  dock->setWidget(inspectorHost_);
  addDockWidget(Qt::RightDockWidgetArea, dock);
}

// ---------------------------------------------------------------------------------------------
// The form

std::vector<TComponent*> TDesignerWindow::Components() const {
  // The grid comes first, and the tray's rows, Select and ShowVerbs all count in this order. A
  // print component placed alone is row 0 and moves to row 1 once a grid joins it.
  std::vector<TComponent*> components;
  if (grid_) components.push_back(grid_);
  if (print_) components.push_back(print_);
  return components;
}

TComponent* TDesignerWindow::Place(int Index) {
  const TPaletteItem& entry = ComponentRegistry().Palette().at(size_t(Index));
  // Every entry other than TQelGrid is handled as the print component, so a third kind of
  // component needs its own branch here and in Components().
  const bool isGrid = entry.ClassName == QLatin1String("TQelGrid");
  if (isGrid ? grid_ != nullptr : print_ != nullptr) {
    Tell(QStringLiteral("The form holds one %1 already.").arg(entry.ClassName));
    return nullptr;
  }
  // The host frees the grid; the form owns the print component.
  TComponent* component = entry.Create(isGrid ? nullptr : form_.get());
  // The leading T is dropped and a 1 added: TQelGrid becomes QelGrid1. A fixed number is enough
  // because the form holds at most one of each.
  component->SetName(entry.ClassName.mid(1) + QLatin1Char('1'));
  if (isGrid) {
    grid_ = dynamic_cast<TQelGrid*>(component);
    gridHost_->SetControl(grid_);
  } else {
    print_ = dynamic_cast<TQelPrint*>(component);
  }
  // The two may be placed in either order; whichever comes second makes the link. The tray is
  // filled before Select, which marks the component's row in it.
  if (print_ && grid_) print_->SetQelGrid(grid_);
  RefreshTray();
  Select(component);
  SetModified(true);
  return component;
}

// The order matters: the inspector drops the editors made for these components first, then the
// print component lets go of the grid, and only then are both deleted. The tray is refreshed last,
// when both pointers are null and Components() is empty.
void TDesignerWindow::ClearForm() {
  Select(nullptr);
  if (print_) print_->SetQelGrid(nullptr);
  delete print_;
  print_ = nullptr;
  // The host gives up the grid before it is deleted, so it is not left to free it a second time.
  delete gridHost_->ReleaseControl();
  grid_ = nullptr;
  RefreshTray();
}

void TDesignerWindow::RefreshTray() {
  // Clearing and filling the list can change its current row, which would call Select in the
  // middle of the rebuild.
  const QSignalBlocker quiet(tray_);
  tray_->clear();
  for (TComponent* component : Components())
    tray_->addItem(QStringLiteral("%1: %2").arg(component->Name(), component->ClassName()));
}

void TDesignerWindow::Select(TComponent* Component) {
  selected_ = Component;
  // The rows hold plain pointers to the editors and value lists, so they are cleared before the
  // vectors that own these.
  inspector_->BeginUpdate();
  inspector_->ClearProperties();
  editors_.clear();
  valueLists_.clear();
  if (Component) {
    for (const TPublishedProperty& property : PublishedProperties(Component->ClassName())) {
      std::unique_ptr<TPropertyEditor> editor = ComponentRegistry().PropertyEditor(*Component, property);
      const unsigned attributes = editor->GetAttributes();
      // A list is made for every row, even one that does not drop down, so that editors_ and
      // valueLists_ share the row's index.
      auto values = std::make_unique<TStringList>();
      editor->GetValues([&values](const QString& Value) { values->Add(Value); });
      TNotifyEvent edit;
      // The handler captures the editor's address, which stays the same when the unique_ptr moves
      // into editors_. It is valid until the next Select clears them.
      if (attributes & paDialog) edit = [raw = editor.get()](TObject*) { raw->Edit(); };
      inspector_->AddProperty(property.Name, Variant(editor->GetValue()), RowTypes(property, attributes),
                              (attributes & paValueList) ? values.get() : nullptr, Variant(), edit,
                              Variant(editor->DefaultText()));
      editors_.push_back(std::move(editor));
      valueLists_.push_back(std::move(values));
    }
    inspector_->SetItemIndex(0);
  }
  inspector_->EndUpdate();
  const std::vector<TComponent*> components = Components();
  const auto at = std::find(components.begin(), components.end(), Component);
  // Without the blocker, setting the row would emit currentRowChanged and enter Select again. No
  // component, or one not on the form, leaves no row current.
  const QSignalBlocker quiet(tray_);
  tray_->setCurrentRow(at == components.end() ? -1 : int(at - components.begin()));
}

// A refused text raises into the inspector, which shows why and puts the former text back.
// Every row shows its value again: one property may change others (a paper, its size).
void TDesignerWindow::CommitRow(int Index) {
  // Select adds one editor for each row, so the row's index finds its editor. If SetValue raises,
  // nothing below runs and the document is not marked as changed.
  TPropertyEditor& editor = *editors_.at(size_t(Index));
  editor.SetValue(inspector_->GetItemValue(Index));
  inspector_->BeginUpdate();
  for (size_t i = 0; i < editors_.size(); ++i) inspector_->SetPropValue(int(i), Variant(editors_[i]->GetValue()));
  inspector_->EndUpdate();
  // The tray shows names, so only a change of Name needs it rebuilt.
  if (editor.Property().Name == QLatin1String("Name")) RefreshTray();
  SetModified(true);
}

void TDesignerWindow::ShowVerbs(int Row, const QPoint& At) {
  const std::vector<TComponent*> components = Components();
  if (Row < 0 || Row >= int(components.size())) return;
  TComponent* component = components[size_t(Row)];
  const std::unique_ptr<TComponentEditor> editor = ComponentRegistry().ComponentEditor(*component, this);
  if (!editor) return;
  QMenu menu;
  // Each action carries its verb's index as data. The menu returns null when it is dismissed, and
  // ExecuteVerb makes an editor of its own from the component and that index.
  for (int i = 0; i < editor->GetVerbCount(); ++i) menu.addAction(editor->GetVerb(i))->setData(i);
  if (QAction* chosen = menu.exec(At)) ExecuteVerb(component, chosen->data().toInt());
}

void TDesignerWindow::ExecuteVerb(TComponent* Component, int Index) {
  const std::unique_ptr<TComponentEditor> editor = ComponentRegistry().ComponentEditor(*Component, this);
  if (!editor) return;
  editor->ExecuteVerb(Index);
  // The designer may have changed what the inspector shows; the grid it designed takes the
  // keys typed next, at its first cell when it has no current one.
  Select(selected_);
  if (Component != grid_) return;
  // A widget receives keys only in the active window, so the window is activated before the host
  // takes the focus.
  activateWindow();
  gridHost_->setFocus(Qt::OtherFocusReason);
  if ((grid_->Row() < 0 || grid_->Col() < 0) && grid_->Rows() > 0 && grid_->Cols() > 0) grid_->SetFocusCell(0, 0);
}

// ---------------------------------------------------------------------------------------------
// Modified and the title

void TDesignerWindow::Modified() { SetModified(true); }

void TDesignerWindow::SetModified(bool Value) {
  setWindowModified(Value);
  // The title is rebuilt as well, so callers that change fileName_ do so before they call this.
  RefreshTitle();
}

void TDesignerWindow::RefreshTitle() {
  const QString name = fileName_.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(fileName_).fileName();
  // Qt shows the [*] as an asterisk only while the window is modified: "Untitled* - QelLib
  // Designer". Both arguments go in with one call, so a %2 in a file name is not replaced.
  setWindowTitle(QStringLiteral("%1[*] - %2").arg(name, AppName));
}

// ---------------------------------------------------------------------------------------------
// Documents

bool TDesignerWindow::KeepOrSave() {
  if (!IsModified()) return true;
  const QString name = fileName_.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(fileName_).fileName();
  switch (MessageBox(QStringLiteral("Save the changes to %1?").arg(name), AppName, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    // Answering yes is not enough: if the save fails or its dialog is cancelled, the result is
    // false and the document stays.
    case IDYES: return FileSave();
    case IDNO: return true;
    default: return false;
  }
}

bool TDesignerWindow::FileNew() {
  if (!KeepOrSave()) return false;
  ClearForm();
  fileName_.clear();
  SetModified(false);
  return true;
}

bool TDesignerWindow::FileOpen() {
  if (!KeepOrSave()) return false;
  TQelOpenDialog dialog(nullptr);
  dialog.SetFilter(DocumentFilter);
  if (!dialog.Execute()) return false;
  return OpenFile(dialog.FileName());
}

// Unsaved changes are not asked about here; FileOpen does that before it shows its dialog.
bool TDesignerWindow::OpenFile(const QString& FileName) {
  if (!QFileInfo(FileName).isFile()) {
    Tell(QStringLiteral("%1 is no file.").arg(FileName));
    return false;
  }
  // Read once into a scratch grid: a damaged document leaves the form as it was.
  try {
    TQelGrid scratch(nullptr);
    TQelPrint settings(nullptr);
    // The scratch grid gets a print component as the form's grid will, so the trial load meets the
    // same setup.
    settings.SetQelGrid(&scratch);
    scratch.LoadFromFile(FileName);
    settings.SetQelGrid(nullptr);
  } catch (const EQelError& e) {
    Tell(QStringLiteral("%1 cannot be opened: %2").arg(FileName, e.Message()));
    return false;
  }
  // Nothing of the document before carries over: the components are placed afresh.
  ClearForm();
  // Place takes a palette index, hence the search by class name. It also marks the document
  // modified, which SetModified(false) below takes back.
  for (int i = 0; i < int(ComponentRegistry().Palette().size()); ++i) {
    const QString& name = ComponentRegistry().Palette()[size_t(i)].ClassName;
    if (name == QLatin1String("TQelGrid") || name == QLatin1String("TQelPrint")) Place(i);
  }
  grid_->LoadFromFile(FileName);
  fileName_ = FileName;
  // Place filled the inspector before the file was loaded, so the grid is selected again to show
  // the loaded values.
  Select(grid_);
  SetModified(false);
  return true;
}

bool TDesignerWindow::FileSave() {
  if (fileName_.isEmpty()) return FileSaveAs();
  return SaveTo(fileName_);
}

bool TDesignerWindow::FileSaveAs() {
  // Checked before the dialog, so that nobody picks a name in vain. SaveTo checks again because
  // FileSave can reach it directly.
  if (!grid_) {
    Tell(QStringLiteral("The form holds no grid to save."));
    return false;
  }
  TQelSaveDialog dialog(nullptr);
  dialog.SetFilter(DocumentFilter);
  dialog.SetDefaultExt(QStringLiteral("qld"));
  dialog.SetFileName(fileName_);
  if (!dialog.Execute()) return false;
  return SaveTo(DocumentFileName(dialog.FileName()));
}

bool TDesignerWindow::SaveTo(const QString& FileName) {
  if (!grid_) {
    Tell(QStringLiteral("The form holds no grid to save."));
    return false;
  }
  try {
    grid_->SaveToFile(FileName, true);
  } catch (const EQelError& e) {
    Tell(QStringLiteral("%1 was not saved: %2").arg(FileName, e.Message()));
    return false;
  }
  // The new name is taken only after the file is written, so a failed Save As keeps the former
  // name and the modified mark.
  fileName_ = FileName;
  SetModified(false);
  return true;
}

// The menu's Exit calls close() and so arrives here too, with the same question.
void TDesignerWindow::closeEvent(QCloseEvent* Event) {
  if (KeepOrSave())
    Event->accept();
  else
    Event->ignore();
}

}  // namespace qeldesigner
