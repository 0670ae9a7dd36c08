// A person writes in a rich edit of an application window: clicks into it, types, selects with
// the mouse and with Shift and the arrows, formats through the application's buttons and the
// control's own menu, copies and pastes, undoes, finds and saves.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "JourneyWindow.h"
#include "graphics/ObjectDialogs.h"
#include "graphics/OleLink.h"
#include "graphics/OleObject.h"
#include "platform/controls/CommonDialogs.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/Streams.h"
#include "platform/services/Clipboard.h"
#include "platform/services/Links.h"
#include "platform/services/MessageBoxes.h"
#include "platform/testing/Harness.h"
#include "platform/windows/Clock.h"
#include "platform/windows/QelHostWidget.h"
#include "platform/windows/WindowSystem.h"
#include "richedit/QelRichEdit.h"
#include "richedit/RichEditObjects.h"
#include "tests/journeys/ScreenInput.h"
#include "tests/platform/richtext/RichTestSupport.h"

namespace qel::journeys {
namespace {

// The application: a tool bar with Bold and Red, and the rich edit as the central widget.
class RichEditWindow {
 public:
  RichEditWindow() {
    CommonDialogService().Reset();
    Clipboard()->Clear();
    host = new TQelHostWidget;
    edit = new TQelRichEdit(nullptr);  // the host frees it
    host->SetControl(edit);
    host->setFixedSize(420, 240);
    auto* tools = window.addToolBar(QStringLiteral("Format"));
    bold = tools->addAction(QStringLiteral("Bold"), [this] {
      edit->SelAttributes()->SetStyle(edit->SelAttributes()->Style() ^ FontStyleBit(fsBold));
    });
    red = tools->addAction(QStringLiteral("Red"), [this] { edit->SelAttributes()->SetColor(clRed); });
    window.setCentralWidget(host);
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    settle();
  }
  ~RichEditWindow() { CommonDialogService().Reset(); }

  static void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  // Separate clicks are a moment apart, so that two of them never make a double click.
  static void pause() {
    settle();
    VirtualClock::Advance(800);
    settle();
  }
  void click(QPoint At, Qt::MouseButton Button = Qt::LeftButton, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    QTest::mouseClick(host, Button, Modifiers, At);
    pause();
  }
  void drag(QPoint From, QPoint To) {
    QTest::mousePress(host, Qt::LeftButton, Qt::NoModifier, From);
    for (int i = 1; i <= 4; ++i) {
      const QPoint p = From + (To - From) * i / 4;
      QMouseEvent move(QEvent::MouseMove, p, host->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(host, &move);
      settle();
    }
    QTest::mouseRelease(host, Qt::LeftButton, Qt::NoModifier, To);
    pause();
  }
  void press(QAction* action) {
    QWidget* button = window.findChild<QToolBar*>()->widgetForAction(action);
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
  }
  void key(Qt::Key Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr) << "no widget has the keyboard focus";
    QTest::keyClick(target, Key, Modifiers);
    settle();
  }
  void type(const QString& Text) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr) << "no widget has the keyboard focus";
    QTest::keyClicks(target, Text);
    settle();
  }
  // Text committed by an input method, as Chinese is typed.
  void commit(const QString& Text) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr) << "no widget has the keyboard focus";
    QInputMethodEvent event;
    event.setCommitString(Text);
    QApplication::sendEvent(target, &event);
    settle();
  }
  // A point of the control's client area, in the host.
  QPoint at(int X, int Y) const {
    const TPoint screen = edit->ClientToScreen({X, Y});
    return host->mapFromGlobal(QPoint(screen.X, screen.Y));
  }
  // The attributes of the characters from Start, Length long, as the control reports them.
  TQelTextAttributes& charactersAt(int Start, int Length) {
    edit->SetSelStart(Start);
    edit->SetSelLength(Length);
    return *edit->SelAttributes();
  }

  QMainWindow window;
  TQelHostWidget* host;
  TQelRichEdit* edit;
  QAction* bold;
  QAction* red;
};

// Whether the picture has a pixel of about this colour.
bool Shows(const QImage& image, QColor colour) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (std::abs(pixel.red() - colour.red()) < 40 && std::abs(pixel.green() - colour.green()) < 40 &&
          std::abs(pixel.blue() - colour.blue()) < 40)
        return true;
    }
  return false;
}

