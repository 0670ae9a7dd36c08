#include <gtest/gtest.h>

#include <QBuffer>
#include <functional>
#include <memory>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/metafile/EmfCanvas.h"
#include "platform/richtext/RichEditMessages.h"
#include "platform/richtext/RichText.h"
#include "tests/platform/richtext/RichTestSupport.h"
#include "platform/richtext/RtfReader.h"

namespace qel {
namespace {

QTextCharFormat FormatAt(const QTextDocument& document, int position) {
  QTextCursor cursor(const_cast<QTextDocument*>(&document));
  cursor.setPosition(position + 1);  // the format of the character before the cursor
  return cursor.charFormat();
}

QString Family(const QTextCharFormat& format) {
  const QStringList families = format.fontFamilies().toStringList();
  return families.isEmpty() ? QString() : families.first();
}

std::unique_ptr<QTextDocument> Read(const QByteArray& rtf) {
  auto document = std::make_unique<QTextDocument>();
  ReadRichText(rtf, *document);
  return document;
}

TEST(RtfReader, CharacterAttributes) {
  const auto document = Read(
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman\\fcharset0 Times New Roman;}}"
      "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
      "plain {\\b bold} {\\i italic} {\\ul under}{\\ulnone  flat} {\\strike gone} {\\f1\\fs40 big} "
      "{\\cf1 red}{\\highlight2 back}{\\super up}{\\sub dn}\\b on\\b0 off}");
  EXPECT_EQ(document->toPlainText(), "plain bold italic under flat gone big redbackupdnonoff");
  struct Case {
    const char* text;
    std::function<bool(const QTextCharFormat&)> check;
  };
  const Case cases[] = {
      {"plain", [](auto& f) { return Family(f) == "Arial" && f.fontPointSize() == 12 && f.fontWeight() == QFont::Normal; }},
      {"bold", [](auto& f) { return f.fontWeight() == QFont::Bold; }},
      {"italic", [](auto& f) { return f.fontItalic() && f.fontWeight() == QFont::Normal; }},
      {"under", [](auto& f) { return f.fontUnderline(); }},
      {"flat", [](auto& f) { return !f.fontUnderline(); }},
      {"gone", [](auto& f) { return f.fontStrikeOut(); }},
      {"big", [](auto& f) { return Family(f) == "Times New Roman" && f.fontPointSize() == 20; }},
      {"red", [](auto& f) { return f.foreground().color() == QColor(255, 0, 0); }},
      {"back", [](auto& f) { return f.background().color() == QColor(0, 0, 255) && f.foreground().style() == Qt::NoBrush; }},
      {"up", [](auto& f) { return f.verticalAlignment() == QTextCharFormat::AlignSuperScript; }},
      {"dn", [](auto& f) { return f.verticalAlignment() == QTextCharFormat::AlignSubScript; }},
      {"on", [](auto& f) { return f.fontWeight() == QFont::Bold; }},
      {"off", [](auto& f) { return f.fontWeight() == QFont::Normal; }},
  };
  for (const Case& c : cases) {
    const int position = int(document->toPlainText().lastIndexOf(QString::fromLatin1(c.text)));
    ASSERT_GE(position, 0) << c.text;
    EXPECT_TRUE(c.check(FormatAt(*document, position))) << c.text;
  }
}

TEST(RtfReader, ChineseAsUnicodeAndAsGbkBytes) {
  // 中文 is U+4E2D U+6587, in GBK D6 D0 CE C4; the font is 宋体 (CB CE CC E5).
  const QByteArray fonts = "{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}";
  const struct {
    const char* name;
    QByteArray body;
  } cases[] = {
      {"unicode with ANSI fallback", "\\uc2\\u20013\\'d6\\'d0\\u25991\\'ce\\'c4"},
      {"unicode with ? fallback", "\\u20013?\\u25991?"},
      {"GBK bytes", "\\'d6\\'d0\\'ce\\'c4"},
      {"GBK raw bytes", "\xd6\xd0\xce\xc4"},
  };
  for (const auto& c : cases) {
    const auto document = Read("{\\rtf1\\ansi\\ansicpg936\\deff0" + fonts + c.body + "}");
    EXPECT_EQ(document->toPlainText(), QString::fromUtf8("中文")) << c.name;
    EXPECT_EQ(Family(FormatAt(*document, 0)), QString::fromUtf8("宋体")) << c.name;
  }
  // A negative \u names a character above U+7FFF; a pair of them a character beyond the BMP.
  EXPECT_EQ(Read("{\\rtf1 \\u-3779?\\u-10179?\\u-8704?}")->toPlainText(), QString::fromUtf8("\uF13D😀"));
  // A font's own character set decides its bytes, whatever the document's code page.
  EXPECT_EQ(Read("{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset0 Arial;}}\\f0 caf\\'e9}")->toPlainText(),
            QString::fromUtf8("café"));
}

