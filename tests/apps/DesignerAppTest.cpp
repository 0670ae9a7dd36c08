// The designer application made in-process: components placed from the palette, the grid
// designer run from the grid's verbs, the inspector's PageSize row, and a document saved,
// read back and looked at byte by byte.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QToolBar>

#include "DesignerWindow.h"
#include "designer/DesignGrid.h"
#include "designer/PropertyList.h"
#include "grid/documents/GridDocument.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/controls/CommonDialogs.h"
#include "platform/printing/Printers.h"
#include "platform/services/MessageBoxes.h"
#include "platform/testing/Harness.h"
#include "platform/windows/Forms.h"
#include "print/QelPrint.h"

namespace qel::testing {
namespace {

using qeldesigner::TDesignerWindow;

TDialogAnswer FileAnswer(const QString& Name) {
  TDialogAnswer answer;
  answer.Ok = true;
  answer.Buffer = Name;
  return answer;
}

struct DesignerApp : ::testing::Test {
  DesignerApp() {
    savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", folder.path().toUtf8());
    TPrinterInfo pdf = PdfPrinterInfo(QStringLiteral("Paper PDF"));
    pdf.Papers = {DMPAPER_A4, DMPAPER_LETTER, DMPAPER_A3};
    Printer()->SetPrinterList({pdf});
    CommonDialogService().Reset();
    MessageBoxService().Reset();
    ModalFormService().Reset();
  }
  ~DesignerApp() override {
    qputenv("XDG_CONFIG_HOME", savedConfig);
    Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("QelLib PDF"))});
    SetGridDesignerFactory({});
    CommonDialogService().Reset();
    MessageBoxService().Reset();
    ModalFormService().Reset();
  }
  // Places a component as a person does: the palette's button of the class.
  static void PlaceFromPalette(TDesignerWindow& Window, const QString& ClassName) {
    for (QAction* action : Window.Palette()->actions())
      if (action->text() == ClassName) return action->trigger();
    FAIL() << "no palette button " << ClassName.toStdString();
  }
  static int RowOf(TInspector& Inspector, const QString& Name) {
    for (int i = 0; i < Inspector.GetCount(); ++i)
      if (Inspector.PropName(i) == Name) return i;
    return -1;
  }
  // Runs the grid's "Grid Designer" verb; the designer gets Work.
  void Design(TDesignerWindow& Window, const std::function<void(TfrmDesign&)>& Work) {
    ModalFormService().Handler = [&](TCustomForm* form) {
      if (auto* designer = dynamic_cast<TfrmDesign*>(form)) {
        driver.pump();
        Work(*designer);
      }
    };
    Window.ExecuteVerb(Window.Grid(), 0);
    ModalFormService().Handler = nullptr;
  }

  QTemporaryDir folder;
  QByteArray savedConfig;
  Driver driver;
};

TEST_F(DesignerApp, PlacedComponentsAreLinkedAndOneGridIsAllAFormHolds) {
  TDesignerWindow window;
  EXPECT_FALSE(window.IsModified());
  PlaceFromPalette(window, "TQelGrid");
  PlaceFromPalette(window, "TQelPrint");
  ASSERT_NE(window.Grid(), nullptr);
  ASSERT_NE(window.Print(), nullptr);
  EXPECT_EQ(window.Print()->QelGrid(), window.Grid());
  EXPECT_EQ(window.Selected(), window.Print());
  EXPECT_TRUE(window.IsModified());
  EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("Untitled[*]")));
  EXPECT_EQ(window.Grid()->Name(), QStringLiteral("QelGrid1"));
  PlaceFromPalette(window, "TQelGrid");
  ASSERT_EQ(MessageBoxService().Log().size(), 1u);
  EXPECT_EQ(MessageBoxService().Log()[0].Text, QStringLiteral("The form holds one TQelGrid already."));
}

