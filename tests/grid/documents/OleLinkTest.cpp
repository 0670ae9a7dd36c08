// Links to files: the object keeps the file's path, shows the file as it is now, opens the file
// itself, and keeps being a link through saving, loading and the clipboard. Links are followed
// cheaply (one watcher for all, the file itself watched, a burst of changes read once) and
// safely (the file a link leads to is the one judged, named and opened; nothing is read before
// the user agreed; a path relative to the document is never taken relative to the working
// folder).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>
#include <new>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "OleTestSupport.h"
#include "grid/documents/QelOleContainer.h"
#include "grid/documents/QelOleCtnrs.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/services/Clipboard.h"
#include "platform/services/Links.h"
#include "platform/services/MessageBoxes.h"
#include "platform/testing/Images.h"
#include "platform/windows/Forms.h"

namespace qel::testing {
namespace {

// Counts the readings of a file: each opening for reading ends in a close that wrote nothing,
// while writing it ends otherwise and looking at its name, size or kind opens nothing.
class ReadCounter {
 public:
  explicit ReadCounter(const QString& Path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(inotify_add_watch(fd_, QFile::encodeName(Path).constData(), IN_CLOSE_NOWRITE), 0);
  }
  ~ReadCounter() { close(fd_); }
  ReadCounter(const ReadCounter&) = delete;
  ReadCounter& operator=(const ReadCounter&) = delete;
  // The readings since the last count.
  int Take() {
    int count = 0;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        count += (event->mask & IN_CLOSE_NOWRITE) != 0;
        at += sizeof(inotify_event) + event->len;
      }
    }
    return count;
  }

 private:
  int fd_;
};

// The inotify instances the program holds.
int InotifyInstances() {
  int count = 0;
  const QDir fds(QStringLiteral("/proc/self/fd"));
  for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
    char target[64] = {};
    if (readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof target - 1) > 0)
      count += QByteArray(target) == "anon_inode:inotify";
  }
  return count;
}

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

TEST(OleLink, SourceDocAndTheDescriptorNameTheLinksFile) {
  LinkFixture f;
  EXPECT_EQ(f.container->SourceDoc(), QString());
  const QString note = f.Write(QStringLiteral("source.txt"), "text");
  f.container->CreateObjectFromFile(note, false);
  EXPECT_EQ(f.container->SourceDoc(), QString());
  f.container->CreateLinkToFile(note, false);
  const QString path = QFileInfo(note).absoluteFilePath();
  EXPECT_EQ(f.container->SourceDoc(), path);
  // The descriptor on the clipboard: its source text follows the type name.
  f.container->Copy();
  const QByteArray descriptor = Clipboard()->GetBuffer(CF_OBJECTDESCRIPTOR());
  ASSERT_GE(descriptor.size(), 52);
  const std::uint32_t sourceAt = qFromLittleEndian<std::uint32_t>(descriptor.constData() + 48);
  const QByteArray source = WideToUtf16Le(path) + QByteArray(2, '\0');
  EXPECT_EQ(descriptor.mid(sourceAt), source);
  EXPECT_EQ(qFromLittleEndian<std::uint32_t>(descriptor.constData()), static_cast<std::uint32_t>(descriptor.size()));
}

