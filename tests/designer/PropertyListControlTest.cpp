// The inspector on a form, worked with the test driver: what its rows look like, where the
// editor and its buttons go, the drop-down list, keys, the splitter and scrolling.
#include <gtest/gtest.h>

#include <memory>

#include "designer/PropertyList.h"
#include "designer/PopupLb.h"
#include "platform/controls/SpeedButtons.h"
#include "platform/core/Colors.h"
#include "platform/services/MessageBoxes.h"
#include "platform/testing/Harness.h"
#include "platform/windows/ExtCtrls.h"
#include "platform/windows/Forms.h"
#include "platform/windows/WinApi.h"

namespace qel::testing {
namespace {

// QImage pixels are 0xAARRGGBB; TColor is 0x00BBGGRR.
TColor Swap(TColor c) { return RGB(GetBValue(c), GetGValue(c), GetRValue(c)); }

// An inspector of 200 x 300 on a shown form.
struct InspectorOnForm : ::testing::Test {
  InspectorOnForm() {
    MessageBoxService().Reset();
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(100, 50, 260, 360);
    inspector = new TInspector(form.get());
    inspector->SetParent(form.get());
    inspector->SetBounds(0, 0, 200, 300);
    form->Show();
    driver.pump();
  }
  ~InspectorOnForm() override { MessageBoxService().Reset(); }
  // Client y of the middle of a row.
  int rowMiddle(int row) const { return inspector->ScrollOffset() + row * 16 + 8; }
  void selectByMouse(int row) {
    driver.click(inspector, 30, rowMiddle(row));
    driver.advance(1000);
  }
  TColor pixel(int x, int y) { return TColor(driver.surface(inspector).pixel(x, y) & 0xFFFFFF); }
  static TColor Rgb(TColor c) { return ColorToRGB(c); }
  // Pixels of a colour in a rectangle of the inspector.
  int count(const TRect& r, TColor color) {
    const QImage& image = driver.surface(inspector);
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x)
        if (Swap(TColor(image.pixel(x, y) & 0xFFFFFF)) == Rgb(color)) ++n;
    return n;
  }

  Driver driver;
  std::unique_ptr<TForm> form;
  TInspector* inspector;
};

TEST_F(InspectorOnForm, RowsShowNamesValuesSwatchesAndBoldNonDefaults) {
  inspector->AddProperty("colour", Variant(255), {dtColor});
  inspector->AddProperty("plain", Variant(12), {dtInteger}, nullptr, Variant(), {}, Variant(12));
  inspector->AddProperty("changed", Variant(12), {dtInteger}, nullptr, Variant(), {}, Variant(0));
  driver.pump();
  // The swatch of the colour row: red, framed black.
  EXPECT_EQ(Swap(pixel(80 + 2 + 5, 7)), clRed);  // QImage pixels are 0xRRGGBB
  EXPECT_EQ(Swap(pixel(80 + 2, 1)), clBlack);
  // The name column's edge: shadow, then highlight.
  EXPECT_EQ(Swap(pixel(79, 20)), Rgb(clBtnShadow));
  EXPECT_EQ(Swap(pixel(80, 20)), Rgb(clBtnHighlight));
  // The same value, bold where it is no default: more navy pixels.
  const int plain = count(TRect(82, 16, 120, 32), clNavy);
  const int bold = count(TRect(82, 32, 120, 48), clNavy);
  EXPECT_GT(plain, 0);
  EXPECT_GT(bold, plain);
  // Selecting a row draws its frame: a black line above it and on the left.
  inspector->SetItemIndex(1);
  driver.pump();
  EXPECT_EQ(Swap(pixel(40, 16 - 1)), clBlack);
  EXPECT_EQ(Swap(pixel(0, 20)), clBlack);
  EXPECT_EQ(Swap(pixel(40, 16 - 2)), Rgb(clBtnShadow));
}

TEST_F(InspectorOnForm, ReadOnlyPaintsTheBackgroundOnly) {
  inspector->AddProperty("colour", Variant(255), {dtColor});
  inspector->SetReadOnly(true);
  driver.pump();
  EXPECT_EQ(count(TRect(0, 0, inspector->ClientWidth(), 40), clBtnFace), inspector->ClientWidth() * 40);
}

TEST_F(InspectorOnForm, EditorAndButtonsGoToTheSelectedRow) {
  auto names = std::make_unique<TStringList>();
  names->Add("x");
  inspector->AddProperty("text", Variant("t"), {dtString});
  inspector->AddProperty("enum", Variant("x"), {dtEnum}, names.get());
  inspector->AddProperty("both", Variant("x"), {dtEnum}, names.get(), Variant(), [](TObject*) {});
  const int client = inspector->ClientWidth();
  struct Case {
    int row;
    int buttons;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 2}}) {
    inspector->SetItemIndex(c.row);
    EXPECT_EQ(inspector->Edit1->BoundsRect(), Bounds(82, c.row * 16 + 1, client - 82 - 15 * c.buttons, 14)) << c.row;
    EXPECT_EQ(inspector->DropDownPanel->Visible(), c.buttons >= 1);
    EXPECT_EQ(inspector->EllipsisPanel->Visible(), c.buttons == 2);
    if (c.buttons) {
      EXPECT_EQ(inspector->DropDownPanel->BoundsRect(), Bounds(client - 14, c.row * 16 + 1, 14, 14));
    }
  }
}