TEST_F(DesignerApp, DesignPageSizeSaveAndReopen) {
  const QString file = folder.filePath("form.qld");
  TDesignerWindow window;
  PlaceFromPalette(window, "TQelGrid");
  PlaceFromPalette(window, "TQelPrint");
  CommonDialogService().ScriptAnswers({FileAnswer(file)});
  ASSERT_TRUE(window.FileSave());
  EXPECT_FALSE(window.IsModified());

  // Cancel leaves the form unmodified; OK after an edit marks it.
  Design(window, [](TfrmDesign& d) { d.btnCancelClick(); });
  EXPECT_FALSE(window.IsModified());
  Design(window, [](TfrmDesign& d) {
    d.QelGrid1->SetFocusCell(1, 1);
    TInspector& page = *d.CellPage();
    page.SetItemIndex(RowOf(page, "Text"));
    page.SetItemValue("designed");
    d.btnOKClick();
  });
  EXPECT_TRUE(window.IsModified());
  EXPECT_EQ(window.Grid()->Cells(1, 1)->Text(), QStringLiteral("designed"));

  // PageSize through the inspector: a paper name takes its id, other text is refused.
  window.Select(window.Print());
  TInspector& inspector = *window.Inspector();
  const int pageSize = RowOf(inspector, "PageSize");
  ASSERT_GE(pageSize, 0);
  EXPECT_EQ(inspector.GetItemValue(pageSize), QStringLiteral("A4"));
  inspector.SetItemIndex(pageSize);
  inspector.SetItemValue("[Custom]");
  EXPECT_EQ(window.Print()->PageSize(), 256);
  EXPECT_THROW(inspector.SetItemValue("foo"), EPropertyError);
  EXPECT_EQ(inspector.GetItemValue(pageSize), QStringLiteral("[Custom]"));
  EXPECT_EQ(window.Print()->PageSize(), 256);
  const int about = RowOf(inspector, "About");
  EXPECT_LT(about, 0) << "About belongs to the grid";

  ASSERT_TRUE(window.FileSave());
  EXPECT_FALSE(window.IsModified());
  EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("form.qld[*]")));

  // A fresh grid with its print component reads the same document back.
  TQelGrid fresh(nullptr);
  TQelPrint settings(nullptr);
  settings.SetQelGrid(&fresh);
  fresh.LoadFromFile(file);
  EXPECT_EQ(fresh.Rows(), window.Grid()->Rows());
  EXPECT_EQ(fresh.Cols(), window.Grid()->Cols());
  EXPECT_EQ(fresh.Cells(1, 1)->Text(), QStringLiteral("designed"));
  EXPECT_EQ(settings.PageSize(), 256);

  // The stored print settings start with the paper id.
  QFile stored(file);
  ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
  const QByteArray bytes = stored.readAll();
  TPlainDocumentStream plain(bytes);
  QByteArray document(int(plain.Size()), '\0');
  plain.ReadBuffer(document.data(), document.size());
  const qsizetype tag = document.indexOf("PrnD");
  ASSERT_GE(tag, 0);
  EXPECT_EQ(document.mid(tag + 4, 4), QByteArray::fromHex("00010000"));
}

TEST_F(DesignerApp, OpenPlacesWhatIsMissingAndADamagedFileChangesNothing) {
  const QString file = folder.filePath("saved.qld");
  {
    TQelGrid grid(nullptr);
    TQelPrint print(nullptr);
    print.SetQelGrid(&grid);
    grid.SetCols(3);
    grid.Cells(0, 2)->SetText("kept");
    print.SetPageSize(1);
    grid.SaveToFile(file, true);
  }
  const QString damaged = folder.filePath("damaged.qld");
  QFile bad(damaged);
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write(QByteArray(40, 'x'));
  bad.close();

  TDesignerWindow window;
  EXPECT_FALSE(window.OpenFile(damaged));
  EXPECT_EQ(window.Grid(), nullptr);
  EXPECT_EQ(MessageBoxService().Log().size(), 1u);
  ASSERT_TRUE(window.OpenFile(file));
  ASSERT_NE(window.Print(), nullptr);
  EXPECT_EQ(window.Grid()->Cells(0, 2)->Text(), QStringLiteral("kept"));
  EXPECT_EQ(window.Print()->PageSize(), 1);
  EXPECT_FALSE(window.IsModified());
  EXPECT_EQ(window.FileName(), file);

  // Unsaved changes ask first: Cancel keeps the form, No lets it go.
  window.Modified();
  MessageBoxService().ScriptAnswers({IDCANCEL, IDNO});
  EXPECT_FALSE(window.FileNew());
  EXPECT_NE(window.Grid(), nullptr);
  EXPECT_TRUE(window.FileNew());
  EXPECT_EQ(window.Grid(), nullptr);
  EXPECT_EQ(window.Print(), nullptr);
  EXPECT_FALSE(window.IsModified());
}

