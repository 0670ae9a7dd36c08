/*
 * Drives a rich edit through its attribute objects, through raw edit messages and through
 * simulated keys, mouse and dialogs, and checks what the control then reports. Attribute objects
 * act on the current selection or caret, so a test first sets the text, then selects, then formats
 * or reads. Positions count a line break as one character, although Text() gives it as \r\n. The
 * round-trip tests save into a stream or file, load that into a second edit and compare text and
 * formats. The clipboard, the dialog service and the registered conversions are shared between
 * tests, so a test that depends on one of them sets it up itself.
 */
#include "richedit/QelRichEdit.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <cstring>
#include <functional>
#include <vector>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "foundation/QelConsts.h"
#include "platform/controls/CommonDialogs.h"
#include "platform/core/Streams.h"
#include "platform/richtext/RtfReader.h"
#include "platform/services/Clipboard.h"
#include "platform/testing/Harness.h"
#include "platform/windows/Forms.h"
#include "tests/platform/richtext/RichTestSupport.h"
#include "tests/richedit/RichEditTestSupport.h"

namespace qel {
namespace {

using testing::Driver;

// Reads the selection's format with the raw message, so that tests can check the twips and effect
// bits behind what the attribute objects return.
CHARFORMAT2 SelectionRecord(TQelRichEdit& edit) {
  CHARFORMAT2 format;
  edit.Perform(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  return format;
}

// ---- Attributes -------------------------------------------------------------------------------

TEST(QelRichEditAttributes, SizesAreTwipsAndColoursMayBeAutomatic) {
  ShownEdit shown;
  TQelRichEdit& edit = *shown.edit;
  edit.SetText("sample");
  edit.SelectAll();
  edit.SelAttributes()->SetSize(12);
  // A point is 20 twips, so size 12 is stored as a height of 240.
  EXPECT_EQ(SelectionRecord(edit).yHeight, 240);
  CHARFORMAT2 height;
  height.dwMask = CFM_SIZE;
  // 250 twips are 12.5 points, a height SetSize(12) cannot produce; Size() must cut it down to 12,
  // not round it up to 13.
  height.yHeight = 250;
  edit.Perform(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&height));
  EXPECT_EQ(edit.SelAttributes()->Size(), 12);

  // A real colour comes first so that the automatic flag is seen off before clWindowText turns it
  // on.
  edit.SelAttributes()->SetColor(clRed);
  EXPECT_EQ(edit.SelAttributes()->Color(), clRed);
  EXPECT_FALSE(SelectionRecord(edit).dwEffects & CFE_AUTOCOLOR);
  edit.SelAttributes()->SetColor(clWindowText);
  EXPECT_TRUE(SelectionRecord(edit).dwEffects & CFE_AUTOCOLOR);
  edit.SelAttributes()->SetBackColor(clYellow);
  EXPECT_EQ(edit.SelAttributes()->BackColor(), clYellow);
  // The window colour stands for no background of its own: it sets the automatic flag, and
  // BackColor() gives clWindow back.
  edit.SelAttributes()->SetBackColor(clWindow);
  EXPECT_TRUE(SelectionRecord(edit).dwEffects & CFE_AUTOBACKCOLOR);
  EXPECT_EQ(edit.SelAttributes()->BackColor(), clWindow);
}

TEST(QelRichEditAttributes, EffectsOffsetsAndUnderlineKindsReadBackAsSet) {
  ShownEdit shown;
  TQelRichEdit& edit = *shown.edit;
  edit.SetText("one two three");
  edit.SelectAll();
  TQelTextAttributes& attributes = *edit.SelAttributes();
  // utNone comes last, after kinds that do underline, so the loop also shows the underline bit
  // being cleared again.
  for (TUnderlineType type : {utSolid, utWord, utDouble, utDotted, utWave, utNone}) {
    SCOPED_TRACE(int(type));
    attributes.SetUnderlineType(type);
    EXPECT_EQ(attributes.UnderlineType(), type);
    // Style() must agree with the underline kind: the bit is set for every kind but utNone.
    EXPECT_EQ(attributes.Style() & FontStyleBit(fsUnderline), type == utNone ? 0 : FontStyleBit(fsUnderline));
  }
  attributes.SetOffset(3);
  EXPECT_EQ(attributes.Offset(), 3);
  // Offsets are stored in twips as well: 3 points are 60. The negative offset below checks that
  // the sign survives.
  EXPECT_EQ(SelectionRecord(edit).yOffset, 60);
  attributes.SetOffset(-2);
  EXPECT_EQ(attributes.Offset(), -2);
  // Pairs a getter with its setter, so that one loop can take four independent effects through
  // off, on and off.
  struct Effect {
    bool (TQelTextAttributes::*get)() const;
    void (TQelTextAttributes::*set)(bool);
  };
  for (const Effect effect : {Effect{&TQelTextAttributes::Hidden, &TQelTextAttributes::SetHidden},
                              Effect{&TQelTextAttributes::Link, &TQelTextAttributes::SetLink},
                              Effect{&TQelTextAttributes::Disabled, &TQelTextAttributes::SetDisabled},
                              Effect{&TQelTextAttributes::Protected, &TQelTextAttributes::SetProtected}}) {
    // The effect must be off at first; as each one is switched off at the end of its turn, this
    // also shows that setting another did not turn it on.
    EXPECT_FALSE((attributes.*effect.get)());
    (attributes.*effect.set)(true);
    EXPECT_TRUE((attributes.*effect.get)());
    (attributes.*effect.set)(false);
    EXPECT_FALSE((attributes.*effect.get)());
  }
  for (TSubscriptStyle style : {ssSuperscript, ssSubscript, TSubscriptStyle::ssNone}) {
    attributes.SetSubscriptStyle(style);
    EXPECT_EQ(attributes.SubscriptStyle(), style);
  }
}

// Style sets all four effects at once: underlining text that took a format without underline
// (the default text's, or the one new text is given) underlines it, on screen and in rich text.
TEST(QelRichEditAttributes, StyleUnderlinesWhateverFormatCameBefore) {
  // Three ways to leave the text with a format that has no underline: newly inserted text, a copy
  // of the default format, and an underline kind set to none.
  const std::function<void(TQelRichEdit&)> before[] = {
      [](TQelRichEdit& edit) { edit.SetSelText("inserted"); },
      [](TQelRichEdit& edit) { edit.SelAttributes()->Assign(edit.DefAttributes()); },
      [](TQelRichEdit& edit) { edit.SelAttributes()->SetUnderlineType(utNone); },
  };
  for (std::size_t i = 0; i < std::size(before); ++i) {
    SCOPED_TRACE(i);
    // A new edit for each way, so that no format is carried over from the one before.
    ShownEdit shown;
    TQelRichEdit& edit = *shown.edit;
    edit.SetText("some text");
    edit.SelectAll();
    before[i](edit);
    // The step may have replaced the text and moved the selection, so everything is selected again
    // before Style is set.
    edit.SelectAll();
    edit.SelAttributes()->SetStyle(FontStyleBit(fsUnderline) | FontStyleBit(fsItalic));
    EXPECT_EQ(edit.SelAttributes()->Style(), FontStyleBit(fsUnderline) | FontStyleBit(fsItalic));
    EXPECT_EQ(edit.SelAttributes()->UnderlineType(), utSolid);
    TStringStream saved("");
    edit.Lines()->SaveToStream(&saved);
    const QString rtf = QString::fromLatin1(saved.DataString());
    EXPECT_TRUE(rtf.contains(QRegularExpression(QStringLiteral("\\\\ul(?![a-z])")))) << rtf.toStdString();
    // Underline off, then on again: still a plain underline.
    edit.SelAttributes()->SetStyle(0);
    // Clearing the style must not leave an underline kind behind that the next underline would
    // take up: the kind read below is solid again.
    edit.SelAttributes()->SetStyle(FontStyleBit(fsUnderline));
    EXPECT_EQ(edit.SelAttributes()->UnderlineType(), utSolid);
  }
}

TEST(QelRichEditAttributes, ConsistencyNamesWhatTheWholeRangeShares) {
  ShownEdit shown;
  TQelRichEdit& edit = *shown.edit;
  edit.SetText("plain bold");
  // Taken before any formatting, so that the last check can tell whether work on the selection
  // reached the default format.
  const TColor defaultColor = edit.DefAttributes()->Color();
  // "plain " takes positions 0 to 5, so "bold" is 6 to 9.
  edit.SetSelStart(6);
  edit.SetSelLength(4);
  edit.SelAttributes()->SetStyle(FontStyleBit(fsBold));
  edit.SelectAll();
  const TQelConsistentAttributes mixed = edit.SelAttributes()->ConsistentAttributes();
  // Six characters are not bold and four are, so bold drops out of the set, and weight with it;
  // italic, size and face are the same throughout and stay.
  EXPECT_FALSE(mixed.Contains(caBold));
  EXPECT_FALSE(mixed.Contains(caWeight));
  EXPECT_TRUE(mixed.Contains(caItalic));
  EXPECT_TRUE(mixed.Contains(caSize));
  EXPECT_TRUE(mixed.Contains(caFace));
  // The default format reports an empty set, whatever the selection holds.
  EXPECT_TRUE(edit.DefAttributes()->ConsistentAttributes().Empty());
  // The word at the caret: the caret in "bold" reads the word's format.
  edit.SetSelStart(8);
  EXPECT_TRUE(edit.WordAttributes()->Style() & FontStyleBit(fsBold));
  // Nothing is selected here. The colour goes to the whole word around the caret, which the
  // selection of 6 to 9 below then confirms.
  edit.WordAttributes()->SetColor(clBlue);
  edit.SetSelStart(6);
  edit.SetSelLength(4);
  EXPECT_EQ(edit.SelAttributes()->Color(), clBlue);
  // Formatting the selection leaves the default text alone.
  EXPECT_EQ(edit.DefAttributes()->Style(), 0);
  EXPECT_EQ(edit.DefAttributes()->Color(), defaultColor);
}

TEST(QelRichEditAttributes, ProtectedTextAsksBeforeItChanges) {
  ShownEdit shown;
  TQelRichEdit& edit = *shown.edit;
  edit.SetText("keep this");
  edit.SelectAll();
  edit.SelAttributes()->SetProtected(true);
  std::vector<std::pair<int, int>> asked;
  // The handler holds this by reference, so the same handler refuses at first and allows later
  // without being assigned again.
  bool allow = false;
  edit.OnProtectChange = [&](TObject*, int start, int end, bool& allowChange) {
    asked.emplace_back(start, end);
    allowChange = allow;
  };
  edit.SetSelStart(0);
  edit.SetSelLength(4);
  Driver driver;
  driver.focus(&edit);
  // The key would replace the selected "keep", so the handler is asked once, about the range 0 to
  // 4, and its refusal leaves the text as it was.
  driver.type("x");
  EXPECT_EQ(edit.Text(), "keep this");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], std::make_pair(0, 4));
  allow = true;
  driver.type("x");
  // Now allowed, the same key replaces the four characters of "keep" by "x".
  EXPECT_EQ(edit.Text(), "x this");
  // The extended event is asked instead when it is assigned, with the message that met the text.
  UINT message = 0;
  edit.OnProtectChangeEx = [&](TObject*, const TMessage& m, int, int, bool& allowChange) {
    message = m.Msg;
    allowChange = false;
  };
  edit.SelectAll();
  driver.key(VK_DELETE);
  EXPECT_EQ(edit.Text(), "x this");
  // Deleting with the key meets the protected text already at WM_KEYDOWN, and that is the message
  // the handler receives.
  EXPECT_EQ(message, WM_KEYDOWN);
}

