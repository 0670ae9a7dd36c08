#pragma once
// TQelBarcode: the settings of one barcode, its module string, and the drawing of its bars
// (optionally with the human-readable text, rotated by any angle) into a canvas rectangle.
// Drawing records a metafile that is stretched onto the rectangle, so the bars scale to any
// cell or page.
#include <array>
#include <cstdint>
#include <memory>

#include "graphics/barcode/BarcodeEncoder.h"
#include "platform/core/AnsiText.h"
#include "platform/core/Component.h"
#include "platform/drawing/Canvas.h"

namespace qel {

namespace emf {
class TFrameMapping;
}

class TQelBarcode : public TComponent {
 public:
  explicit TQelBarcode(TComponent* AOwner);
  ~TQelBarcode() override;

  // Copies the settings of another barcode (not its font); other sources change nothing.
  void Assign(const TPersistent* Source) override;

  const AnsiString& Text() const { return text_; }
  void SetText(const AnsiString& value) { text_ = value; }
  int Modul() const { return modul_; }
  void SetModul(int value) { modul_ = value; }
  double Ratio() const { return ratio_; }
  void SetRatio(double value) { ratio_ = value; }
  TzvbBarcodeType Typ() const { return typ_; }
  void SetTyp(TzvbBarcodeType value) { typ_ = value; }
  bool Checksum() const { return checksum_; }
  void SetChecksum(bool value) { checksum_ = value; }
  TzvbCheckSumMethod CheckSumMethod() const { return checkSumMethod_; }
  void SetCheckSumMethod(TzvbCheckSumMethod value) { checkSumMethod_ = value; }
  double Angle() const { return angle_; }
  void SetAngle(double value) { angle_ = value; }
  // The total width of the bars: encodes the text and sums the element widths.
  int Width();
  int Height() const { return height_; }
  void SetHeight(int value) { height_ = value; }
  TColor Color() const { return color_; }
  void SetColor(TColor value) { color_ = value; }
  TColor ColorBar() const { return colorBar_; }
  void SetColorBar(TColor value) { colorBar_ = value; }
  TFont* Font() const { return font_.get(); }
  void SetFont(const TFont& value) { font_->Assign(value); }
  int Left() const { return left_; }
  void SetLeft(int value) { left_ = value; }
  int Top() const { return top_; }
  void SetTop(int value) { top_ = value; }
  // Widths of the element classes 1 to 4 as the last encoding computed them.
  const std::array<std::uint8_t, 4>& Modules() const { return modules_; }

  // Validates Text, computes the module widths and answers the module string of Typ; several
  // symbologies store their padded or completed text in Text. Raises EBarcodeError.
  AnsiString MakeData();
  AnsiString DoCheckSumming(const AnsiString& Data) const;

  void DrawBarcode(TCanvas& Canvas, const TRect& Rect, bool ShowText);
  // The room the text needs right (R) and left (L) of the bars.
  void GetOff(TCanvas& Canvas, bool ShowText, int& R, int& L);
  // Draws a module string as bars from (Left, Top), rotated by Angle.
  void DoLines(const AnsiString& Data, TCanvas& Canvas);

 private:
  void MakeModules();
  TBarcodeSettings Settings() const;
  // ClassName, worked out once: every drawing needs it for the messages of its encoding.
  const QString& NameForMessages() const;
  // The width in pixels and the kind of one module character.
  int ModuleWidth(char module, const QString& className, TzvbBarLineType& kind) const;
  int DataWidth(const AnsiString& data) const;
  void DrawText(TCanvas& Canvas, int width, int metafileWidth, int metafileHeight);
  // DoLines for bars Width pixels wide, each corner mapped (none: as they are).
  void DrawLines(const AnsiString& Data, int Width, TCanvas& Canvas, const emf::TFrameMapping* Mapping);
  void PlayLines(const AnsiString& Data, int Width, TCanvas& Canvas, const TRect& Rect, const TRect& Frame);

  AnsiString text_;
  int modul_ = 1;
  double ratio_ = 2.0;
  TzvbBarcodeType typ_ = bcCodeEAN13;
  bool checksum_ = false;
  TzvbCheckSumMethod checkSumMethod_ = csmModulo10;
  double angle_ = 0;
  int height_ = 0;
  TColor color_ = 0x00FFFFFF;
  TColor colorBar_ = 0;
  std::unique_ptr<TFont> font_;
  int left_ = 0;
  int top_ = 0;
  std::array<std::uint8_t, 4> modules_{1, 2, 3, 4};
  mutable QString className_;
};

}  // namespace qel
