// The common-dialog components: the request each one makes of its options, the scripted
// answer and what the component makes of it.
#include <gtest/gtest.h>

#include "Fixture.h"
#include "graphics/QelDialogs.h"
#include "platform/core/Exceptions.h"

namespace qel::testing {
namespace {

// The dialog service and ForceCurrentDirectory are shared by the whole program. Clearing them
// before and after each test keeps unused answers, logged requests and the flag from reaching the
// next one.
class QelDialogsTest : public ::testing::Test {
 protected:
  QelDialogsTest() { CommonDialogService().Reset(); }
  ~QelDialogsTest() override {
    CommonDialogService().Reset();
    ForceCurrentDirectory = false;
  }
  // Refers to the entry that is last at the time of the call, so fetch it again after another
  // Execute.
  const TDialogRequest& lastRequest() { return CommonDialogService().Log().back().Request; }
  // Builds the answer of a user who pressed OK. The buffer holds either one full path or, for
  // several files, the directory and the names separated by NUL characters.
  static TDialogAnswer files(const QString& buffer, int filterIndex = 1, std::uint32_t flags = 0) {
    TDialogAnswer a;
    a.Ok = true;
    a.Buffer = buffer;
    a.FilterIndex = filterIndex;
    a.Flags = flags;
    return a;
  }
  static QStringList names(TStrings* list) {
    QStringList result;
    for (int i = 0; i < list->Count(); ++i) result << list->Strings(i);
    return result;
  }
  TComponent owner{nullptr};
};

TEST_F(QelDialogsTest, OpenDialogRequestFollowsItsOptions) {
  TQelOpenDialog dialog(&owner);
  EXPECT_EQ(dialog.Options(), TOpenOptions({ofHideReadOnly, ofEnableSizing}));
  dialog.SetFilter(QStringLiteral("Documents|*.qld|All files|*.*"));
  dialog.SetTitle(QStringLiteral("Open"));
  dialog.SetOptionsEx({ofExNoPlacesBar});
  EXPECT_FALSE(dialog.Execute());  // nobody answers in test mode: cancelled
  const TDialogRequest& r = lastRequest();
  EXPECT_EQ(r.Kind, cdkOpen);
  EXPECT_EQ(r.Flags, 0x20u | 0x4u | 0x800000u | 0x80000u);  // hook, options, explorer look
  EXPECT_EQ(r.FlagsEx, 1u);
  EXPECT_EQ(r.Filter, QStringLiteral("Documents|*.qld|All files|*.*"));
  EXPECT_EQ(r.Title, QStringLiteral("Open"));
  EXPECT_TRUE(r.InitialDir.isEmpty());
  // With the flag set, an empty initial directory is sent as "." instead of being left empty as
  // above.
  ForceCurrentDirectory = true;
  dialog.SetOptions({ofOldStyleDialog});
  dialog.SetFileName(QStringLiteral("report.qld"));
  dialog.Execute();
  EXPECT_EQ(lastRequest().InitialDir, QStringLiteral("."));
  // The old style drops the explorer bit that the first request carried.
  EXPECT_EQ(lastRequest().Flags & 0x80000u, 0u);
  EXPECT_EQ(lastRequest().DefaultExt, QStringLiteral("qld"));  // old style takes the file's
}

TEST_F(QelDialogsTest, OpenDialogTakesTheChosenFileFilterAndFlags) {
  TQelOpenDialog dialog(&owner);
  dialog.SetFilterIndex(1);
  // The bits 0x400 and 0x1 are those Win32 returns for a differing extension and for read-only;
  // the dialog has to turn them back into options.
  CommonDialogService().ScriptAnswers({files(QStringLiteral("/data/a.qld"), 2, 0x400 | 0x1)});
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), QStringLiteral("/data/a.qld"));
  EXPECT_EQ(dialog.Files()->Count(), 1);
  EXPECT_EQ(dialog.FilterIndex(), 2);
  EXPECT_TRUE(dialog.Options().Contains(ofExtensionDifferent));
  EXPECT_TRUE(dialog.Options().Contains(ofReadOnly));