// Writers give the size and boldness of Chinese runs as associated properties said after \dbch;
// said elsewhere (for right-to-left text), or for Latin text after \loch, they change nothing.
TEST(RtfReader, ChineseRunsTakeTheirAssociatedSizeAndBold) {
  const struct {
    QByteArray run;
    double points;
    bool bold;
  } cases[] = {
      {"\\loch\\cf2\\dbch\\afs36\\ab\\dbch \\u20013?\\u25991?", 18, true},
      {"\\b\\fs36\\dbch\\afs20\\ab0 \\u20013?\\u25991?", 10, false},
      {"\\rtlch\\afs20\\ab0\\ltrch\\b\\fs36\\dbch \\u20013?\\u25991?", 18, true},
      {"\\dbch\\afs36\\ab\\loch ab", 12, false},
      {"\\dbch\\afs36\\ab\\plain\\dbch \\u20013?\\u25991?", 12, false},
  };
  for (const auto& c : cases) {
    const auto document = Read("{\\rtf1{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}{" + c.run + "}}");
    ASSERT_EQ(document->toPlainText().size(), 2) << c.run.constData();
    const QTextCharFormat format = FormatAt(*document, 1);
    EXPECT_EQ(format.fontPointSize(), c.points) << c.run.constData();
    EXPECT_EQ(format.fontWeight() == QFont::Bold, c.bold) << c.run.constData();
  }
}

