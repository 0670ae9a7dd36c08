/*
 * Pins down how a font description turns into pixels and how text is measured, broken into lines,
 * placed, clipped and turned on a canvas. The font tests need no surface. The others share a
 * fixture that pairs a small white image with a canvas drawing on it, and they read results either
 * from returned sizes or from the box of non-white pixels left in the image. Expected positions
 * are mostly computed from the canvas's own text widths and heights, so they hold for the font's
 * real metrics. Several tests wipe the image to white between steps, because whatever was drawn
 * earlier would still count as ink.
 */
#include <QFontInfo>
#include <QImage>
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "platform/drawing/Canvas.h"
#include "platform/drawing/Fonts.h"
#include "platform/drawing/QtBridge.h"

namespace qel {
namespace {

// A height is the negated pixel size, size * 96 / 72 rounded to the nearest integer: 8 points are
// 10.67 pixels, so -11, and 10 points are 13.33, so -13. Going back rounds as well, so a height of
// -15, which is 11.25 points, reads as size 11.
TEST(FontTest, HeightAndSizeAreOneValueAt96Dpi) {
  struct Case {
    int size, height;
  };
  for (const Case c : {Case{8, -11}, Case{9, -12}, Case{10, -13}, Case{12, -16}, Case{72, -96}}) {
    TFont font;
    font.SetSize(c.size);
    EXPECT_EQ(font.Height(), c.height) << c.size;
    EXPECT_EQ(font.Size(), c.size) << c.size;
  }
  TFont font;
  font.SetHeight(-15);
  EXPECT_EQ(font.Size(), 11);  // 11.25 points
}

// A stored size can be anything: the size whose pixel height is the most negative int gives
// the largest height rather than an overflow.
TEST(FontTest, MostNegativePixelSizeGivesTheLargestHeight) {
  TFont font;
  // At 96 dpi this is -1610612736 * 4 / 3 = -2147483648 pixels. Its negation, 2147483648, is one
  // more than an int holds, so the height has to stop at 2147483647.
  font.SetSize(-1610612736);
  EXPECT_EQ(font.Height(), std::numeric_limits<int>::max());
}

TEST(FontTest, ChangesNotifyAndAssignCopiesEverything) {
  TFont source, target;
  int changes = 0;
  target.OnChange = [&](TObject*) { ++changes; };
  source.SetName(QStringLiteral("Arial"));
  source.SetSize(14);
  source.SetColor(clRed);
  source.SetStyle(FontStyleBit(fsBold) | FontStyleBit(fsItalic));
  source.SetCharset(GB2312_CHARSET);
  source.SetPitch(fpFixed);
  // One event covers the whole copy, although name, size, color, style, charset and pitch all
  // differ from the defaults or are set on the source. Listeners therefore see the finished font
  // and not a half-copied one.
  target.Assign(source);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(target.LogFont().FaceName, QStringLiteral("Arial"));
  // 14 points are 18.67 pixels, rounded to 19. The later SetSize(14) arrives at this same height,
  // which is why it raises no second event.
  EXPECT_EQ(target.Height(), -19);
  EXPECT_EQ(target.Color(), clRed);
  EXPECT_EQ(target.LogFont().Weight, FW_BOLD);
  EXPECT_TRUE(target.LogFont().Italic);
  EXPECT_EQ(target.Charset(), GB2312_CHARSET);
  EXPECT_EQ(target.Pitch(), fpFixed);
  target.SetSize(14);
  EXPECT_EQ(changes, 1);  // no change, no event
}

TEST(FontTest, DocumentFontNamesMapToInstalledFonts) {
  struct Case {
    const char16_t* name;
    const char* family;
  };
  // The table covers a Chinese name, names matched without regard to case, a logical name, and an
  // installed family that must pass through unchanged. The test depends on these three families
  // being installed on the machine.
  const Case cases[] = {{u"宋体", "WenQuanYi Micro Hei"}, {u"Tahoma", "DejaVu Sans"},
                        {u"ARIAL", "DejaVu Sans"},        {u"MS Sans Serif", "DejaVu Sans"},
                        {u"Default", "DejaVu Sans"},      {u"DejaVu Serif", "DejaVu Serif"}};
  for (const Case& c : cases) {
    TLogFont font;
    font.FaceName = QString::fromUtf16(c.name);
    font.Height = -12;
    // QFontInfo reports the family that was really resolved, while QFont itself would only repeat
    // the name that was asked for.
    EXPECT_EQ(QFontInfo(LogFontToQFont(font)).family(), QString::fromLatin1(c.family));
  }
  TLogFont font;
  font.Height = -12;
  EXPECT_EQ(QFontInfo(LogFontToQFont(font)).pixelSize(), 12);
  // The strategy is a set of flags, so the one bit is masked out instead of comparing the whole
  // value.
  EXPECT_EQ(LogFontToQFont(font).styleStrategy() & QFont::NoAntialias, QFont::NoAntialias);
}

// Fixture for the text tests. The clear brush leaves the text background unpainted, so with the
// default setup non-white pixels come from glyphs alone; tests that want to see the text cell
// switch to a solid brush.
class TextTest : public testing::Test {
 protected:
  TextTest() : image(200, 120, QImage::Format_RGB32) {
    image.fill(Qt::white);
    canvas.SetSurface(&image);
    canvas.Font().SetName(QStringLiteral("DejaVu Sans Mono"));
    canvas.Font().SetHeight(-12);
    canvas.Brush().SetStyle(bsClear);
  }
  // The bounding box of everything not white.
  TRect Ink() const {
    // The box starts inside out, so the first ink pixel sets all four sides. A blank image leaves
    // it as {200, 120, 0, 0}, which is the value a test compares with to show that nothing was
    // drawn. Right and Bottom lie one past the last ink pixel, and the mask drops the alpha byte.
    TRect box{image.width(), image.height(), 0, 0};
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
          box = {std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1),
                 std::max(box.Bottom, y + 1)};
        }
    return box;
  }