TEST(QelRichEditAttributes, ParagraphPropertiesTable) {
  ShownEdit shown;
  TQelRichEdit& edit = *shown.edit;
  edit.SetText("first\r\nsecond");
  edit.SelectAll();
  TQelParaAttributes& paragraph = *edit.Paragraph();
  // Left alignment comes last, so that each value set differs from the one before it and the
  // paragraphs end as they began.
  for (TParaAlignment alignment : {paRightJustify, paCenter, paJustify, paLeftJustify}) {
    paragraph.SetAlignment(alignment);
    EXPECT_EQ(paragraph.Alignment(), alignment);
    PARAFORMAT2 format;
    edit.Perform(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format));
    // The message numbers alignments from 1 (PFA_LEFT), the enumeration from 0, hence the added
    // one.
    EXPECT_EQ(format.wAlignment, alignment + 1);
  }
  // An indent of 4 is too small for a bullet: switching numbering on raises it to 10. The indent
  // of 20 set below is wide enough and stays.
  paragraph.SetLeftIndent(4);
  paragraph.SetNumbering(nsBullet);
  EXPECT_EQ(paragraph.Numbering(), nsBullet);
  EXPECT_EQ(paragraph.LeftIndent(), 10);
  paragraph.SetLeftIndent(20);
  paragraph.SetNumbering(nsArabicNumbers);
  EXPECT_EQ(paragraph.LeftIndent(), 20);
  paragraph.SetNumberingStyle(nsPeriod);
  EXPECT_EQ(paragraph.NumberingStyle(), nsPeriod);
  paragraph.SetNumberingTab(6);
  EXPECT_EQ(paragraph.NumberingTab(), 6);
  // Taking the numbering away also sets the indent back to 0, even though 20 had been set by hand.
  paragraph.SetNumbering(nsNone);
  EXPECT_EQ(paragraph.Numbering(), nsNone);
  EXPECT_EQ(paragraph.LeftIndent(), 0);

  // Tabs are numbered from 0, so setting number 2 where there were none makes three of them.
  paragraph.SetTab(2, 72);
  EXPECT_EQ(paragraph.TabCount(), 3);
  EXPECT_EQ(paragraph.Tab(2), 72);
  paragraph.SetSpaceBefore(6);
  paragraph.SetSpaceAfter(12);
  EXPECT_EQ(paragraph.SpaceBefore(), 6);
  EXPECT_EQ(paragraph.SpaceAfter(), 12);
  // These two rules take a distance of their own, so the rule is set first and must still stand
  // after the spacing is set.
  for (TLineSpacingRule rule : {lsSpecifiedOrMore, lsSpecified}) {
    paragraph.SetLineSpacingRule(rule);
    paragraph.SetLineSpacing(18);
    EXPECT_EQ(paragraph.LineSpacingRule(), rule);
    EXPECT_EQ(paragraph.LineSpacing(), 18);
  }
  paragraph.SetLineSpacingRule(lsDouble);
  EXPECT_EQ(paragraph.LineSpacingRule(), lsDouble);
  paragraph.SetHeadingStyle(2);
  EXPECT_EQ(paragraph.HeadingStyle(), 2);
  // The last turn sets tsNone, which checks that a paragraph can leave the table again.
  for (TParaTableStyle style : {tsTableRow, tsTableCellEnd, tsTableCell, tsNone}) {
    paragraph.SetTableStyle(style);
    EXPECT_EQ(paragraph.TableStyle(), style);
  }
}

// ---- Undo, modified flag, replacing --------------------------------------------------------------

