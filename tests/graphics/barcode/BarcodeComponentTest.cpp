// The barcode component: settings, module widths, text room and drawing through a metafile.
#include <gtest/gtest.h>

#include "BarcodeDecoding.h"
#include "graphics/QelBarcod.h"
#include "graphics/QelMetafile.h"
#include "platform/drawing/Bitmap.h"

namespace qel {
namespace {

TEST(QelBarcode, Defaults) {
  TQelBarcode barcode(nullptr);
  EXPECT_EQ(barcode.Text(), "");
  EXPECT_EQ(barcode.Modul(), 1);
  EXPECT_EQ(barcode.Ratio(), 2.0);
  EXPECT_EQ(barcode.Typ(), bcCodeEAN13);
  EXPECT_FALSE(barcode.Checksum());
  EXPECT_EQ(barcode.CheckSumMethod(), csmModulo10);
  EXPECT_EQ(barcode.Angle(), 0.0);
  EXPECT_EQ(barcode.Height(), 0);
  EXPECT_EQ(barcode.Color(), clWhite);
  EXPECT_EQ(barcode.ColorBar(), clBlack);
  EXPECT_EQ(barcode.Font()->Name(), "Arial");
  EXPECT_EQ(barcode.Font()->Size(), 9);
}

TEST(QelBarcode, ModuleWidthsFollowModulAndLimitedRatio) {
  struct Case {
    TzvbBarcodeType typ;
    int modul;
    double ratio;
    double storedRatio;
    std::array<std::uint8_t, 4> widths;
  };
  const Case cases[] = {
      {bcCodeEAN13, 1, 1.5, 2.0, {1, 2, 3, 4}},
      {bcCode39, 1, 4.0, 3.0, {1, 3, 4, 6}},
      {bcCode128, 1, 1.5, 1.5, {1, 2, 3, 4}},  // 1.5 rounds to the even 2
      {bcCode128, 1, 2.5, 2.5, {1, 2, 3, 4}},  // 2.5 rounds to the even 2
      {bcCode_2_5_matrix, 1, 2.0, 2.25, {1, 2, 3, 4}},
      {bcCode128, 2, 2.5, 2.5, {2, 5, 7, 10}},
      // Widths are bytes: they stop at 255 instead of wrapping round.
      {bcCodeEAN13, 100, 3.0, 3.0, {100, 255, 255, 255}},
      {bcCode128, 300, 2.0, 2.0, {255, 255, 255, 255}},
      {bcCode128, 0, 2.0, 2.0, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    TQelBarcode barcode(nullptr);
    barcode.SetTyp(c.typ);
    barcode.SetText("1234567890128");
    barcode.SetModul(c.modul);
    barcode.SetRatio(c.ratio);
    barcode.MakeData();
    EXPECT_EQ(barcode.Ratio(), c.storedRatio) << BCdata[c.typ].Name << " " << c.ratio;
    EXPECT_EQ(barcode.Modules(), c.widths) << BCdata[c.typ].Name << " " << c.modul;
  }
}

TEST(QelBarcode, WidthSumsTheElements) {
  TQelBarcode barcode(nullptr);
  barcode.SetText("5901234123457");
  EXPECT_EQ(barcode.Width(), 95);  // 95 modules of EAN-13
  barcode.SetModul(3);
  EXPECT_EQ(barcode.Width(), 285);
  barcode.SetTyp(bcCodeUPC_E0);
  barcode.SetModul(1);
  barcode.SetText("4252614");
  EXPECT_EQ(barcode.Width(), 51);
}

TEST(QelBarcode, AssignCopiesSettingsButNotTheFont) {
  TQelBarcode source(nullptr);
  source.SetText("ABC");
  source.SetTyp(bcCode39);
  source.SetModul(3);
  source.SetRatio(2.5);
  source.SetChecksum(true);
  source.SetCheckSumMethod(csmNone);
  source.SetAngle(90);
  source.SetHeight(40);
  source.SetColor(clYellow);
  source.SetColorBar(clNavy);
  source.SetLeft(5);
  source.SetTop(6);
  source.Font()->SetName("Courier New");
  TQelBarcode target(nullptr);
  target.Assign(&source);
  EXPECT_EQ(target.Text(), "ABC");
  EXPECT_EQ(target.Typ(), bcCode39);
  EXPECT_EQ(target.Modul(), 3);
  EXPECT_EQ(target.Ratio(), 2.5);
  EXPECT_TRUE(target.Checksum());
  EXPECT_EQ(target.CheckSumMethod(), csmNone);
  EXPECT_EQ(target.Angle(), 90.0);
  EXPECT_EQ(target.Height(), 40);
  EXPECT_EQ(target.Color(), clYellow);
  EXPECT_EQ(target.ColorBar(), clNavy);
  EXPECT_EQ(target.Left(), 5);
  EXPECT_EQ(target.Top(), 6);
  EXPECT_EQ(target.Font()->Name(), "Arial");

  TFont notABarcode;
  EXPECT_NO_THROW(target.Assign(&notABarcode));
  EXPECT_EQ(target.Text(), "ABC");
}

TEST(QelBarcode, GetOffReportsTheRoomOfTheText) {
  TBitmap bitmap;
  bitmap.SetSize(10, 10);
  TQelBarcode barcode(nullptr);
  barcode.SetText("5901234123457");
  int r = -1, l = -1;
  barcode.GetOff(*bitmap.Canvas(), false, r, l);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(l, 0);
  barcode.GetOff(*bitmap.Canvas(), true, r, l);
  EXPECT_EQ(l, 8);  // the first digit stands left of the guard bars
  EXPECT_GE(r, 0);

  barcode.SetTyp(bcCode128);
  barcode.SetText("&C;12345678901234567890");
  barcode.Font()->SetSize(20);
  barcode.GetOff(*bitmap.Canvas(), true, r, l);
  const int excess = bitmap.Canvas()->TextWidth("12345678901234567890") - barcode.Width();
  ASSERT_GT(excess, 0);
  EXPECT_EQ(l, excess / 2);
  EXPECT_EQ(r, excess / 2);
}

// The human-readable text of GS1-128 shows every digit the symbol holds, so the check digit the
// component adds too; a plain Code 128 text shows no such digit.
TEST(QelBarcode, Gs1TextShowsTheAddedCheckDigit) {
  struct Case {
    TzvbBarcodeType typ;
    const char* text;
    bool checksum;
    const char* shown;
  };
  const Case cases[] = {
      {bcCodeEAN128, "0112345678901231", true, "01123456789012319"},
      {bcCodeEAN128C, "&FNC1;01123", true, "011235"},
      {bcCodeEAN128, "0112345678901231", false, "0112345678901231"},
      {bcCode128, "0112345678901231", true, "0112345678901231"},
  };
  TBitmap bitmap;
  bitmap.SetSize(10, 10);
  for (const Case& c : cases) {
    TQelBarcode barcode(nullptr);
    barcode.SetTyp(c.typ);
    barcode.SetText(c.text);
    barcode.SetChecksum(c.checksum);
    // A text wider than the bars asks for half the excess on either side.
    barcode.Font()->SetSize(30);
    int r = 0, l = 0;
    barcode.GetOff(*bitmap.Canvas(), true, r, l);
    const int excess = bitmap.Canvas()->TextWidth(c.shown) - barcode.Width();
    ASSERT_GT(excess, 0) << c.text;
    EXPECT_EQ(l, excess / 2) << BCdata[c.typ].Name << " " << c.text;
  }
}

bool ColumnHasBar(const QImage& image, int x, int fromY, int toY) {
  for (int y = fromY; y < toY; ++y) {
    if (qGray(image.pixel(x, y)) < 128) return true;
  }
  return false;
}

// The first bar of EAN-13 is at x = 0; the column of its left guard is black down the bars.
TEST(QelBarcode, BarsFillTheRectangleHeightAtItsOwnWidth) {
  TQelBarcode barcode(nullptr);
  barcode.SetText("5901234123457");
  const int width = barcode.Width();
  for (int factor : {1, 2}) {
    TBitmap bitmap;
    bitmap.SetSize(width * factor, 60);
    barcode.DrawBarcode(*bitmap.Canvas(), Rect(0, 0, width * factor, 60), false);
    const QImage image = bitmap.ToImage();
    // Height = rectangle height x Width / rectangle width.
    EXPECT_EQ(barcode.Height(), 60 / factor);
    EXPECT_TRUE(ColumnHasBar(image, 0, 0, 1));
    EXPECT_TRUE(ColumnHasBar(image, 0, 60 / factor - 2, 60 / factor - 1));
    if (factor == 2) {
      EXPECT_FALSE(ColumnHasBar(image, 0, 32, 60));
    }
  }
}

// Sets up a symbol with its check digit, as every drawing test here wants it.
void SetSymbol(TQelBarcode& Barcode, TzvbBarcodeType Typ, const char* Text, double Angle = 0) {
  Barcode.SetTyp(Typ);
  Barcode.SetText(Text);
  Barcode.SetChecksum(true);
  Barcode.SetAngle(Angle);
}

// The dark pixels of an image inside a region; empty when there are none.
TRect InkIn(const QImage& image, const TRect& region) {
  TRect ink{region.Right, region.Bottom, region.Left, region.Top};
  for (int y = std::max(region.Top, 0); y < std::min(region.Bottom, image.height()); ++y) {
    for (int x = std::max(region.Left, 0); x < std::min(region.Right, image.width()); ++x) {
      if (qGray(image.pixel(x, y)) >= 128) continue;
      ink = {std::min(ink.Left, x), std::min(ink.Top, y), std::max(ink.Right, x + 1),
             std::max(ink.Bottom, y + 1)};
    }
  }
  return ink;
}

// A barcode with its text, drawn at its own width (the module sets the size) into a rectangle
// of the given height, with the room its text needs left and right of the bars. The text grows
// with the module.
struct DrawnBarcode {
  QImage image;
  int left = 0;  // where the bars begin
  int T = 0;     // text height + 4: the band under the bars is T + 2 high
};

DrawnBarcode DrawWithText(TzvbBarcodeType typ, const char* text, int modul, int height) {
  TQelBarcode barcode(nullptr);
  SetSymbol(barcode, typ, text);
  barcode.SetModul(modul);
  barcode.Font()->SetSize(9 * modul);
  TBitmap bitmap;
  bitmap.SetSize(1, 1);
  int right = 0, left = 0;
  barcode.GetOff(*bitmap.Canvas(), true, right, left);
  const int width = barcode.Width();
  bitmap.SetSize(left + width + right, height);
  barcode.DrawBarcode(*bitmap.Canvas(), Bounds(left, 0, width, height), true);
  return {bitmap.ToImage(), left, std::abs(barcode.Font()->Height()) + 4};
}

// The bars reach down to the band of their text, and the text stands at the top of that band.
TEST(QelBarcode, BarsFillTheHeightAboveTheirText) {
  struct Case {
    TzvbBarcodeType typ;
    const char* text;
    int textFrom, textTo;  // narrow modules under which only text stands
  };
  const Case cases[] = {
      {bcCode128, "QelLib 2026", 30, 100},
      {bcCode39, "QEL-39", 30, 100},
      {bcCodeEAN13, "590123412345", 3, 44},
      {bcCodeUPC_E0, "4252610", 3, 44},
  };
  const int height = 100;
  for (const Case& c : cases) {
    for (int modul : {1, 2}) {
      const DrawnBarcode drawn = DrawWithText(c.typ, c.text, modul, height);
      const int band = height - drawn.T - 2;
      const QImage& image = drawn.image;
      // Every symbology starts with a bar: its column is dark from the top down to the band.
      EXPECT_EQ(InkIn(image, Rect(drawn.left, 0, drawn.left + 1, band)),
                Rect(drawn.left, 0, drawn.left + 1, band))
          << BCdata[c.typ].Name << " modul " << modul;
      const TRect text =
          InkIn(image, Rect(drawn.left + c.textFrom * modul, band, drawn.left + c.textTo * modul, height));
      EXPECT_GE(text.Top, band) << BCdata[c.typ].Name << " modul " << modul;
      EXPECT_LT(text.Top, band + drawn.T / 2) << BCdata[c.typ].Name << " modul " << modul;
    }
  }
}

// EAN and UPC digits stand in groups under the halves of the symbol; the first digit of EAN-13
// and UPC-A left of the bars, the last of UPC-A and the check digit of UPC-E right of them.
TEST(QelBarcode, DigitGroupsStandUnderTheirHalves) {
  struct Group {
    int from, to;  // narrow modules from the first bar; negative left of it
  };
  struct Case {
    TzvbBarcodeType typ;
    const char* text;
    std::vector<Group> groups;
  };
  const Case cases[] = {
      {bcCodeEAN8, "9638507", {{3, 31}, {35, 64}}},
      {bcCodeEAN13, "590123412345", {{-8, -1}, {3, 45}, {49, 92}}},
      {bcCodeUPC_A, "036000291450", {{-8, -1}, {10, 45}, {49, 84}, {96, 103}}},
      {bcCodeUPC_E0, "4252610", {{3, 45}, {52, 59}}},
  };
  for (const Case& c : cases) {
    for (int modul : {1, 2}) {
      const DrawnBarcode drawn = DrawWithText(c.typ, c.text, modul, 100);
      const QImage& image = drawn.image;
      // Below the guard bars, which end half a band above the bottom, there is only text.
      const int top = image.height() - drawn.T / 2;
      auto ink = [&](int from, int to) { return InkIn(image, Rect(from, top, to, image.height())); };
      int gapFrom = 0;
      for (const Group& g : c.groups) {
        const int from = drawn.left + g.from * modul, to = drawn.left + g.to * modul;
        // The group's digits fill most of its stretch, and nothing stands between the groups.
        EXPECT_GE(ink(from, to).Width() * 3, (to - from) * 2)
            << BCdata[c.typ].Name << " modul " << modul << " group at " << g.from;
        EXPECT_TRUE(IsRectEmpty(ink(gapFrom, from)))
            << BCdata[c.typ].Name << " modul " << modul << " before " << g.from;
        gapFrom = to;
      }
      EXPECT_TRUE(IsRectEmpty(ink(gapFrom, image.width()))) << BCdata[c.typ].Name << " modul " << modul;
    }
  }
}

TEST(QelBarcode, RotatedBarsStayInsideTheRectangle) {
  for (double angle : {90.0, 180.0, 270.0}) {
    TQelBarcode barcode(nullptr);
    barcode.SetTyp(bcCode128);
    barcode.SetText("QelLib 2026");
    barcode.SetAngle(angle);
    TBitmap bitmap;
    bitmap.SetSize(200, 260);
    const TRect target = Rect(50, 30, 150, 230);
    barcode.DrawBarcode(*bitmap.Canvas(), target, true);
    const QImage image = bitmap.ToImage();
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (image.pixel(x, y) == qRgb(255, 255, 255)) continue;
        ++dark;
        ASSERT_TRUE(PtInRect(target, Point(x, y))) << angle << "deg at " << x << "," << y;
      }
    }
    EXPECT_GT(dark, 1000) << angle;
  }
}

// On a bitmap the bars are drawn straight, not through a picture: they must land on the very
// pixels that their picture, stretched onto the rectangle, covers, at any scale and rotation and
// under a clip; and the canvas keeps its own pen, brush and fill mode.
TEST(QelBarcode, BarsOnPixelsMatchTheirStretchedPicture) {
  struct Case {
    TzvbBarcodeType typ;
    const char* text;
    double angle;
    TRect target;
  };
  const Case cases[] = {
      {bcCodeEAN13, "590123412345", 0, Rect(3, 2, 290, 81)},    // 3 pixels a module and a bit
      {bcCode128, "QelLib 2026", 0, Rect(0, 0, 157, 40)},       // narrower than the modules
      {bcCode39, "QEL-39", 180, Rect(-7, 5, 301, 77)},          // beyond the left edge
      {bcCodePostNet, "12345", 0, Rect(10, 10, 250, 49)},       // half bars
      {bcCode128, "QelLib", 90, Rect(20, 4, 70, 199)},
      {bcCodeEAN8, "9638507", 270, Rect(5, 5, 66, 180)},
      {bcCode39, "QEL", 30, Rect(10, 10, 200, 150)},             // rotated polygons
  };
  for (const Case& c : cases) {
    TQelBarcode barcode(nullptr);
    SetSymbol(barcode, c.typ, c.text, c.angle);
    barcode.SetColor(clYellow);
    barcode.SetColorBar(clNavy);
    auto prepared = [](TBitmap& bitmap) {
      bitmap.SetSize(320, 210);
      bitmap.Canvas()->Brush().SetColor(clGray);
      bitmap.Canvas()->FillRect(Rect(0, 0, 320, 210));
      bitmap.Canvas()->IntersectClipRect(Rect(0, 0, 200, 60));
      bitmap.Canvas()->Pen().SetMode(pmXor);
      bitmap.Canvas()->Brush().SetStyle(bsDiagCross);
      bitmap.Canvas()->SetPolyFillMode(WINDING);
    };
    TBitmap drawn;
    prepared(drawn);
    barcode.DrawBarcode(*drawn.Canvas(), c.target, false);
    EXPECT_EQ(drawn.Canvas()->Pen().Mode(), pmXor) << c.text;
    EXPECT_EQ(drawn.Canvas()->Pen().Style(), psSolid) << c.text;
    EXPECT_EQ(drawn.Canvas()->Brush().Style(), bsDiagCross) << c.text;
    EXPECT_EQ(drawn.Canvas()->Brush().Color(), clGray) << c.text;
    EXPECT_EQ(drawn.Canvas()->PolyFillMode(), WINDING) << c.text;

    // The picture as drawing made it: the bars at the height drawing chose, in a frame of the
    // symbol's width along the bars and the rectangle's size across them.
    const int width = barcode.Width();
    const bool along = c.angle == 0 || c.angle == 180;
    TMetafileEn picture;
    picture.SetWidth(along ? width : c.target.Width());
    picture.SetHeight(along ? c.target.Height() : width);
    {
      TMetafileCanvasEn recorder(picture, nullptr);
      barcode.DoLines(barcode.MakeData(), recorder);
    }
    TBitmap played;
    prepared(played);
    played.Canvas()->StretchDraw(c.target, &picture);
    EXPECT_EQ(drawn.ToImage(), played.ToImage()) << c.text << " at " << c.angle;
  }
}

TEST(QelBarcode, EncodingErrorsRaiseBeforeDrawing) {
  TQelBarcode barcode(nullptr);
  barcode.SetText("12A");
  TBitmap bitmap;
  bitmap.SetSize(100, 50);
  EXPECT_THROW(barcode.DrawBarcode(*bitmap.Canvas(), Rect(0, 0, 100, 50), true), EBarcodeError);
  const QImage image = bitmap.ToImage();
  EXPECT_EQ(image.pixel(50, 25), qRgb(255, 255, 255));
}

// What the component draws, text and rotation included, a standard decoder reads.
TEST(QelBarcode, DrawnSymbolsDecode) {
  struct Case {
    TzvbBarcodeType typ;
    const char* text;
    double angle;
    const char* decoded;
  };
  const Case cases[] = {
      {bcCodeEAN13, "590123412345", 0, "5901234123457"},
      {bcCodeEAN8, "9638507", 180, "96385074"},
      {bcCodeUPC_A, "036000291450", 90, "036000291452"},
      {bcCodeUPC_E0, "4252610", 0, "04252614"},
      {bcCode39, "QEL-39", 270, "QEL-39N"},
      {bcCode93, "QEL 93", 0, "QEL 93"},
      {bcCode128, "Grid cell 42", 0, "Grid cell 42"},
      {bcCodeEAN128, "0112345678901231", 0, "01123456789012319"},
      {bcCodeCodabar, "40156", 90, "40156"},
      {bcCode_2_5_interleaved, "123456", 0, "123456"},
  };
  for (const Case& c : cases) {
    TQelBarcode barcode(nullptr);
    SetSymbol(barcode, c.typ, c.text, c.angle);
    const int length = barcode.Width() * 3;
    const bool horizontal = c.angle == 0 || c.angle == 180;
    TBitmap bitmap;
    bitmap.SetSize(horizontal ? length + 80 : 160, horizontal ? 160 : length + 80);
    const TRect target = horizontal ? Bounds(40, 20, length, 120) : Bounds(20, 40, 120, length);
    barcode.DrawBarcode(*bitmap.Canvas(), target, true);
    EXPECT_EQ(testing::Decode(bitmap.ToImage()), c.decoded) << BCdata[c.typ].Name;
  }
}

}  // namespace
}  // namespace qel