  // Cancelling keeps the name, options and filter index, and empties Files.
  EXPECT_FALSE(dialog.Execute());
  // One answer was scripted and is used up, so the second Execute found none and counted as
  // cancelled.
  EXPECT_EQ(dialog.FileName(), QStringLiteral("/data/a.qld"));
  EXPECT_EQ(dialog.FilterIndex(), 2);
  EXPECT_EQ(dialog.Files()->Count(), 0);
}

TEST_F(QelDialogsTest, MultipleSelectionGivesFullPathsInOrder) {
  TQelSaveDialog dialog(&owner);
  dialog.SetOptions({ofAllowMultiSelect});
  const QChar nul(0);
  // The first answer has no NUL and is taken as a single full path. In the second the leading part
  // is the directory: it is put before b.qld and a.qld, while /abs/c.qld is already absolute and
  // stays as it is. The order is that of the buffer, not sorted, and FileName is the first entry.
  CommonDialogService().ScriptAnswers({files(QStringLiteral("/data/one.qld")),
                                       files(QStringLiteral("/data") + nul + "b.qld" + nul + "/abs/c.qld" + nul + "a.qld")});
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(lastRequest().Kind, cdkSave);
  EXPECT_EQ(names(dialog.Files()), QStringList({"/data/one.qld"}));
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(names(dialog.Files()), QStringList({"/data/b.qld", "/abs/c.qld", "/data/a.qld"}));
  EXPECT_EQ(dialog.FileName(), QStringLiteral("/data/b.qld"));
}

TEST_F(QelDialogsTest, CanCloseAnsweringFalseKeepsTheDialogOpen) {
  TQelOpenDialog dialog(&owner);
  QStringList asked;
  // Files is already filled when the question is asked, so a handler can judge the choice. This
  // one refuses the first answer and accepts the second.
  dialog.OnCanClose = [&](TObject* sender, bool& canClose) {
    asked << static_cast<TQelOpenDialog*>(sender)->Files()->Strings(0);
    canClose = asked.size() > 1;
  };
  int shows = 0, closes = 0;
  dialog.OnShow = [&](TObject*) { ++shows; };
  dialog.OnClose = [&](TObject*) { ++closes; };
  CommonDialogService().ScriptAnswers({files(QStringLiteral("/x/refused")), files(QStringLiteral("/x/taken"))});
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(asked, QStringList({"/x/refused", "/x/taken"}));
  EXPECT_EQ(dialog.FileName(), QStringLiteral("/x/taken"));
  // A refusal sends a second request and takes the next scripted answer, yet to the user of the
  // component it is one dialog: OnShow and OnClose fire once.
  EXPECT_EQ(CommonDialogService().Log().size(), 2u);
  EXPECT_EQ(shows, 1);
  EXPECT_EQ(closes, 1);
}

// At a root the delimiter carries meaning: without it "/" would be empty and "C:" would stand for
// the current directory of that drive.
TEST_F(QelDialogsTest, InitialDirLosesATrailingDelimiterExceptAtARoot) {
  TQelOpenDialog dialog(&owner);
  for (auto [in, out] : {std::pair{"/data/docs/", "/data/docs"}, {"/", "/"}, {"C:\\", "C:\\"}, {"/data", "/data"}}) {
    dialog.SetInitialDir(QString::fromLatin1(in));
    EXPECT_EQ(dialog.InitialDir(), QString::fromLatin1(out));
  }
}