TEST_F(InspectorOnForm, DropDownShowsAtMostEightRowsAndWidensForTheScrollBar) {
  auto eight = std::make_unique<TStringList>();
  auto nine = std::make_unique<TStringList>();
  for (int i = 1; i <= 9; ++i) {
    if (i <= 8) eight->Add(QStringLiteral("Item%1").arg(i));
    nine->Add(QStringLiteral("Item%1").arg(i));
  }
  // A narrow value column, so the list takes its own width.
  inspector->SetNameWidth(170);
  inspector->AddProperty("eight", Variant("Item1"), {dtEnum}, eight.get());
  inspector->AddProperty("nine", Variant("Item9"), {dtEnum}, nine.get());
  TPopupListBox* list = inspector->DropList;
  inspector->SetItemIndex(0);
  inspector->ComboBtnClick();
  ASSERT_TRUE(list->Visible());
  EXPECT_EQ(list->Height(), 14 * 8 + 2);
  EXPECT_EQ(list->ItemIndex(), 0);
  const int width8 = list->Width();
  inspector->ComboBtnClick();  // a second press closes it
  EXPECT_FALSE(list->Visible());
  inspector->SetItemIndex(1);
  inspector->ComboBtnClick();
  EXPECT_EQ(list->Height(), 14 * 8 + 2);
  EXPECT_EQ(list->Width(), width8 + 16);
  EXPECT_EQ(list->ItemIndex(), 8);
  // Below the editor, against the inspector's right edge.
  const TPoint editorBottom = inspector->Edit1->ClientToScreen({0, inspector->Edit1->Height()});
  EXPECT_EQ(list->Top(), editorBottom.Y);
  EXPECT_EQ(list->Left(), inspector->ClientToScreen({inspector->ClientWidth() - list->Width() + 2, 0}).X);
}

TEST_F(InspectorOnForm, ColourAndBooleanListsAndAWideValueColumn) {
  inspector->AddProperty("colour", Variant(255), {dtColor});
  inspector->AddProperty("flag", Variant(true), {dtBoolean});
  TPopupListBox* list = inspector->DropList;
  inspector->SetItemIndex(0);
  inspector->ComboBtnClick();
  EXPECT_TRUE(list->ColorMode);
  EXPECT_EQ(list->Items()->Count(), 42);
  EXPECT_EQ(list->ItemHeight(), 18);
  EXPECT_EQ(list->Items()->Strings(list->ItemIndex()), QStringLiteral("clRed"));
  driver.pump();
  // The red item's swatch.
  const TRect red = list->ItemRect(list->ItemIndex());
  EXPECT_EQ(Swap(TColor(driver.surface(list).pixel(red.Left + 5, red.Top + 8) & 0xFFFFFF)), clRed);
  inspector->ComboBtnClick();
  inspector->SetItemIndex(1);
  inspector->ComboBtnClick();
  EXPECT_FALSE(list->ColorMode);
  EXPECT_EQ(list->Items()->Count(), 2);
  EXPECT_EQ(list->Items()->Strings(0), QStringLiteral("False"));
  // The value column is wider than the items: the list spans it.
  EXPECT_EQ(list->Width(), inspector->ClientWidth() - 80 + 1);
  EXPECT_EQ(list->Left(), inspector->ClientToScreen({81, 0}).X);
}