TEST(RichEditJourney, WriteSelectFormatCopyUndoFindAndSave) {
  RichEditWindow app;
  TQelRichEdit& edit = *app.edit;
  app.click(app.at(5, 5));
  ASSERT_TRUE(edit.Focused());
  app.type("Hello world");
  app.key(Qt::Key_Return);
  app.type("second line ");
  app.commit(QString::fromUtf8("中文"));
  EXPECT_EQ(edit.Text(), QString::fromUtf8("Hello world\r\nsecond line 中文"));

  // Shift and the arrows select "world" from the end of the first line.
  app.key(Qt::Key_Up);
  app.key(Qt::Key_End);
  for (int i = 0; i < 5; ++i) app.key(Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(edit.SelText(), "world");
  app.press(app.bold);
  app.press(app.red);
  EXPECT_EQ(edit.SelAttributes()->Style(), FontStyleBit(fsBold));
  EXPECT_EQ(edit.SelAttributes()->Color(), clRed);
  EXPECT_FALSE(app.charactersAt(0, 5).Style() & FontStyleBit(fsBold));

  // The mouse selects the first line from its start to past its end.
  app.drag(app.at(1, 4), app.at(400, 4));
  EXPECT_EQ(edit.SelText(), "Hello world");
  // The control's menu: superscript for the selection.
  app.click(app.at(30, 4), Qt::RightButton);
  ASSERT_FALSE(OpenedPopups().empty());
  ASSERT_EQ(OpenedPopups().back(), edit.RichMenu());
  EXPECT_TRUE(edit.RichMenu()->Item(0)->Enabled());   // undo
  EXPECT_TRUE(edit.RichMenu()->Item(2)->Enabled());   // copy
  EXPECT_FALSE(edit.RichMenu()->Item(3)->Enabled());  // nothing to paste yet
  edit.RichMenu()->Item(6)->Click();
  EXPECT_EQ(edit.SelAttributes()->SubscriptStyle(), ssSuperscript);

  // Copy, then paste at the end of the text.
  app.key(Qt::Key_C, Qt::ControlModifier);
  app.key(Qt::Key_End, Qt::ControlModifier);
  app.key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(edit.Text(), QString::fromUtf8("Hello world\r\nsecond line 中文Hello world"));
  EXPECT_TRUE(Shows(app.host->grab().toImage(), QColor(255, 0, 0)));  // red text, not selected
  const int pasted = edit.GetTextLen() - 5;
  EXPECT_EQ(app.charactersAt(pasted, 5).Style(), FontStyleBit(fsBold));
  EXPECT_EQ(edit.SelAttributes()->Color(), clRed);

  // Undo takes the paste back, then the superscript.
  app.click(app.at(5, 5));
  app.key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(edit.Text(), QString::fromUtf8("Hello world\r\nsecond line 中文"));
  app.key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(app.charactersAt(6, 5).SubscriptStyle(), TSubscriptStyle::ssNone);
  EXPECT_EQ(edit.SelAttributes()->Style(), FontStyleBit(fsBold));

  // Find "line" through the find dialog; the user presses Find Next there.
  edit.SetSelStart(0);
  ASSERT_TRUE(edit.FindDialog("line"));
  CommonDialogService().FindAction(CommonDialogService().LastFind(), {0x1 | 0x8, "line", ""});
  EXPECT_EQ(edit.SelStart(), 19);
  EXPECT_EQ(edit.SelText(), "line");
  app.type("row");
  EXPECT_EQ(edit.Text(), QString::fromUtf8("Hello world\r\nsecond row 中文"));

  // Save as rich text through the menu, and read it back into another control unchanged.
  QTemporaryDir dir;
  const QString file = dir.filePath("note.rtf");
  TDialogAnswer saveAs;
  saveAs.Ok = true;
  saveAs.Buffer = file;
  CommonDialogService().ScriptAnswers({saveAs});
  app.click(app.at(30, 4), Qt::RightButton);
  edit.RichMenu()->Item(9)->Click();
  TQelRichEdit other(nullptr);
  other.Lines()->LoadFromFile(file);
  EXPECT_EQ(other.Text(), edit.Text());
  other.SetSelStart(6);
  other.SetSelLength(5);
  EXPECT_EQ(other.SelAttributes()->Style(), FontStyleBit(fsBold));
  EXPECT_EQ(other.SelAttributes()->Color(), clRed);
}

// A person selects words by dragging and by a double click, a line through the selection bar,
// and puts a file into the text as an object through the control's menu; the object is saved
// and read back.
TEST(RichEditJourney, SelectWordsAndLinesAndInsertAFileAsAnObject) {
  RichEditWindow app;
  TQelRichEdit& edit = *app.edit;
  app.click(app.at(20, 5));
  app.type("alpha beta gamma");
  app.key(Qt::Key_Return);
  app.type("next line");
  const auto inside = [&](int Position) {
    const TPoint p = edit.GetCharPos(Position);
    return app.at(p.X + 2, p.Y + 5);
  };
  // From inside "alpha" into "beta": both words, whole.
  app.drag(inside(2), inside(8));
  EXPECT_EQ(edit.SelText(), "alpha beta");
  // Two quick clicks on "gamma" select it.
  QTest::mouseClick(app.host, Qt::LeftButton, Qt::NoModifier, inside(13));
  QTest::mouseClick(app.host, Qt::LeftButton, Qt::NoModifier, inside(13));
  app.pause();
  EXPECT_EQ(edit.SelText(), "gamma");
  // A click left of the second line, in the selection bar, selects that line.
  app.click(app.at(2, edit.GetCharPos(17).Y + 5));
  EXPECT_EQ(edit.SelText(), "next line");

  // The menu's Insert Object asks for a file (its dialog's Browse chooses it) and puts it at the
  // caret, shown as its icon.
  QTemporaryDir dir;
  const QString file = dir.filePath("notes.txt");
  QFile notes(file);
  ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
  notes.write("some notes");
  notes.close();
  const TPoint afterAlpha = edit.GetCharPos(5);
  app.click(app.at(afterAlpha.X, afterAlpha.Y + 5));
  EXPECT_EQ(edit.SelStart(), 5);
  TDialogAnswer chosen;
  chosen.Ok = true;
  chosen.Buffer = file;
  CommonDialogService().ScriptAnswers({chosen});
  ModalFormService().Handler = [](TCustomForm* Shown) {
    auto* dialog = dynamic_cast<TfrmInsertObject*>(Shown);
    ASSERT_NE(dialog, nullptr);
    ClickMiddle(*dialog, dialog->btnBrowse());
    ClickMiddle(*dialog, dialog->btnOK());
  };
  app.click(app.at(afterAlpha.X, afterAlpha.Y + 5), Qt::RightButton);
  ASSERT_FALSE(OpenedPopups().empty());
  edit.RichMenu()->Item(10)->Click();
  ModalFormService().Reset();
  app.settle();
  EXPECT_EQ(edit.Text(), QString("alpha\uFFFC beta gamma\r\nnext line"));
  EXPECT_EQ(edit.SelectionType(), TRichSelection{stObject});
  const QByteArray object = edit.SelectedObject();
  EXPECT_TRUE(object.startsWith("{\\object\\objemb{\\*\\objclass Package}"));

  // Saved as rich text and read back, the object is the same.
  const QString saved = dir.filePath("with object.rtf");
  chosen.Buffer = saved;
  CommonDialogService().ScriptAnswers({chosen});
  app.click(inside(2), Qt::RightButton);
  edit.RichMenu()->Item(9)->Click();
  TQelRichEdit other(nullptr);
  other.Lines()->LoadFromFile(saved);
  EXPECT_EQ(other.Text(), edit.Text());
  other.SetSelStart(5);
  other.SetSelLength(1);
  EXPECT_EQ(other.SelectedObject(), object);

  // With the object selected, a right click shows the object's menu; its Open hands a copy to
  // the desktop, and what is saved in the copy comes back into the text.
  std::vector<QString> handed;
  LinkService().Reset();
  LinkService().Opener = [&](const QUrl& Url) {
    handed.push_back(Url.toLocalFile());
    return true;
  };
  MessageBoxService().Reset();
  MessageBoxService().Presenter = [](const QString&, const QString&, unsigned) { return IDYES; };
  edit.SetSelStart(5);
  edit.SetSelLength(1);
  app.click(inside(5), Qt::RightButton);
  ASSERT_FALSE(OpenedPopups().empty());
  TPopupMenu* verbs = OpenedPopups().back();
  ASSERT_NE(verbs, edit.RichMenu());
  ASSERT_EQ(verbs->Items()->Count(), 2);
  verbs->Items()->Items(1)->Click();
  ASSERT_EQ(handed.size(), 1u);
  QFile copy(handed[0]);
  ASSERT_TRUE(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
  copy.write("notes, edited");
  copy.close();
  testing::Driver().advance(1000);  // the person waits while the control looks at the copy
  EXPECT_NE(edit.Perform(EM_SELECTIONTYPE, 0, 0), 0);
  EXPECT_NE(edit.SelectedObject(), object) << "the object holds the edited file now";
  edit.CloseObjects();
  LinkService().Reset();
  MessageBoxService().Reset();
}

// A person formats with the keyboard alone, clicking into the text where it shows on the screen:
// Ctrl+B, I and U turn bold, italic and underline on and off for the selection, Ctrl+E, R and L
// move the line to the middle, the right and back.
TEST(RichEditJourney, FormattingKeysToggleEffectsAndAlignTheParagraph) {
  RichEditWindow app;
  TQelRichEdit& edit = *app.edit;
  screen::TypeAt(screen::PointOf(&edit, {20, 5}), "plain words here");
  ASSERT_EQ(edit.Text(), "plain words here");
  screen::Key(Qt::Key_Home);
  for (int i = 0; i < 5; ++i) screen::Key(Qt::Key_Right, Qt::ShiftModifier);
  ASSERT_EQ(edit.SelText(), "plain");
  const struct {
    Qt::Key key;
    TFontStyle style;
  } effects[] = {{Qt::Key_B, fsBold}, {Qt::Key_I, fsItalic}, {Qt::Key_U, fsUnderline}};
  TFontStyles expected = 0;
  for (const auto& e : effects) {
    SCOPED_TRACE(int(e.key));
    screen::Key(e.key, Qt::ControlModifier);
    expected |= FontStyleBit(e.style);
    EXPECT_EQ(edit.SelAttributes()->Style(), expected);
    EXPECT_EQ(edit.Text(), "plain words here");
    EXPECT_EQ(edit.SelText(), "plain");
  }
  // Over a selection only partly bold, Ctrl+B makes all of it bold; then all of it plain.
  screen::Key(Qt::Key_Right, Qt::ShiftModifier);
  screen::Key(Qt::Key_Right, Qt::ShiftModifier);
  screen::Key(Qt::Key_B, Qt::ControlModifier);
  EXPECT_TRUE(app.charactersAt(0, 7).Style() & FontStyleBit(fsBold));
  screen::Key(Qt::Key_B, Qt::ControlModifier);
  EXPECT_FALSE(app.charactersAt(0, 7).Style() & FontStyleBit(fsBold));
  EXPECT_EQ(app.charactersAt(0, 5).Style(), FontStyleBit(fsItalic) | FontStyleBit(fsUnderline));

  // The line's first character moves to the middle, to the right and back to the left.
  screen::Click(screen::PointOf(&edit, {edit.GetCharPos(3).X, edit.GetCharPos(3).Y + 5}));
  const int left = edit.GetCharPos(0).X;
  screen::Key(Qt::Key_E, Qt::ControlModifier);
  const int centred = edit.GetCharPos(0).X;
  EXPECT_EQ(edit.Paragraph()->Alignment(), paCenter);
  screen::Key(Qt::Key_R, Qt::ControlModifier);
  const int right = edit.GetCharPos(0).X;
  EXPECT_EQ(edit.Paragraph()->Alignment(), paRightJustify);
  screen::Key(Qt::Key_L, Qt::ControlModifier);
  EXPECT_EQ(edit.Paragraph()->Alignment(), paLeftJustify);
  EXPECT_LT(left, centred);
  EXPECT_LT(centred, right);
  EXPECT_EQ(edit.GetCharPos(0).X, left);
  // Each is a step of its own: undo takes the alignments back one by one.
  screen::Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(edit.Paragraph()->Alignment(), paRightJustify);
  EXPECT_EQ(edit.Text(), "plain words here");
}

// With a short undo history, each format key a person gives takes the oldest step out of it;
// the selection stays where the person put it, so the next key formats the same words.
TEST(RichEditJourney, FormattingKeysKeepTheSelectionWhenOldStepsAreDropped) {
  RichEditWindow app;
  TQelRichEdit& edit = *app.edit;
  edit.SetUndoLimit(2);
  screen::Click(screen::PointOf(&edit, {20, 5}));
  const TColor highlight = ColorToRGB(clHighlight);
  const QColor selection(GetRValue(highlight), GetGValue(highlight), GetBValue(highlight));
  QString text;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    const QString word = QStringLiteral("word%1").arg(round);
    screen::Type(word + ' ');
    text += word + ' ';
    screen::Key(Qt::Key_Left);
    for (int i = 0; i < word.size(); ++i) screen::Key(Qt::Key_Left, Qt::ShiftModifier);
    ASSERT_EQ(edit.SelText(), word);
    screen::Key(Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(edit.SelText(), word);
    EXPECT_TRUE(Shows(app.host->grab().toImage(), selection));
    screen::Key(Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(edit.SelText(), word);
    EXPECT_EQ(edit.SelAttributes()->Style(), FontStyleBit(fsBold) | FontStyleBit(fsItalic));
    // Shift+Right takes the space into the selection from the end the person moved.
    screen::Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(edit.SelText(), word.mid(1));
    screen::Key(Qt::Key_End);
  }
  EXPECT_EQ(edit.Text(), text);
  EXPECT_EQ(app.charactersAt(0, 5).Style(), FontStyleBit(fsBold) | FontStyleBit(fsItalic));
  EXPECT_EQ(app.charactersAt(5, 1).Style(), TFontStyles{});
  // Two steps are kept: the last italic and the last bold.
  edit.SetSelection(edit.GetTextLen(), edit.GetTextLen(), false);
  screen::Key(Qt::Key_Z, Qt::ControlModifier);
  screen::Key(Qt::Key_Z, Qt::ControlModifier);
  screen::Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(edit.Text(), text);
  EXPECT_EQ(app.charactersAt(text.size() - 6, 5).Style(), TFontStyles{});
  EXPECT_EQ(app.charactersAt(text.size() - 12, 5).Style(), FontStyleBit(fsBold) | FontStyleBit(fsItalic));
}

// A person writes more lines than the window shows: the caret stays in view while typing and
// moving; the wheel and the scroll bar's arrows move the text.
TEST(RichEditJourney, TheTextScrollsToTheCaretAndWithTheWheel) {
  RichEditWindow app;
  TQelRichEdit& edit = *app.edit;
  app.click(app.at(20, 5));
  for (int i = 0; i < 25; ++i) {
    app.type(QStringLiteral("line %1").arg(i));
    app.key(Qt::Key_Return);
  }
  const auto caretShown = [&] {
    const int y = edit.CaretPos().Y;
    return y >= 0 && y + 10 <= edit.ClientHeight();
  };
  const auto scroll = [&] { return edit.ScrollBarValues(SB_VERT).Pos(); };
  EXPECT_GT(scroll(), 0);
  EXPECT_TRUE(caretShown());
  app.key(Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(scroll(), 0);
  EXPECT_TRUE(caretShown());
  const QPoint middle = app.at(50, 50);
  QWheelEvent notch(middle, app.host->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);  // a notch towards the end
  QApplication::sendEvent(app.host, &notch);
  app.settle();
  const int wheeled = scroll();
  EXPECT_GT(wheeled, 0);
  // The scroll bar's up arrow, at the top of the bar right of the text.
  const QPoint arrow = app.at(edit.ClientWidth() + 8, 5);
  app.click(arrow);
  EXPECT_LT(scroll(), wheeled);
  app.key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_TRUE(caretShown());
}

// How many pixels of the memo's window have the colour, once the application is idle again.
int ShownInMemo(RichEditWindow& App, const QColor& Color) {
  WindowSystem().Pump();
  const QImage shot = App.host->grab().toImage();
  return CountColor(shot, shot.rect(), Color);
}

// Runs the program until the memo shows a picture of Color, for 10 seconds at most.
bool MemoComesToShow(RichEditWindow& App, const QColor& Color) {
  QElapsedTimer clock;
  clock.start();
  while (ShownInMemo(App, Color) < 50 * 30) {
    if (clock.elapsed() > 10000) return false;
    QTest::qWait(20);
  }
  return true;
}

// A memo in a window, a picture file in a folder of its own, and the Qt menus a person picks from.
struct PictureJourney {
  PictureJourney() { PaintFile(path, QColor(0, 0, 255)); }
  ~PictureJourney() { ModalFormService().Reset(); }
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("plan.bmp"));
  RichEditWindow app;
  TQelRichEdit& edit = *app.edit;
  Popups popups;
};

// The memo's menu's Insert Object: the file typed into the dialog, its link box checked with the
// mouse and Enter link a picture that shows in the text and follows its file.
TEST(RichEditObjectJourney, InsertObjectLinksAPictureThatShowsAndFollowsItsFile) {
  PictureJourney j;
  screen::TypeAt(screen::PointOf(&j.edit, {20, 5}), "see ");
  WorkDialogs<TfrmInsertObject>([&](TfrmInsertObject& Dialog) {
    EXPECT_FALSE(Dialog.rbCreateNew()->Enabled());
    TypeInto(Dialog, Dialog.edtFile(), j.path);
    ClickMiddle(Dialog, Dialog.chkLink());
    EXPECT_TRUE(Dialog.chkLink()->Checked());
    screen::Key(Qt::Key_Return);
  });
  PickFromMenu(j.edit.RichMenu()->Item(10)->Caption(), [&] {
    screen::Click(screen::PointOf(&j.edit, {20, 5}), {}, Qt::RightButton);
    JourneyWindow::pause();
  });
  ModalFormService().Reset();
  EXPECT_EQ(j.edit.Text(), QStringLiteral("see \uFFFC"));
  // A click after the picture leaves it unselected, in its own colours.
  screen::Click(screen::PointOf(&j.edit, {j.edit.GetCharPos(5).X + 2, j.edit.GetCharPos(5).Y + 5}));
  EXPECT_EQ(j.edit.SelLength(), 0);
  EXPECT_TRUE(MemoComesToShow(j.app, QColor(0, 0, 255)));
  PaintFile(j.path, QColor(255, 0, 0));
  EXPECT_TRUE(MemoComesToShow(j.app, QColor(255, 0, 0)));
  EXPECT_EQ(ShownInMemo(j.app, QColor(0, 0, 255)), 0);
}

// The linked picture selected with the mouse, its menu's properties item gives the link page:
// Manual keeps the file's changes out until Update Now; Break Link is refused; Open Source asks
// and opens the file.
TEST(RichEditObjectJourney, TheLinkPageOfALinkedPictureWorksEachOfItsButtons) {
  PictureJourney j;
  TQelRichEdit& edit = j.edit;
  screen::TypeAt(screen::PointOf(&edit, {20, 5}), "x");
  WorkDialogs<TfrmInsertObject>([&](TfrmInsertObject& Dialog) {
    Dialog.edtFile()->SetText(j.path);
    Dialog.chkLink()->SetChecked(true);
    Dialog.btnOK()->Click();
  });
  ASSERT_TRUE(edit.InsertObjectDialog());
  edit.SetSelLength(0);
  ASSERT_TRUE(MemoComesToShow(j.app, QColor(0, 0, 255)));
  OpenedFiles opened;
  MessageBoxService().Reset();
  const auto work = [&](const std::function<void(TfrmObjectProperties&)>& Act) {
    WorkDialogs<TfrmObjectProperties>([&](TfrmObjectProperties& Dialog) {
      ASSERT_NE(Dialog.grpLink(), nullptr);
      Act(Dialog);
    });
    // A click before the picture and a Shift+click after it select it; a right click on it
    // gives its menu, and the dialog leaves it unselected again.
    const TPoint object = edit.GetCharPos(1), after = edit.GetCharPos(2);
    screen::Click(screen::PointOf(&edit, {object.X - 1, object.Y + 5}));
    screen::Click(screen::PointOf(&edit, {after.X + 2, after.Y + 5}), Qt::ShiftModifier);
    ASSERT_EQ(edit.SelectionType(), TRichSelection{stObject});
    PickFromMenu(QStringLiteral("%1 Properties").arg(TOleObject::LinkFile(j.path)->UserType()), [&] {
      screen::Click(screen::PointOf(&edit, {object.X + 10, object.Y + 10}), {}, Qt::RightButton);
      JourneyWindow::pause();
    });
    ModalFormService().Reset();
    screen::Click(screen::PointOf(&edit, {after.X + 2, after.Y + 5}));
  };
  edit.SetModified(false);
  work([](TfrmObjectProperties& d) {
    EXPECT_TRUE(d.rbAutomatic()->Checked());
    ClickMiddle(d, d.rbManual());
    ClickMiddle(d, d.btnOK());
  });
  EXPECT_TRUE(edit.Modified());
  PaintFile(j.path, QColor(0, 255, 0));
  QTest::qWait(700);
  EXPECT_GT(ShownInMemo(j.app, QColor(0, 0, 255)), 50 * 30);
  EXPECT_EQ(ShownInMemo(j.app, QColor(0, 255, 0)), 0);

  work([](TfrmObjectProperties& d) { WorkTheLinkPagesButtons(d, QStringLiteral("plan.bmp")); });
  EXPECT_TRUE(MemoComesToShow(j.app, QColor(0, 255, 0)));
  EXPECT_EQ(opened.paths, std::vector<QString>{QFileInfo(j.path).canonicalFilePath()});
  MessageBoxService().Reset();
}

// A person opens a long text and goes to its end by keys: its last line, in red, shows with the
// caret on it, although the scroll bar that the text made appear narrowed it and it wrapped
// taller.
TEST(RichEditJourney, CtrlEndShowsTheLastLineOfALoadedText) {
  RichEditWindow app;
  TQelRichEdit& edit = *app.edit;
  // One paragraph of words of every length, which wraps otherwise at another width.
  QByteArray words;
  for (int i = 0; i < 400; ++i) words += QByteArray(1 + i % 9, char('a' + i % 26)) + ' ';
  TStringStream file("{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;}" + words + "{\\cf1 the last words}}");
  edit.Lines()->LoadFromStream(&file);
  app.settle();
  ASSERT_FALSE(Shows(app.host->grab().toImage(), QColor(255, 0, 0)));
  app.click(app.at(20, 5));
  app.key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(edit.SelStart(), edit.GetTextLen());
  const int caret = edit.CaretPos().Y;
  EXPECT_GE(caret, 0);
  EXPECT_LE(caret + 14, edit.ClientHeight());
  EXPECT_TRUE(Shows(app.host->grab().toImage(), QColor(255, 0, 0)));
}

// A person opens a long text whose linked picture changed since the text was saved: the link
// follows its file, so the picture shows anew while the text is still being laid out. The end of
// the text is there all the same: Ctrl+End, and the scroll bar's thumb dragged to the bottom,
// show the red last paragraph.
TEST(RichEditObjectJourney, ALongTextWhoseLinkShowsAnewIsReachableToItsEnd) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("plan.bmp"));
  PaintFile(path, QColor(0, 255, 0));
  TBitmap saved;  // what the link showed when the text was saved
  saved.SetSize(60, 40);
  saved.Canvas()->Brush().SetColor(clBlue);
  saved.Canvas()->FillRect(TRect{0, 0, 60, 40});
  const QColor red(255, 0, 0);
  for (const int linked : {5, 100}) {
    SCOPED_TRACE(linked);
    RichEditWindow app;
    app.host->setFixedSize(300, 200);
    app.settle();
    TQelRichEdit& edit = *app.edit;
    QByteArray text = "{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;}";
    for (int i = 0; i < 200; ++i) {
      text += "Paragraph " + QByteArray::number(i) + " of a long text, which wraps once.";
      if (i == linked) text += LinkGroup(TTextLink{path, true, true}, saved);
      text += "\\par\n";
    }
    TStringStream file(text + "{\\cf1 The last paragraph}}");
    edit.Lines()->LoadFromStream(&file);
    app.settle();
    ASSERT_EQ(ShownInMemo(app, red), 0);

    app.click(app.at(20, 5));
    app.key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(edit.SelStart(), edit.GetTextLen());
    EXPECT_GT(ShownInMemo(app, red), 50);
    const int caret = edit.CaretPos().Y;
    EXPECT_GE(caret, 0);
    EXPECT_LE(caret + 14, edit.ClientHeight());

    app.key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(ShownInMemo(app, red), 0);
    // The thumb, just below the bar's up arrow, dragged past the bar's bottom.
    const int bar = edit.ClientWidth() + 8;
    app.drag(app.at(bar, 24), app.at(bar, edit.ClientHeight() + 40));
    EXPECT_GT(ShownInMemo(app, red), 50);
  }
}

}  // namespace
}  // namespace qel::journeys