  // The canvas is given this image's address, so the image is declared first: members are
  // destroyed in reverse order, and the image outlives the canvas.
  QImage image;
  TCanvas canvas;
};

TEST_F(TextTest, WordBreakTable) {
  // Case widths are multiples of measured character widths, so the table does not depend on the
  // font's pixel size. The wide characters are measured separately because they may come from
  // another font.
  const int c = canvas.TextWidth(QStringLiteral("x"));
  const int han = canvas.TextWidth(QStringLiteral("中"));
  const int pair = canvas.TextWidth(u"𠀀𠀁"_qs);
  using Lines = std::vector<QString>;
  struct Case {
    QString text;
    int width;
    unsigned format;
    Lines lines;
  };
  const unsigned wrap = DT_WORDBREAK | DT_NOPREFIX;
  // In "ab abcdefghijkl" at ten characters, the long word does not fit after "ab", so it starts a
  // new line and is then cut at ten letters, leaving "kl". A CR LF pair counts as one break, as
  // does either character alone, and two line feeds give an empty line between. The last case
  // allows one and a quarter pairs, which is room for two characters but not three.
  const Case cases[] = {
      {"aaa bbb ccc", 8 * c, wrap, {"aaa bbb", "ccc"}},
      {"aaa    bbb", 5 * c, wrap, {"aaa", "bbb"}},  // spaces at a break are dropped
      {"abcdefghijklmno", 10 * c, wrap, {"abcdefghij", "klmno"}},
      {"ab abcdefghijkl", 10 * c, wrap, {"ab", "abcdefghij", "kl"}},
      {"a\r\nb\nc\rd", 10 * c, wrap, {"a", "b", "c", "d"}},
      {"x\n\ny", 10 * c, wrap, {"x", "", "y"}},
      {u"中文字符测试"_qs, 4 * han, wrap, {u"中文字符"_qs, u"测试"_qs}},
      {u"ab中文字"_qs, 2 * c + 2 * han, wrap, {u"ab中文"_qs, u"字"_qs}},
      {"aaa bbb ccc", 4 * c, DT_NOPREFIX, {"aaa bbb ccc"}},  // no word break
      {"a\nb", 4 * c, DT_SINGLELINE | DT_NOPREFIX, {"a\nb"}},
      {"&File &&", 20 * c, 0, {"File &"}},
      {u"𠀀𠀁𠀂"_qs, pair + pair / 4, wrap, {u"𠀀𠀁"_qs, u"𠀂"_qs}},  // surrogate pairs stay whole
  };
  for (const Case& t : cases) {
    EXPECT_EQ(DrawTextLines(&canvas, t.text, t.width, t.format), t.lines) << t.text.toStdString();
  }
}