TEST(QelRichEdit, UndoAndRedoTakeBackNamedSteps) {
  ShownEdit shown;
  TQelRichEdit& edit = *shown.edit;
  // The limit a new edit starts with; the undo steps below stay far under it.
  EXPECT_EQ(edit.UndoLimit(), 100);
  Driver driver;
  driver.focus(&edit);
  driver.type("hello");
  EXPECT_TRUE(edit.Modified());
  EXPECT_EQ(edit.UndoName(), unTyping);
  // Deleting opens a step of its own, apart from the typing before it, so there are now two steps
  // to undo.
  driver.key(VK_BACK);
  EXPECT_EQ(edit.UndoName(), unDelete);
  EXPECT_EQ(edit.Text(), "hell");
  edit.Undo();
  EXPECT_EQ(edit.Text(), "hello");
  EXPECT_EQ(edit.RedoName(), unDelete);
  edit.Undo();  // the whole run of typing is one step
  EXPECT_EQ(edit.Text(), "");
  // Both steps are taken back, and the SetText-free start of the edit left nothing else to undo.
  EXPECT_FALSE(edit.CanUndo());
  edit.Redo();
  EXPECT_EQ(edit.Text(), "hello");
  // A moved caret closes the run of typing.
  driver.key(VK_HOME);
  // ">" goes in at the start and "!" at the end, with a caret move between them, so they are two
  // steps and one undo removes "!" alone.
  driver.type(">");
  driver.key(VK_END);
  driver.type("!");
  edit.Undo();
  EXPECT_EQ(edit.Text(), ">hello");
  // Setting the text starts afresh.
  edit.SetText("new");
  // SetText drops the undo steps and clears the modified flag, so a program loading text does not
  // look like a user's edit.
  EXPECT_FALSE(edit.CanUndo());
  EXPECT_FALSE(edit.Modified());
}

TEST(QelRichEdit, ReplacingTheSelectionCanBeUndoneAndSelectsTheNewText) {
  ShownEdit shown;
  TQelRichEdit& edit = *shown.edit;
  edit.SetText("one two");
  edit.SetSelStart(4);
  edit.SetSelLength(3);
  edit.SetSelText("three");
  EXPECT_EQ(edit.Text(), "one three");
  // The replacement starts where "two" stood and has five characters, so the selection is 4 to 9.
  EXPECT_EQ(edit.SelStart(), 4);
  EXPECT_EQ(edit.SelLength(), 5);
  edit.Undo();
  EXPECT_EQ(edit.Text(), "one two");
  // With one step or none kept, a replacement cannot be undone.
  edit.SetUndoLimit(1);
  edit.SelectAll();
  edit.SetSelText("gone");
  EXPECT_FALSE(edit.CanUndo());
}

TEST(QelRichEdit, ModifiedFlagAndMaxLengthOutliveTheWindow) {
  ShownEdit shown;
  TQelRichEdit& edit = *shown.edit;
  EXPECT_EQ(edit.MaxLength(), 0);
  edit.SetText("content");
  EXPECT_FALSE(edit.Modified());
  // Position 7 is the end of "content", so the "!" is appended. Unlike SetText, SetSelText counts
  // as a change and sets the flag.
  edit.SetSelStart(7);
  edit.SetSelText("!");
  EXPECT_TRUE(edit.Modified());
  edit.SetWordWrap(false);  // re-creates the window
  EXPECT_TRUE(edit.Modified());
  EXPECT_EQ(edit.Text(), "content!");
  edit.SetModified(false);
  // The flag is now false while the text differs from what was set, so a cleared flag must be
  // carried over just as a set one was above.
  edit.SetScrollBars(ssVertical);
  EXPECT_FALSE(edit.Modified());
  // The raw message must give the same answer as the property.
  EXPECT_EQ(edit.Perform(EM_GETMODIFY, 0, 0), 0);
}

// ---- Lines and streams -------------------------------------------------------------------------

TEST(QelRichEditLines, LineOperations) {
  ShownEdit shown;
  TQelRichEdit& edit = *shown.edit;
  TStrings& lines = *edit.Lines();
  edit.SetText("a\r\nb\r\n");
  EXPECT_EQ(lines.Count(), 2);  // the empty last line does not count
  // A line far longer than usual must come back whole through lines[0], without being cut at some
  // buffer size.
  const QString longLine(5000, u'x');
  edit.SetText(longLine + "\r\nshort");
  EXPECT_EQ(lines[0], longLine);
  lines.Insert(9, "far");  // no line 8 to follow
  EXPECT_EQ(edit.Text(), longLine + "\r\nshort");
  // The lines are 0 and 1, so index 2 is the first free place and inserting there appends. Index 9
  // above has no line before it and changes nothing.
  lines.Insert(2, "end");
  EXPECT_EQ(lines[2], "end");
  lines.Delete(2);
  // The line break added in front of "end" stays when the line is deleted; the empty line after it
  // does not count, so there are two lines again.
  EXPECT_EQ(edit.Text(), longLine + "\r\nshort\r\n");
  lines.SetStrings(0, "first");
  EXPECT_EQ(lines[0], "first");
  TStringList more;
  more.Add("c");
  more.Add("d");
  // Reset after the edits above, so that the count covers AddStrings alone: adding lines must not
  // report a changed selection.
  shown.selectionChanges = 0;
  lines.AddStrings(&more);
  EXPECT_EQ(shown.selectionChanges, 0);
  // "first" and "short" are followed by "c" and "d", which go in after the line break already at
  // the end, without an empty line between.
  EXPECT_EQ(lines.Count(), 4);
  EXPECT_EQ(lines[3], "d");
}

TEST(QelRichEditLines, StreamsRetryTheOtherFormAndConvertLineEnds) {
  ShownEdit shown;
  TQelRichEdit& edit = *shown.edit;
  // A lone \n and a lone \r each end a line, and Text() gives both back as \r\n.
  Load(edit, "one\ntwo\rthree");
  EXPECT_EQ(edit.Text(), "one\r\ntwo\r\nthree");
  // Plain text given as rich text is read as plain text.
  edit.SetStreamFormat(sfRichText);
  // The text does not begin as rich text, so the reader's first attempt cannot take it and the
  // content is loaded as plain text instead of being refused.
  Load(edit, "not rich");
  EXPECT_EQ(edit.Text(), "not rich");
  Load(edit, "{\\rtf1 {\\b rich}}");
  EXPECT_EQ(edit.Text(), "rich");
  // Plain streams show rich text as written.
  edit.SetStreamFormat(sfPlainText);
  // Here the fallback must not work the other way: with plain text asked for, the braces and
  // control words are content.
  Load(edit, "{\\rtf1 {\\b rich}}");
  EXPECT_EQ(edit.Text(), "{\\rtf1 {\\b rich}}");
  // Rich text the reader refuses leaves the content and the modified flag.
  edit.SetStreamFormat(sfDefault);
  edit.SetText("kept");
  // The "!" makes the edit modified, so the checks after the failed load can tell a kept state
  // from a reset one.
  edit.SetSelStart(4);
  edit.SetSelText("!");
  // 300 groups inside one another are more than the reader accepts, so the load ends in an
  // exception and not in a fallback to plain text.
  const QByteArray deep = "{\\rtf1 " + QByteArray(300, '{') + "x" + QByteArray(300, '}') + "}";
  EXPECT_THROW(Load(edit, deep), EOutOfResources);
  EXPECT_EQ(edit.Text(), "kept!");
  EXPECT_TRUE(edit.Modified());
}

