// Links to files: the object keeps the file's path, shows the file as it is now, opens the file
// itself, and keeps being a link through saving, loading and the clipboard.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

#include "OleTestSupport.h"
#include "grid/documents/QelOleCtnrs.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/services/Links.h"
#include "platform/services/MessageBoxes.h"
#include "platform/testing/Images.h"
#include "platform/windows/Forms.h"

namespace qel::testing {
namespace {

// A shown container, a folder of files to link to, a link service that records what it is
// handed and a user who answers Answer when asked to open a file.
struct LinkFixture : ShownContainer {
  LinkFixture() {
    LinkService().Reset();
    LinkService().Opener = [this](const QUrl& Url) {
      handed.push_back(Url.toLocalFile());
      return true;
    };
    MessageBoxService().Reset();
    MessageBoxService().Presenter = [this](const QString&, const QString&, unsigned) { return answer; };
    container->SetSizeMode(smStretch);
    driver.pump();
  }
  ~LinkFixture() {
    LinkService().Reset();
    MessageBoxService().Reset();
  }
  QString Write(const QString& Name, const QByteArray& Bytes) {
    const QString path = folder.filePath(Name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Bytes);
    return path;
  }
  QString Picture(const QString& Name, Qt::GlobalColor Color) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Color);
    const QString path = folder.filePath(Name);
    EXPECT_TRUE(image.save(path, "BMP"));
    return path;
  }
  QTemporaryDir folder;
  std::vector<QString> handed;
  int answer = IDYES;
};

TEST(OleLink, ALinkKeepsThePathNotTheFileAndShowsTheFile) {
  LinkFixture f;
  const QImage empty = f.Drawn();
  const QByteArray text("a linked note, not stored with the object");
  const QString note = f.Write(QStringLiteral("note 1.txt"), text);
  f.container->CreateLinkToFile(note, false);
  EXPECT_TRUE(f.container->Linked());
  EXPECT_EQ(f.container->State(), osLoaded);
  EXPECT_EQ(f.container->Object().LinkPath(), QFileInfo(note).absoluteFilePath());
  EXPECT_FALSE(f.container->Object().Storage().contains(text));
  // Not a picture: its icon with its name.
  const QImage icon = f.Drawn();
  EXPECT_FALSE(SameImage(empty, icon));
  EXPECT_EQ(CountColor(icon, clRed), 0);
  // A picture file shows its picture.
  f.container->CreateLinkToFile(f.Picture(QStringLiteral("red.bmp"), Qt::red), false);
  EXPECT_GT(CountColor(f.Drawn(), clRed), 100 * 100);
  // As an icon it is the icon again.
  f.container->SetIconic(true);
  EXPECT_EQ(CountColor(f.Drawn(), clRed), 0);
}