// Kerned pairs make a line narrower than its characters' own advances; widths measured for
// one font never stand for another.
TEST_F(TextTest, EveryBrokenLineIsTheLongestThatFitsInEachFont) {
  // The text has no spaces, so every break falls inside the word and no character is dropped. That
  // lets the test add up line lengths to find the character that follows each line.
  const QString text = QStringLiteral("AVAVAVTaToWAVEAVAVAVTaTyAVAV");
  for (const char* family : {"DejaVu Sans", "DejaVu Serif"}) {
    for (int height : {-12, -20}) {
      canvas.Font().SetName(QString::fromLatin1(family));
      canvas.Font().SetHeight(height);
      for (int width : {40, 57, 90}) {
        const std::vector<QString> lines = DrawTextLines(&canvas, text, width, DT_WORDBREAK | DT_NOPREFIX);
        // With a single line the check for the longest fit would never run, so the widths must
        // force at least one break.
        ASSERT_GT(lines.size(), 1u);
        qsizetype at = 0;
        for (const QString& line : lines) {
          at += line.size();
          EXPECT_LE(canvas.TextWidth(line), width) << family << height << " " << line.toStdString();
          // The line plus its next character has to be too wide. The last line has no next
          // character and is checked only against the upper limit.
          if (at < text.size()) {
            EXPECT_GT(canvas.TextWidth(line + text[at]), width) << family << height;
          }
        }
      }
    }
  }
}

TEST_F(TextTest, CalcRectHeightIsTheDrawnHeight) {
  const QString text = u"Wrapping text with 中文字符 and a verylongwordthatbreaks\nnext"_qs;
  const unsigned format = DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX;
  // The rectangle starts with no height, so the height found afterwards comes from the
  // measurement. The long word is cut to fit, and the width of 100 is kept since there are several
  // lines.
  TRect calc = Rect(10, 5, 110, 5);
  const int height = DrawText(&canvas, text, calc, format | DT_CALCRECT);
  EXPECT_EQ(calc.Height(), height);
  EXPECT_EQ(calc.Width(), 100);
  const int lineHeight = canvas.TextHeight(QStringLiteral("Wg"));
  EXPECT_EQ(height % lineHeight, 0);
  EXPECT_GE(height / lineHeight, 4);
  EXPECT_EQ(Ink(), (TRect{200, 120, 0, 0}));  // CALCRECT draws nothing

  TRect oneLine = Rect(10, 5, 110, 5);
  DrawText(&canvas, QStringLiteral("ab"), oneLine, format | DT_CALCRECT);
  EXPECT_EQ(oneLine.Width(), canvas.TextWidth(QStringLiteral("ab")));  // one line: right bounds it
  EXPECT_EQ(oneLine.Height(), lineHeight);

  // Drawing into exactly the measured rectangle is the strict case: DT_EDITCONTROL leaves out a
  // last line that does not fit whole, so a measurement one pixel short would lose it.
  TRect draw = calc;
  EXPECT_EQ(DrawText(&canvas, text, draw, format), height);
  const TRect ink = Ink();
  EXPECT_GE(ink.Top, calc.Top);
  EXPECT_LE(ink.Bottom, calc.Bottom);
  EXPECT_GT(ink.Bottom, calc.Bottom - lineHeight);  // the last line is there
  EXPECT_LE(ink.Right, calc.Right);
}

TEST_F(TextTest, EditControlLeavesOutAPartlyVisibleLastLine) {
  const int lineHeight = canvas.TextHeight(QStringLiteral("Wg"));
  // Two pixels short of two lines. With DT_EDITCONTROL the second line is dropped and the returned
  // height is one line; without the flag it counts although it reaches below the rectangle.
  TRect r = Rect(0, 0, 200, lineHeight * 2 - 2);
  EXPECT_EQ(DrawText(&canvas, QStringLiteral("one\ntwo"), r, DT_EDITCONTROL | DT_NOPREFIX), lineHeight);
  EXPECT_EQ(DrawText(&canvas, QStringLiteral("one\ntwo"), r, DT_NOPREFIX), 2 * lineHeight);
}