TEST(QelRichEditLines, FilesTakeTheFormOfTheirExtension) {
  ShownEdit shown;
  TQelRichEdit& edit = *shown.edit;
  QTemporaryDir dir;
  // The extension is in capitals, so this also checks that it is matched without regard to case.
  const QString text = dir.filePath("x.TXT");
  QFile file(text);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The content looks like rich text, so it shows whether the extension or the content decides.
  // Its final \n is read as \r\n.
  file.write("{\\rtf1 as written}\n");
  file.close();
  edit.Lines()->LoadFromFile(text);
  EXPECT_EQ(edit.Text(), "{\\rtf1 as written}\r\n");
  // Rich text files are written and read as rich text.
  edit.SetText("bold");
  edit.SelectAll();
  edit.SelAttributes()->SetStyle(FontStyleBit(fsBold));
  const QString rich = dir.filePath("y.rtf");
  edit.Lines()->SaveToFile(rich);
  // Emptied first, so that the text and the bold checked below can only have come from the file.
  edit.Clear();
  edit.Lines()->LoadFromFile(rich);
  EXPECT_EQ(edit.Text(), "bold");
  edit.SelectAll();
  EXPECT_EQ(edit.SelAttributes()->Style(), FontStyleBit(fsBold));
  // The latest registration of an extension wins.
  RegisterConversionFormat("qre", true, MakeConversion<TOEMConversion>);
  // The same extension in other capitals replaces the first registration. The saved file starts
  // with {\rtf, so it was written by this one.
  RegisterConversionFormat("QRE", false, MakeConversion<TConversion>);
  const QString mine = dir.filePath("z.qre");
  edit.Lines()->SaveToFile(mine);
  QFile saved(mine);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_TRUE(saved.readAll().startsWith("{\\rtf"));
}

// ---- Find and replace -------------------------------------------------------------------------

TEST(QelRichEditFind, FindTextOptions) {
  ShownEdit shown;
  TQelRichEdit& edit = *shown.edit;
  edit.SetText("Cat scatter cat\r\ncat");
  // The positions the cases refer to are "Cat" at 0, "scatter" at 4 with a hit at 5, "cat" at 12
  // and, after one position for the line break, "cat" at 16.
  const int all = edit.GetTextLen();
  // Options, the range as start and length, and the position expected, with -1 for no hit. A
  // backward search gives the last hit inside the range: with length 15 the hit at 12 ends exactly
  // at 15 and still fits.
  struct Case {
    TRichSearchTypes options;
    int start, length, found;
  } cases[] = {
      {{}, 0, all, 0},
      {{stMatchCase}, 0, all, 5},  // in "scatter"
      {{stWholeWord}, 1, all, 12},
      {{stBackward}, 0, all, 16},
      {{stBackward}, 0, 15, 12},
      {{stBackward, stWholeWord}, 0, 11, 0},
      {{stWholeWord, stMatchCase}, 0, all, 12},
      {{}, 13, 3, -1},  // the hit would run past the range
  };
  for (const Case& c : cases) {
    // Puts start and length in one number for the failure message: start 13 and length 3 show as
    // 13003.
    SCOPED_TRACE(c.start * 1000 + c.length);
    EXPECT_EQ(edit.FindText("cat", c.start, c.length, c.options), c.found);
  }
  // Starting at 1 passes over "Cat" at 0, so the first hit is the one inside "scatter", and it
  // becomes the selection.
  EXPECT_EQ(edit.FindText("cat", 1, all, {stSetSelection}), 5);
  EXPECT_EQ(edit.SelStart(), 5);
  EXPECT_EQ(edit.SelLength(), 3);
}

// A selection made with ScrollCaret, a hit found with stSetSelection and the caret moved by keys
// come into view; the scroll bar and the wheel move the text.
TEST(QelRichEdit, SelectionsScrollIntoViewWhenAsked) {
  ShownEdit shown;
  TQelRichEdit& edit = *shown.edit;
  QStringList lines;
  // Sixty lines are more than the view holds, so there is something to scroll.
  for (int i = 0; i < 60; ++i) lines << QStringLiteral("line %1").arg(i);
  edit.SetText(lines.join("\r\n"));
  Driver driver;
  // Lets waiting events run first, so that layout and scroll range are settled before the scroll
  // position is read.
  driver.pump();
  const auto scroll = [&] { return edit.ScrollBarValues(SB_VERT).Pos(); };
  // The caret counts as shown when its top and the ten pixels below it lie inside the client area.
  const auto caretShown = [&] {
    const TPoint caret = edit.CaretPos();
    return caret.Y >= 0 && caret.Y + 10 <= edit.ClientHeight();
  };
  const int line50 = edit.GetLineIndex(50);
  edit.SetSelection(line50, line50 + 4, false);
  EXPECT_EQ(scroll(), 0);
  EXPECT_EQ(edit.GetSelection().cpMin, line50);
  EXPECT_EQ(edit.GetSelection().cpMax, line50 + 4);
  edit.SetSelection(line50, line50 + 4, true);
  EXPECT_GT(scroll(), 0);
  EXPECT_TRUE(caretShown());
  const int scrolled = scroll();
  edit.SetSelection(line50, line50, true);  // already shown: nothing moves
  EXPECT_EQ(scroll(), scrolled);

  EXPECT_EQ(edit.FindText("line 3", 0, edit.GetTextLen(), {stSetSelection, stWholeWord}), edit.GetLineIndex(3));
  EXPECT_TRUE(caretShown());
  EXPECT_NEAR(edit.CaretPos().Y, 0, 1) << "the hit above the view comes to its top";

  driver.focus(&edit);
  edit.SetSelection(0, 0, true);
  EXPECT_EQ(scroll(), 0);
  for (int i = 0; i < 40; ++i) driver.key(VK_DOWN);
  EXPECT_EQ(edit.LineFromChar(edit.SelStart()), 40);
  EXPECT_TRUE(caretShown());

  const int before = scroll();
  driver.scroll(&edit, SB_VERT, SB_LINEUP);
  EXPECT_LT(scroll(), before);
  // A turn of -120 is one wheel notch downwards. The position is compared with the one before the
  // line up, so the notch must move the text by more than that one line.
  driver.wheel(&edit, 50, 50, -120);
  EXPECT_GT(scroll(), before);
  driver.scroll(&edit, SB_VERT, SB_TOP);
  EXPECT_EQ(scroll(), 0);
}

// A long text scrolled part of the way down shows the links of every line in view as links: the
// paragraphs whose links are looked up are found by their height, at the view's top and bottom.
TEST(QelRichEdit, AScrolledTextShowsTheLinksOfEveryLineInView) {
  ShownEdit shown;
  TQelRichEdit& edit = *shown.edit;
  edit.SetAutoURLDetect(true);
  QStringList lines;
  // Each line is a link and nothing else, so any line painted without link colour shows as a gap.
  for (int i = 0; i < 300; ++i) lines << QStringLiteral("www.example.com/%1").arg(i);
  edit.SetText(lines.join("\r\n"));
  Driver driver;
  // Seven pages and one line down leave paragraphs both above and below the view, so its first and
  // last paragraphs have to be found from the scroll position.
  for (int page = 0; page < 7; ++page) driver.scroll(&edit, SB_VERT, SB_PAGEDOWN);
  driver.scroll(&edit, SB_VERT, SB_LINEDOWN);
  driver.pump();
  ASSERT_GT(edit.ScrollBarValues(SB_VERT).Pos(), 0);
  QImage image(edit.Width(), edit.Height(), QImage::Format_RGB32);
  image.fill(Qt::white);
  // Paints into an image, where the pixels can be examined without a screen.
  edit.PaintTo(image, 0, 0);
  // Bands shorter than a line: each holds link ink of one line at least, down to the last whole
  // line.
  constexpr int kBand = 12;
  // Stops while more than two bands are left, as the last line may be cut off. With a client
  // height of 100 the bands start at 2, 14 and so on up to 74.
  for (int top = 2; top + 2 * kBand < edit.ClientHeight(); top += kBand) {
    bool blue = false;
    for (int y = top; y < top + kBand && !blue; ++y)
      for (int x = 0; x < 120 && !blue; ++x) {
        const QColor pixel = image.pixelColor(x, y);
        // Link ink is strong in blue and weak in red and green. The white ground is strong in all
        // three, so it does not count.
        blue = pixel.blue() > 150 && pixel.red() < 100 && pixel.green() < 100;
      }
    EXPECT_TRUE(blue) << "no link shown between y " << top << " and " << top + kBand;
  }
}