TEST(OleLink, AChangedPictureIsShownAsItIsNow) {
  LinkFixture f;
  const QString path = f.Picture(QStringLiteral("colour.bmp"), Qt::red);
  f.container->CreateLinkToFile(path, false);
  ASSERT_GT(CountColor(f.Drawn(), clRed), 100 * 100);
  f.Picture(QStringLiteral("colour.bmp"), Qt::blue);
  QElapsedTimer clock;
  clock.start();
  while (CountColor(f.Drawn(), clBlue) < 100 * 100) {
    ASSERT_LT(clock.elapsed(), 10000) << "the change was not seen";
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  EXPECT_EQ(CountColor(f.Drawn(), clRed), 0);
}

TEST(OleLink, SavingLoadingAndTheClipboardKeepTheLink) {
  LinkFixture f;
  const QString path = f.Picture(QStringLiteral("kept.bmp"), Qt::red);
  f.container->CreateLinkToFile(path, true);
  TMemoryStream saved;
  f.container->SaveToStream(&saved);
  saved.SetPosition(0);
  TCustomOleContainer loaded(nullptr);
  loaded.LoadFromStream(&saved);
  EXPECT_TRUE(loaded.Linked());
  EXPECT_TRUE(loaded.Iconic());
  EXPECT_EQ(loaded.Object().LinkPath(), QFileInfo(path).absoluteFilePath());
  TMemoryStream again;
  loaded.SaveToStream(&again);
  EXPECT_EQ(again.ToByteArray(), saved.ToByteArray());

  f.container->Copy();
  TCustomOleContainer pasted(nullptr);
  pasted.Paste();
  EXPECT_TRUE(pasted.Linked());
  EXPECT_EQ(pasted.Object().LinkPath(), QFileInfo(path).absoluteFilePath());
}

TEST(OleLink, OpenOpensTheFileItselfOnceTheUserAgrees) {
  LinkFixture f;
  const QString note = f.Write(QStringLiteral("open me.txt"), "text");
  f.container->CreateLinkToFile(note, false);
  f.answer = IDNO;
  f.container->DoVerb(ovPrimary);
  EXPECT_TRUE(f.handed.empty());
  f.answer = IDYES;
  f.container->DoVerb(ovPrimary);
  ASSERT_EQ(f.handed.size(), 1u);
  EXPECT_EQ(f.handed[0], QFileInfo(note).canonicalFilePath());
  EXPECT_EQ(f.container->State(), osLoaded);
}

TEST(OleLink, AMissingOrRunnableFileIsNotOpened) {
  LinkFixture f;
  const QString note = f.Write(QStringLiteral("gone.txt"), "text");
  f.container->CreateLinkToFile(note, false);
  ASSERT_TRUE(QFile::remove(note));
  try {
    f.container->DoVerb(ovPrimary);
    ADD_FAILURE() << "a missing file was opened";
  } catch (const EOleError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("broken"))) << e.Message().toStdString();
  }
  // Shown still, as its icon.
  EXPECT_TRUE(f.container->Linked());
  const QString script = f.Write(QStringLiteral("run.sh"), "#!/bin/sh\necho\n");
  f.container->CreateLinkToFile(script, false);
  EXPECT_THROW(f.container->DoVerb(ovPrimary), EOleError);
  EXPECT_TRUE(f.handed.empty());
  // No link to a file that is not there; the present object stays.
  EXPECT_THROW(f.container->CreateLinkToFile(f.folder.filePath(QStringLiteral("none.txt")), false), EOleError);
  EXPECT_EQ(f.container->Object().LinkPath(), QFileInfo(script).absoluteFilePath());
}

// A document may name any path as a link's source: a device is not read, only shown as an icon,
// and not opened.
TEST(OleLink, ALinkToADeviceIsNeitherReadNorOpened) {
  LinkFixture f;
  const QByteArray storage = TOleObject::Link(QStringLiteral("/dev/zero"))->Storage();
  QByteArray stream;
  PutUInt32(stream, static_cast<std::uint32_t>(OleStreamSignature));
  PutUInt32(stream, DVASPECT_CONTENT);
  PutUInt32(stream, static_cast<std::uint32_t>(storage.size()));
  stream.append(storage);
  TStringStream in(stream);
  f.container->LoadFromStream(&in);
  EXPECT_TRUE(f.container->Linked());
  EXPECT_GT(CountColor(f.Drawn(), clBlack), 20);  // its icon
  EXPECT_THROW(f.container->DoVerb(ovPrimary), EOleError);
  EXPECT_TRUE(f.handed.empty());
}

// A stored link whose source cannot be read whole stays an embedded object.
TEST(OleLink, AStoredLinkCutShortIsNoLink) {
  auto link = TOleObject::Link(QStringLiteral("/tmp/some file.txt"));
  ASSERT_TRUE(link->IsLink());
  EXPECT_EQ(link->LinkPath(), QStringLiteral("/tmp/some file.txt"));
  const TCompoundFileContents contents = ReadCompoundFile(link->Storage());
  const QByteArray* ole = contents.Find(QStringLiteral("\1Ole"));
  ASSERT_NE(ole, nullptr);
  for (qsizetype cut : {qsizetype{8}, qsizetype{30}, ole->size() - 60}) {
    std::vector<TStorageStream> streams = contents.Streams;
    for (TStorageStream& stream : streams)
      if (stream.Name == QStringLiteral("\1Ole")) stream.Data.truncate(cut);
    const TOleObject object(WriteCompoundFile(contents.ClassId, streams));
    EXPECT_FALSE(object.IsLink()) << cut;
  }
}

}  // namespace
}  // namespace qel::testing
