// The edit control as a user drives it: caret and selection, keys, typed and committed text,
// the clipboard, notifications, layout messages, scrolling, several lines and the mouse.
#include <gtest/gtest.h>

#include <vector>

#include "Fixture.h"
#include "platform/services/Clipboard.h"
#include "platform/testing/Images.h"

namespace qel::testing {
namespace {

// One key press with the modifiers held during it; a key given alone has none.
struct Press {
  WORD Vk;
  TShiftState Shift = {};
};

// A starting text and selection, the keys pressed, the characters typed after them, and what must
// result. Positions count UTF-16 units. The start is given by its two ends but the result by start
// and length, so 1, 3 before and 1, 2 after are the same selection.
struct KeyCase {
  const char16_t* Text;
  int SelStart, SelEnd;
  std::vector<Press> Keys;
  const char16_t* Typed;
  const char16_t* Result;
  int ResultStart, ResultLength;
};

// Runs the cases one after another in the same edit. This works because start replaces both text
// and selection, so no case sees the outcome of the one before. Settings made on the edit, such as
// its height or style, do carry through all of them.
void RunKeyCases(EditFixture& f, const std::vector<KeyCase>& cases) {
  for (const KeyCase& c : cases) {
    f.start(QString::fromUtf16(c.Text), c.SelStart, c.SelEnd);
    for (const Press& p : c.Keys) f.driver.key(p.Vk, p.Shift);
    f.driver.type(QString::fromUtf16(c.Typed));
    // Names the failing case by its starting text and selection, as the table has no labels.
    const QString what = QString::fromUtf16(c.Text) + QStringLiteral(" [%1,%2]").arg(c.SelStart).arg(c.SelEnd);
    EXPECT_EQ(f.edit->Text(), QString::fromUtf16(c.Result)) << what.toStdString();
    EXPECT_EQ(f.edit->SelStart(), c.ResultStart) << what.toStdString();
    EXPECT_EQ(f.edit->SelLength(), c.ResultLength) << what.toStdString();
  }
}

TEST(Edit, KeysMoveTheCaretExtendTheSelectionAndEditOneCharacterAtATime) {
  EditFixture f;
  // SelStart is the lower end of a selection, wherever the caret is: Shift+Left twice from 3 gives
  // start 1 and length 2. In "a😀b" the pair takes units 1 and 2, so Right goes from 1 straight to
  // 3, and the typed "😀汉字" ends at 2 + 1 + 1 = 4.
  RunKeyCases(f, {
      {u"abc", 3, 3, {{VK_LEFT}, {VK_LEFT}}, u"", u"abc", 1, 0},
      {u"abc", 3, 3, {{VK_LEFT, {ssShift}}, {VK_LEFT, {ssShift}}}, u"", u"abc", 1, 2},
      {u"abc", 0, 3, {{VK_LEFT}}, u"", u"abc", 0, 0},  // a selection collapses to its side
      {u"abc", 0, 3, {{VK_RIGHT}}, u"", u"abc", 3, 0},
      {u"abc", 1, 1, {{VK_UP}}, u"", u"abc", 0, 0},  // one line: Up and Down go left and right
      {u"abc", 1, 1, {{VK_DOWN}}, u"", u"abc", 2, 0},
      {u"abc", 1, 1, {{VK_END}}, u"", u"abc", 3, 0},
      {u"abc", 1, 1, {{VK_HOME, {ssShift}}}, u"", u"abc", 0, 1},
      {u"abc", 1, 1, {{VK_END, {ssShift}}}, u"", u"abc", 1, 2},
      {u"abcd", 1, 3, {{VK_BACK}}, u"", u"ad", 1, 0},
      {u"abcd", 1, 3, {{VK_DELETE}}, u"", u"ad", 1, 0},
      {u"abcd", 1, 3, {}, u"x", u"axd", 2, 0},  // typing replaces the selection
      {u"abc", 3, 3, {{VK_DELETE}}, u"", u"abc", 3, 0},
      {u"abc", 0, 0, {{VK_BACK}}, u"", u"abc", 0, 0},
      // a surrogate pair is one character for the caret, Backspace and Delete
      {u"a😀b", 1, 1, {{VK_RIGHT}}, u"", u"a😀b", 3, 0},
      {u"a😀b", 3, 3, {{VK_LEFT, {ssShift}}}, u"", u"a😀b", 1, 2},
      {u"a😀b", 3, 3, {{VK_BACK}}, u"", u"ab", 1, 0},
      {u"a😀b", 1, 1, {{VK_DELETE}}, u"", u"ab", 1, 0},
      {u"", 0, 0, {}, u"😀汉字", u"😀汉字", 4, 0},
      {u"ab", 1, 1, {}, u"\t\r", u"ab", 1, 0},  // one line takes no Tab or line break
  });
}

TEST(Edit, SelectionMessagesClampAndNeverSplitACharacter) {
  EditFixture f;
  f.start(QStringLiteral("a😀bc"), 0, 0);
  // Start and End go into EM_SETSEL as they are; SelStart and SelLength are what the edit must
  // make of them. The text is 5 units long: a, the two of the pair, b and c.
  struct Case {
    int Start, End;
    int SelStart, SelLength;
  } cases[] = {
      {0, -1, 0, 5},          // everything
      {0x7FFFFFFF, -1, 5, 0},  // the caret to the end, nothing selected
      {4, 1, 1, 3},            // either order
      {2, 2, 1, 0},            // inside the surrogate pair: before it
      {-1, 0, 1, 0},           // deselects, the caret stays
  };
  // The order of the cases matters, because they share one selection: the last one expects the
  // caret at 1, where the case inside the surrogate pair left it.
  for (const Case& c : cases) {
    f.edit->Perform(EM_SETSEL, WPARAM(std::intptr_t(c.Start)), c.End);
    // 99 is no expected position, so a message that failed to write its results would show.
    DWORD start = 99, end = 99;
    const LRESULT packed = f.edit->Perform(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(f.edit->SelStart(), c.SelStart) << c.Start << "," << c.End;
    EXPECT_EQ(f.edit->SelLength(), c.SelLength) << c.Start << "," << c.End;
    EXPECT_EQ(int(start), c.SelStart);
    EXPECT_EQ(int(end), c.SelStart + c.SelLength);
    // The return value carries the same two positions, the start in the low word and the end in
    // the high word. For the case 4, 1 that is 1 and 4.
    EXPECT_EQ(packed, MAKELPARAM(c.SelStart, c.SelStart + c.SelLength));
  }
}

TEST(Edit, ClipboardKeysAndMessages) {
  struct Case {
    const char16_t* Text;
    int SelStart, SelEnd;
    bool ReadOnly;
    // A null character means the text is shown as it is.
    QChar Password;
    Press Key;         // VK 0: Message instead
    UINT Message;
    const char16_t* Result;
    const char16_t* Clipboard;  // what it holds afterwards, from "clip" before
  };
  // The selection 1 to 3 covers "bc". Cutting it leaves "ad", and pasting "clip" over it gives
  // "aclipd". Where a command is refused, both the text and the "clip" on the clipboard must
  // survive.
  const Case cases[] = {
      {u"abcd", 1, 3, false, {}, {'C', {ssCtrl}}, 0, u"abcd", u"bc"},
      {u"abcd", 1, 3, false, {}, {'X', {ssCtrl}}, 0, u"ad", u"bc"},
      {u"abcd", 1, 3, false, {}, {'V', {ssCtrl}}, 0, u"aclipd", u"clip"},
      {u"abcd", 1, 3, false, {}, {VK_INSERT, {ssCtrl}}, 0, u"abcd", u"bc"},
      {u"abcd", 1, 3, false, {}, {VK_INSERT, {ssShift}}, 0, u"aclipd", u"clip"},
      {u"abcd", 1, 3, false, {}, {VK_DELETE, {ssShift}}, 0, u"ad", u"bc"},
      {u"abcd", 1, 3, false, {}, {0}, WM_CUT, u"ad", u"bc"},
      {u"abcd", 1, 3, false, {}, {0}, WM_COPY, u"abcd", u"bc"},
      {u"abcd", 1, 3, false, {}, {0}, WM_PASTE, u"aclipd", u"clip"},
      {u"abcd", 1, 3, false, {}, {0}, WM_CLEAR, u"ad", u"clip"},
      // read-only: copying only
      {u"abcd", 1, 3, true, {}, {0}, WM_COPY, u"abcd", u"bc"},
      {u"abcd", 1, 3, true, {}, {0}, WM_CUT, u"abcd", u"clip"},
      {u"abcd", 1, 3, true, {}, {0}, WM_PASTE, u"abcd", u"clip"},
      {u"abcd", 1, 3, true, {}, {0}, WM_CLEAR, u"abcd", u"clip"},
      // a password never reaches the clipboard
      {u"abcd", 1, 3, false, u'*', {0}, WM_COPY, u"abcd", u"clip"},
      {u"abcd", 1, 3, false, u'*', {'X', {ssCtrl}}, 0, u"abcd", u"clip"},
  };
  EditFixture f;
  for (const Case& c : cases) {
    // The clipboard, the read-only flag and the password character are set again for each case;
    // otherwise one case's values would reach the next, since the edit and the clipboard are
    // shared.
    Clipboard()->SetAsText(QStringLiteral("clip"));
    f.edit->SetReadOnly(c.ReadOnly);
    f.edit->SetPasswordChar(c.Password);
    f.start(QString::fromUtf16(c.Text), c.SelStart, c.SelEnd);
    // Keys go through the driver as a user's would, while the messages are sent straight to the
    // edit.
    if (c.Key.Vk) f.driver.key(c.Key.Vk, c.Key.Shift);
    else f.edit->Perform(c.Message, 0, 0);
    EXPECT_EQ(f.edit->Text(), QString::fromUtf16(c.Result)) << c.Key.Vk << " " << c.Message;
    EXPECT_EQ(Clipboard()->AsText(), QString::fromUtf16(c.Clipboard)) << c.Key.Vk << " " << c.Message;
  }
}

TEST(Edit, PasteTakesTheFirstLineAndWhatMaxLengthLeavesRoomFor) {
  EditFixture f;
  f.start(QStringLiteral("ab"), 1, 1);
  Clipboard()->SetAsText(QStringLiteral("xy\r\nz"));
  // Only "xy" goes in at position 1; the line break and the "z" after it are dropped. The caret is
  // now at 3, where the rest of the test inserts.
  f.edit->Perform(WM_PASTE, 0, 0);
  EXPECT_EQ(f.edit->Text(), QStringLiteral("axyb"));
  f.edit->SetMaxLength(5);
  Clipboard()->SetAsText(QStringLiteral("😀"));  // two units, one left: nothing, not half
  f.edit->Perform(WM_PASTE, 0, 0);
  EXPECT_EQ(f.edit->Text(), QStringLiteral("axyb"));
  // Typing fills up what is left: "1" makes five units, and "2" and "3" are refused. It lands
  // before the "b", so the refused paste did not move the caret.
  f.driver.type(QStringLiteral("123"));
  EXPECT_EQ(f.edit->Text(), QStringLiteral("axy1b"));
}

TEST(Edit, CharCaseChangesWhatIsTypedAndPasted) {
  EditFixture f;
  f.edit->SetCharCase(ecUpperCase);
  f.start(QString(), 0, 0);
  f.driver.type(QStringLiteral("aB"));
  Clipboard()->SetAsText(QStringLiteral("cd"));
  f.edit->Perform(WM_PASTE, 0, 0);
  EXPECT_EQ(f.edit->Text(), QStringLiteral("ABCD"));
  // The new case applies to what is entered from now on; the "ABCD" already there keeps its
  // capitals.
  f.edit->SetCharCase(ecLowerCase);
  f.driver.type(QStringLiteral("E"));
  EXPECT_EQ(f.edit->Text(), QStringLiteral("ABCDe"));
}

// A parent that records the notifications of its children before reflecting them.
class Recorder : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  // Copies in order of arrival, so the message parameters can be checked after the edit has
  // handled them.
  std::vector<TMessage> commands;

 protected:
  void Dispatch(TMessage& Message) override {
    if (Message.Msg == WM_COMMAND) commands.push_back(Message);
    TCustomControl::Dispatch(Message);
  }
};

TEST(Edit, EveryChangeNotifiesTheParentAndComesBackAsOnChange) {
  EditFixture f;
  auto* parent = new Recorder(f.form.get());
  parent->SetParent(f.form.get());
  parent->SetBounds(0, 100, 200, 50);
  // Moves the edit from the form to the recorder, as the notifications go to the direct parent.
  f.edit->SetParent(parent);
  QStringList seen;
  f.edit->OnChange = [&](TObject*) {
    // Taken inside the event, so it also shows that the text, the caret and the modified flag,
    // printed as 0 or 1, are up to date when the handler runs.
    seen << QStringLiteral("%1 %2 %3").arg(f.edit->Text()).arg(f.edit->SelStart()).arg(f.edit->Modified());
  };
  f.edit->SetText(QStringLiteral("ab"));
  f.driver.focus(f.edit);
  // Setting the text left the caret at 0; this puts it behind "ab" for the typing.
  f.edit->Perform(EM_SETSEL, 2, 2);
  f.driver.type(QStringLiteral("😀"));
  f.driver.key(VK_BACK);
  f.driver.key(VK_LEFT);  // no change, no notification
  // SetText notifies but does not count as a modification, hence the first 0. The typed pair moves
  // the caret from 2 to 4 and is reported once, not once for each of its units, and Backspace
  // removes it with one report.
  EXPECT_EQ(seen, QStringList({"ab 0 0", "ab😀 4 1", "ab 2 1"}));
  ASSERT_EQ(parent->commands.size(), 3u);
  for (const TMessage& m : parent->commands) {
    // The notification code is in the high word of WParam, and LParam tells which child sent it.
    EXPECT_EQ(HIWORD(m.WParam), EN_CHANGE);
    EXPECT_EQ(reinterpret_cast<HWND>(m.LParam), f.edit->Handle());
  }
  EXPECT_EQ(f.edit->Perform(EM_GETMODIFY, 0, 0), 1);
  // Text set by code clears the modified flag that typing had set.
  f.edit->SetText(QStringLiteral("new"));
  EXPECT_FALSE(f.edit->Modified());
}

TEST(Edit, CharFromPosAndPosFromCharAgreeAndAlignmentPlacesTheText) {
  for (DWORD align : {ES_LEFT, ES_CENTER, ES_RIGHT}) {
    // The alignment is a window style, fixed when the window is created, so each one needs its own
    // fixture.
    EditFixture f(align);
    f.edit->SetText(QStringLiteral("abc"));
    const LRESULT first = f.edit->Perform(EM_POSFROMCHAR, 0, 0);
    const LRESULT last = f.edit->Perform(EM_POSFROMCHAR, 3, 0);
    // Position 3 is the one behind the last character, so the difference is the width of the whole
    // text. The x coordinate is in the low word.
    const int left = LOWORD(first), right = LOWORD(last);
    EXPECT_EQ(right - left, f.edit->Canvas()->TextWidth(QStringLiteral("abc")));
    const int room = f.edit->ClientWidth() - 1;
    // The text area starts at x = 1 and is one pixel narrower than the client area; right-aligned
    // text keeps one more pixel free at its end. With a client width of 116 and a text of 20, room
    // is 115 and the text starts at 1, 1 + 95 / 2 = 48 or 95.
    const int expectedLeft = align == ES_LEFT ? 1 : align == ES_CENTER ? 1 + (room - (right - left)) / 2
                                                                        : 1 + room - (right - left) - 1;
    EXPECT_EQ(left, expectedLeft) << align;
    // Asking for the character at the coordinates of a position must give that position back,
    // including the one behind the text.
    for (int i = 0; i <= 3; ++i) {
      const LRESULT pos = f.edit->Perform(EM_POSFROMCHAR, WPARAM(i), 0);
      EXPECT_EQ(LOWORD(f.edit->Perform(EM_CHARFROMPOS, 0, pos)), i) << align;
    }
    // Position 3 is the last one, so 4 has no coordinates. The other way round, a point far to the
    // right is no error and gives the end of the text.
    EXPECT_EQ(f.edit->Perform(EM_POSFROMCHAR, 4, 0), -1);
    EXPECT_EQ(LOWORD(f.edit->Perform(EM_CHARFROMPOS, 0, MAKELPARAM(500, 5))), 3);
  }
}

TEST(Edit, FormattingRectangleAndMarginsMoveTheTextOfAMultiLineEdit) {
  for (DWORD style : {DWORD(0), ES_MULTILINE}) {
    EditFixture f(style);
    f.edit->SetText(QStringLiteral("abc"));
    TRect r{8, 4, 100, 21};
    // Sent to both kinds of edit, though only the multi-line one takes the rectangle over.
    f.edit->Perform(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
    // The left margin, 3, is in the low word and the right one, 2, in the high word.
    f.edit->Perform(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(3, 2));
    const LRESULT pos = f.edit->Perform(EM_POSFROMCHAR, 0, 0);
    TRect got;
    f.edit->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&got));
    if (style == ES_MULTILINE) {  // the rectangle its owner set is where the text goes
      EXPECT_EQ(got, r);
      // The left margin of 3 set after the rectangle is not added: x stays 8 and does not become
      // 11.
      EXPECT_EQ(pos, MAKELPARAM(8, 4));
    } else {  // a single-line edit keeps its own rectangle; the margins count
      EXPECT_EQ(got, Rect(1, 1, f.edit->ClientWidth(), f.edit->ClientHeight()));
      EXPECT_EQ(pos, MAKELPARAM(1 + 3, 1));
    }
    // Both kinds remember the margins, even where these do not move the text.
    EXPECT_EQ(f.edit->Perform(EM_GETMARGINS, 0, 0), MAKELPARAM(3, 2));
  }
}

TEST(Edit, LongTextScrollsToKeepTheCaretInViewAndHomeScrollsBack) {
  EditFixture f;
  f.start(QString(), 0, 0);
  f.driver.type(QString(40, u'w'));
  // Coordinates go negative once text has scrolled out to the left, so the word is read as signed.
  // Without the cast an x of -5 would come back as 65531.
  auto caretX = [&] { return int(std::int16_t(LOWORD(f.edit->Perform(EM_POSFROMCHAR, WPARAM(f.edit->SelStart()), 0)))); };
  EXPECT_GT(caretX(), 1);
  EXPECT_LT(caretX(), f.edit->ClientWidth());
  EXPECT_LT(std::int16_t(LOWORD(f.edit->Perform(EM_POSFROMCHAR, 0, 0))), 0);  // the start scrolled out
  f.driver.key(VK_HOME);
  // 1 is where unscrolled left-aligned text begins, so the view is back at its start.
  EXPECT_EQ(caretX(), 1);
  // Without ES_AUTOHSCROLL a single line takes only what it shows.
  EditFixture fixed(0, ES_AUTOHSCROLL);
  // Here the style is removed, so typing stops when the next character would not fit. The lower
  // bound makes sure that some text did get in, as an empty edit would pass the width check too.
  fixed.start(QString(), 0, 0);
  fixed.driver.type(QString(40, u'w'));
  EXPECT_GT(fixed.edit->Text().size(), 3);
  EXPECT_LE(fixed.edit->Canvas()->TextWidth(fixed.edit->Text()), fixed.edit->ClientWidth() - 1);
}

TEST(Edit, MultiLineKeysWorkByLinesAndALineBreakIsOneCharacter) {
  EditFixture f(ES_MULTILINE);
  // Makes room for more than one line; the fixture's 21 pixels are meant for one.
  f.edit->SetHeight(60);
  // In "ab\r\ncd" the break takes units 2 and 3 and the second line starts at 4. Down from 1
  // therefore goes to 5, the same column, Right from 2 skips to 4, and Backspace at 4 removes both
  // units and leaves the caret at 2. A typed return inserts both, which moves the caret from 1 to
  // 3.
  RunKeyCases(f, {
      {u"ab\r\ncd", 1, 1, {{VK_DOWN}}, u"", u"ab\r\ncd", 5, 0},
      {u"ab\r\ncd", 5, 5, {{VK_UP}}, u"", u"ab\r\ncd", 1, 0},
      {u"ab\r\ncd", 5, 5, {{VK_HOME}}, u"", u"ab\r\ncd", 4, 0},
      {u"ab\r\ncd", 0, 0, {{VK_END}}, u"", u"ab\r\ncd", 2, 0},
      {u"ab\r\ncd", 0, 0, {{VK_END, {ssCtrl}}}, u"", u"ab\r\ncd", 6, 0},
      {u"ab\r\ncd", 4, 4, {{VK_BACK}}, u"", u"abcd", 2, 0},
      {u"ab\r\ncd", 2, 2, {{VK_DELETE}}, u"", u"abcd", 2, 0},
      {u"ab\r\ncd", 2, 2, {{VK_RIGHT}}, u"", u"ab\r\ncd", 4, 0},
      {u"ab", 1, 1, {}, u"\r", u"a\r\nb", 3, 0},
  });
  // Without ES_AUTOHSCROLL the lines wrap at the right edge.
  EditFixture wrapped(ES_MULTILINE, ES_AUTOHSCROLL);
  wrapped.edit->SetHeight(80);
  wrapped.edit->SetText(QStringLiteral("one two three four five six"));
  // Position 24 is the "s" of "six", as the five words before it take 24 units with their blanks.
  // EM_CHARFROMPOS gives the line in the high word, so a value above 0 there shows that the text
  // has wrapped.
  const LRESULT six = wrapped.edit->Perform(EM_POSFROMCHAR, 24, 0);
  EXPECT_GT(HIWORD(wrapped.edit->Perform(EM_CHARFROMPOS, 0, six)), 0);
  EXPECT_EQ(LOWORD(wrapped.edit->Perform(EM_CHARFROMPOS, 0, six)), 24);
}

TEST(Edit, MousePlacesTheCaretShiftExtendsAndADoubleClickTakesAWord) {
  EditFixture f;
  f.edit->SetText(QStringLiteral("one two"));
  // Asks the edit where a position is, so the clicks do not depend on the font's widths.
  auto xOf = [&](int i) { return int(LOWORD(f.edit->Perform(EM_POSFROMCHAR, WPARAM(i), 0))); };
  f.driver.click(f.edit, xOf(2), 5);
  EXPECT_TRUE(f.edit->Focused());
  EXPECT_EQ(f.edit->SelStart(), 2);
  EXPECT_EQ(f.edit->SelLength(), 0);  // a click does not select everything
  // The selection grows from the caret the first click set, from 2 to 5, which makes 3 characters.
  f.driver.click(f.edit, xOf(5), 5, mbLeft, {ssShift});
  EXPECT_EQ(f.edit->SelStart(), 2);
  EXPECT_EQ(f.edit->SelLength(), 3);
  // Lets time pass, so the click just made at the same point does not count towards the
  // double-click.
  f.driver.advance(1000);
  f.driver.doubleClick(f.edit, xOf(5), 5);
  // Position 5 is inside "two", which runs from 4 to 7; the blank before it is not taken.
  EXPECT_EQ(f.edit->SelText(), QStringLiteral("two"));
  // A plain press starts a new selection instead of extending the old one: from 1 to 3 it covers
  // "ne".
  f.driver.drag(f.edit, {{xOf(1), 5}, {xOf(3), 5}});
  EXPECT_EQ(f.edit->SelText(), QStringLiteral("ne"));
}

TEST(Edit, TheSelectionShowsWhileFocusedOrWhenNotHidden) {
  EditFixture f;
  // A second edit on the form, there to take the focus away from the first.
  auto* other = new StyledEdit(f.form.get());
  other->SetParent(f.form.get());
  other->SetBounds(10, 50, 120, 21);
  f.start(QStringLiteral("abcd"), 0, 4);
  // Paints first, then counts the highlight pixels, so each call sees the state just set.
  auto highlighted = [&] {
    f.driver.pump();
    return CountColor(f.driver.surface(f.edit), ColorToRGB(clHighlight));
  };
  EXPECT_GT(highlighted(), 0);
  f.driver.focus(other);
  EXPECT_EQ(highlighted(), 0);
  // The focus is still in the other edit, so the highlight comes back through this setting alone.
  f.edit->SetHideSelection(false);
  EXPECT_GT(highlighted(), 0);
}

}  // namespace
}  // namespace qel::testing