// The flag values of the Windows find and replace dialogs, combined to stand for a pressed button
// and its options.
constexpr std::uint32_t kDown = 0x1, kFindNext = 0x8, kReplace = 0x10, kReplaceAll = 0x20, kTerm = 0x40;

TEST(QelRichEditFind, DialogsFindReplaceAndReportWhatIsNotFound) {
  ShownEdit shown;
  TQelRichEdit& edit = *shown.edit;
  // The three hits are at 0, 10 and 19.
  edit.SetText("red green red blue red");
  QStringList notFound;
  edit.OnTextNotFound = [&](TObject*, const QString& text) { notFound << text; };
  ASSERT_TRUE(edit.FindDialog("red"));
  // The number of the dialog just opened; the calls below use it to act as that dialog's user.
  const int find = CommonDialogService().LastFind();
  ASSERT_NE(find, 0);
  // The search begins at the caret, which is at 0, so the first hit is the word right there. The
  // two FindNext calls then reach 10 and 19.
  CommonDialogService().FindAction(find, {kDown | kFindNext, "red", ""});
  EXPECT_EQ(edit.SelStart(), 0);
  EXPECT_TRUE(edit.CanFindNext());
  EXPECT_TRUE(edit.FindNext());
  EXPECT_EQ(edit.SelStart(), 10);
  EXPECT_TRUE(edit.FindNext());
  EXPECT_FALSE(edit.FindNext());
  // The third FindNext finds nothing more and reports the text once.
  EXPECT_EQ(notFound, QStringList{"red"});

  ASSERT_TRUE(edit.ReplaceDialog("red", "pink"));
  const int replace = CommonDialogService().LastFind();
  // Replace acts on a selection that matches, so the first "red" is selected beforehand.
  edit.SetSelStart(0);
  edit.SetSelLength(3);
  CommonDialogService().FindAction(replace, {kDown | kReplace, "red", "pink"});
  EXPECT_EQ(edit.Text(), "pink green red blue red");
  // "pink" is one character longer than "red", so the second hit has moved from 10 to 11.
  EXPECT_EQ(edit.SelStart(), 11);  // the next one found
  CommonDialogService().FindAction(replace, {kDown | kReplaceAll, "red", "pink"});
  EXPECT_EQ(edit.Text(), "pink green pink blue pink");
  // Replacing all runs out of hits by its nature, so it adds no report to the one from FindNext.
  EXPECT_EQ(notFound, QStringList{"red"});
  TQelFindDialog* closed = nullptr;
  edit.OnCloseFindDialog = [&](TObject*, TQelFindDialog* dialog) { closed = dialog; };
  // Closing the dialog calls the event and also ends the search, so there is no next hit to ask
  // for.
  CommonDialogService().FindAction(replace, {kDown | kTerm, "red", "pink"});
  EXPECT_NE(closed, nullptr);
  EXPECT_FALSE(edit.CanFindNext());
}

// ---- Links and the menu -----------------------------------------------------------------------

TEST(QelRichEdit, LinksClickOnlyForPressAndReleaseOfOneButton) {
  ShownEdit shown;
  TQelRichEdit& edit = *shown.edit;
  edit.SetText("see https://example.org/a now");
  std::vector<std::pair<QString, TMouseButton>> clicks;
  edit.OnURLClick = [&](TObject*, const QString& url, TMouseButton button) { clicks.emplace_back(url, button); };
  const int x = edit.CaretPos().X;  // caret at 0
  edit.SetSelStart(8);
  // The link starts at 4, so position 8 lies inside it. A few pixels right and down from the caret
  // put the point on a character.
  const TPoint inLink{edit.CaretPos().X + 2, edit.CaretPos().Y + 4};
  edit.SetSelStart(0);
  Driver driver;
  // Pressed with one button and released with the other, the link must not count as clicked.
  driver.press(&edit, inLink.X, inLink.Y, mbLeft);
  driver.release(&edit, inLink.X, inLink.Y, mbRight);
  EXPECT_TRUE(clicks.empty());
  driver.click(&edit, inLink.X, inLink.Y, mbLeft);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].first, "https://example.org/a");
  EXPECT_EQ(clicks[0].second, mbLeft);
  // "see" is ordinary text so far, so the count stays at 1. The same point is clicked again below,
  // once it has the link effect.
  driver.click(&edit, x + 2, inLink.Y, mbLeft);  // on "see"
  EXPECT_EQ(clicks.size(), 1u);
  // Without detection plain text is no link; text with the link effect is.
  edit.SetAutoURLDetect(false);
  driver.click(&edit, inLink.X, inLink.Y, mbLeft);
  EXPECT_EQ(clicks.size(), 1u);
  edit.SetSelStart(0);
  edit.SetSelLength(3);
  edit.SelAttributes()->SetLink(true);
  driver.click(&edit, x + 2, inLink.Y, mbLeft);
  ASSERT_EQ(clicks.size(), 2u);
  // A link made by the effect has no address of its own here: the event receives its text.
  EXPECT_EQ(clicks[1].first, "see");
}

TEST(QelRichEdit, MenuEnablesWhatTheStateAllows) {
  ShownEdit shown;
  TQelRichEdit& edit = *shown.edit;
  TPopupRichMenu& menu = *edit.RichMenu();
  int items = 0;
  // Separator lines are left out of the count, so 11 is the number of commands, with tags 0 to 10.
  for (int i = 0; i < menu.Items()->Count(); ++i) items += menu.Items()->Items(i)->IsLine() ? 0 : 1;
  EXPECT_EQ(items, 11);
  EXPECT_EQ(menu.Item(0)->Caption(), LoadResString(SUndoMenuCaption));
  EXPECT_EQ(menu.Item(10)->Caption(), LoadResString(SInsertObjectMenuCaption));
  // Text left on the clipboard by an earlier test would enable item 3, which the table expects
  // disabled.
  Clipboard()->Clear();
  // The flags are indexed by item tag. Of the rows, the empty text enables items 8 and 10, any
  // text adds 5 and 9, and a selection adds 1, 2, 4, 6 and 7.
  struct State {
    QString text;
    int selLength;
    bool enabled[11];
  } states[] = {
      {"", 0, {false, false, false, false, false, false, false, false, true, false, true}},
      {"words", 0, {false, false, false, false, false, true, false, false, true, true, true}},
      {"words", 3, {false, true, true, false, true, true, true, true, true, true, true}},
  };
  for (const State& state : states) {
    edit.SetText(state.text);
    edit.SetSelLength(state.selLength);
    // Works out the enabled state from the edit as it is now, so it has to follow the changes of
    // text and selection.
    menu.Init();
    for (int tag = 0; tag < 11; ++tag) {
      SCOPED_TRACE(state.selLength * 100 + tag);
      EXPECT_EQ(menu.Item(tag)->Enabled(), state.enabled[tag]);
    }
  }
  edit.CopyToClipboard();
  // The copy put something on the clipboard, and after a new Init item 3 is enabled.
  menu.Init();
  EXPECT_TRUE(menu.Item(3)->Enabled());
  // Superscript through the menu.
  menu.Item(6)->Click();
  EXPECT_EQ(edit.SelAttributes()->SubscriptStyle(), ssSuperscript);
  // The click made a step that can be undone, but the items keep their old state until Init runs
  // again.
  EXPECT_TRUE(menu.Item(0)->Enabled() == false);
  menu.Init();
  EXPECT_TRUE(menu.Item(0)->Enabled());
  EXPECT_FALSE(edit.PasteSpecialDialog());
}

}  // namespace
}  // namespace qel

