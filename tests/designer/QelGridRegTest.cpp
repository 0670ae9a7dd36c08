// The package's registration as a host sees it: the palette, the grid's verbs, the PageSize
// editor over the default printer's papers, the About editor and the published properties.
#include <gtest/gtest.h>

#include "designer/AboutForm.h"
#include "designer/DesignGrid.h"
#include "designer/QelGridReg.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/printing/Printers.h"
#include "platform/testing/Harness.h"
#include "platform/windows/Forms.h"
#include "print/QelPrint.h"

namespace qel::testing {
namespace {

// Registers the package before each test, so the registry is filled many times in one process and
// registration has to be repeatable. The destructor undoes what tests change in global services:
// the printer list goes back to a single PDF printer, and the designer factory and modal handler
// are cleared.
struct Registration : ::testing::Test {
  Registration() {
    Register();
    ModalFormService().Reset();
  }
  ~Registration() override {
    Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("QelLib PDF"))});
    SetGridDesignerFactory({});
    ModalFormService().Reset();
  }
  const TPublishedProperty& Property(const QString& ClassName, const QString& Name) {
    for (const TPublishedProperty& p : PublishedProperties(ClassName))
      if (p.Name == Name) return p;
    // A missing property throws with its name, which GoogleTest reports as a failure of the test
    // that asked for it.
    throw std::runtime_error("no property " + Name.toStdString());
  }
  // Goes through the registry as a host would, using the component's run-time class name, so the
  // tests also cover which editor class is registered for a property.
  std::unique_ptr<TPropertyEditor> Editor(TComponent& Component, const QString& Name) {
    return ComponentRegistry().PropertyEditor(Component, Property(Component.ClassName(), Name));
  }
  Driver driver;
};

// Stands in for the host's form and counts how often it is told that the design has changed.
struct Recorder : IFormDesigner {
  void Modified() override { ++count; }
  int count = 0;
};

TEST_F(Registration, PaletteHoldsTheGridThenThePrintComponentOnQelLib) {
  Register();  // a second load registers nothing twice
  const std::vector<TPaletteItem>& palette = ComponentRegistry().Palette();
  // Still two entries, although Register has run at least twice by now.
  ASSERT_EQ(palette.size(), 2u);
  const char* classes[] = {"TQelGrid", "TQelPrint"};
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(palette[i].Page, QStringLiteral("QelLib"));
    EXPECT_EQ(palette[i].ClassName, QString::fromLatin1(classes[i]));
    TComponent owner(nullptr);
    EXPECT_EQ(palette[i].Create(&owner)->ClassName(), palette[i].ClassName);
  }
}

TEST_F(Registration, GridEditorHasTwoVerbsAndDesignTellsTheFormOnlyOnOk) {
  TQelGrid grid(nullptr);
  grid.SetRows(3);
  grid.SetCols(3);
  Recorder form;
  std::unique_ptr<TComponentEditor> editor = ComponentRegistry().ComponentEditor(grid, &form);
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(editor->GetVerbCount(), 2);
  EXPECT_EQ(editor->GetVerb(0), QStringLiteral("Grid Designer"));
  EXPECT_EQ(editor->GetVerb(1), QStringLiteral("About QelLib"));
  TQelPrint print(nullptr);
  // The verbs belong to the grid alone; for a component without an editor the registry returns
  // null.
  EXPECT_EQ(ComponentRegistry().ComponentEditor(print, &form), nullptr);

  // Captured by reference, so the same handler cancels on the first run and confirms on the
  // second.
  bool apply = false;
  // Called for each form shown modally, in place of a user. The About box comes through here as
  // well, so forms other than the designer are let go untouched.
  ModalFormService().Handler = [&](TCustomForm* shown) {
    auto* designer = dynamic_cast<TfrmDesign*>(shown);
    if (!designer) return;
    driver.pump();
    // Edits the designer's own grid. The text reaches the component only when btnOKClick is taken,
    // so after a cancel the component's cell is unchanged and the form has heard nothing.
    designer->QelGrid1->Cells(1, 1)->SetText("designed");
    if (apply) designer->btnOKClick();
    else designer->SetModalResult(mrCancel);
  };
  editor->ExecuteVerb(0);
  EXPECT_EQ(form.count, 0);
  EXPECT_NE(grid.Cells(1, 1)->Text(), QStringLiteral("designed"));
  apply = true;
  editor->ExecuteVerb(0);
  EXPECT_EQ(form.count, 1);
  EXPECT_EQ(grid.Cells(1, 1)->Text(), QStringLiteral("designed"));
  editor->ExecuteVerb(1);
  EXPECT_EQ(ModalFormService().Log().back().ClassName, QStringLiteral("TfrmAbout"));
  // Showing the About box is no change to the design, so the count stays at 1.
  EXPECT_EQ(form.count, 1);
}