TEST(RtfReader, ParagraphFormats) {
  const auto document = Read(
      "{\\rtf1 \\pard\\qc\\li720\\ri360\\fi-180\\sb120\\sa240 centred\\par"
      "\\pard\\qr\\sl-300\\slmult0 right\\par"
      "\\pard\\qj\\sl360\\slmult1\\tx1440\\tx2880 a\\tab b\\line c\\par"
      "\\pard\\sl300\\slmult0 left}");
  ASSERT_EQ(document->blockCount(), 4);
  const QTextBlockFormat centred = document->findBlockByNumber(0).blockFormat();
  EXPECT_EQ(centred.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  EXPECT_DOUBLE_EQ(centred.leftMargin(), 48);
  EXPECT_DOUBLE_EQ(centred.rightMargin(), 24);
  EXPECT_DOUBLE_EQ(centred.textIndent(), -12);
  EXPECT_DOUBLE_EQ(centred.topMargin(), 8);
  EXPECT_DOUBLE_EQ(centred.bottomMargin(), 16);
  const QTextBlockFormat right = document->findBlockByNumber(1).blockFormat();
  EXPECT_EQ(right.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  EXPECT_EQ(right.lineHeightType(), QTextBlockFormat::FixedHeight);
  EXPECT_DOUBLE_EQ(right.lineHeight(), 20);
  const QTextBlock third = document->findBlockByNumber(2);
  EXPECT_EQ(third.text(), QString("a\tb") + QChar(0x2028) + "c");
  EXPECT_EQ(third.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
  EXPECT_EQ(third.blockFormat().lineHeightType(), QTextBlockFormat::ProportionalHeight);
  EXPECT_DOUBLE_EQ(third.blockFormat().lineHeight(), 150);
  ASSERT_EQ(third.blockFormat().tabPositions().size(), 2);
  EXPECT_DOUBLE_EQ(third.blockFormat().tabPositions()[1].position, 192);
  const QTextBlockFormat last = document->findBlockByNumber(3).blockFormat();
  EXPECT_EQ(last.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
  EXPECT_EQ(last.lineHeightType(), QTextBlockFormat::MinimumHeight);
  EXPECT_DOUBLE_EQ(last.lineHeight(), 20);
  // Lengths beyond 22 inches (31680 twips) are taken as 22 inches.
  const QTextBlockFormat huge = Read("{\\rtf1\\li99999999\\sa-99999999\\sl2000000000 x}")->begin().blockFormat();
  EXPECT_DOUBLE_EQ(huge.leftMargin(), 2112);
  EXPECT_DOUBLE_EQ(huge.bottomMargin(), -2112);
  EXPECT_DOUBLE_EQ(huge.lineHeight(), 2112);
}

TEST(RtfReader, ParagraphMarksAndBreaks) {
  const struct {
    QByteArray rtf;
    QString text;
    int blocks;
  } cases[] = {
      {"{\\rtf1 one\\par two\\par}", "one\ntwo", 2},      // the last mark ends the last paragraph
      {"{\\rtf1 one\\par two}", "one\ntwo", 2},           // a last paragraph without a mark
      {"{\\rtf1 one\\par\\par}", "one\n", 2},             // an empty paragraph is kept
      {"{\\rtf1 one\\\r\ntwo}", "one\ntwo", 2},           // backslash before a line end is a mark
      {"{\\rtf1 }", "", 1},
      {"{\\rtf1 a\r\nb\\emdash\\{\\}\\\\}", QString::fromUtf8("ab\u2014{}\\"), 1},
  };
  for (const auto& c : cases) {
    const auto document = Read(c.rtf);
    EXPECT_EQ(document->toPlainText(), c.text) << c.rtf.constData();
    EXPECT_EQ(document->blockCount(), c.blocks) << c.rtf.constData();
  }
  EXPECT_EQ(Read("{\\rtf1 b\\~c}")->toRawText(), QString::fromUtf8("b\u00a0c"));
}

TEST(RtfReader, SkipsWhatItDoesNotShow) {
  const auto document = Read(
      "{\\rtf1{\\info{\\title secret}}{\\stylesheet{\\s0 Normal;}}{\\*\\generator x;}"
      "{\\*\\unknowndest hidden}{\\header head}{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}"
      "\\unknownword7 shown{\\*\\shppict{\\pict\\wmetafile8 0102}}{\\nonshppict{\\pict\\wmetafile8 0102}}"
      "{\\object{\\*\\objdata 0102}{\\result result}}\\bin3 {}}tail}");
  EXPECT_EQ(document->toPlainText(), "linkshownresulttail");
}

// Characters, tabs and paragraph marks inside a field's instruction are the instruction's: none
// reaches the text, and the text after it loses no bytes to a character's fallback.
TEST(RtfReader, AFieldInstructionKeepsItsCharacters) {
  const auto document = Read(
      "{\\rtf1 a{\\field{\\*\\fldinst HYPERLINK \"\\uc2\\u30422\\'b8\\'c7\\tab\\par\\cell x\"}"
      "{\\fldrslt link}}b}");
  EXPECT_EQ(document->toPlainText(), "alinkb");
  EXPECT_EQ(document->blockCount(), 1);
}

QByteArray PngHex(QSize size, QColor color) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(color);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png.toHex();
}

TEST(RtfReader, PicturesTakeTheirGoalSize) {
  const auto document = Read("{\\rtf1 a{\\*\\shppict{\\pict\\pngblip\\picw4\\pich2\\picwgoal600\\pichgoal300 " +
                                      PngHex({4, 2}, Qt::red) + "}}b{\\pict\\pngblip " + PngHex({3, 3}, Qt::blue) +
                                      "}{\\pict\\jpegblip 00}c}");
  EXPECT_EQ(document->toPlainText(), QString("a") + QChar::ObjectReplacementCharacter + "b" +
                                        QChar::ObjectReplacementCharacter + "c");
  const QTextImageFormat first = FormatAt(*document, 1).toImageFormat();
  ASSERT_TRUE(first.isValid());
  EXPECT_DOUBLE_EQ(first.width(), 40);
  EXPECT_DOUBLE_EQ(first.height(), 20);
  const QImage image = document->resource(QTextDocument::ImageResource, QUrl(first.name())).value<QImage>();
  EXPECT_EQ(image.size(), QSize(4, 2));
  EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::red));
  EXPECT_DOUBLE_EQ(FormatAt(*document, 3).toImageFormat().width(), 3);
}

// A field that puts in a picture from a file keeps its group with the one picture it shows, as
// objects do; other fields, and one that shows more than the picture or is left open, do not.
TEST(RtfReader, AFieldThatPutsInAPictureFromAFileKeepsItsGroup) {
  const QByteArray picture = "{\\*\\shppict{\\pict\\pngblip " + PngHex({3, 3}, Qt::blue) + "}}{\\nonshppict{\\pict 00}}";
  const QByteArray linked = "{\\field{\\*\\fldinst { INCLUDEPICTURE \"C:\\\\\\\\a\\'b1\\'a8.png\" \\\\* MERGEFORMAT }}"
                            "{\\fldrslt {" + picture + "}}}";
  const struct {
    QByteArray field;
    bool kept;
  } cases[] = {
      {linked, true},
      {"{\\field{\\*\\fldinst HYPERLINK \"http://a\"}{\\fldrslt " + picture + "}}", false},
      {"{\\field{\\*\\fldinst INCLUDEPICTURE a.png}{\\fldrslt " + picture + "text}}", false},
      {"{\\field{\\*\\fldinst INCLUDEPICTURE a.png}{\\fldrslt text}}", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field.left(60).toStdString());
    const auto document = Read("{\\rtf1\\ansicpg936 a" + c.field + "b}");
    const int at = int(document->toPlainText().indexOf(QChar::ObjectReplacementCharacter));
    EXPECT_EQ(at >= 0 && FormatAt(*document, at).property(ObjectProperty).toByteArray() == c.field, c.kept);
  }
  EXPECT_EQ(FieldInstruction(linked).trimmed(), QString::fromUtf8("INCLUDEPICTURE \"C:\\\\a报.png\" \\* MERGEFORMAT"));
  EXPECT_EQ(FieldInstruction("{\\object{\\*\\objdata 01}}"), QString());
  // A field the input leaves open is not kept.
  const auto open = Read("{\\rtf1 a" + linked.chopped(1));
  EXPECT_FALSE(FormatAt(*open, 1).hasProperty(ObjectProperty));
}

TEST(RtfReader, APictureInsideAPictureIsSkippedTheOuterKept) {
  const auto document =
      Read("{\\rtf1 a{\\pict\\pngblip{\\pict 00}" + PngHex({3, 3}, Qt::blue) + "}b{\\pict\\l{\\pict}f1}c}");
  EXPECT_EQ(document->toPlainText(), QString("a") + QChar::ObjectReplacementCharacter + "bc");
  EXPECT_DOUBLE_EQ(FormatAt(*document, 1).toImageFormat().width(), 3);
}

TEST(RtfReader, MetafilePicturesArePlayedAtTheirSize) {
  emf::TEmfCanvas recorder;
  recorder.Brush().SetColor(clRed);
  recorder.FillRect(TRect{0, 0, 40, 20});
  // 40 x 20 pixels at 96 dpi are 10.58 x 5.29 mm.
  const HENHMETAFILE metafile = recorder.Finish(TRect{0, 0, 1058, 529}, QString());
  const auto document = Read("{\\rtf1 {\\pict\\emfblip\\picw1058\\pich529 " + metafile->Bytes().toHex() + "}}");
  const QTextImageFormat format = FormatAt(*document, 0).toImageFormat();
  ASSERT_TRUE(format.isValid());
  EXPECT_NEAR(format.width(), 40, 0.5);
  EXPECT_NEAR(format.height(), 20, 0.5);
  const QImage image = document->resource(QTextDocument::ImageResource, QUrl(format.name())).value<QImage>();
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(Qt::red));
}

