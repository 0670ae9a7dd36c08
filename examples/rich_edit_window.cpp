// A rich text memo in a QMainWindow: the user types and formats; the window's title says when
// the text has changes, and a right click offers the control's own menu (undo, clipboard,
// superscript and subscript, loading and saving files).
#include <QApplication>
#include <QMainWindow>

#include "platform/windows/QelHostWidget.h"
#include "richedit/QelRichEdit.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  auto* host = new qel::TQelHostWidget;
  auto* edit = new qel::TQelRichEdit(nullptr);  // no owner: the host frees it
  host->SetControl(edit);
  window.setCentralWidget(host);
  edit->SetText(QStringLiteral("Type here. Select text and right-click for the menu."));
  edit->SelectAll();
  edit->SelAttributes()->SetColor(qel::RGB(0, 70, 150));
  edit->SetSelStart(0);
  edit->SetModified(false);
  edit->OnChange = [&](qel::TObject*) {
    window.setWindowTitle(edit->Modified() ? QStringLiteral("Note (changed)") : QStringLiteral("Note"));
  };
  window.setWindowTitle(QStringLiteral("Note"));
  window.resize(520, 360);
  window.show();
  return app.exec();
}
