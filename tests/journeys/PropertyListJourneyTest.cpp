// A property inspector beside a grid, as a designer shows them: a person picks a row with the
// mouse, types a value and presses Enter, drops a list and picks a choice, double-clicks a
// colour row to choose a colour in the colour dialog, and the grid follows each change.
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include "JourneyWindow.h"
#include "designer/PropertyList.h"
#include "designer/PopupLb.h"
#include "platform/controls/CommonDialogs.h"
#include "platform/core/Colors.h"
#include "platform/services/MessageBoxes.h"

namespace qel::journeys {
namespace {

// The window of the journey: the grid on the left, the inspector on the right, whose rows edit
// cell (1, 1) of the grid and the width of its column.
struct InspectorBesideGrid {
  InspectorBesideGrid() : w(1, 320, 240) {
    CommonDialogService().Reset();
    MessageBoxService().Reset();
    grid().SetCols(3);
    grid().SetRows(3);
    host = new TQelHostWidget;
    host->setFixedSize(240, 240);
    inspector = new TInspector(nullptr);  // the host frees it
    host->SetControl(inspector);
    w.window.centralWidget()->layout()->addWidget(host);
    aligns = std::make_unique<TStringList>();
    for (const char* name : {"taLeftJustify", "taRightJustify", "taCenter"}) aligns->Add(name);
    inspector->AddProperty("Text", Variant(""), {dtString});
    inspector->AddProperty("Alignment", Variant(0), {dtEnum}, aligns.get(), VarArrayOf({0, 1, 2}), {}, Variant(0));
    inspector->AddProperty("BackColor", Variant(int(clWhite)), {dtColor}, nullptr, Variant(), {}, Variant(int(clWhite)));
    inspector->AddProperty("Width", Variant(grid().GetColWidth(1)), {dtInteger});
    inspector->OnModify = [this](int item) { apply(item); };
    JourneyWindow::settle();
  }
  ~InspectorBesideGrid() {
    CommonDialogService().Reset();
    MessageBoxService().Reset();
  }

  // What the designer's page does with a committed row.
  void apply(int item) {
    TCellInfo* cell = grid().Cells(1, 1);
    const Variant value = inspector->GetPropValue(item);
    const QString name = inspector->PropName(item);
    if (name == "Text") cell->SetText(value.ToString());
    if (name == "Alignment") cell->SetAlignment(TAlignment(value.ToInteger()));
    if (name == "BackColor") cell->SetBackColor(value.ToInteger());
    if (name == "Width") grid().SetColWidth(1, value.ToInteger());
  }

  TQelGrid& grid() { return w.grid(); }
  // A client point of a control of ours as a point of the inspector's host widget.
  QPoint at(TControl* control, int x, int y) {
    const TPoint screen = control->ClientToScreen({x, y});
    return host->mapFromGlobal(QPoint(screen.X, screen.Y));
  }
  QPoint rowPoint(int row) { return at(inspector, 40, inspector->ScrollOffset() + row * 16 + 8); }
  void click(QPoint p) {
    QTest::mouseClick(host, Qt::LeftButton, Qt::NoModifier, p);
    JourneyWindow::pause();
  }
  // A click on a window of its own on the screen (a drop-down list), at a client point of it.
  void clickPopup(TControl* popup, int x, int y) {
    const TPoint screen = popup->ClientToScreen({x, y});
    QWidget* window = QApplication::topLevelAt(QPoint(screen.X, screen.Y));
    ASSERT_NE(window, nullptr) << "the list shows in no window";
    const QPoint local = window->mapFromGlobal(QPoint(screen.X, screen.Y));
    QTest::mouseMove(window, local);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, local);
    JourneyWindow::pause();
  }

