// The code shown in the README and the guides under docs/ is the code that the build compiles:
// every code block that a "<!-- snippet: FILE -->" line announces must stand, line for line
// (indentation aside), in FILE, which is an example or a snippet test. Each guide shows one at
// least, and every guide the README lists exists.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

QString ReadText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

QString SourcePath(const QString& relative) {
  return QDir(QStringLiteral(QEL_SOURCE_DIR)).filePath(relative);
}

QStringList TrimmedLines(const QString& text) {
  QStringList lines;
  for (const QString& line : text.split(u'\n')) lines << line.trimmed();
  return lines;
}

// Whether Block's lines stand one after another somewhere in Lines.
bool ContainsRun(const QStringList& lines, const QStringList& block) {
  for (qsizetype start = 0; start + block.size() <= lines.size(); ++start) {
    qsizetype i = 0;
    while (i < block.size() && lines[start + i] == block[i]) ++i;
    if (i == block.size()) return true;
  }
  return false;
}

struct Snippet {
  QString file;   // relative to the source tree
  QString block;  // the code block's text
};

// The announced code blocks of a Markdown text.
std::vector<Snippet> Snippets(const QString& markdown) {
  static const QRegularExpression announced(
      QStringLiteral("<!-- snippet: (\\S+) -->\\s*\\n```[a-z]*\\n(.*?)\\n```"),
      QRegularExpression::DotMatchesEverythingOption);
  std::vector<Snippet> found;
  for (auto it = announced.globalMatch(markdown); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    found.push_back({m.captured(1), m.captured(2)});
  }
  return found;
}

QStringList Guides() {
  QStringList guides;
  const QDir docs(SourcePath(QStringLiteral("docs")));
  for (const QString& name : docs.entryList({QStringLiteral("*.md")}, QDir::Files))
    if (name != QStringLiteral("ARCHITECTURE.md")) guides << QStringLiteral("docs/") + name;
  return guides;
}

void CheckSnippets(const QString& markdownFile) {
  for (const Snippet& s : Snippets(ReadText(SourcePath(markdownFile)))) {
    const QString source = ReadText(SourcePath(s.file));
    ASSERT_FALSE(source.isEmpty()) << markdownFile.toStdString() << " shows " << s.file.toStdString()
                                   << ", which cannot be read";
    EXPECT_TRUE(ContainsRun(TrimmedLines(source), TrimmedLines(s.block)))
        << markdownFile.toStdString() << " shows code that " << s.file.toStdString()
        << " does not hold:\n" << s.block.toStdString();
  }
}

TEST(Guides, ShowTheCodeTheBuildCompiles) {
  CheckSnippets(QStringLiteral("README.md"));
  for (const QString& guide : Guides()) CheckSnippets(guide);
}

TEST(Guides, EachShowsASnippetAndTheReadmeListsEach) {
  const QString readme = ReadText(SourcePath(QStringLiteral("README.md")));
  EXPECT_FALSE(Snippets(readme).empty());
  const QStringList guides = Guides();
  EXPECT_GE(guides.size(), 9);
  for (const QString& guide : guides) {
    EXPECT_FALSE(Snippets(ReadText(SourcePath(guide))).empty()) << guide.toStdString();
    EXPECT_TRUE(readme.contains(QStringLiteral("(") + guide + QStringLiteral(")")))
        << "the README does not link " << guide.toStdString();
  }
  static const QRegularExpression link(QStringLiteral("\\]\\((docs/[^)#]+)"));
  for (auto it = link.globalMatch(readme); it.hasNext();) {
    const QString target = it.next().captured(1);
    EXPECT_TRUE(QFile::exists(SourcePath(target))) << "the README links " << target.toStdString();
  }
}

// The checker itself: a block must match whole consecutive lines.
TEST(Guides, SnippetCheckerMatchesRunsOfLines) {
  const QStringList lines = TrimmedLines(QStringLiteral("  a();\n  b();\n  c();\n"));
  EXPECT_TRUE(ContainsRun(lines, TrimmedLines(QStringLiteral("b();\nc();"))));
  EXPECT_FALSE(ContainsRun(lines, TrimmedLines(QStringLiteral("a();\nc();"))));
  EXPECT_FALSE(ContainsRun(lines, TrimmedLines(QStringLiteral("c();\nd();"))));
  const auto found = Snippets(QStringLiteral("x\n<!-- snippet: f.cpp -->\n```cpp\nint a;\n```\n"));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].file, QStringLiteral("f.cpp"));
  EXPECT_EQ(found[0].block, QStringLiteral("int a;"));
}

}  // namespace