// A link's name may lead elsewhere: the file it leads to is judged (by its name and kind,
// nothing read), named in the question and opened. A runnable file or a device is refused
// before anyone is asked.
TEST(OleLink, TheFileALinkLeadsToIsJudgedNamedAndOpened) {
  struct Case {
    const char* what;
    QString target;         // what photo.png leads to
    const char* asked;      // the file the question names, or none asked
    bool opened;
  };
  LinkFixture f;
  const QString jar = f.Write(QStringLiteral("payload.jar"), QByteArray("PK\x03\x04\x14\0\0\0\x08\0", 10));
  const QString picture = f.Picture(QStringLiteral("real.bmp"), Qt::red);
  const QString fifo = f.folder.filePath(QStringLiteral("pipe.png"));
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const std::vector<Case> cases = {
      {"a runnable file", jar, nullptr, false},
      {"a device", QStringLiteral("/dev/zero"), nullptr, false},
      {"a pipe", fifo, nullptr, false},
      {"a picture", picture, "real.bmp", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString link = f.folder.filePath(QStringLiteral("photo.png"));
    QFile::remove(link);
    ASSERT_TRUE(QFile::link(c.target, link));
    // Loaded from a document: nothing checks the file when the object is made.
    TStringStream stream(OleStream(OleStreamSignature, DVASPECT_CONTENT, TOleObject::Link(link)->Storage()));
    f.container->LoadFromStream(&stream);
    f.handed.clear();
    MessageBoxService().Reset();
    MessageBoxService().Presenter = [&f](const QString&, const QString&, unsigned) { return f.answer; };
    if (c.opened) {
      f.container->DoVerb(ovPrimary);
    } else {
      EXPECT_THROW(f.container->DoVerb(ovPrimary), EOleError);
    }
    if (c.asked) {
      ASSERT_EQ(MessageBoxService().Log().size(), 1u);
      EXPECT_TRUE(MessageBoxService().Log()[0].Text.contains(QStringLiteral("\"%1\"").arg(c.asked)))
          << MessageBoxService().Log()[0].Text.toStdString();
      EXPECT_FALSE(MessageBoxService().Log()[0].Text.contains(QStringLiteral("photo.png")));
    } else {
      EXPECT_TRUE(MessageBoxService().Log().empty());
    }
    if (c.opened) {
      ASSERT_EQ(f.handed.size(), 1u);
      EXPECT_EQ(f.handed[0], QFileInfo(c.target).canonicalFilePath());
    } else {
      EXPECT_TRUE(f.handed.empty());
    }
  }
}

// The open verb asks before it reads anything of the file, and a "no" reads nothing at all.
TEST(OleLink, TheOpenVerbReadsNothingBeforeTheUserAgrees) {
  LinkFixture f;
  const QString note = f.Write(QStringLiteral("notes.txt"), "plain words");
  f.container->CreateLinkToFile(note, false);
  ReadCounter reads(note);
  f.answer = IDNO;
  f.container->DoVerb(ovPrimary);
  EXPECT_EQ(reads.Take(), 0);
  EXPECT_TRUE(f.handed.empty());
  int readsWhenAsked = -1;
  MessageBoxService().Presenter = [&](const QString&, const QString&, unsigned) {
    readsWhenAsked = reads.Take();
    return IDYES;
  };
  f.container->DoVerb(ovPrimary);
  EXPECT_EQ(readsWhenAsked, 0);
  EXPECT_EQ(f.handed.size(), 1u);
}

// A file swapped for another between the question and the opening is not opened.
TEST(OleLink, AFileChangedAfterItWasJudgedIsNotOpened) {
  LinkFixture f;
  const QString note = f.Write(QStringLiteral("judged.txt"), "plain words");
  const TLinkService::TJudgedFile judged = TLinkService::JudgeLinkedFile(note);
  EXPECT_EQ(judged.Path, QFileInfo(note).canonicalFilePath());
  EXPECT_EQ(judged.Name, QStringLiteral("judged.txt"));
  const QString other = f.Write(QStringLiteral("other.txt"), "other words");
  ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(note).constData()), 0);
  EXPECT_THROW(LinkService().OpenLinkedFile(judged), ELinkError);
  // A file with a program's bytes under a harmless name is refused once it is read, after the
  // question.
  const QString program = f.Write(QStringLiteral("README"), QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x02\0\x3e\0", 20));
  EXPECT_THROW(LinkService().OpenLinkedFile(TLinkService::JudgeLinkedFile(program)), ELinkError);
  EXPECT_TRUE(f.handed.empty());
}