namespace qel {
namespace {

// Each attribute set on its own word survives writing rich text and reading it back.
TEST(QelRichEditAttributes, EveryAttributeSurvivesRichText) {
  // The name is also the word in the text that gets the attribute. The check must hold for the
  // changed word and fail for default text, as both are tested.
  struct Case {
    const char* name;
    std::function<void(TQelTextAttributes&)> set;
    std::function<bool(TQelTextAttributes&)> check;
  };
  const Case cases[] = {
      {"bold", [](auto& a) { a.SetStyle(FontStyleBit(fsBold)); }, [](auto& a) { return a.Style() == FontStyleBit(fsBold); }},
      {"size", [](auto& a) { a.SetSize(15); }, [](auto& a) { return a.Size() == 15; }},
      {"face", [](auto& a) { a.SetName("Courier New"); }, [](auto& a) { return a.Name() == "Courier New"; }},
      {"colour", [](auto& a) { a.SetColor(clRed); }, [](auto& a) { return a.Color() == clRed; }},
      {"back", [](auto& a) { a.SetBackColor(clYellow); }, [](auto& a) { return a.BackColor() == clYellow; }},
      {"word", [](auto& a) { a.SetUnderlineType(utWord); }, [](auto& a) { return a.UnderlineType() == utWord; }},
      {"double", [](auto& a) { a.SetUnderlineType(utDouble); }, [](auto& a) { return a.UnderlineType() == utDouble; }},
      {"dotted", [](auto& a) { a.SetUnderlineType(utDotted); }, [](auto& a) { return a.UnderlineType() == utDotted; }},
      {"wave", [](auto& a) { a.SetUnderlineType(utWave); }, [](auto& a) { return a.UnderlineType() == utWave; }},
      {"up", [](auto& a) { a.SetOffset(4); }, [](auto& a) { return a.Offset() == 4; }},
      {"down", [](auto& a) { a.SetOffset(-3); }, [](auto& a) { return a.Offset() == -3; }},
      {"super", [](auto& a) { a.SetSubscriptStyle(ssSuperscript); }, [](auto& a) { return a.SubscriptStyle() == ssSuperscript; }},
      {"sub", [](auto& a) { a.SetSubscriptStyle(ssSubscript); }, [](auto& a) { return a.SubscriptStyle() == ssSubscript; }},
      {"protect", [](auto& a) { a.SetProtected(true); }, [](auto& a) { return a.Protected(); }},
      {"hidden", [](auto& a) { a.SetHidden(true); }, [](auto& a) { return a.Hidden(); }},
      {"link", [](auto& a) { a.SetLink(true); }, [](auto& a) { return a.Link(); }},
      {"fixed", [](auto& a) { a.SetPitch(fpFixed); }, [](auto& a) { return a.Pitch() == fpFixed; }},
      {"variable", [](auto& a) { a.SetPitch(fpVariable); }, [](auto& a) { return a.Pitch() == fpVariable; }},
      {"disabled", [](auto& a) { a.SetDisabled(true); }, [](auto& a) { return a.Disabled(); }},
      {"author", [](auto& a) { a.SetRevAuthorIndex(2); }, [](auto& a) { return a.RevAuthorIndex() == 2; }},
  };
  ShownEdit shown;
  TQelRichEdit& edit = *shown.edit;
  QStringList words;
  for (const Case& c : cases) words << c.name;
  edit.SetText(words.join(' ') + " end");
  int at = 0;
  for (const Case& c : cases) {
    edit.SetSelStart(at);
    edit.SetSelLength(int(strlen(c.name)));
    c.set(*edit.SelAttributes());
    // One more than the word's length, for the space: "bold" is at 0 and "size" at 5.
    at += int(strlen(c.name)) + 1;
  }
  TMemoryStream stream;
  edit.Lines()->SaveToStream(&stream);
  TQelRichEdit other(nullptr);
  // Saving leaves the stream at its end, so without going back to 0 the load would find nothing to
  // read.
  stream.SetPosition(0);
  other.Lines()->LoadFromStream(&stream);
  EXPECT_EQ(other.Text(), edit.Text());
  at = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    other.SetSelStart(at);
    other.SetSelLength(int(strlen(c.name)));
    EXPECT_TRUE(c.check(*other.SelAttributes()));
    // The space after the word has none of it.
    other.SetSelStart(at + int(strlen(c.name)));
    other.SetSelLength(1);
    // An attribute that ran on past its word when written or read would show here: "bold" covers 0
    // to 3, so the space at 4 must not be bold.
    EXPECT_FALSE(c.check(*other.SelAttributes()));
    at += int(strlen(c.name)) + 1;
  }
}

}  // namespace
}  // namespace qel

