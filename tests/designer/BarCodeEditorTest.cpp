// The barcode editor: nothing drawn while the caller fills it, an EAN-13 preview with its text
// line once it shows (read back by a real decoder), the drawing area turned for 90 degrees, a
// ratio that is no number previewing as 2, and a code the symbology refuses keeping the preview.
#include <gtest/gtest.h>

#include <QImage>
#include <ZXing/ReadBarcode.h>

#include "designer/BarCodeEdit.h"
#include "grid/view/QelGrids.h"
#include "platform/controls/StdCtrls.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Picture.h"
#include "platform/testing/Harness.h"
#include "platform/windows/ExtCtrls.h"

namespace qel::testing {
namespace {

// Changes between dark and light along a line of the preview.
int Transitions(TPicture* picture, bool Vertical, int At) {
  const QImage image = *static_cast<TBitmap*>(picture->Graphic())->Canvas()->Surface();
  int changes = 0;
  const int length = Vertical ? image.height() : image.width();
  bool dark = false;
  for (int i = 0; i < length; ++i) {
    const bool now = qGray(Vertical ? image.pixel(At, i) : image.pixel(i, At)) < 128;
    if (i > 0 && now != dark) ++changes;
    dark = now;
  }
  return changes;
}

std::string Decode(TPicture* picture) {
  auto* bitmap = dynamic_cast<TBitmap*>(picture->Graphic());
  if (!bitmap) return {};
  const QImage grey = bitmap->Canvas()->Surface()->convertToFormat(QImage::Format_Grayscale8);
  std::vector<unsigned char> pixels;
  for (int y = 0; y < grey.height(); ++y) pixels.insert(pixels.end(), grey.constScanLine(y), grey.constScanLine(y) + grey.width());
  ZXing::DecodeHints hints;
  hints.setTryHarder(true);
  hints.setTryRotate(true);
  const ZXing::ImageView view(pixels.data(), grey.width(), grey.height(), ZXing::ImageFormat::Lum);
  const ZXing::Result result = ZXing::ReadBarcode(view, hints);
  return result.isValid() ? result.text() : std::string();
}

TEST(BarCodeEditor, PreviewOnShowDecodesTurnsAndFallsBack) {
  Driver driver;
  TBarCodeEditorDlg d(nullptr);
  EXPECT_EQ(d.Caption(), QStringLiteral("条码编辑器"));
  EXPECT_EQ(d.cbbType->Items()->Count(), 25);
  EXPECT_EQ(d.cbbType->ItemIndex(), 15);
  EXPECT_TRUE(d.chkShowText->Checked());
  EXPECT_TRUE(d.rdbAngle0->Checked());
  d.edtCode->SetText("5901234123457");
  EXPECT_EQ(d.imgBarCode->Picture()->Graphic(), nullptr);  // the caller's changes draw nothing
  d.Show();
  driver.pump();
  ASSERT_NE(d.imgBarCode->Picture()->Graphic(), nullptr);
  EXPECT_EQ(Decode(d.imgBarCode->Picture()), "5901234123457");
  EXPECT_GT(Transitions(d.imgBarCode->Picture(), false, 40), 40);
  const TBarCodeInfo flat = d.BarCodeInfo();
  EXPECT_EQ(flat.Width, d.imgBarCode->Width());
  EXPECT_TRUE(flat.ShowText);
  driver.click(d.rdbAngle90, 5, 5);
  const TBarCodeInfo turned = d.BarCodeInfo();
  EXPECT_EQ(turned.Angle, 90);
  EXPECT_EQ(turned.Width, d.imgBarCode->Height());
  EXPECT_EQ(turned.Height, d.imgBarCode->Width());
  // The bars run across now: a column crosses them, a row of the bar area does not.
  EXPECT_GT(Transitions(d.imgBarCode->Picture(), true, 100), 40);
  EXPECT_LT(Transitions(d.imgBarCode->Picture(), false, 40), 8);  // the bars' ends and the text
  d.edtRatio->SetText("x");
  EXPECT_EQ(d.BarCodeInfo().Ratio, 2.0);
  // Letters in an EAN-13: the former preview stays.
  TGraphic* before = d.imgBarCode->Picture()->Graphic();
  const QImage shown = *static_cast<TBitmap*>(before)->Canvas()->Surface();
  d.edtCode->SetText("ABC");
  EXPECT_EQ(*static_cast<TBitmap*>(d.imgBarCode->Picture()->Graphic())->Canvas()->Surface(), shown);
}

}  // namespace
}  // namespace qel::testing