// However many objects link to files, the program holds one inotify instance for them: a user
// has few (128 by default) for all programs.
TEST(OleLink, ManyLinksShareOneWatcher) {
  LinkFixture f;
  const QString paths[] = {f.Picture(QStringLiteral("a.bmp"), Qt::red), f.Picture(QStringLiteral("b.bmp"), Qt::blue),
                           f.Write(QStringLiteral("c.txt"), "text")};
  f.container->CreateLinkToFile(paths[0], false);
  const int before = InotifyInstances();
  std::vector<std::unique_ptr<TCustomOleContainer>> links;
  for (int i = 0; i < 150; ++i) {
    links.push_back(std::make_unique<TCustomOleContainer>(nullptr));
    links.back()->CreateLinkToFile(paths[i % 3], false);
  }
  EXPECT_LE(InotifyInstances(), before + 1);
  // Each is still told of its file's change.
  f.Picture(QStringLiteral("a.bmp"), Qt::green);
  EXPECT_TRUE(RunUntil([&] { return CountColor(f.Drawn(), RGB(0, 255, 0)) > 100 * 100; }));
}

// Only the linked file is watched: files written beside it read it no more; a burst of writes to
// it reads it once, after the burst.
TEST(OleLink, ALinkedPictureIsReadOncePerBurstOfItsOwnChangesOnly) {
  LinkFixture f;
  const QString path = f.Picture(QStringLiteral("plan.bmp"), Qt::red);
  f.container->CreateLinkToFile(path, false);
  ReadCounter reads(path);
  f.container->UpdateObject();
  const int oneReading = reads.Take();
  ASSERT_GT(oneReading, 0);
  for (int i = 0; i < 16; ++i) {
    f.Write(QStringLiteral("beside %1.txt").arg(i), "unrelated");
    RunFor(20);
  }
  RunFor(600);
  EXPECT_EQ(reads.Take(), 0);
  const Qt::GlobalColor colours[] = {Qt::green, Qt::yellow, Qt::blue};
  for (int i = 0; i < 9; ++i) {
    f.Picture(QStringLiteral("plan.bmp"), colours[i % 3]);
    RunFor(15);
  }
  ASSERT_TRUE(RunUntil([&] { return CountColor(f.Drawn(), clBlue) > 100 * 100; }));
  RunFor(600);
  EXPECT_EQ(reads.Take(), oneReading);
}

// An editor that saves by writing a new file and renaming it over the old one, twice, and a
// file that is gone and comes back: each state is shown.
TEST(OleLink, ALinkFollowsItsFileThroughRenamesAndRemoval) {
  LinkFixture f;
  const QString path = f.Picture(QStringLiteral("saved.bmp"), Qt::red);
  f.container->CreateLinkToFile(path, false);
  const auto saveAs = [&](Qt::GlobalColor Color) {
    const QString temporary = f.Picture(QStringLiteral("saved.bmp~"), Color);
    ASSERT_EQ(::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()), 0);
  };
  const auto shows = [&](TColor Color) { return RunUntil([&] { return CountColor(f.Drawn(), Color) > 100 * 100; }); };
  saveAs(Qt::blue);
  EXPECT_TRUE(shows(clBlue));
  saveAs(Qt::green);
  EXPECT_TRUE(shows(RGB(0, 255, 0)));
  ASSERT_TRUE(QFile::remove(path));
  EXPECT_TRUE(RunUntil([&] { return CountColor(f.Drawn(), RGB(0, 255, 0)) == 0; }));
  f.Picture(QStringLiteral("saved.bmp"), Qt::red);
  EXPECT_TRUE(shows(clRed));
}

