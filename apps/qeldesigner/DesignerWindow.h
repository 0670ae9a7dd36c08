#pragma once
// TDesignerWindow: the designer application's main window, the host that a component IDE
// would be. The registry's palette on a tool bar; the form: its grid shown through a
// TQelHostWidget and a tray that lists the form's components (a right click offers their
// editor's verbs); the inspector in a dock, showing the selected component's published
// properties through their property editors; the File menu of grid documents (.qld), whose
// print settings come from the form's print component. The title marks unsaved changes.
#include <QMainWindow>
#include <QString>
#include <memory>
#include <vector>

#include "designer/QelGridReg.h"

class QListWidget;
class QToolBar;

namespace qel {
class TComponent;
class TInspector;
class TQelGrid;
class TQelHostWidget;
class TQelPrint;
class TStringList;
}  // namespace qel

namespace qeldesigner {

class TDesignerWindow : public QMainWindow, public qel::IFormDesigner {
 public:
  TDesignerWindow();
  ~TDesignerWindow() override;

  // ---- the form designer ----
  void Modified() override;
  bool IsModified() const { return isWindowModified(); }
  // Places the palette's entry Index on the form and selects it; nullptr when the form already
  // holds the one grid it can hold (a message says so).
  qel::TComponent* Place(int Index);
  // Shows the component's properties in the inspector.
  void Select(qel::TComponent* Component);
  qel::TComponent* Selected() const { return selected_; }
  // The component editor's verbs of the tray's row Row in a context menu at the global point At;
  // runs the one chosen.
  void ShowVerbs(int Row, const QPoint& At);
  // Runs verb Index of the component's editor.
  void ExecuteVerb(qel::TComponent* Component, int Index);

  // ---- documents ----
  // False when the user kept the document (a question cancelled, a save not done).
  bool FileNew();
  bool FileOpen();
  bool FileSave();
  bool FileSaveAs();
  // Opens a document in place of the form's; a grid and a print component are placed when
  // missing. A file that cannot be read shows why and leaves the form as it was.
  bool OpenFile(const QString& FileName);
  const QString& FileName() const { return fileName_; }

  qel::TQelGrid* Grid() const { return grid_; }
  qel::TQelPrint* Print() const { return print_; }
  qel::TInspector* Inspector() const { return inspector_; }
  QToolBar* Palette() const { return palette_; }
  QListWidget* Tray() const { return tray_; }
  qel::TQelHostWidget* GridHost() const { return gridHost_; }

 protected:
  void closeEvent(QCloseEvent* Event) override;

 private:
  void CreateMenus();
  void CreatePalette();
  void CreateForm();
  void CreateInspector();
  void ClearForm();
  void RefreshTray();
  void RefreshTitle();
  void SetModified(bool Value);
  void CommitRow(int Index);
  // Asks whether to save unsaved changes; false when the user cancels or the save fails.
  bool KeepOrSave();
  bool SaveTo(const QString& FileName);
  std::vector<qel::TComponent*> Components() const;

  // Owns the print components, as a form owns its components.
  std::unique_ptr<qel::TComponent> form_;
  qel::TQelGrid* grid_ = nullptr;
  qel::TQelPrint* print_ = nullptr;
  qel::TComponent* selected_ = nullptr;
  QString fileName_;
  QToolBar* palette_ = nullptr;
  QListWidget* tray_ = nullptr;
  qel::TQelHostWidget* gridHost_ = nullptr;
  qel::TQelHostWidget* inspectorHost_ = nullptr;
  qel::TInspector* inspector_ = nullptr;
  // The editors and value lists of the rows the inspector shows, by row.
  std::vector<std::unique_ptr<qel::TPropertyEditor>> editors_;
  std::vector<std::unique_ptr<qel::TStringList>> valueLists_;
};

}  // namespace qeldesigner
