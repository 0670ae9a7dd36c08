#include "platform/core/Files.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/testing/PausedChild.h"
#include "platform/testing/ResourceLimits.h"
#include "platform/testing/Sanitizers.h"

using namespace qel;

TEST(Files, GuidTextAndTemporaryNames) {
  const QRegularExpression guid(
      "^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$");
  const QString first = NewGuidText();
  EXPECT_TRUE(guid.match(first).hasMatch()) << first.toStdString();
  EXPECT_NE(first, NewGuidText());

  const QString name = GetTempFileName(".qld");
  EXPECT_TRUE(name.startsWith(GetTempDirectory()));
  EXPECT_TRUE(GetTempDirectory().endsWith('/'));
  EXPECT_TRUE(guid.match(name.mid(GetTempDirectory().size()).chopped(4)).hasMatch());
  EXPECT_TRUE(name.endsWith(".qld"));
  EXPECT_FALSE(QFile::exists(name));
  EXPECT_TRUE(GetTempFileName().endsWith(".tmp"));
}

TEST(Files, NameParts) {
  struct Case {
    QString name, ext, fileName, changed;
  };
  const Case cases[] = {
      {"/a/b.c/file.txt", ".txt", "file.txt", "/a/b.c/file.qld"},
      {"/a/b.c/file", "", "file", "/a/b.c/file.qld"},
      {"C:\\docs\\logo.gif", ".gif", "logo.gif", "C:\\docs\\logo.qld"},
      {"archive.tar.gz", ".gz", "archive.tar.gz", "archive.tar.qld"},
      {"dir/", "", "", "dir/.qld"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractFileExt(c.name), c.ext) << c.name.toStdString();
    EXPECT_EQ(ExtractFileName(c.name), c.fileName) << c.name.toStdString();
    EXPECT_EQ(ChangeFileExt(c.name, ".qld"), c.changed) << c.name.toStdString();
  }
}

class AtomicReplace : public ::testing::Test {
 protected:
  void SetUp() override {
    target = dir.filePath("doc.qld");
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old content");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
  }
  QByteArray TargetBytes() const {
    QFile file(target);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
  // Hidden ones too: temporary files start with a dot.
  QStringList FolderEntries() const {
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }
  // A file in the folder, last written Age ago.
  void PlaceFile(const QString& Name, std::chrono::seconds Age) const {
    QFile file(dir.filePath(Name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("partial");
    file.flush();  // else closing writes and makes the file fresh again
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-Age.count()),
                                 QFileDevice::FileModificationTime));
  }

  QTemporaryDir dir;
  QString target;
};

TEST_F(AtomicReplace, WritesTheNewContentAndKeepsPermissions) {
  const auto permissions = QFile::permissions(target);
  AtomicReplaceFile(target, [](TStream& stream) { stream.WriteBuffer("new", 3); });
  EXPECT_EQ(TargetBytes(), "new");
  EXPECT_EQ(FolderEntries(), QStringList({"doc.qld"}));
  EXPECT_EQ(QFile::permissions(target), permissions);
  EXPECT_FALSE(permissions & QFile::ReadOther);
}

TEST_F(AtomicReplace, FailedWriteLeavesTheTargetAlone) {
  EXPECT_THROW(AtomicReplaceFile(target,
                                 [](TStream& stream) {
                                   stream.WriteBuffer("half wri", 8);
                                   throw EWriteError("Stream write error");
                                 }),
               EWriteError);
  EXPECT_EQ(TargetBytes(), "old content");
  EXPECT_EQ(FolderEntries(), QStringList({"doc.qld"}));  // no temporary file left behind
}

TEST_F(AtomicReplace, UnwritableFolderNamesTheTarget) {
  const QString missing = dir.filePath("no/such/doc.qld");
  try {
    AtomicReplaceFile(missing, [](TStream&) {});
    FAIL();
  } catch (const EFCreateError& e) {
    EXPECT_TRUE(e.Message().startsWith("Cannot create file \"" + missing + "\". ")) << e.what();
  }
}

TEST_F(AtomicReplace, ExistsAndDelete) {
  EXPECT_TRUE(FileExists(target));
  EXPECT_FALSE(FileExists(dir.path()));  // a folder is not a file
  EXPECT_TRUE(DeleteFile(target));
  EXPECT_FALSE(FileExists(target));
  EXPECT_FALSE(DeleteFile(target));
}