// A paragraph of a list (\ls through the override table, \ilvl) is numbered as its level says:
// the kind of number, the text around it, the first number; a level without a number shows
// none; a list the file does not define leaves the paragraph as it was. Nothing of the list
// table reaches the text, a picture bullet neither.
TEST(RtfReader, ListParagraphsTakeTheirLevelsNumbering) {
  const auto document = Read(
      "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc3\\levelstartat5{\\leveltext\\'03(\\'00);}"
      "{\\*\\listpicture{\\pict\\pngblip " + PngHex({2, 2}, Qt::red) + "}}}"
      "{\\listlevel\\levelnfc2{\\leveltext\\'04\\'00.\\'01);}}{\\listlevel\\levelnfc255{\\leveltext\\'00;}}"
      "{\\listname shown;}\\listid7}}"
      "{\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls2}}"
      "\\pard\\ls2 first\\par\\pard\\ilvl1\\ls2 second\\par\\pard\\ls2\\ilvl2 third\\par"
      "\\pard{\\*\\pn\\pnlvlbody\\pndec}\\ls9 fourth\\par}");
  EXPECT_EQ(document->toPlainText(), "first\nsecond\nthird\nfourth");
  const struct {
    int numbering, style, start;
  } expected[] = {{PFN_UCLETTER, PFNS_PARENS, 5}, {PFN_LCROMAN, PFNS_PAREN, 1}, {0, 0, 0}, {PFN_ARABIC, PFNS_PLAIN, 1}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const QTextBlockFormat format = document->findBlockByNumber(i).blockFormat();
    EXPECT_EQ(format.intProperty(NumberingProperty), expected[i].numbering);
    if (expected[i].numbering == 0) continue;
    EXPECT_EQ(format.intProperty(NumberingStyleProperty), expected[i].style);
    EXPECT_EQ(format.intProperty(NumberingStartProperty), expected[i].start);
  }
}