// A document opened after another starts from fresh components: the first one's print
// settings neither show in the second nor go into it when it is saved.
TEST_F(DesignerApp, TheNextDocumentStartsFromFreshComponents) {
  const QString first = folder.filePath("first.qld"), second = folder.filePath("second.qld");
  {
    TQelGrid grid(nullptr);
    TQelPrint print(nullptr);
    print.SetQelGrid(&grid);
    print.DocumentName = QStringLiteral("first");
    print.PageMargins().Left = 44;
    grid.SaveToFile(first, true);
    print.SetQelGrid(nullptr);
    grid.Cells(0, 0)->SetText("second");
    grid.SaveToFile(second, true);  // no print settings in it
  }
  TQelPrint fresh(nullptr);
  TDesignerWindow window;
  ASSERT_TRUE(window.OpenFile(first));
  EXPECT_EQ(window.Print()->DocumentName, QStringLiteral("first"));
  ASSERT_TRUE(window.OpenFile(second));
  EXPECT_EQ(window.Grid()->Cells(0, 0)->Text(), QStringLiteral("second"));
  EXPECT_EQ(window.Print()->DocumentName, QString());
  EXPECT_EQ(window.Print()->PageMargins().Left, fresh.PageMargins().Left);
  ASSERT_TRUE(window.FileSave());
  TQelGrid reread(nullptr);
  TQelPrint settings(nullptr);
  settings.SetQelGrid(&reread);
  reread.LoadFromFile(second);
  EXPECT_EQ(settings.DocumentName, QString());
  EXPECT_EQ(settings.PageMargins().Left, fresh.PageMargins().Left);
  settings.SetQelGrid(nullptr);
}

// A paper picked in the inspector shows its size in the PageWidth and PageHeight rows.
TEST_F(DesignerApp, APaperPickedShowsItsSize) {
  TDesignerWindow window;
  PlaceFromPalette(window, "TQelPrint");
  TInspector& inspector = *window.Inspector();
  inspector.SetItemIndex(RowOf(inspector, "PageSize"));
  inspector.SetItemValue("A3");
  EXPECT_EQ(window.Print()->PageSize(), DMPAPER_A3);
  EXPECT_EQ(inspector.GetItemValue(RowOf(inspector, "PageWidth")), QStringLiteral("297"));
  EXPECT_EQ(inspector.GetItemValue(RowOf(inspector, "PageHeight")), QStringLiteral("420"));
}

// Save As gives a name typed without an extension the documents' one.
TEST_F(DesignerApp, SaveAsAddsTheDocumentExtension) {
  TDesignerWindow window;
  PlaceFromPalette(window, "TQelGrid");
  CommonDialogService().ScriptAnswers({FileAnswer(folder.filePath("form1"))});
  ASSERT_TRUE(window.FileSaveAs());
  EXPECT_EQ(window.FileName(), folder.filePath("form1.qld"));
  EXPECT_TRUE(QFile::exists(folder.filePath("form1.qld")));
  EXPECT_FALSE(QFile::exists(folder.filePath("form1")));
}

}  // namespace
}  // namespace qel::testing