TEST_F(AtomicReplace, TemporaryFilesBesideTheTargetAreRecognisable) {
  const QRegularExpression ours("^\\.doc\\.qld\\.[0-9a-f]{12}\\.tmp$");
  std::optional<TTempFileBeside> first(std::in_place, target);
  const QString name = first->Name();
  EXPECT_EQ(QFileInfo(name).absolutePath(), QFileInfo(target).absolutePath());
  EXPECT_TRUE(ours.match(QFileInfo(name).fileName()).hasMatch()) << name.toStdString();
  EXPECT_TRUE(QFile::exists(name));
  EXPECT_NE(name, TTempFileBeside(target).Name());
  first.reset();
  EXPECT_FALSE(QFile::exists(name));
  EXPECT_EQ(FolderEntries(), QStringList({"doc.qld"}));
}

// A save that a process left behind (the system killed it) leaves its temporary file; the next
// save of the same target removes it however fresh it is, and nothing else: not a save running
// now, not another target's, not a file that merely looks alike.
TEST_F(AtomicReplace, NextSaveRemovesTheTemporaryFilesNoProcessHolds) {
  using namespace std::chrono_literals;
  struct Case {
    QString name;
    bool kept;
  };
  const Case cases[] = {
      {".doc.qld.0123456789ab.tmp", false},  // a save that ended without its process
      {".doc.qld.0123456789AB.tmp", true},   // not a name we make
      {".doc.qld.backup.tmp", true},
      {".doc.qld.0123456789ab.tmp.txt", true},
      {".other.qld.0123456789ab.tmp", true},  // another target's
  };
  for (const Case& c : cases) PlaceFile(c.name, 0s);
  const TTempFileBeside running(target);  // a save of this process, still at work
  AtomicReplaceFile(target, [](TStream& stream) { stream.WriteBuffer("new", 3); });
  EXPECT_EQ(TargetBytes(), "new");
  for (const Case& c : cases)
    EXPECT_EQ(QFile::exists(dir.filePath(c.name)), c.kept) << c.name.toStdString();
  EXPECT_TRUE(QFile::exists(running.Name()));
}

// A save of the target by another process: a forked child runs AtomicReplaceFile, writes into
// its temporary file, tells the test that file's name and goes on only when the test lets it.
class OtherProcessSave {
 public:
  // LastWritten: how long before now the child's temporary file was last written, as for a save
  // that began before the test's process started and is still at work.
  OtherProcessSave(const QString& Target, std::chrono::seconds LastWritten) {
    if (::pipe(toTest_) != 0 || ::pipe(toChild_) != 0) return;
    child_ = ::fork();
    if (child_ == 0) RunChild(Target, LastWritten);
    ::close(toTest_[1]);
    ::close(toChild_[0]);
  }
  ~OtherProcessSave() {
    ::close(toChild_[1]);
    if (child_ > 0) Kill();
    ::close(toTest_[0]);
  }

  // The child's temporary file, once it has written into it.
  QString TempName() {
    QByteArray name;
    char c;
    while (::read(toTest_[0], &c, 1) == 1 && c != '\n') name += c;
    return QFile::decodeName(name);
  }
  // Lets the child's save finish; answers what it raised, "" when it succeeded.
  std::string Finish() {
    ::close(toChild_[1]);
    toChild_[1] = -1;
    std::string failure;
    char piece[256];
    for (ssize_t got; (got = ::read(toTest_[0], piece, sizeof piece)) > 0;) failure.append(piece, size_t(got));
    int status = 0;
    const bool ended = ::waitpid(child_, &status, 0) == child_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    child_ = -1;
    return ended ? failure : "<the child ended abnormally>";
  }
  void Kill() {
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
    child_ = -1;
  }

 private:
  [[noreturn]] void RunChild(const QString& Target, std::chrono::seconds LastWritten) {
    ::close(toTest_[0]);
    ::close(toChild_[1]);
    std::string failure;
    try {
      AtomicReplaceFile(Target, [&](TStream& stream) {
        stream.WriteBuffer("other process", 13);
        auto& file = dynamic_cast<TFileStream&>(stream);
        timespec times[2] = {{0, UTIME_OMIT}, {}};
        ::clock_gettime(CLOCK_REALTIME, &times[1]);
        times[1].tv_sec -= LastWritten.count();
        ::futimens(file.Handle(), times);
        const QByteArray name = QFile::encodeName(file.FileName()) + '\n';
        char go;
        if (::write(toTest_[1], name.constData(), size_t(name.size())) != name.size() ||
            ::read(toChild_[0], &go, 1) < 0)
          throw std::runtime_error("the test is gone");
      });
    } catch (const std::exception& e) {
      failure = e.what();
    }
    const bool told = ::write(toTest_[1], failure.data(), failure.size()) == ssize_t(failure.size());
    ::_exit(told ? 0 : 1);
  }

  int toTest_[2] = {-1, -1};
  int toChild_[2] = {-1, -1};
  pid_t child_ = -1;
};