namespace qel {
namespace {

// Paragraph formats, numbering among them, survive writing rich text and reading it back.
TEST(QelRichEditAttributes, ParagraphsSurviveRichText) {
  ShownEdit shown;
  TQelRichEdit& edit = *shown.edit;
  edit.SetText("bullet\r\nnumber\r\nroman\r\nplain");
  TQelParaAttributes& paragraph = *edit.Paragraph();
  // A caret is enough for paragraph formats. With one position to a line break the paragraphs
  // start at 0, 7, 14 and 20, so 8, 15 and 22 fall inside the second, third and fourth.
  edit.SetSelStart(0);
  paragraph.SetNumbering(nsBullet);
  edit.SetSelStart(8);
  paragraph.SetNumbering(nsArabicNumbers);
  paragraph.SetNumberingStyle(nsPeriod);
  paragraph.SetNumberingTab(9);
  edit.SetSelStart(15);
  paragraph.SetNumbering(nsUpCaseRoman);
  paragraph.SetNumberingStyle(nsEnclosed);
  edit.SetSelStart(22);
  paragraph.SetAlignment(paRightJustify);
  paragraph.SetSpaceBefore(6);
  paragraph.SetHeadingStyle(2);
  TMemoryStream stream;
  edit.Lines()->SaveToStream(&stream);
  TQelRichEdit other(nullptr);
  stream.SetPosition(0);
  other.Lines()->LoadFromStream(&stream);
  EXPECT_EQ(other.Text(), edit.Text());
  // What is expected at each caret position. The number style is compared for the two numbered
  // rows; for the bullet and the plain paragraph that column is a filler.
  struct Row {
    int at;
    TQelNumbering numbering;
    TQelNumberingStyle style;
    int tab;
  } rows[] = {{0, nsBullet, nsParenthesis, 0}, {8, nsArabicNumbers, nsPeriod, 9},
              {15, nsUpCaseRoman, nsEnclosed, 0}, {22, nsNone, nsParenthesis, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.at);
    other.SetSelStart(row.at);
    EXPECT_EQ(other.Paragraph()->Numbering(), row.numbering);
    if (row.numbering != nsBullet && row.numbering != nsNone) {
      EXPECT_EQ(other.Paragraph()->NumberingStyle(), row.style);
    }
    EXPECT_EQ(other.Paragraph()->NumberingTab(), row.tab);
    // Nobody set an indent here: 10 is what switching numbering on gave, and it must come back
    // from the file too.
    EXPECT_EQ(other.Paragraph()->LeftIndent(), row.numbering == nsNone ? 0 : 10);
  }
  EXPECT_EQ(other.Paragraph()->Alignment(), paRightJustify);
  EXPECT_EQ(other.Paragraph()->SpaceBefore(), 6);
  EXPECT_EQ(other.Paragraph()->HeadingStyle(), 2);
}

// Saved bullets and numbers are lists as word processors read them, and show in a program that
// reads rich text without numbering of its own: a real bullet character and each paragraph's
// number, as the control draws them, stand before the paragraphs' text. Reading the file back
// gives the paragraphs, numbered, and no more text.
TEST(QelRichEditAttributes, SavedBulletsAndNumbersShowInOtherPrograms) {
  ShownEdit shown;
  TQelRichEdit& edit = *shown.edit;
  edit.SetText("first item\r\nsecond item\r\nstep one\r\nstep two\r\nthe end");
  TQelParaAttributes& paragraph = *edit.Paragraph();
  // The second item starts at 11, so a selection from 0 to 12 reaches both bullet paragraphs.
  edit.SetSelection(0, 12, false);
  paragraph.SetNumbering(nsBullet);
  // "step one" starts at 23 and "step two" at 32. A selection that ends at the start of "step two"
  // still numbers it.
  edit.SetSelection(23, 32, false);
  paragraph.SetNumbering(nsArabicNumbers);
  paragraph.SetNumberingStyle(nsPeriod);
  QTemporaryDir dir;
  const QString file = dir.filePath("list.rtf");
  edit.Lines()->SaveToFile(file);
  TQelRichEdit other(nullptr);
  other.Lines()->LoadFromFile(file);
  EXPECT_EQ(other.Text(), edit.Text());
  other.SetSelStart(12);
  EXPECT_EQ(other.Paragraph()->Numbering(), nsBullet);
  other.SetSelStart(32);
  EXPECT_EQ(other.Paragraph()->Numbering(), nsArabicNumbers);
  // Word processors take the lists from the list table: a bullet list and a list numbered "1.",
  // each named by its paragraphs.
  QFile saved(file);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QByteArray rtf = saved.readAll();
  // In RTF, number format 23 is a bullet, and '01 says that the label is one character long:
  // U+2022.
  EXPECT_TRUE(rtf.contains("\\levelnfc23\\") && rtf.contains("{\\leveltext\\'01\\u8226 ?;}"));
  // Format 0 is Arabic numbers. The label is two characters long: '00 is the place of the number,
  // followed by the full stop.
  EXPECT_TRUE(rtf.contains("\\levelnfc0\\") && rtf.contains("{\\leveltext\\'02\\'00.;}"));
  // Both bullet paragraphs name list 1 at its first level, and both numbered ones list 2.
  EXPECT_EQ(rtf.count("\\ls1\\ilvl0"), 2);
  EXPECT_EQ(rtf.count("\\ls2\\ilvl0"), 2);

  const QString unrtf = QStringLiteral("/usr/bin/unrtf");
  // The skip comes after the checks of the file itself, so those run even where unrtf is missing.
  if (!QFile::exists(unrtf)) GTEST_SKIP() << "unrtf is not installed";
  QProcess reader;
  reader.start(unrtf, {QStringLiteral("--html"), file});
  ASSERT_TRUE(reader.waitForFinished(60000));
  ASSERT_EQ(reader.exitCode(), 0);
  // The text as shown, without the markup and the spaces of the tab after each number.
  QString shownText = QString::fromUtf8(reader.readAllStandardOutput());
  // Starts at the body, so that a title or other head text is not taken for text of the document.
  shownText = shownText.mid(shownText.indexOf("<body>"));
  // Removes tags, line ends and non-breaking spaces but leaves other entities, which is why the
  // bullets still read "&bull;" below.
  shownText.remove(QRegularExpression("<[^>]*>|\\n|&nbsp;"));
  EXPECT_EQ(shownText, "&bull;first item&bull;second item1.step one2.step twothe end");
}

// Lists that word processors wrote load as the control's bullets and numbers, each item without
// the label written before it for readers that do not number. The list-table files were written
// by LibreOffice from HTML lists; list-pn.rtf, in the older numbering (\pn, {\pntext}) that no
// program at hand writes, was typed as programs of that numbering write it.
TEST(QelRichEditAttributes, ListsOfWordProcessorsLoadAsBulletsAndNumbers) {
  // One paragraph expected after loading. A null label means that the shown number is not compared
  // for that paragraph.
  struct Item {
    const char* text;
    TQelNumbering numbering;
    TQelNumberingStyle style;  // of numbers only
    const char* label;         // the number shown, where the control shows the file's
  };
  const std::vector<Item> bullets = [] {
    // A heading, ten bullets and an end line: twelve paragraphs, of which the first and last must
    // stay outside the list.
    std::vector<Item> items = {{"Shopping", nsNone, nsSimple, nullptr}};
    for (const char* text : {"Apples", "Bread", "Cheese", "Dates", "Eggs", "Flour", "Grapes", "Honey", "Ice", "Jam"})
      items.push_back({text, nsBullet, nsSimple, nullptr});
    items.push_back({"End", nsNone, nsSimple, nullptr});
    return items;
  }();
  // The lettered entries lie one level deeper in the file, so the list has to change from numbers
  // to letters and back.
  const std::vector<Item> numbers = {{"Steps", nsNone, nsSimple, nullptr},
                                     {"Open the box", nsArabicNumbers, nsPeriod, "1."},
                                     {"Take out the parts", nsArabicNumbers, nsPeriod, "2."},
                                     {"the frame", nsLoCaseLetter, nsPeriod, "a."},
                                     {"the wheels", nsLoCaseLetter, nsPeriod, "b."},
                                     {"Build it", nsArabicNumbers, nsPeriod, nullptr},
                                     {"Fourth", nsUpCaseRoman, nsPeriod, nullptr},
                                     {"Fifth", nsUpCaseRoman, nsPeriod, nullptr},
                                     {"Done", nsNone, nsSimple, nullptr}};
  // The enclosed style puts the letter in brackets, hence the labels "(a)" and "(b)".
  const std::vector<Item> older = {{"Shopping", nsNone, nsSimple, nullptr},
                                   {"Apples", nsBullet, nsSimple, nullptr},
                                   {"Bread", nsBullet, nsSimple, nullptr},
                                   {"Steps", nsNone, nsSimple, nullptr},
                                   {"Open the box", nsArabicNumbers, nsPeriod, "1."},
                                   {"Build it", nsArabicNumbers, nsPeriod, "2."},
                                   {"the frame", nsLoCaseLetter, nsEnclosed, "(a)"},
                                   {"the wheels", nsLoCaseLetter, nsEnclosed, "(b)"},
                                   {"Done", nsNone, nsSimple, nullptr}};
  const std::pair<const char*, const std::vector<Item>*> files[] = {
      {"list-bullets-libreoffice.rtf", &bullets}, {"list-numbers-libreoffice.rtf", &numbers}, {"list-pn.rtf", &older}};
  for (const auto& [name, items] : files) {
    SCOPED_TRACE(name);
    TQelRichEdit edit(nullptr);
    edit.Lines()->LoadFromFile(QStringLiteral(QEL_TEST_DATA "/rtf/") + name);
    // Stops this test on a wrong count, as the loop below reads one line for each item. A label
    // loaded as a line of its own would show here.
    ASSERT_EQ(edit.Lines()->Count(), int(items->size()));
    for (int i = 0; i < int(items->size()); ++i) {
      const Item& item = (*items)[std::size_t(i)];
      SCOPED_TRACE(item.text);
      // The text must match exactly, so a label left in front of it, such as "1." or a bullet,
      // fails here.
      EXPECT_EQ(edit.Lines()->Strings(i), item.text);
      // Line i and paragraph i are taken to be the same, and the paragraph's position serves as
      // the edit's caret position.
      const QTextBlock block = edit.Document().findBlockByNumber(i);
      edit.SetSelStart(block.position());
      EXPECT_EQ(edit.Paragraph()->Numbering(), item.numbering);
      // Relies on the order of the enumeration, where nsNone and nsBullet come before the kinds
      // that have a number style.
      if (item.numbering > nsBullet) {
        EXPECT_EQ(edit.Paragraph()->NumberingStyle(), item.style);
      }
      if (item.label) {
        // A paragraph in no list gives an empty string, which fails against the label and does not
        // crash the test.
        EXPECT_EQ(block.textList() ? block.textList()->itemText(block) : QString(), item.label);
      }
    }
  }
}

// Table styles go out as a table row other programs show (a row definition with one cell border
// per cell, cells ended by \cell, the row by \row) and come back as they were; a row written by
// another program reads as paragraphs that end cells and one that ends the row.
TEST(QelRichEditAttributes, TableStylesSurviveRichText) {
  ShownEdit shown;
  TQelRichEdit& edit = *shown.edit;
  // The empty fourth line is the paragraph that ends the row; "after" stands outside the table.
  edit.SetText("first line\r\ncell one\r\ncell two\r\n\r\nafter");
  // The first cell holds two paragraphs: "first line" is inside it and "cell one" ends it. "cell
  // two" is the second cell.
  const TParaTableStyle styles[] = {tsTableCell, tsTableCellEnd, tsTableCellEnd, tsTableRow, tsNone};
  for (int line = 0; line < 5; ++line) {
    // The message gives the position of the line's first character, which puts the caret in the
    // paragraph to be formatted.
    edit.SetSelStart(edit.Perform(EM_LINEINDEX, WPARAM(line), 0));
    edit.Paragraph()->SetTableStyle(styles[line]);
  }
  TMemoryStream stream;
  edit.Lines()->SaveToStream(&stream);
  const QByteArray rtf = stream.ToByteArray();
  EXPECT_EQ(rtf.count("\\trowd"), 1);
  EXPECT_EQ(rtf.count("\\cellx"), 2);
  // Three cell paragraphs and the row end are marked as in the table, the last line is not: four
  // marks for five lines.
  EXPECT_EQ(rtf.count("\\intbl"), 4);
  // The line end belongs to the search text, so that \cellx is not counted as a cell's end.
  EXPECT_EQ(rtf.count("\\cell\r\n"), 2);
  EXPECT_EQ(rtf.count("\\row\r\n"), 1);
  TQelRichEdit other(nullptr);
  stream.SetPosition(0);
  other.Lines()->LoadFromStream(&stream);
  EXPECT_EQ(other.Text(), edit.Text());
  for (int line = 0; line < 5; ++line) {
    SCOPED_TRACE(line);
    other.SetSelStart(other.Perform(EM_LINEINDEX, WPARAM(line), 0));
    EXPECT_EQ(other.Paragraph()->TableStyle(), styles[line]);
  }

  // \pard without \intbl leaves the table, so the \cell after "x" ends no cell and is read as a
  // tab.
  Load(other, "{\\rtf1\\trowd\\cellx1000\\cellx2000\\pard\\intbl a\\cell b\\cell\\row\\pard x\\cell after\\par}");
  EXPECT_EQ(other.Text(), "a\r\nb\r\n\r\nx\tafter");
  // One style for each of the four lines: "a" and "b" end their cells, the empty line ends the
  // row, and the line with the tab is ordinary text.
  const TParaTableStyle read[] = {tsTableCellEnd, tsTableCellEnd, tsTableRow, tsNone};
  for (int line = 0; line < 4; ++line) {
    SCOPED_TRACE(line);
    other.SetSelStart(other.Perform(EM_LINEINDEX, WPARAM(line), 0));
    EXPECT_EQ(other.Paragraph()->TableStyle(), read[line]);
  }
}

}  // namespace
}  // namespace qel