TEST_F(InspectorOnForm, ChoosingFromTheListCommits) {
  auto names = std::make_unique<TStringList>();
  for (const char* n : {"left", "right", "centre"}) names->Add(n);
  inspector->AddProperty("align", Variant("left"), {dtEnum}, names.get());
  QString committed;
  inspector->OnModify = [&](int item) { committed = inspector->GetItemValue(item); };
  selectByMouse(0);
  driver.click(inspector->DropDownButton, 7, 7);
  TPopupListBox* list = inspector->DropList;
  ASSERT_TRUE(list->Visible());
  const TRect item = list->ItemRect(2);
  driver.move(list, 10, item.Top + 3);
  EXPECT_EQ(list->ItemIndex(), 2);  // the selection follows the mouse
  driver.click(list, 10, item.Top + 3);
  EXPECT_FALSE(list->Visible());
  EXPECT_EQ(committed, QStringLiteral("centre"));
  EXPECT_EQ(inspector->Edit1->Text(), QStringLiteral("centre"));
}

TEST_F(InspectorOnForm, KeysMoveCommitAndUndo) {
  inspector->AddProperty("a", Variant(1), {dtInteger});
  inspector->AddProperty("b", Variant(2), {dtInteger});
  std::vector<int> modified;
  inspector->OnModify = [&](int item) { modified.push_back(item); };
  selectByMouse(0);
  ASSERT_TRUE(inspector->Edit1->Focused());
  driver.key(VK_UP);  // nothing above the first row
  EXPECT_EQ(inspector->ItemIndex(), 0);
  driver.key(VK_DOWN);
  EXPECT_EQ(inspector->ItemIndex(), 1);
  driver.key(VK_DOWN);  // nothing below the last
  EXPECT_EQ(inspector->ItemIndex(), 1);
  driver.type("77");
  driver.key(VK_ESCAPE);
  EXPECT_EQ(inspector->Edit1->Text(), QStringLiteral("2"));
  EXPECT_FALSE(inspector->Edit1->Modified());
  driver.type("55");
  driver.key(VK_RETURN);
  EXPECT_EQ(inspector->GetPropValue(1), Variant(55));
  EXPECT_EQ(modified, std::vector<int>{1});
  EXPECT_EQ(inspector->Edit1->SelLength(), 2);
  // A value the row cannot take: the error shows and the row keeps its text.
  driver.type("abc");
  driver.key(VK_RETURN);
  EXPECT_EQ(inspector->GetItemValue(1), QStringLiteral("55"));
  EXPECT_EQ(inspector->Edit1->Text(), QStringLiteral("55"));
  ASSERT_EQ(MessageBoxService().Log().size(), 1u);
  EXPECT_TRUE(MessageBoxService().Log()[0].Text.contains("abc"));
  EXPECT_EQ(modified, std::vector<int>{1});
}

TEST_F(InspectorOnForm, SecondPressOnTheEditorCyclesTheValue) {
  inspector->AddProperty("flag", Variant(false), {dtBoolean});
  driver.click(inspector, 30, rowMiddle(0));
  driver.advance(50);
  driver.click(inspector->Edit1, 5, 5);
  EXPECT_EQ(inspector->GetItemValue(0), QStringLiteral("True"));
  driver.advance(1000);
  driver.click(inspector->Edit1, 5, 5);  // too late for a double click
  EXPECT_EQ(inspector->GetItemValue(0), QStringLiteral("True"));
}

TEST_F(InspectorOnForm, SplitterDragsTheNameColumn) {
  inspector->AddProperty("a", Variant(1), {dtInteger});
  inspector->SetItemIndex(0);
  driver.move(inspector, 81, 40);
  EXPECT_EQ(driver.cursor(), Screen()->Cursors(crHSplit));
  driver.move(inspector, 40, 40);
  EXPECT_NE(driver.cursor(), Screen()->Cursors(crHSplit));
  driver.drag(inspector, {{80, 40}, {100, 40}, {120, 40}});
  EXPECT_EQ(inspector->NameWidth(), 120);
  EXPECT_EQ(inspector->Edit1->Left(), 122);
  driver.drag(inspector, {{120, 40}, {5, 40}});  // never narrower than 6
  EXPECT_EQ(inspector->NameWidth(), 120);
}