TEST_F(QelDialogsTest, ColorDialogPassesCustomColoursAndWritesThemBack) {
  TQelColorDialog dialog(&owner);
  EXPECT_TRUE(dialog.Ctl3D());
  // A system colour, so the request must carry the RGB value it resolves to.
  dialog.SetColor(clBtnFace);
  dialog.SetOptions({cdFullOpen, cdAnyColor});
  // The custom colours are hexadecimal text under the names ColorA to ColorP, one for each of
  // sixteen slots. ColorA goes to slot 0, and a slot without a name is sent as 0xFFFFFFFF.
  dialog.CustomColors()->SetValues(QStringLiteral("ColorA"), QStringLiteral("FF0000"));
  TDialogAnswer answer;
  answer.Ok = true;
  answer.Color = RGB(1, 2, 3);
  answer.CustomColors.fill(0x123456);
  CommonDialogService().ScriptAnswers({answer});
  ASSERT_TRUE(dialog.Execute());
  const TDialogRequest& r = lastRequest();
  EXPECT_EQ(r.Flags, 0x11u | 0x2u | 0x100u);
  EXPECT_EQ(r.Color, ColorToRGB(clBtnFace));
  EXPECT_EQ(r.CustomColors[0], 0xFF0000);
  EXPECT_EQ(r.CustomColors[1], TColor(0xFFFFFFFF));
  EXPECT_EQ(dialog.Color(), RGB(1, 2, 3));
  EXPECT_EQ(dialog.CustomColors()->Values(QStringLiteral("ColorP")), QStringLiteral("123456"));
  // The write-back fills in the names that were missing, so one entry has become sixteen.
  EXPECT_EQ(dialog.CustomColors()->Count(), 16);

  // Text that is not hexadecimal raises the error out of Execute, and the colour from the previous
  // run is kept.
  dialog.CustomColors()->SetValues(QStringLiteral("ColorB"), QStringLiteral("zz"));
  EXPECT_THROW(dialog.Execute(), EConvertError);
  EXPECT_EQ(dialog.Color(), RGB(1, 2, 3));
}

TEST_F(QelDialogsTest, FontDialogFlagsSizeLimitAndResult) {
  TQelFontDialog dialog(&owner);
  EXPECT_EQ(dialog.Options(), TQelFontDialogOptions({fdEffects}));
  dialog.SetOptions({fdEffects, fdLimitSize});
  dialog.SetDevice(fdBoth);
  // A minimum of 12 above a maximum of 8 leaves no size to choose, so fdLimitSize is ignored and
  // its bit is missing from the flags checked below.
  dialog.SetMinFontSize(12);
  dialog.SetMaxFontSize(8);
  dialog.Font()->SetName(QStringLiteral("Tahoma"));
  dialog.Font()->SetColor(clRed);
  dialog.Font()->SetCharset(GB2312_CHARSET);
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(lastRequest().Flags, 0x3u | 0x48u | 0x100u);  // the size limit is off
  EXPECT_EQ(lastRequest().Color, clRed);

  TDialogAnswer answer;
  answer.Ok = true;
  // Starts from the dialog's own font, so the fields changed below are the only differences the
  // component sees, and the face name stays Tahoma.
  answer.Font = dialog.Font()->LogFont();
  answer.Font.Height = -20;
  answer.Font.Weight = 700;
  answer.Font.Italic = true;
  answer.Font.CharSet = ANSI_CHARSET;
  answer.Color = clBlue;  // not picked: the colour stays
  CommonDialogService().ScriptAnswers({answer});
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.Font()->Height(), -20);
  EXPECT_EQ(dialog.Font()->Style(), FontStyleBit(fsBold) | FontStyleBit(fsItalic));
  EXPECT_EQ(dialog.Font()->Charset(), GB2312_CHARSET);  // same face, no script picked
  EXPECT_EQ(dialog.Font()->Color(), clRed);

  // The same answer again with two changes, a new face and a colour marked as picked. Each one
  // lifts a restriction seen above: the charset and the colour are now taken over.
  answer.Font.FaceName = QStringLiteral("Arial");
  answer.ColorChanged = true;
  CommonDialogService().ScriptAnswers({answer});
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.Font()->Charset(), ANSI_CHARSET);  // another face brings its script
  EXPECT_EQ(dialog.Font()->Color(), clBlue);
}

