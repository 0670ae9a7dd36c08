/*
 * Checks the rich text writer by sending Qt documents through WriteRichText and ReadRichText and
 * comparing what comes back. A test fills or reads a first QTextDocument, writes it to bytes,
 * reads those bytes into an empty second document and compares the two. Runs and Blocks flatten a
 * document into plain values, so whole documents can be compared with == on vectors. Since writer
 * and reader could agree on the same mistake, one test also looks at the written bytes themselves.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include "platform/richtext/CharEffects.h"
#include "platform/richtext/RichText.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"
#include "tests/platform/richtext/RichTestSupport.h"

namespace qel {
namespace {

// The format of one text fragment as plain values. The defaulted == compares every field exactly,
// point size included, so a new field joins the comparison by itself.
struct RunSummary {
  QString text;
  QString family;
  int charset;
  double points;
  int weight;
  bool italic, underline, strike;
  QRgb foreground;
  QRgb background;
  int vertical;
  bool operator==(const RunSummary&) const = default;
};

// GoogleTest prints runs through this when a comparison fails. Only text, family and size appear,
// so two runs that differ in, say, weight print alike.
std::ostream& operator<<(std::ostream& os, const RunSummary& run) {
  return os << run.text.toStdString() << " / " << run.family.toStdString() << " " << run.points << "pt";
}

// Distances are held as whole twips, while lineHeight stays the raw number from the block format
// because its unit depends on lineType.
struct BlockSummary {
  int alignment;
  int left, right, first, before, after;
  int lineType;
  double lineHeight;
  std::vector<int> tabs;
  bool operator==(const BlockSummary&) const = default;
};

// Walks the blocks in order and adds one entry per fragment, a stretch of text with a single
// character format. Block boundaries leave no trace here and an empty paragraph adds nothing;
// Blocks covers those.
std::vector<RunSummary> Runs(const QTextDocument& document) {
  std::vector<RunSummary> runs;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat f = it.fragment().charFormat();
      const QStringList families = f.fontFamilies().toStringList();
      // A missing brush becomes 0, which cannot be confused with opaque black, 0xff000000. Without
      // a family, value(0) gives an empty string instead of failing.
      runs.push_back({it.fragment().text(), families.value(0), f.property(CharsetProperty).toInt(), f.fontPointSize(),
                      f.fontWeight(), f.fontItalic(), f.fontUnderline(), f.fontStrikeOut(),
                      f.foreground().style() == Qt::NoBrush ? 0u : f.foreground().color().rgb(),
                      f.background().style() == Qt::NoBrush ? 0u : f.background().color().rgb(), f.verticalAlignment()});
    }
  }
  return runs;
}

std::vector<BlockSummary> Blocks(const QTextDocument& document) {
  std::vector<BlockSummary> blocks;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const QTextBlockFormat f = block.blockFormat();
    std::vector<int> tabs;
    for (const auto& tab : f.tabPositions()) tabs.push_back(PixelsToTwips(tab.position));
    // The mask drops the vertical alignment flags, leaving only the horizontal choice to compare.
    blocks.push_back({int(f.alignment() & Qt::AlignHorizontal_Mask), PixelsToTwips(f.leftMargin()),
                      PixelsToTwips(f.rightMargin()), PixelsToTwips(f.textIndent()), PixelsToTwips(f.topMargin()),
                      PixelsToTwips(f.bottomMargin()), f.lineHeightType(), f.lineHeight(), tabs});
  }
  return blocks;
}

// A document with every attribute the format carries, written and read back.
TEST(RtfWriter, RoundTripKeepsTextAndAttributes) {
  // \fs counts half points, so \fs21 is 10.5 pt and needs a fractional size. The three \sl forms
  // differ: -300 is an exact height, 360 with \slmult1 is one and a half lines of 240, and 300
  // with \slmult0 is a minimum.
  const QByteArray source =
      "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}{\\f1\\fcharset0 Arial;}}"
      "{\\colortbl ;\\red200\\green10\\blue20;\\red0\\green128\\blue0;}"
      "\\pard\\qc\\li720\\ri360\\fi-180\\sb120\\sa240\\f0\\fs21 \\u20013?\\u25991? {\\f1\\b\\i bold italic} "
      "{\\ul\\strike\\cf1\\highlight2 marked}{\\super 2}{\\sub x} \\{brace\\}\\\\ a\\tab b\\line c\\par"
      "\\pard\\qr\\sl-300\\slmult0\\tx1440\\tx2880 right \\u-10179?\\u-8704?\\par"
      "\\pard\\qj\\sl360\\slmult1 {\\fs48 big}\\par\\pard\\sl300\\slmult0\\par}";
  QTextDocument original;
  ReadRichText(source, original);
  QTextDocument copy;
  ReadRichText(WriteRichText(original), copy);
  EXPECT_EQ(copy.toRawText(), original.toRawText());
  EXPECT_EQ(Runs(copy), Runs(original));
  EXPECT_EQ(Blocks(copy), Blocks(original));
  // The source has four \par and the last paragraph is empty: the final \par must neither be lost
  // nor open a fifth block.
  EXPECT_EQ(copy.blockCount(), 4);
  // Writing what was read back gives the same bytes again.
  EXPECT_EQ(WriteRichText(copy), WriteRichText(original));
}

// A run keeps only its own format, none of the paragraph format written before the runs: a plain
// run in a paragraph whose end is bold, underlined, red and revised reads back plain. A link's
// text stays a link whatever format it starts from.
TEST(RtfWriter, RunsKeepOnlyTheirOwnFormat) {
  QTextDocument document;
  QTextCursor cursor(&document);
  QTextCharFormat marked;
  marked.setFontWeight(QFont::Bold);
  marked.setFontUnderline(true);
  marked.setForeground(QColor(200, 0, 0));
  marked.setProperty(RevAuthorProperty, 2);
  cursor.setBlockCharFormat(marked);
  // The explicit empty format matters: insertText without one would take over the cursor's current
  // format.
  cursor.insertText("plain", QTextCharFormat());
  QTextCharFormat italic;
  italic.setFontItalic(true);
  cursor.insertText(" italic", italic);
  QTextDocument copy;
  ReadRichText(WriteRichText(document), copy);
  const std::vector<RunSummary> runs = Runs(copy);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].weight, QFont::Normal);
  EXPECT_FALSE(runs[0].underline);
  EXPECT_EQ(runs[0].foreground, 0u);
  EXPECT_TRUE(runs[1].italic);
  EXPECT_EQ(runs[1].weight, QFont::Normal);
  QTextCursor first(&copy);
  // QTextCursor::charFormat describes the character before the position, so position 1 reads the
  // first letter.
  first.setPosition(1);
  EXPECT_EQ(first.charFormat().intProperty(RevAuthorProperty), 0);
  EXPECT_EQ(copy.begin().charFormat().fontWeight(), QFont::Bold);  // the paragraph's own stays

  QTextDocument link;
  ReadRichText("{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt{\\plain\\b site}}}}", link);
  QTextCursor inLink(&link);
  inLink.setPosition(1);
  EXPECT_TRUE(ExtraEffectsOf(inLink.charFormat()) & CFE_LINK);
}

// A face name is written in the code page of its character set, which is how it is read: a
// Western name and a Chinese one come back as they were.
TEST(RtfWriter, FaceNamesKeepTheirCharacters) {
  QTextDocument document;
  QTextCursor cursor(&document);
  const struct {
    QString name;
    int charset;
  } faces[] = {{QString::fromUtf8("Café Sans"), 0}, {QString::fromUtf8("宋体"), 134}};
  for (const auto& face : faces) {
    QTextCharFormat format;
    format.setFontFamilies({face.name});
    format.setProperty(CharsetProperty, face.charset);
    // The text inserted is the face name itself, and the two formats differ, so run i belongs to
    // faces[i].
    cursor.insertText(face.name, format);
  }
  QTextDocument copy;
  ReadRichText(WriteRichText(document), copy);
  const std::vector<RunSummary> runs = Runs(copy);
  ASSERT_EQ(runs.size(), 2u);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].family, faces[i].name);
    EXPECT_EQ(runs[i].charset, faces[i].charset);
  }
}

TEST(RtfWriter, WritesUnicodeWithAnsiFallbackAndEscapes) {
  QTextDocument document;
  document.setPlainText(QString::fromUtf8("中a{\\}é😀"));
  const QByteArray rtf = WriteRichText(document);
  EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg936"));
  EXPECT_TRUE(rtf.contains("\\uc2\\u20013\\'d6\\'d0")) << rtf.constData();
  EXPECT_TRUE(rtf.contains("a\\{\\\\\\}")) << rtf.constData();
  // The emoji is a surrogate pair without a GBK form. RTF numbers are signed 16-bit, so 0xD83D is
  // written as 55357 - 65536 = -10179, with a question mark as fallback.
  EXPECT_TRUE(rtf.contains("\\u-10179?\\u-8704?")) << rtf.constData();
  // A reader that ignores \u sees the GBK bytes: the text read without \u keeps the Chinese.
  QByteArray ansiOnly = rtf;
  ansiOnly.replace("\\u20013", "");
  QTextDocument reread;
  ReadRichText(ansiOnly, reread);
  EXPECT_TRUE(reread.toPlainText().startsWith(QString::fromUtf8("中a"))) << reread.toPlainText().toStdString();
}

TEST(RtfWriter, PicturesRoundTripAsPng) {
  QTextDocument document;
  QImage image(5, 3, QImage::Format_RGB32);
  image.fill(QColor(10, 20, 30));
  document.addResource(QTextDocument::ImageResource, QUrl("picture"), image);
  QTextCursor cursor(&document);
  cursor.insertText("x");
  QTextImageFormat format;
  format.setName("picture");
  // The display size differs from the 5 by 3 pixels of the image, which shows that both sizes
  // survive separately.
  format.setWidth(50);
  format.setHeight(30);
  cursor.insertImage(format);
  QTextDocument copy;
  ReadRichText(WriteRichText(document), copy);
  QTextCursor at(&copy);
  // The "x" is at position 0 and the picture at 1, so the cursor must stand at 2 to report the
  // picture's format.
  at.setPosition(2);
  const QTextImageFormat read = at.charFormat().toImageFormat();
  ASSERT_TRUE(read.isValid());
  EXPECT_DOUBLE_EQ(read.width(), 50);
  EXPECT_DOUBLE_EQ(read.height(), 30);
  // The pixels are looked up by the name read back, so the reader is free to choose another name
  // than "picture".
  const QImage back = copy.resource(QTextDocument::ImageResource, QUrl(read.name())).value<QImage>();
  EXPECT_EQ(back.size(), QSize(5, 3));
  EXPECT_EQ(back.pixelColor(4, 2), QColor(10, 20, 30));
}

}  // namespace
}  // namespace qel
