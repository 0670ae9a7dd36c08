// Modal forms and the controls dialogs are built of: buttons with modal results and the dialog
// keys, check boxes and radio buttons, the up-down control with its edit, labels, bevels, the
// drop-down list and the check-tree view.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "Fixture.h"
#include "platform/controls/ComCtrls.h"
#include "platform/core/Exceptions.h"
#include "platform/testing/Images.h"
#include "platform/windows/ExtCtrls.h"

namespace qel::testing {
namespace {

// The control is owned by its parent as well as placed on it, so it is freed with the parent and
// the returned pointer is good only while the parent lives.
template <typename Control>
Control* Place(TWinControl* parent, int left, int top, int width, int height) {
  auto* control = new Control(parent);
  control->SetParent(parent);
  control->SetBounds(left, top, width, height);
  return control;
}

// A dialog with an edit, an OK button (default) and a Cancel button (cancel); the modal-form
// service is reset before and after.
struct DialogFixture {
  // The modal-form service outlives a fixture. Without the reset, the log sizes the tests compare
  // would include earlier dialogs. Only OK counts its clicks, so a dialog ended by Cancel leaves
  // okClicks at 0.
  DialogFixture() {
    ModalFormService().Reset();
    form = std::make_unique<TForm>(nullptr);
    form->SetCaption(QStringLiteral("Dialog"));
    form->SetBounds(0, 0, 240, 120);
    edit = Place<TCustomEdit>(form.get(), 10, 10, 120, 21);
    ok = Place<TButton>(form.get(), 70, 80, 75, 25);
    ok->SetCaption(QStringLiteral("OK"));
    ok->SetDefault(true);
    ok->SetModalResult(mrOk);
    ok->OnClick = [this](TObject*) { ++okClicks; };
    cancel = Place<TButton>(form.get(), 150, 80, 75, 25);
    cancel->SetCaption(QStringLiteral("Cancel"));
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
  }
  ~DialogFixture() { ModalFormService().Reset(); }
  // ShowModal calls the handler while the form is up, act plays the user inside it, and the modal
  // result comes back after the handler has returned. The handler holds act by reference and stays
  // installed, so a further modal run has to come through here again with a live act.
  int run(const std::function<void()>& act) {
    ModalFormService().Handler = [&](TCustomForm* shown) {
      EXPECT_EQ(shown, form.get());
      EXPECT_TRUE(shown->Visible());
      if (act) act();
    };
    return form->ShowModal();
  }
  // Declared before the form, so it is built first and destroyed last, after the controls it
  // drives.
  Driver driver;
  std::unique_ptr<TForm> form;
  TCustomEdit* edit;
  TButton* ok;
  TButton* cancel;
  int okClicks = 0;
};

TEST(ModalForm, ClosesWithTheModalResultOfTheButtonOrKeyThatEndedIt) {
  struct Case {
    const char* what;
    std::function<void(DialogFixture&)> act;
    int result;
    int okClicks;
  };
  // OK is 75 pixels wide, so the press that is released at x = 100 ends outside it, at 70 + 100 =
  // 170 on the form, which is over Cancel. That must click neither button: the mrCancel expected
  // there is the result of a handler that returns with the form still open, as in the last case.
  const std::vector<Case> cases = {
      {"click OK", [](DialogFixture& f) { f.driver.click(f.ok, 10, 10); }, mrOk, 1},
      {"click Cancel", [](DialogFixture& f) { f.driver.click(f.cancel, 10, 10); }, mrCancel, 0},
      {"press off OK", [](DialogFixture& f) { f.driver.drag(f.ok, {{10, 10}, {100, 10}}); }, mrCancel, 0},
      {"Enter in the edit: the default button",
       [](DialogFixture& f) {
         f.driver.focus(f.edit);
         f.driver.key(VK_RETURN);
       },
       mrOk, 1},
      {"Esc in the edit: the cancel button",
       [](DialogFixture& f) {
         f.driver.focus(f.edit);
         f.driver.key(VK_ESCAPE);
       },
       mrCancel, 0},
      {"Enter on the focused Cancel button",
       [](DialogFixture& f) {
         f.driver.focus(f.cancel);
         f.driver.key(VK_RETURN);
       },
       mrCancel, 0},
      {"Space on the focused OK button",
       [](DialogFixture& f) {
         f.driver.focus(f.ok);
         f.driver.key(VK_SPACE);
       },
       mrOk, 1},
      {"a handler that leaves the form open", [](DialogFixture&) {}, mrCancel, 0},
  };
  for (const Case& c : cases) {
    // A new fixture for each case starts with an empty log and no clicks, so one entry and the
    // case's own click count can be expected.
    DialogFixture f;
    EXPECT_EQ(f.run([&] { c.act(f); }), c.result) << c.what;
    EXPECT_EQ(f.okClicks, c.okClicks) << c.what;
    EXPECT_FALSE(f.form->Visible()) << c.what;
    // Stops the test here if the log is empty, since the next lines index its first entry.
    ASSERT_EQ(ModalFormService().Log().size(), 1u) << c.what;
    EXPECT_EQ(ModalFormService().Log()[0].ClassName, QStringLiteral("TForm"));
    EXPECT_EQ(ModalFormService().Log()[0].Caption, QStringLiteral("Dialog"));
    EXPECT_EQ(ModalFormService().Log()[0].Result, c.result) << c.what;
  }
}

TEST(ModalForm, WithoutAHandlerClosesCancelledAndAVisibleFormCannotShowModally) {
  DialogFixture f;
  // The constructor's reset left no handler, so nobody can act on the dialog: the call returns at
  // once, yet it is logged like any other.
  EXPECT_EQ(f.form->ShowModal(), mrCancel);
  EXPECT_EQ(ModalFormService().Log().size(), 1u);
  f.form->SetPosition(poDesktopCenter);
  EXPECT_EQ(f.run([&] {
              // The position is checked from inside the handler, while the form is shown. Centred
              // on the 1280 x 1024 screen, the 240 x 120 form stands at (520, 452).
              EXPECT_EQ(f.form->Left(), (1280 - 240) / 2);
              EXPECT_EQ(f.form->Top(), (1024 - 120) / 2);
              // The refused nested call adds no log entry, so the count below is 2: the call
              // without a handler and this run.
              EXPECT_THROW(f.form->ShowModal(), EInvalidOperation);
              f.driver.click(f.ok, 5, 5);
            }),
            mrOk);
  EXPECT_EQ(ModalFormService().Log().size(), 2u);
}

TEST(ButtonControls, AClickOrSpaceTogglesABoxAndARadioButtonUnchecksItsSiblings) {
  EditOnForm<TCheckBox> f;
  TCheckBox* box = f.edit;
  box->SetCaption(QStringLiteral("Box"));
  int clicks = 0;
  box->OnClick = [&](TObject*) { ++clicks; };
  auto* first = Place<TRadioButton>(f.form.get(), 10, 40, 80, 17);
  auto* second = Place<TRadioButton>(f.form.get(), 10, 60, 80, 17);
  f.driver.pump();
  f.driver.click(box, 5, 8);
  EXPECT_TRUE(box->Checked());
  f.driver.focus(box);
  f.driver.key(VK_SPACE);
  EXPECT_FALSE(box->Checked());
  // One click from the mouse and one from Space, whichever way the box was toggled.
  EXPECT_EQ(clicks, 2);
  box->SetChecked(true);
  EXPECT_EQ(clicks, 2);  // setting the state is no click
  // The surface holds what was last painted, so the new tick has to be painted before its pixels
  // are counted.
  f.driver.pump();
  // The tick inside the box's 2-pixel edge.
  EXPECT_GT(CountColor(f.driver.surface(box), Bounds(2, 6, 9, 9), ColorToRGB(clWindowText)), 0);

  // Gives the click on the second button a checked sibling to clear; both have the form as their
  // parent.
  first->SetChecked(true);
  f.driver.click(second, 5, 8);
  EXPECT_TRUE(second->Checked());
  EXPECT_FALSE(first->Checked());
  f.driver.click(second, 5, 8);
  EXPECT_TRUE(second->Checked());  // a radio button does not uncheck itself
}

TEST(UpDown, StandsBesideItsEditStepsWithinItsRangeAndReadsWhatWasTyped) {
  EditOnForm<TCustomEdit> f;
  f.edit->SetBounds(103, 27, 106, 21);
  auto* updown = new TUpDown(f.form.get());
  updown->SetParent(f.form.get());
  updown->SetMax(12);
  updown->SetPosition(10);
  updown->SetAssociate(f.edit);
  f.driver.pump();
  // The edit ends at 103 + 106 = 209, where the up-down starts, with the edit's top and height.
  EXPECT_EQ(updown->BoundsRect(), Bounds(209, 27, 16, 21));
  EXPECT_EQ(f.edit->Text(), QStringLiteral("10"));
  struct Step {
    int y;
    QString text;
  };
  // In a control 21 pixels high, y = 3 hits the upper button and y = 17 the lower one. From 10 the
  // text goes to 11 and 12, stays at 12 because that is the maximum, then drops to 11.
  for (const Step& s : {Step{3, "11"}, Step{3, "12"}, Step{3, "12"}, Step{17, "11"}}) {
    f.driver.click(updown, 8, s.y);
    EXPECT_EQ(f.edit->Text(), s.text) << s.y;
  }
  struct Typed {
    QString text;
    int position;
  };
  // Position follows the edit's text only when that is a number within the range. "abc" and 13,
  // above the maximum of 12, leave the 7 read before, and blanks around a number are ignored.
  for (const Typed& t : {Typed{"7", 7}, Typed{"abc", 7}, Typed{"13", 7}, Typed{" 0 ", 0}}) {
    f.edit->SetText(t.text);
    EXPECT_EQ(updown->Position(), t.position) << t.text.toStdString();
  }
  // The up-down has to drop its pointer when the edit goes first. f.edit dangles from here on and
  // must not be used again.
  delete f.edit;
  EXPECT_EQ(updown->Associate(), nullptr);
}

TEST(LabelAndBevel, ALabelFitsItsTextAndALoweredTopLineIsShadowOverHighlight) {
  EditOnForm<TLabel> f;
  TLabel* label = f.edit;
  label->SetCaption(QStringLiteral("显示"));
  // Read without a pump: the label takes its new size as soon as the caption is set.
  const int shortWidth = label->Width();
  label->SetCaption(QStringLiteral("显示行: more"));
  EXPECT_GT(label->Width(), shortWidth);
  EXPECT_GT(label->Height(), 0);
  auto* bevel = Place<TBevel>(f.form.get(), 20, 100, 50, 10);
  bevel->SetShape(bsTopLine);
  f.driver.pump();
  const QImage& surface = f.driver.surface(f.form.get());
  // The bevel covers x from 20 to 69, so x = 40 is well inside it. Only its top two rows are
  // painted: the third already shows the form's face, although the bevel is 10 pixels high.
  EXPECT_EQ(PixelColor(surface, 40, 100), ColorToRGB(clBtnShadow));
  EXPECT_EQ(PixelColor(surface, 40, 101), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(PixelColor(surface, 40, 102), ColorToRGB(clBtnFace));
}

TEST(ComboBox, ADropDownListPicksAnItemFromItsList) {
  EditOnForm<TComboBox> f;
  for (const char* item : {"first", "second"}) f.edit->Items()->Add(QString::fromLatin1(item));
  f.edit->SetItemIndex(0);
  // x = 110 lies at the right end of the 120-pixel control; the click there opens the list.
  f.driver.click(f.edit, 110, 10);
  ASSERT_NE(f.edit->ListWindow(), nullptr);
  // One row height and 5 pixels down is inside the second row.
  f.driver.click(f.edit->ListWindow(), 10, 2 + f.edit->ItemHeight() + 3);
  EXPECT_EQ(f.edit->ItemIndex(), 1);
  EXPECT_EQ(f.edit->Text(), QStringLiteral("second"));
}

TEST(CheckTreeView, ABoxClickOrSpaceTogglesANodeAndEveryChangeIsReported) {
  EditOnForm<TCheckTreeView> f;
  TCheckTreeView* tree = f.edit;
  tree->SetBounds(10, 10, 150, 100);
  for (const char* text : {"all", "a", "b"}) tree->AddNode(QString::fromLatin1(text));
  std::vector<int> toggled;
  tree->OnToggleNode = [&](TObject*, int node) { toggled.push_back(node); };
  f.driver.pump();
  // Node n's row starts at n * rowHeight. Taking the height from the tree keeps the clicks in
  // their rows whatever the font.
  const int rowHeight = tree->ItemHeight();
  f.driver.click(tree, 8, rowHeight + 8);  // the box of node 1
  EXPECT_TRUE(tree->Checked(1));
  f.driver.click(tree, 60, 2 * rowHeight + 8);  // the text of node 2 selects it only
  EXPECT_FALSE(tree->Checked(2));
  EXPECT_EQ(tree->ItemIndex(), 2);
  // Space acts on node 2 because the click before selected it and left the focus in the tree.
  f.driver.key(VK_SPACE);
  EXPECT_TRUE(tree->Checked(2));
  tree->SetChecked(0, true);
  tree->SetChecked(0, true);  // no change, no report
  // In order: the box click, Space, and the first of the two SetChecked calls. Unlike a check
  // box's OnClick, the event also reports changes made by code. Checking node 0, "all", reports no
  // other node.
  EXPECT_EQ(toggled, (std::vector<int>{1, 2, 0}));
  // Three nodes make 0 to 2 the valid range, so 3 is the first index refused.
  EXPECT_THROW(tree->SetChecked(3, true), EListError);
  // Done after the reports were compared, so this change is not in that list. It leaves node 1
  // without a tick beside the ticked node 0.
  tree->SetChecked(1, false);
  f.driver.pump();
  // Looks for text-coloured pixels in the 9 x 9 inside of the node's box, which starts 4 pixels
  // from the left and 3 below the top of its row. It reads the last painted surface, so a pump
  // must come first.
  auto ticked = [&](int node) {
    return CountColor(f.driver.surface(tree), Bounds(4, node * rowHeight + 3, 9, 9), ColorToRGB(clWindowText)) > 0;
  };
  EXPECT_TRUE(ticked(0));
  EXPECT_FALSE(ticked(1));
}

}  // namespace
}  // namespace qel::testing