TEST_F(InspectorOnForm, ScrollingByLinePageWheelAndThumb) {
  for (int i = 0; i < 100; ++i) inspector->AddProperty(QStringLiteral("p%1").arg(i), Variant(i), {dtInteger});
  driver.pump();
  const int range = 100 * 16 - inspector->ClientHeight();
  EXPECT_EQ(inspector->ScrollBarValues(SB_VERT).Max(), range);
  EXPECT_EQ(inspector->ScrollOffset(), 0);
  EXPECT_EQ(inspector->ScrollBarValues(SB_VERT).Pos(), 0);
  driver.scroll(inspector, SB_VERT, SB_PAGEDOWN);
  EXPECT_EQ(inspector->ScrollBarValues(SB_VERT).Pos(), 288);
  EXPECT_EQ(inspector->ScrollOffset(), -18 * 16);
  driver.scroll(inspector, SB_VERT, SB_LINEUP);
  EXPECT_EQ(inspector->ScrollOffset(), -17 * 16);
  driver.focus(inspector);
  driver.wheel(inspector, 50, 50, -120);
  EXPECT_EQ(inspector->ScrollOffset(), -18 * 16);
  driver.scroll(inspector, SB_VERT, SB_BOTTOM);
  EXPECT_EQ(inspector->ScrollOffset(), -range);
  driver.scroll(inspector, SB_VERT, SB_TOP);
  EXPECT_EQ(inspector->ScrollOffset(), 0);
  // Selecting a row out of view brings it in, the editor with it.
  inspector->SetItemIndex(50);
  EXPECT_EQ(inspector->ScrollOffset(), -(51 * 16 + 1 - inspector->ClientHeight()));
  EXPECT_EQ(inspector->Edit1->Top(), 50 * 16 + inspector->ScrollOffset() + 1);
}

TEST_F(InspectorOnForm, ThumbTrackingIsIgnoredFromFiveThousandRows) {
  for (int rows : {4999, 5000}) {
    inspector->BeginUpdate();
    inspector->ClearProperties();
    for (int i = 0; i < rows; ++i) inspector->AddProperty(QStringLiteral("p%1").arg(i), Variant(i), {dtInteger});
    inspector->EndUpdate();
    driver.scroll(inspector, SB_VERT, SB_TOP);
    inspector->ScrollBarValues(SB_VERT).Track(1600);
    inspector->Perform(WM_VSCROLL, SB_THUMBTRACK, 0);
    EXPECT_EQ(inspector->ScrollOffset(), rows < 5000 ? -1600 : 0) << rows;
    inspector->Perform(WM_VSCROLL, SB_THUMBPOSITION, 0);
    EXPECT_EQ(inspector->ScrollOffset(), -1600) << rows;
    inspector->ScrollBarValues(SB_VERT).EndTrack();
  }
}

TEST_F(InspectorOnForm, CompoundRowGlyphClickAsksTheOwner) {
  inspector->AddProperty("font", Variant("(Font)"), {dtSets}, nullptr, Variant(), {}, Variant(), ssClose);
  std::vector<TSetsState> asked;
  inspector->OnClickSetsProp = [&](TObject*, int, const QString& name, TSetsState& state) {
    EXPECT_EQ(name, QStringLiteral("font"));
    asked.push_back(state);
    state = state == ssOpen ? ssClose : ssOpen;
  };
  // The box's vertical stroke: a closed row shows a plus (a click opens it), an open row a
  // minus (a click closes it).
  const auto plus = [&] {
    driver.pump();
    return pixel(3 + 4, 1 + (16 - 11) / 2 + 2) == clBlack;
  };
  EXPECT_TRUE(plus());
  driver.click(inspector, 6, 1 + (16 - 11) / 2 + 4);
  EXPECT_EQ(inspector->Item(0)->SetsState, ssOpen);
  EXPECT_FALSE(plus());
  EXPECT_TRUE(inspector->Edit1->ReadOnly());
  driver.advance(1000);
  driver.click(inspector, 40, 8);  // outside the box: a plain click changes nothing
  EXPECT_EQ(asked, std::vector<TSetsState>{ssClose});
}

}  // namespace
}  // namespace qel::testing
