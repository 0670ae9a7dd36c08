// The rich edit's lines and words by position, its options, the notifications of a size
// request and of a copy left on the clipboard, undo within its limit, stream modes, and how
// hidden text, offsets and links are drawn.
#include <gtest/gtest.h>

#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/richtext/RtfWriter.h"
#include "platform/services/Clipboard.h"
#include "platform/testing/Harness.h"
#include "richedit/QelRichEdit.h"
#include "tests/platform/richtext/RichTestSupport.h"
#include "tests/richedit/RichEditTestSupport.h"

namespace qel {
namespace {

using testing::Driver;

// A point inside the character at Position, on its line.
TPoint Inside(TQelRichEdit& edit, int Position) {
  const TPoint at = edit.GetCharPos(Position);
  return {at.X + 1, at.Y + 5};
}

TEST(QelRichEditText, LinesWordsAndPositions) {
  ShownEdit shown;
  TQelRichEdit& edit = *shown.edit;
  edit.SetWordWrap(false);
  edit.SetText("one\r\ntwo words\r\n\r\nlast");
  // A paragraph end is one character: the lines start at 0, 4, 14 and 15.
  struct Row {
    int line, index, length;
  } rows[] = {{0, 0, 3}, {1, 4, 9}, {2, 14, 0}, {3, 15, 4}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(edit.GetLineIndex(row.line), row.index);
    EXPECT_EQ(edit.LineFromChar(row.index), row.line);
    EXPECT_EQ(edit.GetLineLength(row.index), row.length);
  }
  EXPECT_EQ(edit.GetLineIndex(4), -1);
  EXPECT_EQ(edit.LineFromChar(11), 1);
  edit.SetSelStart(6);
  EXPECT_EQ(edit.GetLineIndex(-1), 4);  // the caret's line
  // The word at the caret, or the one that ends there; none on an empty line.
  const std::pair<int, QString> words[] = {{10, "words"}, {7, "two"}, {4, "two"}, {14, ""}, {19, "last"}};
  for (const auto& [caret, word] : words) {
    edit.SetSelStart(caret);
    EXPECT_EQ(edit.WordAtCursor(), word) << caret;
  }
  // Characters stand left to right on a line, lines top to bottom; the caret is where its
  // character is.
  EXPECT_GT(edit.GetCharPos(5).X, edit.GetCharPos(4).X);
  EXPECT_EQ(edit.GetCharPos(5).Y, edit.GetCharPos(4).Y);
  EXPECT_GT(edit.GetCharPos(4).Y, edit.GetCharPos(0).Y);
  edit.SetSelStart(5);
  EXPECT_EQ(edit.GetCharPos(5), edit.CaretPos());
  // The selection into a buffer: as much as fits, with its NUL.
  edit.SetSelStart(4);
  edit.SetSelLength(9);
  QChar buffer[5];
  EXPECT_EQ(edit.GetSelTextBuf(buffer, 5), 4);
  EXPECT_EQ(QString(buffer), "two ");
  QChar whole[32];
  EXPECT_EQ(edit.GetSelTextBuf(whole, 32), 9);
  EXPECT_EQ(QString(whole), "two words");
}

// The pitch is set on its own: the faces of the range stay as they are.
// The line messages keep the lines' starts between calls: after every kind of change they
// answer what the layout shows, line by line.
TEST(QelRichEditText, LineMessagesFollowEveryChange) {
  ShownEdit shown;
  TQelRichEdit& edit = *shown.edit;
  const auto expected = [&] {
    std::vector<int> starts;
    for (QTextBlock block = edit.Document().begin(); block.isValid(); block = block.next()) {
      starts.push_back(block.position());
      for (int i = 1; i < block.layout()->lineCount(); ++i) starts.push_back(block.position() + block.layout()->lineAt(i).textStart());
    }
    return starts;
  };
  const auto answered = [&] {
    std::vector<int> starts;
    const int count = int(edit.Perform(EM_GETLINECOUNT, 0, 0));
    for (int line = 0; line < count; ++line) starts.push_back(int(edit.Perform(EM_LINEINDEX, line, 0)));
    return starts;
  };
  const QString words = "some words that wrap at the window's width when there are enough of them";
  const struct {
    const char* name;
    std::function<void()> change;
  } changes[] = {
      {"text", [&] { edit.SetText(words + "\r\nshort\r\n" + words); }},
      {"typed at the end", [&] { edit.SetSelStart(edit.GetTextLen()); edit.Perform(WM_CHAR, 'x', 0); }},
      {"typed in the middle", [&] { edit.SetSelStart(3); for (char c : std::string("longer words ")) edit.Perform(WM_CHAR, c, 0); }},
      {"paragraphs pasted", [&] { Clipboard()->SetAsText("one\r\ntwo\r\n" + words); edit.SetSelStart(80); edit.PasteFromClipboard(); }},
      {"deleted across paragraphs", [&] { edit.SetSelection(10, 95, false); edit.ClearSelection(); }},
      {"made larger", [&] { edit.SetSelection(0, 30, false); edit.SelAttributes()->SetSize(24); }},
      {"undone", [&] { edit.Undo(); }},
      {"redone", [&] { edit.Redo(); }},
      {"narrower", [&] { edit.SetBounds(0, 0, 150, 200); }},
      {"unwrapped", [&] { edit.SetWordWrap(false); }},
      {"wrapped", [&] { edit.SetWordWrap(true); }},
      {"lines deleted", [&] { edit.Lines()->Delete(0); }},
      {"emptied", [&] { edit.Clear(); }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.name);
    answered();  // the starts are kept from here on
    c.change();
    const std::vector<int> lines = answered();
    EXPECT_EQ(lines, expected());
    for (std::size_t line = 0; line < lines.size(); ++line)
      EXPECT_EQ(edit.LineFromChar(lines[line]), int(line)) << line;
  }
}

TEST(QelRichEditText, PitchLeavesTheFaces) {
  ShownEdit shown;
  TQelRichEdit& edit = *shown.edit;
  edit.SetText("one two");
  edit.SetSelLength(3);
  edit.SelAttributes()->SetName("Courier New");
  edit.SelectAll();
  edit.SelAttributes()->SetPitch(fpFixed);
  EXPECT_EQ(edit.SelAttributes()->Pitch(), fpFixed);
  EXPECT_FALSE(edit.SelAttributes()->ConsistentAttributes().Contains(caFace));
  edit.SetSelStart(0);
  edit.SetSelLength(3);
  EXPECT_EQ(edit.SelAttributes()->Name(), "Courier New");
  TFont font;
  font.Assign(edit.SelAttributes());
  EXPECT_EQ(font.Pitch(), fpFixed);
}

TEST(QelRichEditText, DefaultsOfTheControl) {
  TQelRichEdit edit(nullptr);
  EXPECT_TRUE(edit.AllowObjects());
  EXPECT_TRUE(edit.AllowInPlace());
  EXPECT_TRUE(edit.AutoVerbMenu());
  EXPECT_TRUE(edit.AutoURLDetect());
  EXPECT_TRUE(edit.HideSelection());
  EXPECT_TRUE(edit.HideScrollBars());
  EXPECT_TRUE(edit.SelectionBar());
  EXPECT_TRUE(edit.WordSelection());
  EXPECT_TRUE(edit.WordWrap());
  EXPECT_EQ(edit.ScrollBars(), ssBoth);
  EXPECT_FALSE(edit.PlainText());
  EXPECT_EQ(edit.UndoLimit(), 100);
  EXPECT_EQ(edit.LangOptions(), TRichLangOptions{rlAutoFont});
  EXPECT_EQ(edit.StreamFormat(), sfDefault);
  EXPECT_EQ(edit.StreamMode(), TRichStreamModes{});
  EXPECT_TRUE(edit.Title().isEmpty());
  EXPECT_TRUE(edit.TabStop());
  EXPECT_EQ(edit.Width(), 185);
  EXPECT_EQ(edit.Height(), 89);
  EXPECT_EQ(edit.MaxLength(), 0);
  EXPECT_EQ(edit.Perform(EM_GETOPTIONS, 0, 0), ECO_AUTOWORDSELECTION | ECO_SELECTIONBAR);
}

TEST(QelRichEditText, OptionsOutliveTheWindow) {
  ShownEdit shown;
  TQelRichEdit& edit = *shown.edit;
  edit.SetLangOptions({rlAutoKeyboard, rlImeCancelComplete});
  edit.SetSelectionBar(false);  // re-creates the window
  EXPECT_EQ(edit.LangOptions(), (TRichLangOptions{rlAutoKeyboard, rlImeCancelComplete}));
  EXPECT_EQ(edit.Perform(EM_GETOPTIONS, 0, 0), ECO_AUTOWORDSELECTION);
  edit.SetWordSelection(false);
  EXPECT_EQ(edit.Perform(EM_GETOPTIONS, 0, 0), 0);
  edit.SetTitle("Report");
  edit.SetAllowInPlace(false);
  edit.SetAllowObjects(false);
  EXPECT_EQ(edit.Title(), "Report");
  EXPECT_FALSE(edit.AllowInPlace());
  EXPECT_FALSE(edit.InsertObjectDialog());  // objects are not allowed: no dialog
  EXPECT_EQ(CommonDialogService().Log().size(), 0u);
}

// Dragging from inside one word into another selects both words whole, with word selection;
// without it the selection ends where the pointer is. A double click selects a word.
TEST(QelRichEditText, WordSelectionAndTheSelectionBar) {
  ShownEdit shown;
  TQelRichEdit& edit = *shown.edit;
  edit.SetText("alpha beta gamma\r\nsecond line");
  Driver driver;
  const auto dragFrom2To8 = [&] { driver.drag(&edit, {Inside(edit, 2), Inside(edit, 8)}); };
  dragFrom2To8();
  EXPECT_EQ(edit.SelText(), "alpha beta");
  edit.SetWordSelection(false);
  dragFrom2To8();
  EXPECT_EQ(edit.SelStart(), 2);
  EXPECT_EQ(edit.SelLength(), 6);
  // Backwards from inside "gamma" into "beta": from the end of "gamma" to the start of "beta".
  edit.SetWordSelection(true);
  driver.drag(&edit, {Inside(edit, 13), Inside(edit, 8)});
  EXPECT_EQ(edit.SelText(), "beta gamma");
  const TPoint beta = Inside(edit, 7);
  driver.doubleClick(&edit, beta.X, beta.Y);
  EXPECT_EQ(edit.SelText(), "beta");
  // A click in the selection bar, left of the text, selects the line beside it.
  const TPoint second = Inside(edit, 18);
  driver.click(&edit, 2, second.Y);
  EXPECT_EQ(edit.SelText(), "second line");
  edit.SetSelectionBar(false);
  driver.click(&edit, 2, second.Y);
  EXPECT_EQ(edit.SelLength(), 0);
  EXPECT_EQ(edit.SelStart(), 17);
}

TEST(QelRichEditText, ResizeRequestsFollowTheTextsHeight) {
  ShownEdit shown;
  TQelRichEdit& edit = *shown.edit;
  std::vector<TRect> requests;
  edit.OnResizeRequest = [&](TObject* sender, const TRect& rect) {
    EXPECT_EQ(sender, &edit);
    requests.push_back(rect);
  };
  edit.SetText("one");
  edit.Perform(EM_REQUESTRESIZE, 0, 0);  // the message always asks
  ASSERT_EQ(requests.size(), 1u);
  const TRect one = requests.back();
  EXPECT_EQ(one.Width(), edit.ClientWidth() - 8);  // the text's width, beside the selection bar
  edit.SetText("one\r\ntwo\r\nthree");
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_GT(requests.back().Height(), one.Height() * 2);
  // Changes that keep the height ask nothing.
  edit.SetSelStart(0);
  edit.SetSelText("x");
  EXPECT_EQ(requests.size(), 2u);
}

// A long text read from rich text shows its first lines at once and is laid out no further; a
// moment later the scroll bar covers all of it. Whatever needs all of it has it at once: going
// to the end, and a listener of resize requests.
TEST(QelRichEditText, ALongTextReadShowsAtOnceAndIsLaidOutAMomentLater) {
  QString text;
  for (int i = 0; i < 3'000; ++i) text += QStringLiteral("{\\b Paragraph %1} of a long text read at once.\\par\n").arg(i);
  const QByteArray rtf = "{\\rtf1 " + text.toLatin1() + "last}";
  const auto lastLaidOut = [](TQelRichEdit& edit) { return edit.Document().lastBlock().layout()->lineCount() > 0; };
  Driver driver;
  ShownEdit shown;
  TQelRichEdit& edit = *shown.edit;
  Load(edit, rtf);
  edit.Update();
  EXPECT_FALSE(lastLaidOut(edit));
  const QImage shownText = driver.surface(&edit);
  int dark = 0;
  for (int y = 0; y < shownText.height(); ++y)
    for (int x = 0; x < shownText.width(); ++x) dark += qGray(shownText.pixel(x, y)) < 100;
  EXPECT_GT(dark, 500) << "the first lines show";
  // Until then the range is what is laid out, stretched over the text.
  const int estimated = edit.ScrollBarValues(SB_VERT).Max();
  driver.advance(20);
  EXPECT_TRUE(lastLaidOut(edit));
  const int whole = edit.ScrollBarValues(SB_VERT).Max();
  EXPECT_GT(whole, 2'900 * 13);  // a line is at least 13 pixels high
  EXPECT_GT(estimated, whole / 2);
  EXPECT_LT(estimated, whole * 2);
  // Read again, the end is reached at once, and its last line shows.
  Load(edit, rtf);
  driver.focus(&edit);
  driver.key(VK_END, {ssCtrl});
  EXPECT_EQ(edit.ScrollBarValues(SB_VERT).Max(), whole);
  EXPECT_GT(edit.ScrollBarValues(SB_VERT).Pos(), whole - 2 * edit.ClientHeight());
  EXPECT_GE(edit.CaretPos().Y, 0);
  EXPECT_LT(edit.CaretPos().Y, edit.ClientHeight());
  // A listener of resize requests hears the whole height while the text is read.
  std::vector<int> heights;
  edit.OnResizeRequest = [&](TObject*, const TRect& rect) { heights.push_back(rect.Height()); };
  edit.SetText("short");
  Load(edit, rtf);
  ASSERT_FALSE(heights.empty());
  EXPECT_GE(heights.back(), whole - 20);
}

// A copy that is still on the clipboard when its control's window goes is kept unless the
// control's owner declines.
TEST(QelRichEditText, SaveClipboardAsksAboutTheCopyLeftBehind) {
  const TClipboardFormat rich = RegisterClipboardFormat("Rich Text Format");
  struct Case {
    bool decline;
    bool copyReplaced;
    bool asked;
    bool kept;
  } cases[] = {{true, false, true, false}, {false, false, true, true}, {true, true, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.decline * 10 + c.copyReplaced);
    std::vector<std::pair<int, int>> asked;
    TForm form(nullptr);
    auto* edit = new TQelRichEdit(nullptr);
    edit->SetParent(&form);
    form.Show();
    edit->SetText("copy me");
    edit->SetSelLength(4);
    edit->CopyToClipboard();
    edit->OnSaveClipboard = [&](TObject*, int objects, int chars, bool& save) {
      asked.emplace_back(objects, chars);
      if (c.decline) save = false;
    };
    if (c.copyReplaced) {
      Clipboard()->Open();
      Clipboard()->SetBuffer(rich, "{\\rtf1 other}");
      Clipboard()->Close();
    }
    edit->SetParent(nullptr);  // its window goes with its parent
    EXPECT_EQ(asked, (c.asked ? std::vector<std::pair<int, int>>{{0, 4}} : std::vector<std::pair<int, int>>{}));
    EXPECT_EQ(Clipboard()->HasFormat(rich), c.kept);
    delete edit;
  }
}

// Freeing the control, alone or with its form, runs no handler: the copy stays. A handler that
// fails while the window goes reaches the application's handler, and the control stays usable.
TEST(QelRichEditText, FreeingTheControlAsksNothingAndAFailingHandlerStaysInside) {
  const TClipboardFormat rich = RegisterClipboardFormat("Rich Text Format");
  for (const bool withForm : {false, true}) {
    SCOPED_TRACE(withForm);
    int asked = 0;
    auto* form = new TForm(nullptr);
    auto* edit = new TQelRichEdit(form);
    edit->SetParent(form);
    form->Show();
    edit->SetText("copy me");
    edit->SelectAll();
    edit->CopyToClipboard();
    edit->OnSaveClipboard = [&](TObject*, int, int, bool& save) {
      ++asked;
      save = false;
      throw EQelError("handler failed");
    };
    if (withForm) {
      delete form;
    } else {
      delete edit;
      delete form;
    }
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(Clipboard()->HasFormat(rich));
  }
  ShownEdit shown;
  int failures = 0;
  SetApplicationHandleException([&](TObject* Sender) { failures += Sender == shown.edit; });
  shown.edit->SetText("copy me");
  shown.edit->SelectAll();
  shown.edit->CopyToClipboard();
  shown.edit->OnSaveClipboard = [](TObject*, int, int, bool&) { throw EQelError("handler failed"); };
  shown.edit->SetParent(nullptr);
  SetApplicationHandleException(nullptr);
  EXPECT_EQ(failures, 1);
  EXPECT_TRUE(Clipboard()->HasFormat(rich));
  shown.edit->SetParent(&shown.form);
  shown.edit->SelectAll();
  shown.edit->SetSelText("more");
  EXPECT_EQ(shown.edit->Text(), "more");
}

// The limit counts the steps a person takes, whatever the document makes of them: exactly that
// many of a long session are undone, each back to what the text was, and the document holds
// no more than twice as many however long the session runs.
TEST(QelRichEditText, UndoLimitCountsStepsAndBoundsWhatTheDocumentHolds) {
  for (const int limit : {1, 3, 40}) {
    SCOPED_TRACE(limit);
    ShownEdit shown;
    TQelRichEdit& edit = *shown.edit;
    edit.SetUndoLimit(limit);
    edit.SetText("The quick brown fox\r\njumps over\r\nthe lazy dog");
    const std::function<void(int)> steps[] = {
        [&](int n) { edit.SetSelection(4, 9, false); edit.SetSelText(QString("w%1").arg(n)); },
        [&](int n) { edit.SetSelection(2, 12, false); edit.SelAttributes()->SetStyle(n % 2 ? TFontStyles{fsBold} : TFontStyles{}); },
        [&](int n) { edit.SetSelection(1, 1, false); edit.Paragraph()->SetAlignment(n % 2 ? paCenter : paRightJustify); },
        [&](int n) { edit.SetSelection(edit.GetTextLen(), -1, false); edit.SetSelText(QString("\r\nline %1").arg(n)); },
        [&](int) { edit.SetSelection(0, 2, false); edit.ClearSelection(); },
    };
    std::vector<QByteArray> states{WriteRichText(edit.Document())};
    for (int n = 0; n < limit * 20 + 7; ++n) {
      steps[n % std::size(steps)](n);
      states.push_back(WriteRichText(edit.Document()));
      ASSERT_LE(edit.Document().availableUndoSteps(), 2 * limit * 16) << n;
    }
    for (int undone = 1; undone <= limit; ++undone) {
      ASSERT_TRUE(edit.CanUndo()) << undone;
      edit.Undo();
      EXPECT_EQ(WriteRichText(edit.Document()), states[states.size() - 1 - undone]) << undone;
    }
    EXPECT_FALSE(edit.CanUndo());
    while (edit.CanRedo()) edit.Redo();
    EXPECT_EQ(WriteRichText(edit.Document()), states.back());
  }
}

// What a person sees of the control after each action: the text with its formats, the
// selection, where the caret stands within it, the format typed next and the modified flag.
struct TEditorView {
  QByteArray rich;
  int selStart = 0, selLength = 0;
  TPoint caret;
  TFontStyles typing = 0;
  bool modified = false;
  bool operator==(const TEditorView&) const = default;
};

TEditorView ViewOf(TQelRichEdit& edit) {
  return {WriteRichText(edit.Document()), edit.SelStart(),   edit.SelLength(),
          edit.CaretPos(),                edit.SelAttributes()->Style(), edit.Modified()};
}

// A person's session by keys: words, new lines, caret moves with and without Shift, the
// formatting keys (on a selection and on the caret alone, for what is typed next), deleting.
// The same seed gives the same actions.
// Afterwards the last Undos steps are undone and redone, and what each shows goes into Undone.
std::vector<TEditorView> KeyedSession(int UndoLimit, int Actions, int Undos = 0, std::vector<TEditorView>* Undone = nullptr) {
  ShownEdit shown;
  TQelRichEdit& edit = *shown.edit;
  edit.SetUndoLimit(UndoLimit);
  Driver driver;
  driver.focus(&edit);
  unsigned seed = 20240613;
  auto next = [&](unsigned Range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % Range;
  };
  static const WORD moves[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME, VK_END};
  static const WORD formats[] = {'B', 'I', 'U', 'E', 'R', 'L'};
  std::vector<TEditorView> views;
  for (int action = 0; action < Actions; ++action) {
    switch (next(7)) {
      case 0: driver.type(QStringLiteral("w%1 ").arg(action)); break;
      case 1: driver.key(VK_RETURN); break;
      case 2: driver.key(moves[next(std::size(moves))]); break;
      case 3:
        for (unsigned n = 1 + next(4); n > 0; --n) driver.key(moves[next(2)], {ssShift});
        break;
      case 4:
      case 5: driver.key(formats[next(std::size(formats))], {ssCtrl}); break;
      case 6: driver.key(next(2) ? VK_BACK : VK_DELETE); break;
    }
    views.push_back(ViewOf(edit));
  }
  for (int undone = 0; undone < Undos && edit.CanUndo(); ++undone) {
    edit.Undo();
    Undone->push_back(ViewOf(edit));
  }
  for (int redone = 0; redone < Undos && edit.CanRedo(); ++redone) {
    edit.Redo();
    Undone->push_back(ViewOf(edit));
  }
  return views;
}

// Dropping the oldest steps changes nothing a person sees: after every action the text, the
// selection, the caret, the format typed next and the modified flag are those of a control
// that keeps every step, and the steps kept undo as that control's last steps do.
TEST(QelRichEditText, DroppingOldStepsLeavesTheViewAndTheKeptSteps) {
  constexpr int Actions = 160;
  const std::vector<TEditorView> keepingAll = KeyedSession(10'000, Actions);
  for (const int limit : {1, 2, 5}) {
    SCOPED_TRACE(limit);
    std::vector<TEditorView> undone, reference;
    const std::vector<TEditorView> views = KeyedSession(limit, Actions, limit + 1, &undone);
    for (int action = 0; action < Actions; ++action) {
      const TEditorView &seen = views[action], &expected = keepingAll[action];
      ASSERT_EQ(seen.rich, expected.rich) << "after action " << action;
      ASSERT_EQ(std::pair(seen.selStart, seen.selLength), std::pair(expected.selStart, expected.selLength))
          << "after action " << action;
      ASSERT_EQ(std::pair(seen.caret.X, seen.caret.Y), std::pair(expected.caret.X, expected.caret.Y))
          << "after action " << action;
      ASSERT_EQ(seen.typing, expected.typing) << "after action " << action;
      ASSERT_EQ(seen.modified, expected.modified) << "after action " << action;
    }
    // The control that keeps every step, undone and redone as often, shows the same each time.
    KeyedSession(10'000, Actions, limit, &reference);
    ASSERT_EQ(int(undone.size()), 2 * limit);
    ASSERT_EQ(undone.size(), reference.size());
    for (std::size_t i = 0; i < undone.size(); ++i) {
      EXPECT_EQ(undone[i].rich, reference[i].rich) << "undo or redo " << i + 1;
      EXPECT_EQ(std::pair(undone[i].selStart, undone[i].selLength), std::pair(reference[i].selStart, reference[i].selLength))
          << "undo or redo " << i + 1;
    }
  }
}

// The caret keeps its column while going up and down through a shorter line, also when a step
// in between drops the oldest.
TEST(QelRichEditText, DroppingOldStepsKeepsTheCaretsColumn) {
  ShownEdit shown;
  TQelRichEdit& edit = *shown.edit;
  edit.SetUndoLimit(1);
  Driver driver;
  driver.focus(&edit);
  driver.type("a long first line");
  driver.key(VK_RETURN);
  driver.type("ab");
  driver.key(VK_UP);
  driver.key(VK_HOME);
  for (int i = 0; i < 3; ++i) driver.key(VK_RIGHT);
  driver.key(VK_DOWN);
  ASSERT_EQ(edit.SelStart(), edit.GetTextLen());
  // Moving the short line to the right is a step, and the one before is dropped; up again, the
  // caret comes back to the column it left.
  driver.key('R', {ssCtrl});
  driver.key(VK_UP);
  EXPECT_EQ(edit.SelStart(), 3);
}

// Steps beyond the undo limit, the oldest, are not taken back; redo goes forward again.
TEST(QelRichEditText, UndoKeepsNoMoreStepsThanItsLimit) {
  ShownEdit shown;
  TQelRichEdit& edit = *shown.edit;
  EXPECT_EQ(edit.Perform(EM_SETUNDOLIMIT, 2, 0), 2);
  EXPECT_EQ(edit.UndoLimit(), 2);
  for (const char* word : {"a", "b", "c", "d"}) {
    edit.SetSelStart(edit.GetTextLen());
    edit.SetSelText(word);
  }
  edit.Undo();
  edit.Undo();
  EXPECT_EQ(edit.Text(), "ab");
  EXPECT_FALSE(edit.CanUndo());
  edit.Undo();
  EXPECT_EQ(edit.Text(), "ab");
  edit.Redo();
  edit.Redo();
  EXPECT_EQ(edit.Text(), "abcd");
  // A lower limit drops more. With one step kept a replacement cannot be undone.
  edit.SetUndoLimit(1);
  edit.Undo();
  EXPECT_EQ(edit.Text(), "abc");
  EXPECT_FALSE(edit.CanUndo());
  edit.Redo();
  EXPECT_TRUE(edit.CanUndo());
  edit.SetSelStart(edit.GetTextLen());
  edit.SetSelText("e");
  EXPECT_FALSE(edit.CanUndo());
  EXPECT_EQ(edit.Text(), "abcde");
}

TEST(QelRichEditText, StreamModes) {
  ShownEdit shown;
  TQelRichEdit& edit = *shown.edit;
  edit.SetText("head tail");
  // The selection alone is written, and what is read takes its place.
  edit.SetStreamMode({smSelection});
  edit.SetSelStart(5);
  edit.SetSelLength(4);
  TMemoryStream saved;
  edit.Lines()->SaveToStream(&saved);
  TQelRichEdit other(nullptr);
  saved.SetPosition(0);
  other.Lines()->LoadFromStream(&saved);
  EXPECT_EQ(other.Text(), "tail");
  edit.SetSelStart(0);
  edit.SetSelLength(4);
  Load(edit, "{\\rtf1 {\\b new}}");
  EXPECT_EQ(edit.Text(), "new tail");
  edit.SetSelStart(0);
  edit.SetSelLength(3);
  EXPECT_EQ(edit.SelAttributes()->Style(), FontStyleBit(fsBold));
  EXPECT_TRUE(edit.CanUndo());
  edit.SetSelStart(edit.GetTextLen());
  Load(edit, "plain");
  EXPECT_EQ(edit.Text(), "new tailplain");
  // Plain text in UTF-16, both ways.
  edit.SetStreamMode({smUnicode});
  edit.SetStreamFormat(sfPlainText);
  edit.SetText("汉字\r\nx");
  TMemoryStream unicode;
  edit.Lines()->SaveToStream(&unicode);
  const QString text = "汉字\r\nx";
  EXPECT_EQ(unicode.ToByteArray(), QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
  edit.Clear();
  unicode.SetPosition(0);
  edit.Lines()->LoadFromStream(&unicode);
  EXPECT_EQ(edit.Text(), text);
}

QImage Surface(TQelRichEdit& edit) {
  edit.Invalidate();
  edit.Update();
  Driver driver;
  return driver.surface(&edit);
}

// The topmost row holding a dark pixel between columns Left and Right; -1 when there is none.
int TopInk(const QImage& image, int Left, int Right) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = Left; x < Right; ++x)
      if (qGray(image.pixel(x, y)) < 128) return y;
  return -1;
}

// Hidden text takes no room and shows nothing; raised text is drawn higher; links and detected
// addresses are blue.
TEST(QelRichEditText, HiddenTextOffsetsAndLinksAsDrawn) {
  ShownEdit shown;
  TQelRichEdit& edit = *shown.edit;
  // The text stands on a second line, so that raised text has room above it.
  edit.SetText("\r\nab xyz cd");
  const int line = 1;  // where "ab" starts
  const int before = edit.GetCharPos(line + 7).X;
  edit.SetSelStart(line + 3);
  edit.SetSelLength(4);
  edit.SelAttributes()->SetHidden(true);
  edit.SetSelStart(0);
  EXPECT_EQ(edit.GetCharPos(line + 7).X, edit.GetCharPos(line + 3).X);
  EXPECT_LT(edit.GetCharPos(line + 7).X, before);
  edit.SetSelStart(line + 3);
  edit.SetSelLength(4);
  EXPECT_TRUE(edit.SelAttributes()->Hidden());
  EXPECT_EQ(edit.SelText(), "xyz ");  // the text is still there
  // "ab" drawn plain, "cd" raised by 6 points (8 pixels).
  edit.SetSelStart(line + 7);
  edit.SetSelLength(2);
  edit.SelAttributes()->SetOffset(6);
  edit.SetSelStart(0);  // the caret out of the way
  const QImage raised = Surface(edit);
  const auto topInk = [&](int from, int to) { return TopInk(raised, edit.GetCharPos(from).X, edit.GetCharPos(to).X); };
  const int plainTop = topInk(line, line + 2), raisedTop = topInk(line + 7, line + 9);
  ASSERT_GE(plainTop, 0);
  ASSERT_GE(raisedTop, 0);
  EXPECT_NEAR(plainTop - raisedTop, 8, 2);
  // A detected address is drawn blue, underlined; without detection it is text like any.
  edit.SetText("go www.example.org now");
  const auto blue = [&](const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = edit.GetCharPos(3).X; x < edit.GetCharPos(18).X; ++x) {
        const QColor c = image.pixelColor(x, y);
        count += c.blue() > 150 && c.red() < 100 && c.green() < 100;
      }
    return count;
  };
  EXPECT_GT(blue(Surface(edit)), 20);
  edit.SetAutoURLDetect(false);
  EXPECT_EQ(blue(Surface(edit)), 0);
  edit.SetSelStart(3);
  edit.SetSelLength(15);
  edit.SelAttributes()->SetLink(true);
  edit.SetSelStart(0);
  EXPECT_GT(blue(Surface(edit)), 20);
}

// A link ends at its last character: what is typed, pasted or put there after it is no part of
// it and looks like the text around the link; typed inside the link, it still belongs to it.
TEST(QelRichEditText, TextAfterALinkDoesNotJoinIt) {
  const struct {
    const char* name;
    bool linkStartsParagraph;
    std::function<void(TQelRichEdit&)> put;
  } cases[] = {
      {"typed", false, [](TQelRichEdit& edit) { for (char16_t key : std::u16string_view(u" next")) edit.Perform(WM_CHAR, key, 0); }},
      {"typed after a link that starts the line", true,
       [](TQelRichEdit& edit) { for (char16_t key : std::u16string_view(u" next")) edit.Perform(WM_CHAR, key, 0); }},
      {"pasted", false, [](TQelRichEdit& edit) {
         Clipboard()->SetAsText(" next");
         edit.PasteFromClipboard();
       }},
      {"set", false, [](TQelRichEdit& edit) { edit.SetSelText(" next"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShownEdit shown;
    TQelRichEdit& edit = *shown.edit;
    edit.SetAutoURLDetect(false);
    edit.SetText(c.linkStartsParagraph ? "site" : "see site");
    const int link = c.linkStartsParagraph ? 0 : 4;
    if (!c.linkStartsParagraph) {
      edit.SetSelection(0, 4, false);
      edit.SelAttributes()->SetColor(clGreen);
    }
    edit.SetSelection(link, link + 4, false);
    edit.SelAttributes()->SetLink(true);
    edit.SelAttributes()->SetColor(clBlue);
    edit.SelAttributes()->SetUnderlineType(utSolid);
    edit.SetSelStart(link + 4);
    c.put(edit);
    ASSERT_EQ(edit.Text(), edit.GetTextRange(0, link) + "site next");
    const CHARRANGE found = edit.LinkAt(link + 6);
    EXPECT_EQ(found.cpMin, found.cpMax);
    const CHARRANGE site = edit.LinkAt(link + 1);
    EXPECT_EQ(std::pair(site.cpMin, site.cpMax), std::pair(link, link + 4));
    edit.SetSelection(link + 4, link + 9, false);
    EXPECT_FALSE(edit.SelAttributes()->Link());
    EXPECT_EQ(edit.SelAttributes()->Color(), c.linkStartsParagraph ? edit.DefAttributes()->Color() : clGreen);
    EXPECT_EQ(edit.SelAttributes()->UnderlineType(), utNone);
  }
  // Typed inside a link, text is part of it.
  ShownEdit shown;
  TQelRichEdit& edit = *shown.edit;
  edit.SetAutoURLDetect(false);
  edit.SetText("site");
  edit.SelectAll();
  edit.SelAttributes()->SetLink(true);
  edit.SetSelStart(2);
  edit.Perform(WM_CHAR, 'x', 0);
  const CHARRANGE grown = edit.LinkAt(0);
  EXPECT_EQ(std::pair(grown.cpMin, grown.cpMax), std::pair(0, 5));
}

// A paragraph's end takes the format given to a selection that holds it, so the paragraphs typed
// after a link, numbered, show their numbers in the text's colour and without the link's
// underline, on screen and in what the paragraphs are read back from.
TEST(QelRichEditText, NumbersAfterALinkTakeNoneOfItsLook) {
  ShownEdit shown;
  TQelRichEdit& edit = *shown.edit;
  const auto append = [&](const QString& text, bool link) {
    edit.SetSelStart(edit.GetTextLen());
    edit.SetSelText(text);
    edit.SelAttributes()->Assign(edit.DefAttributes());
    if (!link) return;
    edit.SelAttributes()->SetLink(true);
    edit.SelAttributes()->SetColor(clBlue);
    edit.SelAttributes()->SetUnderlineType(utSolid);
  };
  append("see ", false);
  append("https://example.org", true);
  append(".\r", false);
  const int listStart = edit.GetTextLen();
  append("First step\rSecond step\r", false);
  edit.SetSelStart(listStart);
  edit.SetSelLength(edit.GetTextLen() - 1 - listStart);
  edit.Paragraph()->SetNumbering(nsArabicNumbers);
  edit.Paragraph()->SetNumberingStyle(nsPeriod);
  edit.Paragraph()->SetLeftIndent(16);
  edit.SetSelStart(0);
  const QImage image = Surface(edit);
  const TPoint first = edit.GetCharPos(listStart);
  const TPoint second = edit.GetCharPos(edit.GetLineIndex(2));
  int ink = 0, blue = 0;
  for (int y = first.Y; y < second.Y + (second.Y - first.Y); ++y)
    for (int x = 0; x < first.X; ++x) {
      const QColor c = image.pixelColor(x, y);
      ink += qGray(c.rgb()) < 128;
      blue += c.blue() > 150 && c.red() < 100 && c.green() < 100;
    }
  EXPECT_GT(ink, 10) << "the numbers are drawn";
  EXPECT_EQ(blue, 0);
  for (int line = 1; line <= 3; ++line) {
    edit.SetSelStart(edit.GetLineIndex(line));
    SCOPED_TRACE(line);
    EXPECT_FALSE(edit.SelAttributes()->Link());
    EXPECT_EQ(edit.SelAttributes()->Color(), edit.DefAttributes()->Color());
    EXPECT_EQ(edit.SelAttributes()->UnderlineType(), utNone);
  }
}

}  // namespace
}  // namespace qel