  JourneyWindow w;
  TQelHostWidget* host;
  TInspector* inspector;
  std::unique_ptr<TStringList> aligns;
};

TEST(InspectorJourney, PickARowTypeAValueAndPressEnter) {
  InspectorBesideGrid j;
  j.click(j.rowPoint(0));
  EXPECT_EQ(j.inspector->ItemIndex(), 0);
  j.w.type("Hello");
  j.w.key(Qt::Key_Return);
  EXPECT_EQ(j.grid().Cells(1, 1)->Text(), QStringLiteral("Hello"));
  EXPECT_EQ(j.inspector->Edit1->Text(), QStringLiteral("Hello"));
  // Down to the width row, a new width, Enter: the column takes it.
  j.w.key(Qt::Key_Down);
  j.w.key(Qt::Key_Down);
  j.w.key(Qt::Key_Down);
  EXPECT_EQ(j.inspector->ItemIndex(), 3);
  j.w.type("120");
  j.w.key(Qt::Key_Return);
  EXPECT_EQ(j.grid().GetColWidth(1), 120);
  // A width that is no number: a message tells so and nothing changes.
  j.w.type("wide");
  j.w.key(Qt::Key_Return);
  EXPECT_EQ(j.grid().GetColWidth(1), 120);
  EXPECT_EQ(j.inspector->Edit1->Text(), QStringLiteral("120"));
  ASSERT_EQ(MessageBoxService().Log().size(), 1u);
  EXPECT_TRUE(MessageBoxService().Log()[0].Text.contains("wide"));
  // Esc takes back what was typed.
  j.w.type("99");
  j.w.key(Qt::Key_Escape);
  EXPECT_EQ(j.inspector->Edit1->Text(), QStringLiteral("120"));
}

TEST(InspectorJourney, DropTheListAndPickAChoice) {
  InspectorBesideGrid j;
  j.click(j.rowPoint(1));
  ASSERT_TRUE(j.inspector->DropDownPanel->Visible());
  j.click(j.at(j.inspector->DropDownPanel, 7, 7));
  TPopupListBox* list = j.inspector->DropList;
  ASSERT_TRUE(list->Visible());
  EXPECT_EQ(list->Items()->Count(), 3);
  EXPECT_EQ(list->ItemIndex(), 0);  // the row's value
  const TRect centre = list->ItemRect(2);
  j.clickPopup(list, 10, (centre.Top + centre.Bottom) / 2);
  EXPECT_FALSE(list->Visible());
  EXPECT_EQ(j.inspector->Edit1->Text(), QStringLiteral("taCenter"));
  EXPECT_EQ(j.grid().Cells(1, 1)->Alignment(), taCenter);
  // The editor keeps the keyboard: Enter on the untouched text changes nothing.
  j.w.key(Qt::Key_Return);
  EXPECT_EQ(j.grid().Cells(1, 1)->Alignment(), taCenter);
  // A second press on the button closes the list without a choice.
  j.click(j.at(j.inspector->DropDownPanel, 7, 7));
  ASSERT_TRUE(list->Visible());
  j.click(j.at(j.inspector->DropDownPanel, 7, 7));
  EXPECT_FALSE(list->Visible());
  EXPECT_EQ(j.grid().Cells(1, 1)->Alignment(), taCenter);
}

TEST(InspectorJourney, DropTheListAndPickByKeys) {
  InspectorBesideGrid j;
  j.click(j.rowPoint(1));
  j.click(j.at(j.inspector->DropDownPanel, 7, 7));
  TPopupListBox* list = j.inspector->DropList;
  ASSERT_TRUE(list->Visible());
  // Down walks the list, not the rows; it stops at the last choice.
  j.w.key(Qt::Key_Down);
  j.w.key(Qt::Key_Down);
  j.w.key(Qt::Key_Down);
  EXPECT_EQ(list->ItemIndex(), 2);
  EXPECT_EQ(j.inspector->ItemIndex(), 1);
  j.w.key(Qt::Key_Up);
  j.w.key(Qt::Key_Return);
  EXPECT_FALSE(list->Visible());
  EXPECT_EQ(j.grid().Cells(1, 1)->Alignment(), taRightJustify);
  // Escape closes the list and chooses nothing; Down walks the rows again.
  j.click(j.at(j.inspector->DropDownPanel, 7, 7));
  ASSERT_TRUE(list->Visible());
  j.w.key(Qt::Key_Up);
  j.w.key(Qt::Key_Escape);
  EXPECT_FALSE(list->Visible());
  EXPECT_EQ(j.grid().Cells(1, 1)->Alignment(), taRightJustify);
  j.w.key(Qt::Key_Down);
  EXPECT_EQ(j.inspector->ItemIndex(), 2);
}

TEST(InspectorJourney, DoubleClickAColourRowAndChooseInTheDialog) {
  InspectorBesideGrid j;
  TDialogAnswer blue;
  blue.Ok = true;
  blue.Color = clBlue;
  CommonDialogService().ScriptAnswers({blue});
  // A double click on the value, two clicks in quick succession: the first press picks the row,
  // the second lands on its editor.
  const QPoint value = j.at(j.inspector, 120, 2 * 16 + 8);
  QTest::mouseClick(j.host, Qt::LeftButton, Qt::NoModifier, value);
  JourneyWindow::settle();
  QTest::mouseClick(j.host, Qt::LeftButton, Qt::NoModifier, value);
  JourneyWindow::pause();
  ASSERT_EQ(CommonDialogService().Log().size(), 1u);
  EXPECT_EQ(CommonDialogService().Log()[0].Request.Kind, cdkColor);
  EXPECT_EQ(j.inspector->Edit1->Text(), QStringLiteral("clBlue"));
  EXPECT_EQ(j.grid().Cells(1, 1)->BackColor(), clBlue);
  // The grid shows it: the middle of the cell is blue.
  const QImage shot = j.w.shot();
  const QColor middle = shot.pixelColor(j.w.cellPoint(1, 1) + QPoint(0, 3));
  EXPECT_EQ(middle, QColor(0, 0, 255));
  // The swatch of the row, now that another row is selected, is blue too.
  j.click(j.rowPoint(0));
  EXPECT_EQ(j.inspector->ItemIndex(), 0);
  const QImage inspectorShot = j.host->grab().toImage();
  EXPECT_EQ(inspectorShot.pixelColor(j.at(j.inspector, 80 + 6, 2 * 16 + 6)), QColor(0, 0, 255));
}

}  // namespace
}  // namespace qel::journeys