TEST_F(QelDialogsTest, FontDialogApplyButtonReachesOnApply) {
  TQelFontDialog dialog(&owner);
  QString applied;
  // The handler reads the font from the dialog itself, so the choice has to be stored there before
  // OnApply is called.
  dialog.OnApply = [&](TObject* sender, HWND) { applied = static_cast<TQelFontDialog*>(sender)->Font()->Name(); };
  TDialogAnswer answer;
  answer.Ok = true;
  answer.Font = dialog.Font()->LogFont();
  answer.Font.FaceName = QStringLiteral("Courier New");
  answer.PressApply = true;
  CommonDialogService().ScriptAnswers({answer});
  ASSERT_TRUE(dialog.Execute());
  // This bit asks Windows for the Apply button.
  EXPECT_TRUE(lastRequest().Flags & 0x200u);
  EXPECT_EQ(applied, QStringLiteral("Courier New"));
}

TEST_F(QelDialogsTest, FindDialogStaysOpenAndReportsTheUsersActions) {
  TQelFindDialog dialog(&owner);
  EXPECT_EQ(dialog.Options(), TFindOptions({frDown}));
  EXPECT_EQ(dialog.Position(), (TPoint{-1, -1}));
  // Longer texts are cut to 255 characters.
  dialog.SetFindText(QString(300, QLatin1Char('x')));
  EXPECT_EQ(dialog.FindText().size(), 255);
  dialog.SetFindText(QStringLiteral("total"));
  QStringList events;
  dialog.OnFind = [&](TObject*) { events << "find " + dialog.FindText(); };
  dialog.OnReplace = [&](TObject*) { events << "replace " + dialog.ReplaceText(); };
  dialog.OnClose = [&](TObject*) { events << "close"; };

  // True means that the dialog is now open, not that the user has finished; the actions arrive
  // later through the service under the id from DialogId.
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(lastRequest().Flags, 0x100u | 0x1u);
  EXPECT_EQ(lastRequest().FindText, QStringLiteral("total"));
  const int id = dialog.DialogId();
  ASSERT_TRUE(dialog.Execute());  // only brought to the front
  EXPECT_EQ(dialog.DialogId(), id);
  EXPECT_EQ(CommonDialogService().Log().size(), 1u);

  // The options are replaced by the flags of the action, not merged with them. The down bit is
  // missing here, so frDown disappears.
  CommonDialogService().FindAction(id, {FR_FINDNEXT | 0x4, QStringLiteral("sum"), QString()});
  EXPECT_EQ(dialog.Options(), TFindOptions({frFindNext, frMatchCase}));
  // Find-next is set along with replace-all, and it is OnFind that fires: this is the second "find
  // sum" in the list below. The plain replace after it reaches OnReplace.
  CommonDialogService().FindAction(id, {FR_REPLACEALL | FR_FINDNEXT, QStringLiteral("sum"), QStringLiteral("total")});
  CommonDialogService().FindAction(id, {FR_REPLACE, QStringLiteral("sum"), QStringLiteral("total")});
  dialog.CloseDialog();
  EXPECT_FALSE(dialog.IsOpen());
  EXPECT_FALSE(CommonDialogService().FindOpen(id));
  EXPECT_EQ(events, QStringList({"find sum", "find sum", "replace total", "close"}));
}

// On a screen 1080 high, a dialog 100 high gets its top at 980 / 3 = 326, above the middle, while
// the horizontal position is the exact centre.
TEST_F(QelDialogsTest, DialogsAreCentredAThirdDownTheFreeHeight) {
  const TRect r = TCustomDialog::CenteredBounds(200, 100);
  EXPECT_EQ(r.Left, (Screen()->Width() - 200) / 2);
  EXPECT_EQ(r.Top, (Screen()->Height() - 100) / 3);
  EXPECT_EQ(r.Width(), 200);
}

}  // namespace
}  // namespace qel::testing