TEST_F(TextTest, AlignmentPlacesSingleLines) {
  const QString text = QStringLiteral("abc");
  const int width = canvas.TextWidth(text);
  struct Case {
    unsigned format;
    int left;
  };
  // The rectangle runs from 20 to 120, so centered text starts at 20 plus half of what its width
  // leaves of 100, and right-aligned text at 120 minus its width. Vertically, half of what the
  // text height leaves of 40 is added to the top at 10.
  for (const Case t : {Case{DT_LEFT, 20}, Case{DT_CENTER, 20 + (100 - width) / 2},
                       Case{DT_RIGHT, 120 - width}}) {
    image.fill(Qt::white);
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(clYellow);
    TRect r = Rect(20, 10, 120, 50);
    DrawText(&canvas, text, r, t.format | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    // The opaque text cell shows where the line went.
    const TRect ink = Ink();
    EXPECT_EQ(ink.Left, t.left);
    EXPECT_EQ(ink.Width(), width);
    EXPECT_EQ(ink.Top, 10 + (40 - canvas.TextHeight(text)) / 2);
  }
}

TEST_F(TextTest, TextRectClipsAndFillsAndTextOutMovesThePen) {
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(clLime);
  // The text starts two pixels above the rectangle and is wider than its 20 pixels. Ink equal to
  // the rectangle shows both that the brush fills all of it and that the text does not spill over.
  canvas.TextRect(Rect(10, 10, 30, 20), 12, 8, QStringLiteral("clipped text"));
  EXPECT_EQ(Ink(), Rect(10, 10, 30, 20));

  image.fill(Qt::white);
  canvas.Brush().SetStyle(bsClear);
  canvas.TextOut(5, 5, QStringLiteral("abc"));
  // The pen ends at the right end of the text while its vertical position stays that of the call.
  EXPECT_EQ(canvas.PenPos(), Point(5 + canvas.TextWidth(QStringLiteral("abc")), 5));
  EXPECT_EQ(image.pixel(5, 5) & 0xFFFFFF, 0xFFFFFFu);  // transparent background
}

// A clipped text sets, where its rectangle and the canvas's clip both let it draw, the pixels
// the whole text sets there, with a clear and with an opaque background, and nothing elsewhere.
TEST_F(TextTest, AClippedTextSetsWhatTheWholeTextSetsInsideTheClipOnly) {
  const QString text = QStringLiteral("cut 商品 text");
  const TRect cut = Rect(14, 9, 47, 21);
  struct Case {
    const char* name;
    TBrushStyle brush;
    std::optional<TRect> canvasClip;
  };
  for (const Case& k : {Case{"clear", bsClear, std::nullopt}, Case{"opaque", bsSolid, std::nullopt},
                        Case{"clear, clip across", bsClear, Rect(30, 0, 100, 15)},
                        Case{"opaque, clip across", bsSolid, Rect(0, 12, 40, 60)}}) {
    SCOPED_TRACE(k.name);
    canvas.Brush().SetStyle(k.brush);
    canvas.Brush().SetColor(clYellow);
    image.fill(Qt::white);
    // The unclipped drawing is the reference, so it has to be made before the case's canvas clip
    // is set.
    canvas.ExtTextOut(10, 7, 0, nullptr, text);
    const QImage whole = image.copy();
    image.fill(Qt::white);
    if (k.canvasClip) canvas.IntersectClipRect(*k.canvasClip);
    canvas.ExtTextOut(10, 7, ETO_CLIPPED, &cut, text);
    // Drops the canvas clip; otherwise the next case's reference drawing would be cut by it.
    canvas.SelectClipRgn(nullptr);
    TRect visible = cut;
    // For the clip (30, 0, 100, 15) the visible part of the cut (14, 9, 47, 21) is (30, 9, 47,
    // 15).
    if (k.canvasClip) IntersectRect(visible, cut, *k.canvasClip);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const bool inside = PtInRect(visible, Point(x, y));
        ASSERT_EQ(image.pixel(x, y), inside ? whole.pixel(x, y) : qRgb(255, 255, 255)) << x << "," << y;
      }
  }
}

