// The in-place frame of a container: the border space it gives beside the container's aligned
// controls, its spacers, the tool controls it hides for them, its menus and its status text.
#include <gtest/gtest.h>

#include "OleTestSupport.h"
#include "platform/windows/Menus.h"

namespace qel::testing {
namespace {

// A control that answers CM_ISTOOLCONTROL: a tool bar.
class ToolBar : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;

 protected:
  void Dispatch(TMessage& Message) override {
    if (Message.Msg == CM_ISTOOLCONTROL) {
      Message.Result = 1;
      return;
    }
    TCustomControl::Dispatch(Message);
  }
};

template <typename Control>
Control* Child(TWinControl* Parent, TAlign Align, int Size) {
  auto* child = new Control(Parent);
  child->SetParent(Parent);
  child->SetBounds(0, 0, Size, Size);
  child->SetAlign(Align);
  return child;
}

// A container holding an object, so that it has its frame.
struct FrameFixture : ShownContainer {
  FrameFixture() {
    container->SetBorderStyle(bsNone);
    container->SetBounds(10, 10, 200, 150);
    TStringStream stream(OleStream(OleStreamSignature, 1, PictureStorage()));
    container->LoadFromStream(&stream);
    frame = container->OleForm();
  }
  TNewOleForm* frame;
};

TEST(OleInPlaceFrame, AHostWithoutAClientAlignedChildRefusesBorderSpace) {
  FrameFixture f;
  ASSERT_NE(f.frame, nullptr);
  EXPECT_EQ(f.frame->GetWindow(), f.container->Handle());
  const TRect widths(0, 20, 0, 0);
  EXPECT_EQ(f.frame->RequestBorderSpace(&widths), INPLACE_E_NOTOOLSPACE);
  EXPECT_EQ(f.frame->SetBorderSpace(&widths), INPLACE_E_NOTOOLSPACE);
  EXPECT_EQ(f.container->ControlCount(), 0);
  EXPECT_EQ(f.frame->SetBorderSpace(nullptr), S_OK);
}

TEST(OleInPlaceFrame, BorderSpaceIsASpacerPerSideAndHidesToolControlsUntilCleared) {
  FrameFixture f;
  Child<TCustomControl>(f.container, alClient, 10);
  TControl* left = Child<TCustomControl>(f.container, alLeft, 30);
  TControl* tools = Child<ToolBar>(f.container, alBottom, 25);
  TRect border;
  EXPECT_EQ(f.frame->GetBorder(border), S_OK);
  EXPECT_EQ(border, TRect(30, 0, 200, 150));  // the tool bar does not count

  const TRect widths(0, 20, 0, 0);
  EXPECT_EQ(f.frame->SetBorderSpace(&widths), S_OK);
  ASSERT_NE(f.frame->Spacer(1), nullptr);
  for (int side : {0, 2, 3}) EXPECT_EQ(f.frame->Spacer(side), nullptr);
  EXPECT_EQ(f.frame->Spacer(1)->Align(), alTop);
  EXPECT_EQ(f.frame->Spacer(1)->Height(), 20);
  EXPECT_FALSE(tools->Visible());
  EXPECT_TRUE(left->Visible());
  EXPECT_EQ(f.frame->GetBorder(border), S_OK);
  EXPECT_EQ(border, TRect(30, 0, 200, 150));  // spacers do not count either

  f.frame->ClearBorderSpace();
  EXPECT_EQ(f.frame->Spacer(1), nullptr);
  EXPECT_TRUE(tools->Visible());
  EXPECT_EQ(f.container->ControlCount(), 3);
}

TEST(OleInPlaceFrame, RemovesMenusAndShowsTheStatusTextAsTheHint) {
  FrameFixture f;
  TPopupMenu menu(nullptr);
  for (int i = 0; i < 3; ++i) menu.Items()->Add(new TMenuItem(&menu));
  EXPECT_EQ(f.frame->RemoveMenus(menu.Items()), S_OK);
  EXPECT_EQ(menu.Items()->Count(), 0);
  EXPECT_EQ(f.frame->SetStatusText(QStringLiteral("Ready")), S_OK);
  EXPECT_EQ(f.container->Hint(), QStringLiteral("Ready"));
}

}  // namespace
}  // namespace qel::testing