TEST(RtfReader, RefusesWhatIsNoRichTextAndLeavesTheDocument) {
  QTextDocument document;
  document.setPlainText("kept");
  for (const QByteArray& bytes : {QByteArray(), QByteArray("plain text"), QByteArray("{\\rt"), QByteArray("{ \\rtf1 x}")}) {
    EXPECT_THROW(ReadRichText(bytes, document), ERichTextError) << bytes.constData();
    EXPECT_EQ(document.toPlainText(), "kept");
  }
}

TEST(RtfReader, DeepNestingIsAnErrorUpToTheLimitIsNot) {
  QTextDocument document;
  document.setPlainText("kept");
  const TRtfReadLimits limits;
  const QByteArray deep = "{\\rtf1 " + QByteArray(100000, '{') + "x";
  EXPECT_THROW(ReadRichText(deep, document), ERichTextError);
  EXPECT_EQ(document.toPlainText(), "kept");
  const int inner = limits.MaxDepth - 1;
  ReadRichText("{\\rtf1 " + QByteArray(inner, '{') + "x" + QByteArray(inner, '}') + "}", document);
  EXPECT_EQ(document.toPlainText(), "x");
}

TEST(RtfReader, MalformedInputGivesTheTextReadSoFar) {
  const struct {
    QByteArray rtf;
    QString text;
  } cases[] = {
      {"{\\rtf1 {\\b cut", "cut"},                                        // ends inside groups
      {"{\\rtf1 one}} two}", "one"},                                      // closes more than it opened
      {"{\\rtf1 a\\", "a"},                                               // ends on a backslash
      {"{\\rtf1 a\\'4", "a4"},                                            // half a byte
      {"{\\rtf1 a\\'zz b}", "azz b"},                                     // no hex after \'
      {"{\\rtf1 a\\fs99999999999999999999 b}", "ab"},                     // number beyond any range
      {"{\\rtf1 a\\" + QByteArray(5000, 'x') + " b}", "ab"},              // endless control word
      {"{\\rtf1 a\\bin999999999 b}", "a"},                                // binary run past the end
      {"{\\rtf1 a\\u99999999? b\\u-99999? c}", "a b c"},                  // no UTF-16 unit
      {"{\\rtf1 a\\uc-5\\u65 b\\uc99999\\u66 xyz}", "aAbB"},             // fallback counts bounded
      {"{\\rtf1{\\colortbl;\\red999\\green-4\\blue1;}\\cf1 a\\cf77 b\\f42 c}", "abc"},  // tables out of range
      {"{\\rtf1 a{\\pict\\pngblip 89504e47zz}b{\\pict\\emfblip 0102}c}", "abc"},      // broken pictures
  };
  for (const auto& c : cases) {
    QTextDocument document;
    ReadRichText(c.rtf, document);
    EXPECT_EQ(document.toPlainText(), c.text) << c.rtf.left(60).constData();
  }
}

// Raising and lowering by a number beyond any range raises or lowers as far as text goes, in
// the direction the word says: the number never wraps around.
TEST(RtfReader, RaisedAndLoweredTextKeepsItsDirectionForAnyNumber) {
  const struct {
    const char* word;
    int twips;
  } cases[] = {
      {"\\up2147483647", 31680},          {"\\dn2147483647", -31680},
      {"\\up99999999999999999999", 31680}, {"\\dn4294967296", -31680},
      {"\\up-2147483648", -31680},        {"\\dn-2147483648", 31680},
      {"\\up214748365", 31680},           {"\\up6", 60},
      {"\\dn-3", 30},                     {"\\up", 60},
  };
  for (const auto& c : cases) {
    const auto document = Read(QByteArray("{\\rtf1 a{") + c.word + " b}}");
    ASSERT_EQ(document->toPlainText(), "ab") << c.word;
    EXPECT_EQ(FormatAt(*document, 1).intProperty(OffsetProperty), c.twips) << c.word;
  }
}

TEST(RtfReader, PicturesBeyondTheLimitsAreLeftOutTextKept) {
  const QByteArray picture = "{\\pict\\pngblip " + PngHex({8, 8}, Qt::green) + "}";
  TRtfReadLimits limits;
  limits.MaxPictureBytes = 16;
  QTextDocument document;
  ReadRichText("{\\rtf1 a" + picture + "b}", document, limits);
  EXPECT_EQ(document.toPlainText(), "ab");
  // The pixel budget holds for all pictures together: the first 64 fit 100, the second not.
  limits = TRtfReadLimits{};
  limits.MaxPicturePixels = 100;
  ReadRichText("{\\rtf1 a" + picture + "b" + picture + "c}", document, limits);
  EXPECT_EQ(document.toPlainText(), QString("a") + QChar::ObjectReplacementCharacter + "bc");
}

}  // namespace
}  // namespace qel
