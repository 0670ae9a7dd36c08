#include "platform/core/Files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"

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
  QStringList FolderEntries() const { return QDir(dir.path()).entryList(QDir::Files); }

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