TEST_F(Registration, PageSizeWithoutPrinterShowsNineAndRefusesOtherText) {
  Printer()->SetPrinterList({});
  TQelPrint print(nullptr);
  // A value other than 9 shows that the "9" below is a fallback of the editor and not the stored
  // page size.
  print.SetPageSize(1);
  std::unique_ptr<TPropertyEditor> editor = Editor(print, "PageSize");
  ASSERT_NE(dynamic_cast<TQelPageSizeProperty*>(editor.get()), nullptr);
  EXPECT_EQ(editor->GetAttributes(), unsigned(paValueList));
  EXPECT_EQ(editor->GetValue(), QStringLiteral("9"));
  int values = 0;
  editor->GetValues([&](const QString&) { ++values; });
  EXPECT_EQ(values, 0);
  // Without papers to choose from even "9", the text the editor itself shows, is refused, and the
  // property keeps its 1.
  for (const char* text : {"foo", "9", "[Custom]"}) {
    EXPECT_THROW(editor->SetValue(text), EPropertyError) << text;
    EXPECT_EQ(print.PageSize(), 1);
  }
}

TEST_F(Registration, PageSizeTakesNamesAndIdsOfThePrintersPapers) {
  TPrinterInfo pdf = PdfPrinterInfo(QStringLiteral("Paper PDF"));
  pdf.Papers = {DMPAPER_A4, DMPAPER_LETTER};
  Printer()->SetPrinterList({pdf});
  TQelPrint print(nullptr);
  std::unique_ptr<TPropertyEditor> editor = Editor(print, "PageSize");
  QStringList names;
  editor->GetValues([&](const QString& Name) { names.append(Name); });
  // Papers appear in the printer's order, with [Custom] added at the end.
  EXPECT_EQ(names, QStringList({"A4", "Letter", "[Custom]"}));
  // A paper may be given by name or by id, and both are shown by name afterwards: "1" stores 1 and
  // reads back as Letter, "256" reads back as [Custom].
  const struct {
    const char* Text;
    int Id;
    const char* Shown;
  } choices[] = {{"[Custom]", 256, "[Custom]"}, {"1", 1, "Letter"}, {"A4", 9, "A4"}, {"256", 256, "[Custom]"}};
  for (const auto& choice : choices) {
    editor->SetValue(choice.Text);
    EXPECT_EQ(print.PageSize(), choice.Id) << choice.Text;
    EXPECT_EQ(editor->GetValue(), QString::fromLatin1(choice.Shown)) << choice.Text;
  }
  // A plain try block instead of EXPECT_THROW, because the message of the exception is checked
  // too.
  try {
    editor->SetValue("foo");
    ADD_FAILURE() << "foo was taken";
  } catch (const EPropertyError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Invalid property value"));
  }
  // The refused text leaves the id from the last accepted choice.
  EXPECT_EQ(print.PageSize(), 256);
  print.SetPageSize(8);  // A3: not offered by this printer
  EXPECT_EQ(editor->GetValue(), QStringLiteral("9"));
}

TEST_F(Registration, AboutIsReadOnlyEmptyAndOpensTheAboutBox) {
  TQelGrid grid(nullptr);
  std::unique_ptr<TPropertyEditor> editor = Editor(grid, "About");
  ASSERT_NE(dynamic_cast<TQelAboutProperty*>(editor.get()), nullptr);
  // The exact flags matter: the dialog flag offers Edit to the host, and the read-only flag goes
  // with SetValue throwing below.
  EXPECT_EQ(editor->GetAttributes(), unsigned(paDialog | paReadOnly));
  EXPECT_EQ(editor->GetValue(), QString());
  EXPECT_THROW(editor->SetValue("x"), EPropertyError);
  editor->Edit();
  ASSERT_EQ(ModalFormService().Log().size(), 1u);
  EXPECT_EQ(ModalFormService().Log()[0].ClassName, QStringLiteral("TfrmAbout"));
}