namespace qel {
namespace {

// A copy offers rich text in both of its clipboard formats; a paste takes either.
TEST(QelRichEdit, RichTextGoesThroughBothClipboardFormats) {
  ShownEdit shown;
  TQelRichEdit& edit = *shown.edit;
  edit.SetText("bold words");
  edit.SetSelStart(0);
  edit.SetSelLength(4);
  edit.SelAttributes()->SetStyle(FontStyleBit(fsBold));
  edit.CopyToClipboard();
  const TClipboardFormat withObjects = RegisterClipboardFormat("Rich Text Format");
  const TClipboardFormat withoutObjects = RegisterClipboardFormat("Rich Text Format Without Objects");
  ASSERT_TRUE(Clipboard()->HasFormat(withObjects));
  ASSERT_TRUE(Clipboard()->HasFormat(withoutObjects));
  // The bytes are kept because the clipboard is cleared next. Put back under this one format, they
  // show that a paste does not need the other.
  const QByteArray rich = Clipboard()->GetBuffer(withoutObjects);
  // Clear and SetBuffer stand between Open and Close, so they form one change of the clipboard.
  Clipboard()->Open();
  Clipboard()->Clear();
  Clipboard()->SetBuffer(withoutObjects, rich);
  Clipboard()->Close();
  EXPECT_TRUE(edit.CanPaste());
  edit.SetSelStart(edit.GetTextLen());
  edit.PasteFromClipboard();
  EXPECT_EQ(edit.Text(), "bold wordsbold");
  // The pasted word follows the ten characters of "bold words", so it is 10 to 13, and its bold
  // can only have come with the paste.
  edit.SetSelStart(10);
  edit.SetSelLength(4);
  EXPECT_EQ(edit.SelAttributes()->Style(), FontStyleBit(fsBold));
}

// Rich text travels under text/rtf too, the type other desktop programs use: a copy offers it
// beside text/plain and the control's own formats, and rich text other programs put there alone
// pastes with its formatting.
TEST(QelRichEdit, RichTextTravelsAsTextRtfBetweenPrograms) {
  ShownEdit shown;
  TQelRichEdit& edit = *shown.edit;
  edit.SetText("bold words");
  edit.SetSelection(0, 4, false);
  edit.SelAttributes()->SetStyle(FontStyleBit(fsBold));
  edit.CopyToClipboard();
  const QMimeData* offered = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(offered, nullptr);
  EXPECT_EQ(offered->text(), "bold");
  // text/rtf and the control's own format must carry the same bytes.
  EXPECT_EQ(offered->data("text/rtf"), Clipboard()->GetBuffer(RegisterClipboardFormat("Rich Text Format")));
  QTextDocument read;
  // Read into a separate document, so the check does not depend on the edit that made the copy.
  ReadRichText(offered->data("text/rtf"), read);
  EXPECT_EQ(read.toPlainText(), "bold");

  // The clipboard takes ownership of this object in setMimeData, so the test does not delete it.
  auto* foreign = new QMimeData;
  // None of the control's own formats is offered here, so the italic can reach the edit through
  // text/rtf alone.
  foreign->setData("text/rtf", "{\\rtf1\\ansi {\\fonttbl{\\f0 Arial;}}\\f0 plain {\\i slanted}}");
  foreign->setText("plain slanted");
  QGuiApplication::clipboard()->setMimeData(foreign);
  EXPECT_TRUE(edit.CanPaste());
  // Emptied first, so that the text compared below is the pasted text and nothing else.
  edit.SetText("");
  edit.PasteFromClipboard();
  EXPECT_EQ(edit.Text(), "plain slanted");
  // "plain " takes six characters and "slanted" seven, so the italic word is 6 to 13.
  edit.SetSelection(6, 13, false);
  EXPECT_EQ(edit.SelAttributes()->Style(), FontStyleBit(fsItalic));
}

}  // namespace
}  // namespace qel
