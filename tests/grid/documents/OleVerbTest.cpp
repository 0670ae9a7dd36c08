// Embedding files, and the open verb: a copy opened through the link service, watched while
// the object is open and embedded again when it changes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeDatabase>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

#include "OleTestSupport.h"
#include "WorkbookFacts.h"
#include "grid/documents/QelOleCtnrs.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/services/Links.h"
#include "platform/services/MessageBoxes.h"
#include "platform/testing/Harness.h"
#include "platform/testing/Images.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Menus.h"

namespace qel::testing {
namespace {

void WriteFile(const QString& Path, const QByteArray& Bytes) {
  QFile file(Path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(Bytes);
}

QByteArray ReadFile(const QString& Path) {
  QFile file(Path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A shown container with a file to embed, a link service that records what it is handed, and a
// user who agrees to open what the document holds.
struct VerbFixture : ShownContainer {
  VerbFixture() {
    LinkService().Reset();
    LinkService().Opener = [this](const QUrl& Url) {
      handed.push_back(Url.toLocalFile());
      return true;
    };
    MessageBoxService().Reset();
    MessageBoxService().Presenter = [](const QString&, const QString&, unsigned) { return IDYES; };
    file = folder.filePath(QStringLiteral("报告 1.txt"));
    WriteFile(file, data);
    driver.pump();
  }
  ~VerbFixture() {
    LinkService().Reset();
    MessageBoxService().Reset();
  }
  // The object folders in the library's temporary folder: the copies not yet removed.
  static QStringList CopyFolders() {
    return QDir(LibraryTempFolder()).entryList({QStringLiteral("object-*")}, QDir::Dirs);
  }
  QTemporaryDir folder;
  QString file;
  QByteArray data{"first line\r\n\0second", 20};
  std::vector<QString> handed;
};

TEST(OleVerb, AnEmbeddedFileIsAPackageThatOlefileReadsBack) {
  if (!PythonCanImport(QStringLiteral("olefile"))) GTEST_SKIP() << "/usr/bin/python3 cannot import olefile (python3-olefile)";
  VerbFixture f;
  f.container->CreateObjectFromFile(f.file, true);
  EXPECT_TRUE(f.container->Iconic());
  EXPECT_TRUE(f.container->Modified());
  const QString document = f.folder.filePath(QStringLiteral("object.ole"));
  f.container->SaveAsDocument(document);
  QProcess python;
  python.start(kPython, {QStringLiteral(QEL_TEST_DATA "/olefile/package_facts.py"), document});
  python.waitForFinished(60000);
  ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  const QJsonObject facts = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
  EXPECT_EQ(facts[u"clsid"].toString(), QStringLiteral("0003000C-0000-0000-C000-000000000046"));
  EXPECT_EQ(facts[u"user_type"].toString(), QStringLiteral("Package"));
  const QJsonObject native = facts[u"native"].toObject();
  EXPECT_TRUE(native[u"size_ok"].toBool());
  EXPECT_EQ(native[u"label"].toString(), QStringLiteral("报告 1.txt"));
  EXPECT_EQ(native[u"path"].toString(), QStringLiteral("报告 1.txt"));
  EXPECT_EQ(native[u"data"].toString(), QString::fromLatin1(f.data.toHex()));
  // Read back by the container, the package gives the same name and bytes.
  TMemoryStream saved;
  f.container->SaveToStream(&saved);
  saved.SetPosition(0);
  TCustomOleContainer again(nullptr);
  again.LoadFromStream(&saved);
  EXPECT_EQ(again.Object().PackageFileName(), QStringLiteral("报告 1.txt"));
  EXPECT_EQ(again.Object().PackageData(), f.data);
  EXPECT_EQ(again.Object().UserType(), QStringLiteral("Package"));
}

TEST(OleVerb, AFileThatCannotBeReadKeepsThePresentObject) {
  VerbFixture f;
  f.container->CreateObjectFromFile(f.file, false);
  EXPECT_THROW(f.container->CreateObjectFromFile(f.folder.filePath(QStringLiteral("missing")), false), EFOpenError);
  EXPECT_EQ(f.container->Object().PackageFileName(), QStringLiteral("报告 1.txt"));
  EXPECT_EQ(f.container->Object().PackageData(), f.data);
  EXPECT_THROW(f.container->CreateObject(QStringLiteral("Word.Document"), false), EOleError);
  EXPECT_THROW(f.container->CreateLinkToFile(f.folder.filePath(QStringLiteral("missing")), false), EOleError);
  EXPECT_FALSE(f.container->PasteSpecialDialog());
  EXPECT_EQ(f.container->State(), osLoaded);
}

TEST(OleVerb, TheOneVerbOpensACopyAndAChangedCopyIsEmbeddedAgain) {
  VerbFixture f;
  f.container->CreateObjectFromFile(f.file, false);
  f.container->SetSizeMode(smStretch);
  const QImage closed = f.Drawn();
  f.container->SetModified(false);
  f.container->DoVerb(ovPrimary);
  ASSERT_EQ(f.handed.size(), 1u);
  const QString copy = f.handed[0];
  EXPECT_TRUE(TLinkService::IsTempFile(copy));
  EXPECT_EQ(QFileInfo(copy).fileName(), QStringLiteral("报告 1.txt"));
  EXPECT_EQ(ReadFile(copy), f.data);
  EXPECT_EQ(f.container->State(), osOpen);
  // Open: hatched with black lines across the object.
  const QImage open = f.Drawn();
  EXPECT_GT(CountColor(open, TRect(2, 2, 119, 119), clBlack), CountColor(closed, TRect(2, 2, 119, 119), clBlack) + 300);
  const QByteArray changed("changed by the application");
  WriteFile(copy, changed);
  f.driver.advance(500);
  EXPECT_EQ(f.container->Object().PackageData(), changed);
  EXPECT_EQ(f.container->Object().PackageFileName(), QStringLiteral("报告 1.txt"));
  EXPECT_TRUE(f.container->Modified());
  f.container->Close();
  EXPECT_EQ(f.container->State(), osLoaded);
  EXPECT_FALSE(QFileInfo::exists(copy));
  EXPECT_TRUE(SameImage(f.Drawn(), closed));
}

// A document may come from anyone: the user is asked before the file it names is opened, in a
// box that names the file and its kind, or the application answers through OnConfirmOpen.
TEST(OleVerb, TheUserIsAskedBeforeTheDocumentsFileOpens) {
  VerbFixture f;
  f.container->CreateObjectFromFile(f.file, false);
  MessageBoxService().Presenter = nullptr;  // nobody answers: the box's default, no
  f.container->DoVerb(ovPrimary);
  ASSERT_EQ(MessageBoxService().Log().size(), 1u);
  const TMessageBoxRecord box = MessageBoxService().Log()[0];
  EXPECT_TRUE(box.Text.contains(QStringLiteral("\"报告 1.txt\""))) << box.Text.toStdString();
  EXPECT_TRUE(box.Text.contains(QMimeDatabase().mimeTypeForName(QStringLiteral("text/plain")).comment())) << box.Text.toStdString();
  EXPECT_EQ(box.Flags & MB_TYPEMASK, MB_YESNO);
  EXPECT_EQ(box.Answer, IDNO);
  EXPECT_TRUE(f.handed.empty());
  EXPECT_EQ(f.container->State(), osLoaded);
  EXPECT_TRUE(VerbFixture::CopyFolders().isEmpty());

  MessageBoxService().ScriptAnswers({IDYES});
  f.container->DoVerb(ovPrimary);
  EXPECT_EQ(f.handed.size(), 1u);
  EXPECT_EQ(f.container->State(), osOpen);
  f.container->Close();

  // The application's answer replaces the box.
  QString named, kind;
  bool answer = false;
  f.container->OnConfirmOpen = [&](TCustomOleContainer* Sender, const QString& Name, const QString& Type, bool& Open) {
    EXPECT_EQ(Sender, f.container);
    EXPECT_FALSE(Open);
    named = Name;
    kind = Type;
    Open = answer;
  };
  f.container->DoVerb(ovPrimary);
  EXPECT_EQ(named, QStringLiteral("报告 1.txt"));
  EXPECT_TRUE(!kind.isEmpty() && box.Text.contains(kind)) << kind.toStdString();
  EXPECT_EQ(f.container->State(), osLoaded);
  answer = true;
  f.container->DoVerb(ovPrimary);
  EXPECT_EQ(f.container->State(), osOpen);
  EXPECT_EQ(f.handed.size(), 2u);
  EXPECT_EQ(MessageBoxService().Log().size(), 2u);
  f.container->Close();
}

// A program, a script or a launcher that a document names is refused without a question.
TEST(OleVerb, AFileTheDesktopWouldRunIsNeverOpened) {
  struct Case {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"invoice.exe", "MZ"},
      {"run.sh", "echo hello"},
      {"Update.desktop", "[Desktop Entry]\nType=Application\nExec=sh -c true\n"},
      {"report", "#!/bin/sh\necho hello\n"},
      {"C:\\Users\\a\\report.pdf.bat", "echo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VerbFixture f;
    TStringStream stream(OleStream(OleStreamSignature, 1, TOleObject::Package(QString::fromUtf8(c.name), c.bytes)->Storage()));
    f.container->LoadFromStream(&stream);
    ASSERT_EQ(f.container->Object().PackageFileName(), QString::fromUtf8(c.name));
    EXPECT_THROW(f.container->DoVerb(ovPrimary), EOleError);
    EXPECT_TRUE(MessageBoxService().Log().empty());
    // The user's double click is told why, and asked nothing.
    f.driver.doubleClick(f.container, 50, 50);
    ASSERT_EQ(MessageBoxService().Log().size(), 1u);
    EXPECT_TRUE(MessageBoxService().Log()[0].Text.contains(QStringLiteral("not opened"))) << MessageBoxService().Log()[0].Text.toStdString();
    EXPECT_NE(MessageBoxService().Log()[0].Flags & MB_TYPEMASK, MB_YESNO);
    EXPECT_TRUE(f.handed.empty());
    EXPECT_EQ(f.container->State(), osLoaded);
    EXPECT_TRUE(VerbFixture::CopyFolders().isEmpty());
  }
}

TEST(OleVerb, AChangedStorageCopyReplacesTheObjectAndItsStalePicture) {
  VerbFixture f;
  TStringStream stream(OleStream(OleStreamSignature, 1, PictureStorage()));
  f.container->LoadFromStream(&stream);
  EXPECT_GT(CountColor(f.Drawn(), ColorToRGB(clRed)), 0);
  f.container->DoVerb(0);
  ASSERT_EQ(f.handed.size(), 1u);
  EXPECT_EQ(ReadFile(f.handed[0]), f.container->Object().Storage());
  const QByteArray plain =
      WriteCompoundFile(TClassId{}, {{QStringLiteral("\1CompObj"), CompObjStream(QStringLiteral("Picture"), QStringLiteral("P.1"))}});
  WriteFile(f.handed[0], plain);
  f.container->Close();
  EXPECT_EQ(f.container->Object().Storage(), plain);
  EXPECT_EQ(CountColor(f.Drawn(), ColorToRGB(clRed)), 0);
}

TEST(OleVerb, VerbsOutsideTheListAndVerbsWithoutAnObjectRaise) {
  VerbFixture f;
  EXPECT_THROW(f.container->DoVerb(ovPrimary), EOleError);
  f.container->CreateObjectFromFile(f.file, false);
  EXPECT_EQ(f.container->ObjectVerbs(), std::vector<QString>{QStringLiteral("&Open")});
  EXPECT_EQ(f.container->PrimaryVerb(), 0);
  for (int verb : {1, 2, -3, -4, -5}) EXPECT_THROW(f.container->DoVerb(verb), EOleError) << verb;
  EXPECT_TRUE(f.handed.empty());
  EXPECT_EQ(f.container->State(), osLoaded);
}

TEST(OleVerb, TheUserOpensTheObjectAsAutoActivateSays) {
  struct Case {
    TAutoActivate mode;
    bool byEnter, byDoubleClick;
  } cases[] = {{aaManual, false, false}, {aaDoubleClick, true, true}, {aaGetFocus, true, false}};
  for (const Case& c : cases) {
    VerbFixture f;
    f.container->CreateObjectFromFile(f.file, false);
    f.container->SetAutoActivate(c.mode);
    f.driver.doubleClick(f.container, 50, 50);
    EXPECT_EQ(f.container->State() == osOpen, c.byDoubleClick || c.mode == aaGetFocus) << c.mode;
    f.container->Close();
    f.driver.key(VK_RETURN);
    EXPECT_EQ(f.container->State() == osOpen, c.byEnter) << c.mode;
  }
}

TEST(OleVerb, ARightClickShowsTheVerbMenuWhenThereIsOneAndItsItemRunsTheVerb) {
  struct Case {
    const char* name;
    bool autoVerbMenu, object, verbMenu;
  } cases[] = {{"verbs", true, true, true},
               {"verb menu off", false, true, false},
               {"no object", true, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VerbFixture f;
    auto* own = new TPopupMenu(f.form.get());
    f.container->SetPopupMenu(own);
    f.container->SetAutoVerbMenu(c.autoVerbMenu);
    if (c.object) f.container->CreateObjectFromFile(f.file, false);
    OpenedPopups().clear();
    f.driver.click(f.container, 40, 40, mbRight);
    ASSERT_EQ(OpenedPopups().size(), 1u);
    TPopupMenu* shown = OpenedPopups().back();
    EXPECT_EQ(shown == own, !c.verbMenu);
    if (!c.verbMenu) continue;
    ASSERT_EQ(shown->Items()->Count(), 1);
    EXPECT_EQ(shown->Items()->Items(0)->Caption(), QStringLiteral("&Open"));
    shown->Items()->Items(0)->Click();
    EXPECT_EQ(f.handed.size(), 1u);
    EXPECT_EQ(f.container->State(), osOpen);
  }
}

}  // namespace
}  // namespace qel::testing
