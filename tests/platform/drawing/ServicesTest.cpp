/*
 * Checks the services that reach outside the program: links, message boxes, the clipboard,
 * built-in resources and file watching. The link, message box and clipboard services are shared by
 * the whole process, so tests reset them, or clear or replace what they hold, before relying on
 * their state. Links go to a recording function in place of the desktop, and message boxes answer
 * from a script or with their default button. File watches report through the Qt event loop, so
 * those tests must keep processing events while they wait, and wait a little longer to catch a
 * report too many.
 */
#include <unistd.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <gtest/gtest.h>

#include "platform/core/AnsiText.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Picture.h"
#include "platform/services/Clipboard.h"
#include "platform/services/FileWatch.h"
#include "platform/services/Links.h"
#include "platform/services/MessageBoxes.h"
#include "platform/services/Resources.h"
#include "platform/windows/Cursors.h"

namespace qel {
namespace {

// Puts a recorder in the place of the desktop, so no test here opens anything for real. The
// recorder captures the fixture, which is why the destructor resets the shared service before the
// fixture is gone.
class LinkServiceTest : public testing::Test {
 protected:
  LinkServiceTest() {
    LinkService().Reset();
    // Returning true tells the service that the address was opened; a false makes OpenLink raise.
    LinkService().Opener = [this](const QUrl& url) {
      handed.push_back(url.toString());
      return true;
    };
  }
  ~LinkServiceTest() override { LinkService().Reset(); }
  // Addresses that reached the opener, in order. An empty list proves that a refusal came before
  // the hand-over.
  std::vector<QString> handed;
};

TEST_F(LinkServiceTest, RefusesEverythingButWebAndMailAddresses) {
  for (const char* address : {"file:///etc/passwd", "/bin/sh", "calc.exe", "javascript:alert(1)",
                              "ftp://example.org/x", "http://", "", "mailto:", "C:\\Windows\\a.exe",
                              "https://example.org/\n/x"}) {
    try {
      OpenLink(QString::fromLatin1(address));
      ADD_FAILURE() << address;
    } catch (const ELinkError& e) {
      EXPECT_TRUE(e.Message().contains(QStringLiteral("only http, https and mailto"))) << address;
    }
  }
  EXPECT_TRUE(handed.empty());
  // Refused addresses stay out of the service's own record as well.
  EXPECT_TRUE(LinkService().Opened().empty());
}

TEST_F(LinkServiceTest, OpensWebAndMailAddressesThroughTheOpener) {
  OpenLink(QStringLiteral("https://example.org/a?b=1"));
  // Spaces around the address and capitals in the scheme are accepted.
  OpenLink(QStringLiteral(" HTTP://example.org "));
  OpenLink(QStringLiteral("mailto:someone@example.org"));
  OpenLink(QStringLiteral("http://example.org/my file.html"));
  EXPECT_EQ(handed.size(), 4u);
  EXPECT_EQ(handed.back(), QStringLiteral("http://example.org/my file.html"));
  EXPECT_EQ(LinkService().Opened()[2], QStringLiteral("mailto:someone@example.org"));
  LinkService().Opener = [](const QUrl&) { return false; };
  // An opener that reports failure reaches the caller as the same exception class as a refused
  // address.
  EXPECT_THROW(OpenLink(QStringLiteral("https://example.org")), ELinkError);
}

TEST_F(LinkServiceTest, OpensOnlyFilesInTheLibrarysOwnTemporaryFolder) {
  const QDir folder(LibraryTempFolder());
  ASSERT_TRUE(folder.exists());
  const QString copy = folder.filePath(QStringLiteral("copy of 报告.txt"));
  QFile(copy).open(QIODevice::WriteOnly);
  // The link lies in the folder but leads out of it, so judging by the link's own path would let
  // it through.
  ASSERT_TRUE(QFile::link(QStringLiteral("/etc/hostname"), folder.filePath(QStringLiteral("link.txt"))));
  ASSERT_TRUE(folder.mkpath(QStringLiteral("sub")));
  // A file beside the folder, reached through it.
  const QString outside = folder.filePath(QStringLiteral("../") + folder.dirName() + QStringLiteral("-outside.txt"));
  QFile(outside).open(QIODevice::WriteOnly);
  // Besides paths that lead outside, the list has a folder, a missing file, the temporary folder
  // itself and an empty path: only an existing file may be opened.
  for (const QString& path : {QStringLiteral("/etc/hostname"), folder.filePath(QStringLiteral("link.txt")),
                              folder.filePath(QStringLiteral("sub")), folder.filePath(QStringLiteral("missing.txt")),
                              outside, folder.path(), QString()}) {
    EXPECT_THROW(LinkService().OpenTempFile(path), ELinkError) << path.toStdString();
  }
  EXPECT_TRUE(handed.empty());
  // The way through "sub/.." still ends in the folder, so the path is judged after it is resolved,
  // and the resolved form is what gets handed on.
  LinkService().OpenTempFile(folder.filePath(QStringLiteral("sub/../copy of 报告.txt")));
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(QUrl(handed[0]).toLocalFile(), QFileInfo(copy).canonicalFilePath());
  EXPECT_EQ(LinkService().Opened().back(), QFileInfo(copy).canonicalFilePath());
  // The folder belongs to the library and outlives the test, so the files made here are removed by
  // hand.
  QFile::remove(copy);
  QFile::remove(outside);
  QFile::remove(folder.filePath(QStringLiteral("link.txt")));
  folder.rmdir(QStringLiteral("sub"));
}

// The desktop runs programs, scripts and launchers that it is asked to open: those are known by
// their names, their first bytes or their executable bit, and never handed to it.
TEST_F(LinkServiceTest, NeverHandsTheDesktopAFileItWouldRun) {
  const QDir folder(LibraryTempFolder());
  // The two flags are independent: executableBit is set on the file, runnable is the expected
  // verdict. The two report.txt cases differ in nothing but that bit.
  struct Case {
    const char* name;
    QByteArray bytes;
    bool executableBit, runnable;
  } cases[] = {
      {"setup.exe", "MZ", false, true},
      {"install.sh", "echo", false, true},
      {"Start.DESKTOP", "[Desktop Entry]\nExec=rm -rf ~", false, true},
      {"tool.py", "print(1)", false, true},
      {"script.JS", "alert(1)", false, true},
      {"README", QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x02\0\x3e\0", 20), false, true},
      {"notes", "#!/bin/sh\necho hello\n", false, true},
      {"report.txt", "plain words", true, true},
      {"report.txt", "plain words", false, false},
      {"sheet.pdf", "%PDF-1.4\n", false, false},
      {"photo.png", "\x89PNG\r\n\x1a\n", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = folder.filePath(QString::fromUtf8(c.name));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.bytes);
    file.close();
    // The name and the bytes of this file are harmless; the permission alone must make it count as
    // runnable.
    if (c.executableBit) file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    EXPECT_EQ(TLinkService::IsRunnable(path), c.runnable);
    if (c.runnable)
      EXPECT_THROW(LinkService().OpenTempFile(path), ELinkError);
    else
      LinkService().OpenTempFile(path);
    // Opening an existing file for writing keeps its permissions, so without the removal the
    // second report.txt would inherit the executable bit of the first.
    QFile::remove(path);
  }
  // Three cases are marked as not runnable: the plain report.txt, the PDF and the PNG.
  EXPECT_EQ(handed.size(), 3u);
}

TEST(MessageBoxServiceTest, ScriptedAnswersAndTheLog) {
  TMessageBoxService& service = MessageBoxService();
  service.Reset();
  // One answer is queued, so it serves the first box and the later ones find the script used up.
  service.ScriptAnswers({IDCANCEL});
  EXPECT_EQ(MessageBox(QStringLiteral("Save changes?"), QStringLiteral("Grid"),
                       MB_YESNOCANCEL | MB_ICONQUESTION),
            IDCANCEL);
  // Unscripted boxes in test mode take their default button.
  EXPECT_EQ(MessageBox(QStringLiteral("Go on?"), QString(), MB_YESNO | MB_DEFBUTTON2), IDNO);
  // With OK as the only button, the default answer is IDOK.
  EXPECT_EQ(MessageDlg(QStringLiteral("Done"), mtInformation, MsgDlgButton(mbOK), 0), IDOK);
  // Scripted and unscripted boxes are both logged, in the order they were shown.
  ASSERT_EQ(service.Log().size(), 3u);
  EXPECT_EQ(service.Log()[0].Text, QStringLiteral("Save changes?"));
  EXPECT_EQ(service.Log()[0].Caption, QStringLiteral("Grid"));
  EXPECT_EQ(service.Log()[0].Answer, IDCANCEL);
  // MessageDlg takes no caption, so it comes from the dialog type, as does the icon in the flags
  // below.
  EXPECT_EQ(service.Log()[2].Caption, QStringLiteral("Information"));
  EXPECT_EQ(service.Log()[2].Flags, MB_OK | MB_ICONINFORMATION);
  // A button set that cannot be shown as a message box raises instead of falling back to another
  // set.
  EXPECT_THROW(MessageDlg(QStringLiteral("?"), mtCustom, MsgDlgButton(mbAll), 0), EInvalidOperation);
  service.Reset();
}

TEST(ClipboardTest, FormatsTextAndPrivateDataGoTogether) {
  const TClipboardFormat grid = RegisterClipboardFormat(QStringLiteral("QelGridFormat"));
  // Registered formats start at 0xC000, which keeps them clear of the predefined ones such as
  // CF_TEXT.
  EXPECT_GE(grid, 0xC000u);
  // Names are compared without regard to case, while the name read back keeps the spelling of the
  // first registration.
  EXPECT_EQ(RegisterClipboardFormat(QStringLiteral("qelgridformat")), grid);
  EXPECT_NE(RegisterClipboardFormat(QStringLiteral("CSV")), grid);
  EXPECT_EQ(ClipboardFormatName(grid), QStringLiteral("QelGridFormat"));

  TClipboard* clipboard = Clipboard();
  // Between Open and Close the formats add up. Without the pair, the second call would replace the
  // text set by the first.
  clipboard->Open();
  clipboard->SetAsText(QStringLiteral("a\tb"));
  clipboard->SetBuffer(grid, QByteArray("\x01\x02", 2));
  clipboard->Close();
  EXPECT_EQ(clipboard->AsText(), QStringLiteral("a\tb"));
  // A single SetAsText offers the text in both its ANSI and its Unicode form.
  EXPECT_TRUE(clipboard->HasFormat(CF_TEXT));
  EXPECT_TRUE(clipboard->HasFormat(CF_UNICODETEXT));
  EXPECT_EQ(clipboard->GetBuffer(grid), QByteArray("\x01\x02", 2));

  clipboard->SetAsText(QStringLiteral("only text"));  // outside Open: replaces everything
  EXPECT_FALSE(clipboard->HasFormat(grid));
  clipboard->Clear();
  EXPECT_FALSE(clipboard->HasFormat(CF_TEXT));
}

// UTF-16LE bytes of a text with the closing NUL, as CF_UNICODETEXT holds them.
QByteArray Utf16Bytes(const QString& text) { return WideToUtf16Le(text).append(2, '\0'); }

TEST(ClipboardTest, TextFormatsHoldTheirOwnBytesAndTravelAsPlainText) {
  ASSERT_NE(qobject_cast<QGuiApplication*>(QCoreApplication::instance()), nullptr);
  const TClipboardFormat grid = RegisterClipboardFormat(QStringLiteral("QelGridFormat"));
  const TClipboardFormat csv = RegisterClipboardFormat(QStringLiteral("CSV"));
  // The first character lies outside the ANSI code page and takes two UTF-16 units; the second has
  // the two-byte ANSI form BA BA.
  const QString text = QStringLiteral("\U0001F600\u6C49\tx\r\n");
  TClipboard* clipboard = Clipboard();
  clipboard->Open();
  clipboard->Clear();
  clipboard->SetBuffer(grid, QByteArray("Cells", 5));
  clipboard->SetBuffer(csv, QByteArray("a,\"b\"\"\"\r\n"));
  clipboard->SetBuffer(CF_UNICODETEXT, Utf16Bytes(text) + QByteArray("junk after the NUL"));
  clipboard->Close();

  EXPECT_EQ(clipboard->GetBuffer(grid), QByteArray("Cells", 5));
  EXPECT_EQ(clipboard->GetBuffer(csv), QByteArray("a,\"b\"\"\"\r\n"));
  // The text ends at its first NUL, so the bytes put after it do not come back.
  EXPECT_EQ(clipboard->GetBuffer(CF_UNICODETEXT), Utf16Bytes(text));
  // CF_TEXT is derived from the Unicode text: one "?" for the character without an ANSI form, BA
  // BA for the next, then tab, x, CR and LF, 7 bytes, and a closing NUL.
  EXPECT_EQ(clipboard->GetBuffer(CF_TEXT), QByteArray("?\xBA\xBA\tx\r\n", 7).append('\0'));
  const QMimeData* seen = QGuiApplication::clipboard()->mimeData();
  // Other programs get the text as UTF-8 without the closing NUL, and the private formats under a
  // MIME type that carries their registered name.
  EXPECT_EQ(seen->data("text/plain"), text.toUtf8());
  EXPECT_EQ(seen->data("application/x-qel-QelGridFormat"), QByteArray("Cells", 5));
  EXPECT_EQ(seen->data("application/x-qel-CSV"), QByteArray("a,\"b\"\"\"\r\n"));

  // Text set through Qt stands for a copy made by another program. The private formats must vanish
  // with it, or a paste would bring back old cells.
  QGuiApplication::clipboard()->setText(QStringLiteral("\u5916\u90E8"));
  EXPECT_FALSE(clipboard->HasFormat(grid));
  EXPECT_TRUE(clipboard->HasFormat(CF_UNICODETEXT));
  EXPECT_EQ(clipboard->GetBuffer(CF_UNICODETEXT), Utf16Bytes(QStringLiteral("\u5916\u90E8")));
  // CD E2 is one character in the ANSI code page; the NUL behind it ends the text, so "tail" is
  // dropped.
  clipboard->SetBuffer(CF_TEXT, QByteArray("\xCD\xE2\0tail", 7));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("\u5916"));
}

TEST(ClipboardTest, PicturesTravelAsDeviceIndependentBitmaps) {
  TBitmap bitmap;
  bitmap.SetSize(3, 2);
  // A pixel in the bottom right corner, since a picture that arrives upside down or mirrored would
  // have it elsewhere.
  bitmap.Canvas()->SetPixel(2, 1, clRed);
  Clipboard()->Assign(&bitmap);
  EXPECT_TRUE(Clipboard()->HasFormat(CF_DIB));
  TPicture picture;
  ASSERT_TRUE(Clipboard()->GetPicture(picture));
  ASSERT_NE(picture.Bitmap(), nullptr);
  EXPECT_EQ(picture.Bitmap()->Canvas()->Pixel(2, 1), clRed);
}

TEST(ResourceTest, ComponentsFindTheirBitmapsAndCursorsByName) {
  for (const char* name : {"DownArrow", "SortDown", "SortUp", "CUSTOMCOPY_NORMAL", "CUSTOMCOPY_DOWN",
                           "CUSTOMCOPY_HOT", "GroupClose", "GroupExpand", "Dot", "DropDownArrow",
                           "Expand", "Close", "Line", "Down", "Brush", "TRUETYPE", "INFO"}) {
    TBitmap bitmap;
    LoadBitmapResource(QString::fromLatin1(name), bitmap);
    EXPECT_FALSE(bitmap.Empty()) << name;
  }
  for (const char* name : {"CROSS", "cur_blackcross"}) {
    const HCURSOR cursor = LoadCursorResource(QString::fromLatin1(name));
    QImage image;
    TPoint hotSpot;
    ASSERT_TRUE(CursorImage(cursor, image, hotSpot)) << name;
    // The hot spot must be a pixel of the image, which also keeps the pixel read on the next line
    // within bounds.
    EXPECT_TRUE(image.valid(hotSpot.X, hotSpot.Y)) << name;
    EXPECT_NE(qAlpha(image.pixel(hotSpot.X, hotSpot.Y)), 0) << name;  // the cross's centre
    // The handle belongs to the caller, who has to destroy it.
    DestroyCursor(cursor);
  }
  TBitmap kept;
  kept.SetSize(2, 2);
  EXPECT_THROW(LoadBitmapResource(QStringLiteral("NoSuchGlyph"), kept), EResNotFound);
  // A failed load leaves the bitmap it was given unchanged.
  EXPECT_EQ(kept.Width(), 2);
  EXPECT_THROW(LoadCursorResource(QStringLiteral("NoSuchCursor")), EResNotFound);
}

// A file followed under its own name, a symbolic link and a hard link is one file to the
// system, which tells its change under one name: each holder hears of each change all the same.
TEST(FileWatchTest, AFileIsToldUnderEveryNameItIsFollowedBy) {
  QTemporaryDir dir;
  const QString names[] = {dir.filePath(QStringLiteral("notes.txt")), dir.filePath(QStringLiteral("soft link")),
                           dir.filePath(QStringLiteral("hard link"))};
  // Writes through the first name and truncates in place. The file itself stays the same one, so
  // the hard link goes on sharing its contents.
  const auto write = [&](const QByteArray& Text) {
    QFile file(names[0]);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(Text), Text.size());
  };
  // The file has to exist before the hard link to it can be made.
  write("first");
  ASSERT_EQ(::symlink(QFile::encodeName(names[0]).constData(), QFile::encodeName(names[1]).constData()), 0);
  ASSERT_EQ(::link(QFile::encodeName(names[0]).constData(), QFile::encodeName(names[2]).constData()), 0);
  int told[3] = {};
  std::vector<TFileWatch> watches;
  // The vector may move earlier watches as it grows. The callbacks are unaffected, as they hold
  // the counter array by reference and their index by value.
  for (int i = 0; i < 3; ++i) watches.emplace_back(names[i], [&told, i] { ++told[i]; });
  // The second round shows that a watch goes on after its first report.
  for (const int change : {1, 2}) {
    write("changed " + QByteArray::number(change));
    QElapsedTimer waited;
    waited.start();
    // Waits for the slowest of the three, for at most 10 seconds, so a lost report ends as a
    // failed check and not as a hang.
    while (std::min({told[0], told[1], told[2]}) < change && waited.elapsed() < 10000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(told[i], change) << names[i].toStdString();
  }
}

// Writes Text into the file at Path, in place of what it held.
void WriteFile(const QString& Path, const QByteArray& Text) {
  QFile file(Path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(Text), Text.size());
}

// Runs the event loop until Told reaches Count, or for TimeoutMs, then long enough for one more
// telling to come.
void WaitForTelling(const int& Told, int Count, int TimeoutMs) {
  // Told is a reference to the counter that the watch's callback raises, and that callback runs
  // only while events are processed here.
  QElapsedTimer waited;
  waited.start();
  while (Told < Count && waited.elapsed() < TimeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // Three settle times more, so that a second report of the same change would arrive in time to
  // spoil the caller's exact count.
  for (waited.restart(); waited.elapsed() < 3 * TFileWatch::SettleTime;)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// After the way to a followed file was repointed to the file at Followed: the repointing is
// told once, a change of Followed is told, and changes of the files at Others (the file the way
// led to before, a file beside it) are not.
void ExpectFollowedTo(const int& Told, const QString& Followed, const QStringList& Others) {
  // Expects a counter that stood at 0 before the repointing. It goes to 1 for that, to 2 for the
  // change of Followed, and must stay at 2 afterwards.
  WaitForTelling(Told, 1, 10000);
  EXPECT_EQ(Told, 1);
  WriteFile(Followed, "changed");
  WaitForTelling(Told, 2, 10000);
  EXPECT_EQ(Told, 2);
  for (const QString& other : Others) WriteFile(other, "changed");
  // Waits for a third report that should not come, so a passing run spends the full LongestDelay
  // here.
  WaitForTelling(Told, 3, TFileWatch::LongestDelay);
  EXPECT_EQ(Told, 2);
}

// A name that is a symbolic link is followed as a name: a new link renamed over it (`ln -sfn`)
// is told, and from then on the file it leads to is followed, not the one it led to before.
TEST(FileWatchTest, ALinkRenamedOverTheNameIsFollowedToItsFile) {
  QTemporaryDir dir;
  const auto write = [&](const QString& Name, const QByteArray& Text) { WriteFile(dir.filePath(Name), Text); };
  // A relative target is resolved from the folder the link lies in, so the bare file names used
  // here lead to files beside the link.
  const auto link = [&](const char* Target, const QString& Name) {
    ASSERT_EQ(::symlink(Target, QFile::encodeName(dir.filePath(Name)).constData()), 0);
  };
  write(QStringLiteral("plan-v1.bmp"), "first");
  write(QStringLiteral("plan-v2.bmp"), "second");
  link("plan-v1.bmp", QStringLiteral("plan.bmp"));
  int told = 0;
  // The counter is declared before the watch, so it is still alive when the watch is destroyed.
  const TFileWatch watch(dir.filePath(QStringLiteral("plan.bmp")), [&told] { ++told; });

  link("plan-v2.bmp", QStringLiteral("plan.bmp.new"));
  // Renaming replaces the old link in one step: the watched name exists at every moment and merely
  // leads elsewhere.
  ASSERT_EQ(::rename(QFile::encodeName(dir.filePath(QStringLiteral("plan.bmp.new"))).constData(),
                     QFile::encodeName(dir.filePath(QStringLiteral("plan.bmp"))).constData()),
            0);
  ExpectFollowedTo(told, dir.filePath(QStringLiteral("plan-v2.bmp")),
                   {dir.filePath(QStringLiteral("plan-v1.bmp")), dir.filePath(QStringLiteral("beside.txt"))});
}

// A file reached through symbolic links on its way is followed as the way leads: a link on the
// way repointed by `ln -sfn` (a linked folder, a link a link leads to, in a folder of its own) is
// told, and from then on the file the way leads to is followed, not the one it led to before.
TEST(FileWatchTest, ALinkRepointedOnTheWayIsFollowedToItsFile) {
  struct Link {
    const char* name;
    const char* target;
  };
  struct Case {
    const char* way;
    // The links in the order they are made; targets are relative to the folder of the link, which
    // is why those under "links" begin with "../".
    std::vector<Link> links;  // made in this order
    const char* watched;
    // The link changed while the watch runs. It need not be the watched name: in the last case
    // "links/live" stays as it is and "current", to which it leads, moves to v2.
    Link repointed;
  };
  const Case cases[] = {
      {"a linked folder", {{"current", "releases/v1"}}, "current/plan.bmp", {"current", "releases/v2"}},
      {"a link to a link in another folder",
       {{"links/plan.bmp", "../releases/v1/plan.bmp"}, {"plan.bmp", "links/plan.bmp"}},
       "plan.bmp",
       {"links/plan.bmp", "../releases/v2/plan.bmp"}},
      {"a link to a linked folder",
       {{"current", "releases/v1"}, {"links/live", "../current"}},
       "links/live/plan.bmp",
       {"current", "releases/v2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    QTemporaryDir dir;
    const auto write = [&](const QString& Name, const QByteArray& Text) { WriteFile(dir.filePath(Name), Text); };
    for (const char* folder : {"releases/v1", "releases/v2", "links"}) ASSERT_TRUE(QDir(dir.path()).mkpath(folder));
    write(QStringLiteral("releases/v1/plan.bmp"), "first");
    write(QStringLiteral("releases/v2/plan.bmp"), "second");
    for (const Link& link : c.links)
      ASSERT_EQ(::symlink(link.target, QFile::encodeName(dir.filePath(link.name)).constData()), 0) << link.name;
    int told = 0;
    const TFileWatch watch(dir.filePath(c.watched), [&told] { ++told; });

    QProcess ln;
    ln.setWorkingDirectory(dir.path());
    // The n option makes ln replace a link that leads to a folder. Without it, the new link would
    // be put inside releases/v1 and "current" would stay as it was.
    ln.start(QStringLiteral("ln"), {QStringLiteral("-sfn"), c.repointed.target, c.repointed.name});
    ASSERT_TRUE(ln.waitForFinished());
    ASSERT_EQ(ln.exitCode(), 0) << ln.readAllStandardError().toStdString();
    // Makes sure that the way really leads to the second file now, so a failure further down
    // points to the watch and not to the preparation.
    ASSERT_EQ(QFileInfo(dir.filePath(c.watched)).canonicalFilePath(),
              QFileInfo(dir.filePath(QStringLiteral("releases/v2/plan.bmp"))).canonicalFilePath());
    // Changes of the v1 file must go unreported from here on, although it was the file followed at
    // first.
    ExpectFollowedTo(told, dir.filePath(QStringLiteral("releases/v2/plan.bmp")), {dir.filePath(QStringLiteral("releases/v1/plan.bmp"))});
  }
}

}  // namespace
}  // namespace qel
