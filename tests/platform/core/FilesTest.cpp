#include "platform/core/Files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/testing/FileSizeLimit.h"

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
  const QString first = TempFileBeside(target);
  EXPECT_EQ(QFileInfo(first).absolutePath(), QFileInfo(target).absolutePath());
  EXPECT_TRUE(ours.match(QFileInfo(first).fileName()).hasMatch()) << first.toStdString();
  EXPECT_NE(first, TempFileBeside(target));
  EXPECT_FALSE(QFile::exists(first));
}

// A save the system killed leaves its temporary file; the next save of the same target
// removes it, and nothing else: not a save running now, not another target's, not a file
// that merely looks alike.
TEST_F(AtomicReplace, NextSaveRemovesLeftoversOfEndedProcessesOnly) {
  using namespace std::chrono_literals;
  struct Case {
    QString name;
    std::chrono::seconds age;
    bool kept;
  };
  const Case cases[] = {
      {".doc.qld.0123456789ab.tmp", 3600s, false},  // killed save
      {".doc.qld.ba9876543210.tmp", 0s, true},      // a concurrent save
      {".doc.qld.0123456789AB.tmp", 3600s, true},   // not a name we make
      {".doc.qld.backup.tmp", 3600s, true},
      {".doc.qld.0123456789ab.tmp.txt", 3600s, true},
      {".other.qld.0123456789ab.tmp", 3600s, true},  // another target's
  };
  for (const Case& c : cases) PlaceFile(c.name, c.age);
  AtomicReplaceFile(target, [](TStream& stream) { stream.WriteBuffer("new", 3); });
  EXPECT_EQ(TargetBytes(), "new");
  for (const Case& c : cases)
    EXPECT_EQ(QFile::exists(dir.filePath(c.name)), c.kept) << c.name.toStdString();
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