// A picture linked by a name that is a symbolic link shows the file the link leads to, also once
// a new link to another file is renamed over it (`ln -sfn`), and follows that file from then on.
TEST(OleLink, ALinkNamedByASymbolicLinkFollowsTheLinkWhenItIsRepointed) {
  LinkFixture f;
  f.Picture(QStringLiteral("plan-v1.bmp"), Qt::red);
  f.Picture(QStringLiteral("plan-v2.bmp"), Qt::blue);
  const QString path = f.folder.filePath(QStringLiteral("plan.bmp"));
  const QString repointed = f.folder.filePath(QStringLiteral("plan.bmp.new"));
  ASSERT_EQ(::symlink("plan-v1.bmp", QFile::encodeName(path).constData()), 0);
  f.container->CreateLinkToFile(path, false);
  const auto shows = [&](TColor Color) { return RunUntil([&] { return CountColor(f.Drawn(), Color) > 100 * 100; }); };
  EXPECT_TRUE(shows(clRed));
  ASSERT_EQ(::symlink("plan-v2.bmp", QFile::encodeName(repointed).constData()), 0);
  ASSERT_EQ(::rename(QFile::encodeName(repointed).constData(), QFile::encodeName(path).constData()), 0);
  EXPECT_TRUE(shows(clBlue));
  f.Picture(QStringLiteral("plan-v2.bmp"), Qt::green);
  EXPECT_TRUE(shows(RGB(0, 255, 0)));
}

// A link that updates when asked shows its file as it was until it is updated, also once saved
// and loaded.
TEST(OleLink, AManualLinkDoesNotFollowItsFileUntilUpdated) {
  LinkFixture f;
  const QString path = f.Picture(QStringLiteral("manual.bmp"), Qt::red);
  f.container->CreateLinkToFile(path, false);
  TNewOleUILinkInfo info(f.container);
  const std::uintptr_t link = info.GetNextLink(0);
  ASSERT_EQ(info.SetLinkUpdateOptions(link, OLEUPDATE_ONCALL), S_OK);
  std::uint32_t options = 0;
  EXPECT_EQ(info.GetLinkUpdateOptions(link, options), S_OK);
  EXPECT_EQ(options, OLEUPDATE_ONCALL);
  f.Picture(QStringLiteral("manual.bmp"), Qt::blue);
  RunFor(700);
  EXPECT_GT(CountColor(f.Drawn(), clRed), 100 * 100);
  EXPECT_EQ(info.UpdateLink(link, true, false), S_OK);
  EXPECT_GT(CountColor(f.Drawn(), clBlue), 100 * 100);

  TMemoryStream saved;
  f.container->SaveToStream(&saved);
  saved.SetPosition(0);
  f.container->LoadFromStream(&saved);
  EXPECT_EQ(f.container->Object().LinkUpdateOptions(), OLEUPDATE_ONCALL);
  f.Picture(QStringLiteral("manual.bmp"), Qt::red);
  RunFor(700);
  EXPECT_GT(CountColor(f.Drawn(), clBlue), 100 * 100);
  f.container->UpdateObject();
  EXPECT_GT(CountColor(f.Drawn(), clRed), 100 * 100);
  // Automatic again: it shows its file at once, and follows it.
  ASSERT_EQ(info.SetLinkUpdateOptions(info.GetNextLink(0), OLEUPDATE_ALWAYS), S_OK);
  f.Picture(QStringLiteral("manual.bmp"), Qt::blue);
  EXPECT_TRUE(RunUntil([&] { return CountColor(f.Drawn(), clBlue) > 100 * 100; }));
}

// A container whose change notification fails as a program out of memory would.
struct FailingContainer : TCustomOleContainer {
  using TCustomOleContainer::TCustomOleContainer;
  bool fail = false;

 protected:
  void Changed() override {
    TCustomOleContainer::Changed();
    if (fail) throw std::bad_alloc();
  }
};