TEST_F(TextTest, PrefixUnderlinesAndKeepsTheSelectedFont) {
  TLogFont zoomed = canvas.CurrentLogFont();
  zoomed.Height = -20;
  // A font selected this way stands over the canvas's own Font. Underlining the prefix character
  // needs a font change inside DrawText, and the selected font must be back afterwards, with its
  // height of -20.
  canvas.SelectLogFont(&zoomed);
  TRect r = Rect(0, 0, 200, 60);
  DrawText(&canvas, QStringLiteral("&File"), r, DT_LEFT);
  ASSERT_NE(canvas.SelectedLogFont(), nullptr);
  EXPECT_EQ(canvas.SelectedLogFont()->Height, -20);
  // The underline runs below the F only.
  const int fWidth = canvas.TextWidth(QStringLiteral("F"));
  const TRect ink = Ink();
  int underlineRow = -1;
  // Scans upward from the lowest ink in a column under the F. The F has no descender, so the first
  // ink met is the underline. The same row must be white below the next letter.
  for (int y = ink.Bottom - 1; y > ink.Top && underlineRow < 0; --y) {
    if ((image.pixel(1, y) & 0xFFFFFF) != 0xFFFFFF) underlineRow = y;
  }
  ASSERT_GT(underlineRow, 0);
  EXPECT_EQ(image.pixel(fWidth + 3, underlineRow) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(TextTest, EscapementTurnsTheText) {
  TLogFont turned = canvas.CurrentLogFont();
  // Escapement counts tenths of a degree counterclockwise, so 900 turns the text by 90 degrees and
  // makes it run up the image.
  turned.Escapement = 900;
  canvas.SelectLogFont(&turned);
  canvas.TextOut(50, 100, QStringLiteral("Rotated"));
  const TRect ink = Ink();
  EXPECT_GT(ink.Height(), 2 * ink.Width());
  EXPECT_LE(ink.Bottom, 101);  // runs upward from the origin
  EXPECT_GE(ink.Left, 50);
}

// Drawing calls sharing one painter in a batch set the pixels they set each on its own, the
// canvas's clip changing in between and each call's own state (clip, turn, raster mode) ending
// with it.
TEST_F(TextTest, ABatchDrawsWhatSeparateCallsDraw) {
  // One sequence run on two canvases. It changes brush, font, pen mode and clip between calls, so
  // state that leaks from one call into the next would show as differing pixels.
  const auto draw = [](TCanvas& c) {
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(clYellow);
    c.TextRect(Rect(5, 5, 40, 20), 8, 6, QStringLiteral("cut at the edge"));
    c.TextRect(Rect(5, 25, 120, 45), 8, 27, QStringLiteral("fits 商品"));
    c.IntersectClipRect(Rect(0, 0, 100, 100));
    c.Brush().SetStyle(bsClear);
    TLogFont turned = c.CurrentLogFont();
    turned.Escapement = 900;
    c.SelectLogFont(&turned);
    c.TextOut(150, 110, QStringLiteral("turned"));
    c.SelectLogFont(nullptr);
    c.Pen().SetMode(pmXor);
    c.Pen().SetColor(clWhite);
    c.Rectangle(2, 50, 90, 70);
    c.Pen().SetMode(pmCopy);
    c.Font().SetStyle(FontStyleBit(fsUnderline));
    c.TextOut(60, 80, QStringLiteral("under the clip"));
    c.SelectClipRgn(nullptr);
    c.Font().SetStyle(0);
    c.TextOut(60, 100, QStringLiteral("whole again"));
  };
  draw(canvas);
  const QImage separate = image.copy();
  image.fill(Qt::white);
  // A fresh canvas is used because the first run leaves its brush, font and pen settings behind.
  // The font name and height must match the fixture's, or the images would differ for that reason
  // alone.
  TCanvas batched;
  batched.SetSurface(&image);
  batched.Font().SetName(QStringLiteral("DejaVu Sans Mono"));
  batched.Font().SetHeight(-12);
  {
    // The batch lives for this block only, so it has ended by the time the image is compared.
    const TCanvas::TPaintBatch batch(&batched);
    draw(batched);
  }
  EXPECT_EQ(separate, image);
}

}  // namespace
}  // namespace qel