// Two processes save one file at once. The older one's temporary file, last written an hour
// ago, is still held by it: the younger one's save leaves it alone, and both saves succeed, the
// last one to finish giving the file.
TEST_F(AtomicReplace, ASaveOfAnotherProcessStillAtWorkKeepsItsTemporaryFile) {
  using namespace std::chrono_literals;
  OtherProcessSave other(target, 3600s);
  const QString held = other.TempName();
  ASSERT_TRUE(QFile::exists(held)) << held.toStdString();
  AtomicReplaceFile(target, [](TStream& stream) { stream.WriteBuffer("this process", 12); });
  EXPECT_EQ(TargetBytes(), "this process");
  EXPECT_TRUE(QFile::exists(held));
  EXPECT_EQ(other.Finish(), "");
  EXPECT_EQ(TargetBytes(), "other process");
  EXPECT_EQ(FolderEntries(), QStringList({"doc.qld"}));
}

// A save whose process was killed half way leaves its temporary file, fresh as it is; the next
// save removes it.
TEST_F(AtomicReplace, ASaveWhoseProcessWasKilledIsSweptByTheNext) {
  using namespace std::chrono_literals;
  OtherProcessSave other(target, 0s);
  const QString left = other.TempName();
  ASSERT_TRUE(QFile::exists(left)) << left.toStdString();
  other.Kill();
  EXPECT_TRUE(QFile::exists(left));
  AtomicReplaceFile(target, [](TStream& stream) { stream.WriteBuffer("new", 3); });
  EXPECT_EQ(TargetBytes(), "new");
  EXPECT_EQ(FolderEntries(), QStringList({"doc.qld"}));
}

// A save never waits for the lock of the target's folder, which any process that may open the
// folder can hold as long as it likes: while another process holds it, the save completes and
// leaves the temporary files that no process holds to a later save, which removes them once the
// lock is let go.
TEST_F(AtomicReplace, AFolderLockHeldByAnotherProcessIsNotWaitedFor) {
  using namespace std::chrono_literals;
  const QString left = QStringLiteral(".doc.qld.0123456789ab.tmp");
  PlaceFile(left, 0s);
  qel::testing::TPausedChild held(qel::testing::HoldingLock(dir.path(), LOCK_EX));
  ASSERT_TRUE(held.Started());
  const std::string failure = qel::testing::FailureUnlessDoneWithin(30, [this] {
    AtomicReplaceFile(target, [](TStream& stream) { stream.WriteBuffer("new", 3); });
  });
  EXPECT_EQ(failure, "");
  EXPECT_EQ(TargetBytes(), "new");
  EXPECT_EQ(FolderEntries(), QStringList({left, "doc.qld"}));
  held.Kill();
  AtomicReplaceFile(target, [](TStream& stream) { stream.WriteBuffer("newer", 5); });
  EXPECT_EQ(TargetBytes(), "newer");
  EXPECT_EQ(FolderEntries(), QStringList({"doc.qld"}));
}

// A write the system refuses (a file-size limit here, as a full disk) is raised naming the file
// the caller asked for and the system's reason, and leaves the target and the folder as they were.
TEST_F(AtomicReplace, RefusedWriteNamesTheFileAndTheSystemsReason) {
  const std::string failure = qel::testing::FailureUnderFileSizeLimit(4096, [this] {
    AtomicReplaceFile(target, [](TStream& stream) {
      const QByteArray block(64 * 1024, 'x');
      stream.WriteBuffer(block.constData(), block.size());
    });
  });
  EXPECT_EQ(QString::fromStdString(failure),
            "Cannot write file \"" + target + "\". " + QString::fromLocal8Bit(std::strerror(EFBIG)));
  EXPECT_EQ(TargetBytes(), "old content");
  EXPECT_EQ(FolderEntries(), QStringList({"doc.qld"}));
}

// Content made in memory before it is written (a document packed whole) that runs out of memory
// (an address-space limit in a child process) is raised naming the file the caller asked for and
// why, as a full disk is, and leaves the target and the folder as they were.
TEST_F(AtomicReplace, MemoryRunningOutNamesTheFileAndWhy) {
  if (qel::testing::kAddressSanitizer) GTEST_SKIP() << "the address sanitizer's shadow memory takes any address-space limit";
  const QByteArray block(16 << 20, 'x');
  const std::string failure = qel::testing::FailureUnderMemoryLimit(4 << 20, [&] {
    AtomicReplaceFile(target, [&](TStream& stream) {
      TMemoryStream whole;
      whole.WriteBuffer(block.constData(), block.size());
      whole.SaveToStream(&stream);
    });
  });
  EXPECT_EQ(failure, QStringLiteral("Cannot write file \"%1\". Out of memory").arg(target).toStdString());
  EXPECT_EQ(TargetBytes(), "old content");
  EXPECT_EQ(FolderEntries(), QStringList({"doc.qld"}));
}