TEST(OleLink, AFailureWhileAChangedFileIsReadGoesToTheApplication) {
  LinkFixture f;
  const QString path = f.Picture(QStringLiteral("failing.bmp"), Qt::red);
  FailingContainer failing(nullptr);
  failing.CreateLinkToFile(path, false);
  std::vector<TObject*> handled;
  Application()->OnException = [&](TObject* Sender, const std::exception&) { handled.push_back(Sender); };
  failing.fail = true;
  f.Picture(QStringLiteral("failing.bmp"), Qt::blue);
  EXPECT_NO_THROW(EXPECT_TRUE(RunUntil([&] { return !handled.empty(); })));
  Application()->OnException = nullptr;
  failing.fail = false;
  ASSERT_FALSE(handled.empty());
  EXPECT_EQ(handled[0], &failing);
}

// A link stored relative to its document is taken relative to the document's folder, never to
// the program's working folder; without a document folder it is not followed and not opened.
TEST(OleLink, ARelativeLinkIsResolvedAgainstItsDocumentsFolderOnly) {
  LinkFixture f;
  QTemporaryDir working, documents;
  struct WorkingFolder {
    ~WorkingFolder() { QDir::setCurrent(previous); }
    QString previous = QDir::currentPath();
  } restored;
  ASSERT_TRUE(QDir::setCurrent(working.path()));
  {
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QDir(working.path()).filePath(QStringLiteral("pic.bmp")), "BMP"));
    QImage blue(40, 30, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(QDir(documents.path()).filePath(QStringLiteral("pic.bmp")), "BMP"));
  }
  const QByteArray stream = OleStream(OleStreamSignature, DVASPECT_CONTENT, LinkStorage(QStringLiteral("pic.bmp")));
  const QString bluePath = QFileInfo(QDir(documents.path()).filePath(QStringLiteral("pic.bmp"))).canonicalFilePath();

  // From a stream of no document: neither read nor opened.
  ReadCounter reads(QDir(working.path()).filePath(QStringLiteral("pic.bmp")));
  TStringStream bare(stream);
  f.container->LoadFromStream(&bare);
  EXPECT_TRUE(f.container->Linked());
  EXPECT_EQ(f.container->SourceDoc(), QStringLiteral("pic.bmp"));
  EXPECT_EQ(CountColor(f.Drawn(), clRed), 0);
  EXPECT_THROW(f.container->DoVerb(ovPrimary), EOleError);
  EXPECT_EQ(reads.Take(), 0);

  // From a document file: its folder's picture.
  const QString objectFile = QDir(documents.path()).filePath(QStringLiteral("object.ole"));
  TStringStream(stream).SaveToFile(objectFile);
  f.container->LoadFromFile(objectFile);
  EXPECT_GT(CountColor(f.Drawn(), clBlue), 100 * 100);
  f.container->DoVerb(ovPrimary);
  ASSERT_EQ(f.handed.size(), 1u);
  EXPECT_EQ(f.handed[0], bluePath);

  // A grid's document file: the same.
  {
    auto* grid = new TQelGrid(f.form.get());
    grid->SetParent(f.form.get());
    TQelOleContainer* ole = grid->InsertOleObject(1, 1, QStringLiteral("Pic"), false);
    ASSERT_NE(ole, nullptr);
    TStringStream again(stream);
    ole->LoadFromStream(&again);
    const QString document = QDir(documents.path()).filePath(QStringLiteral("grid.qld"));
    grid->SaveToFile(document, true);
    auto* loaded = new TQelGrid(f.form.get());
    loaded->SetParent(f.form.get());
    loaded->LoadFromFile(document);
    ASSERT_EQ(loaded->GetOleObjectCount(), 1);
    EXPECT_EQ(loaded->GetOleObject(0)->DocumentFolder(), QFileInfo(document).absolutePath());
    f.handed.clear();
    loaded->GetOleObject(0)->DoVerb(ovPrimary);
    ASSERT_EQ(f.handed.size(), 1u);
    EXPECT_EQ(f.handed[0], bluePath);
  }
  EXPECT_EQ(reads.Take(), 0);
}

}  // namespace
}  // namespace qel::testing