// The plain editors read and write through the table; a text that is no value is refused and
// the property keeps its value.
TEST_F(Registration, PublishedPropertiesReadAndWriteAsText) {
  TQelGrid grid(nullptr);
  TQelPrint print(nullptr);
  // Each Bad is close to valid where it can be: crHand is only the start of crHandPoint, one
  // unknown element spoils a whole anchor set, and -1 is a number but out of range for a width.
  const struct {
    TComponent* Component;
    const char* Name;
    const char* Good;
    const char* Bad;
  } cases[] = {{&grid, "Cols", "7", "seven"},          {&grid, "GridType", "gtGrid", "gtNone"},
               {&grid, "LineColor", "clRed", "reddish"}, {&print, "ColorPrinter", "False", "no"},
               {&print, "Orientation", "poPrintLandscape", "sideways"}, {&print, "PrintZoom", "80", ""},
               {&grid, "DragMode", "dmAutomatic", "dmSometimes"},   {&grid, "DragCursor", "crHandPoint", "crHand"},
               {&grid, "Anchors", "[akLeft,akRight]", "[akLeft,akMiddle]"},
               {&grid, "Constraints.MaxWidth", "300", "-1"}};
  for (const auto& c : cases) {
    std::unique_ptr<TPropertyEditor> editor = Editor(*c.Component, c.Name);
    // Guards the table: if Good were already the current value, the write below would prove
    // nothing.
    EXPECT_NE(editor->GetValue(), QString::fromLatin1(c.Good)) << c.Name;
    editor->SetValue(c.Good);
    EXPECT_EQ(editor->GetValue(), QString::fromLatin1(c.Good)) << c.Name;
    EXPECT_THROW(editor->SetValue(c.Bad), EPropertyError) << c.Name;
    EXPECT_EQ(editor->GetValue(), QString::fromLatin1(c.Good)) << c.Name;
  }
  // Asks the components themselves, since an editor that merely remembered its text would pass the
  // loop above. The dotted name must have reached the nested Constraints object.
  EXPECT_EQ(grid.Cols(), 7);
  EXPECT_EQ(print.PrintZoom(), 80);
  EXPECT_EQ(grid.DragMode(), dmAutomatic);
  EXPECT_EQ(grid.DragCursor(), crHandPoint);
  EXPECT_EQ(grid.Anchors(), (TAnchors{akLeft, akRight}));
  EXPECT_EQ(grid.Constraints().MaxWidth(), 300);
  // The properties were changed above, so the default text has to come from the published table
  // and not from the current value.
  EXPECT_EQ(Editor(grid, "Anchors")->DefaultText(), QStringLiteral("[akLeft,akTop]"));
  EXPECT_EQ(Editor(grid, "DragCursor")->DefaultText(), QStringLiteral("crDrag"));
  // Compared with a fresh grid, so the table's default cannot drift from what the constructor
  // sets.
  EXPECT_EQ(Editor(grid, "Cols")->DefaultText(), QString::number(TQelGrid(nullptr).Cols()));
  EXPECT_TRUE(PublishedProperties("TQelRichEdit").empty());
}

// Every published setting of the print component that is a plain value has its row, and the
// row shows the component's value.
TEST_F(Registration, PrintComponentRowsAreItsPublishedSettings) {
  QStringList rows;
  for (const TPublishedProperty& row : PublishedProperties("TQelPrint")) rows << row.Name;
  // Checks in one direction only: a listed name without a row fails, while extra rows pass.
  for (const char* name :
       {"PageSize", "PageWidth", "PageHeight", "Orientation", "TitleRows", "FooterRows", "TitleColumns",
        "FooterColumns", "HorzAutoCenter", "VertAutoCenter", "ColorPrinter", "DocumentName", "ShowProgress",
        "ModalPreview", "DisablePrint", "HorzSpaceToBreak", "VertSpaceToBreak", "PageColumns", "DirectToPrinter",
        "PrintZoom", "PrintGridLine", "AutoFillPageFooter", "Name"})
    EXPECT_TRUE(rows.contains(QString::fromLatin1(name))) << name << " has no row";
  TQelPrint print(nullptr);
  // Set on the component and read through the editor here; the rows below also go the other way,
  // from editor to component.
  print.HorzSpaceToBreak = 150;
  print.SetDirectToPrinter(true);
  EXPECT_EQ(Editor(print, "HorzSpaceToBreak")->GetValue(), QStringLiteral("150"));
  Editor(print, "PageColumns")->SetValue("2");
  EXPECT_EQ(print.PageColumns, 2);
  Editor(print, "AutoFillPageFooter")->SetValue("True");
  EXPECT_TRUE(print.AutoFillPageFooter);
  EXPECT_EQ(Editor(print, "DirectToPrinter")->GetValue(), QStringLiteral("True"));
}

}  // namespace
}  // namespace qel::testing
