// The contents of printed cells: fills and patterns, 3D faces, black and white output, the
// forms of text (formula values, hyperlinks, the diagonal split, turned, vertical and shrunk
// text, boxes too small for text), and in the PDF the placement by alignment and margins, rich
// text and barcodes.
#include <QBuffer>
#include <QTemporaryDir>
#include <map>
#include <gtest/gtest.h>

#include "BarcodeDecoding.h"
#include "PrintTestCanvas.h"
#include "platform/core/Streams.h"
#include "platform/drawing/Bitmap.h"
#include "platform/printing/Printers.h"
#include "platform/testing/Images.h"
#include "platform/testing/Pdf.h"

namespace qel::testing {
namespace {

// Draws the contents of cell (Row, Col) on a fresh canvas, its background Back.
struct ContentDraw {
  ContentDraw(PrintFixture& f, int Row, int Col, TColor Back = clWhite, bool Mono = false)
      : canvas(200, 60) {
    canvas.Brush().SetColor(Back);
    canvas.FillRect(TRect(0, 0, 200, 60));
    TPrintRenderer renderer(f.print, &canvas, f.Region(1.0, Mono));
    renderer.DrawCell(f.Cell(Row, Col));
  }
  std::vector<QString> Words() const {
    std::vector<QString> words;
    for (const auto& t : canvas.Texts) words.push_back(t.Text);
    return words;
  }
  RecordingCanvas canvas;
};

TEST(PrintContent, FillsPatternsAnd3DFaces) {
  PrintFixture f(1, 4);
  f.Cell(0, 0)->SetBackColor(clLime);
  f.Cell(0, 0)->SetBrushStyle(bsClear);
  EXPECT_EQ(ContentDraw(f, 0, 0).canvas.At(20, 10), clLime);  // a clear brush prints solid
  EXPECT_EQ(ContentDraw(f, 0, 0, clSilver, true).canvas.At(20, 10), clSilver);  // no fills in black and white
  f.Cell(0, 1)->SetBackColor(clWhite);
  EXPECT_EQ(ContentDraw(f, 0, 1, clSilver).canvas.At(60, 10), clSilver);  // white solid prints nothing
  TCellInfo* pattern = f.Cell(0, 2);
  pattern->SetBackColor(clYellow);
  pattern->SetBrushStyle(bsDiagCross);
  pattern->SetBiasColor(clRed);
  const ContentDraw hatched(f, 0, 2);
  int yellow = 0, red = 0;
  for (int x = 82; x < 118; ++x)
    for (int y = 2; y < 18; ++y) {
      yellow += hatched.canvas.At(x, y) == clYellow;
      red += hatched.canvas.At(x, y) == clRed;
    }
  EXPECT_GT(yellow, 100);
  EXPECT_GT(red, 30);
  TCellInfo* raised = f.Cell(0, 3);
  raised->SetBackColor(clSilver);
  raised->SetCtl3D(true);
  const ContentDraw face(f, 0, 3);
  EXPECT_EQ(face.canvas.At(120, 10), clWhite);   // left edge
  EXPECT_EQ(face.canvas.At(140, 0), clWhite);    // top edge
  EXPECT_EQ(face.canvas.At(159, 10), TColor(0x808080));  // right edge
  EXPECT_EQ(face.canvas.At(140, 19), TColor(0x808080));  // bottom edge
  EXPECT_EQ(face.canvas.At(140, 10), clSilver);
}

TEST(PrintContent, TextForms) {
  PrintFixture f(1, 6);
  f.grid.SetColWidth(5, 120);
  f.Cell(0, 0)->SetText(QStringLiteral("=1+2"));
  f.grid.UpdateFormula(true);
  TCellInfo* link = f.Cell(0, 1);
  link->SetCellType(ctHyperLink);
  link->SetText(QStringLiteral("site"));
  TCellInfo* split = f.Cell(0, 2);
  split->SetText(QStringLiteral("MAIN"));
  split->SetLeftText(QStringLiteral("L"));
  split->SetRightText(QStringLiteral("R"));
  TCellInfo* tiny = f.Cell(0, 3);
  tiny->SetText(QStringLiteral("x"));
  tiny->SetTextLMargin(20);
  tiny->SetTextRMargin(19);
  TCellInfo* turned = f.Cell(0, 4);
  turned->SetText(QStringLiteral("T"));
  turned->SetFontAngle(90);
  f.grid.SetRowHeight(0, 60);
  TCellInfo* vertical = f.Cell(0, 5);
  vertical->SetText(QStringLiteral("AB"));
  vertical->SetVerticalText(true);

  EXPECT_EQ(ContentDraw(f, 0, 0).Words(), std::vector<QString>{QStringLiteral("3")});
  const ContentDraw blue(f, 0, 1);
  ASSERT_EQ(blue.canvas.Texts.size(), 1u);
  EXPECT_EQ(blue.canvas.Texts[0].Color, TColor(0xFF0000));
  EXPECT_EQ(ContentDraw(f, 0, 2).Words(), (std::vector<QString>{QStringLiteral("L"), QStringLiteral("R")}));
  EXPECT_TRUE(ContentDraw(f, 0, 3).Words().empty());  // a text box of 1 pixel
  const ContentDraw rotated(f, 0, 4);
  ASSERT_EQ(rotated.canvas.Texts.size(), 1u);
  EXPECT_EQ(rotated.canvas.Texts[0].Escapement, 900);
  const ContentDraw stacked(f, 0, 5);
  ASSERT_EQ(stacked.canvas.Texts.size(), 2u);
  EXPECT_EQ(stacked.canvas.Texts[0].At.X, stacked.canvas.Texts[1].At.X);
  EXPECT_GT(stacked.canvas.Texts[1].At.Y, stacked.canvas.Texts[0].At.Y);

  // Black and white prints coloured text black, white text stays white.
  link->SetCellType(ctEdit);
  link->SetFont(nullptr);
  f.print.ColorPrinter = false;
  EXPECT_EQ(ContentDraw(f, 0, 1).canvas.Texts.at(0).Color, clBlack);
}

TEST(PrintContent, ShrinkToFitMakesTheFontSmaller) {
  PrintFixture f(1, 2);
  const QString text = QStringLiteral("a long text that does not fit");
  f.Cell(0, 0)->SetText(text);
  f.Cell(0, 1)->SetText(text);
  f.Cell(0, 1)->SetShrinkToFit(true);
  RecordingCanvas canvas(200, 60);
  TPrintRenderer renderer(f.print, &canvas, f.Region());
  renderer.DrawCell(f.Cell(0, 0));
  const int plain = canvas.TextWidth(text);
  renderer.DrawCell(f.Cell(0, 1));
  EXPECT_LE(canvas.TextWidth(text), 38);
  EXPECT_LT(canvas.TextWidth(text), plain);
}

class PrintContentPdf : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("Test PDF"), 600)});
  }
  void TearDown() override { Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("QelLib PDF"))}); }
  QString Print(PrintFixture& f, const char* Name) {
    const QString file = dir_.filePath(QString::fromLatin1(Name));
    Printer()->SetOutputFileName(file);
    f.print.HorzAutoCenter = false;
    f.print.PrintReport();
    EXPECT_TRUE(f.print.LastError().isEmpty()) << f.print.LastError().toStdString();
    return file;
  }
  QTemporaryDir dir_;
};

TEST_F(PrintContentPdf, AlignmentAndMarginsPlaceTheWords) {
  PrintFixture f(1, 1);
  f.grid.SetColWidth(0, 300);
  TCellInfo* cell = f.Cell(0, 0);
  cell->SetText(QStringLiteral("right"));
  cell->SetAlignment(taRightJustify);
  cell->SetTextRMargin(40);
  PrintFixture g(1, 1);
  g.grid.SetColWidth(0, 300);
  g.Cell(0, 0)->SetText(QStringLiteral("right"));
  g.Cell(0, 0)->SetAlignment(taRightJustify);
  g.Cell(0, 0)->SetTextRMargin(4);
  const auto words = [](const QString& file) { return PdfWords(file); };
  const auto a = words(Print(f, "a.pdf")), b = words(Print(g, "b.pdf"));
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 1u);
  // 36 more screen pixels of margin are 27 points further left.
  EXPECT_NEAR(b[0].Box.right() - a[0].Box.right(), 27.0, 1.0);
}

// At 100 % the rich text is laid out on the page; at other zooms it is laid out at its
// unzoomed width and laid over the cell, as the screen lays it out. Either way its text stays
// text, the larger by the zoom, and a picture in it prints as a picture.
TEST_F(PrintContentPdf, RichTextPrintsItsText) {
  QImage red(8, 4, QImage::Format_RGB32);
  red.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  red.save(&buffer, "PNG");
  const QByteArray rtf = "{\\rtf1 Rich {\\pict\\pngblip\\picwgoal240\\pichgoal120 " + png.toHex() + "} note}";
  double heights[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    const int zoom = i == 0 ? 100 : 150;
    PrintFixture f(1, 1);
    f.grid.SetColWidth(0, 300);
    f.grid.SetRowHeight(0, 60);
    TCellInfo* cell = f.Cell(0, 0);
    cell->SetCellType(ctRichEdit);
    TStringStream stream(rtf);
    cell->LoadRichTextFromStream(&stream);
    f.print.SetPrintZoom(zoom);
    const QString file = Print(f, zoom == 100 ? "rich100.pdf" : "rich150.pdf");
    SCOPED_TRACE(zoom);
    EXPECT_EQ(PdfPageText(file, 1), QStringLiteral("Rich note"));
    EXPECT_EQ(PdfImageCount(file), 1);
    const auto words = PdfWords(file);
    ASSERT_FALSE(words.empty());
    heights[i] = words[0].Box.height();
  }
  EXPECT_NEAR(heights[1] / heights[0], 1.5, 0.15);
}

// What the cells' faces and texts look like on paper: a clear brush filled, a hatch over its
// background (drawn as a pattern, no picture), a raised face, a formula's value, a hyperlink in
// blue, a diagonal header's two texts without its own; in black and white the same texts
// without any colour.
TEST_F(PrintContentPdf, CellFacesAndTextsOnThePage) {
  PrintFixture f(1, 7);
  f.grid.SetRowHeight(0, 30);
  for (int c = 0; c < 7; ++c) f.grid.SetColWidth(c, 60);
  f.Cell(0, 0)->SetBackColor(clLime);
  f.Cell(0, 0)->SetBrushStyle(bsClear);
  TCellInfo* pattern = f.Cell(0, 1);
  pattern->SetBackColor(clYellow);
  pattern->SetBrushStyle(bsDiagCross);
  pattern->SetBiasColor(clRed);
  f.Cell(0, 2)->SetBackColor(clSilver);
  f.Cell(0, 2)->SetCtl3D(true);
  f.Cell(0, 3)->SetText(QStringLiteral("=1+2"));
  f.grid.UpdateFormula(true);
  f.Cell(0, 4)->SetCellType(ctHyperLink);
  f.Cell(0, 4)->SetText(QStringLiteral("site"));
  f.Cell(0, 5)->SetText(QStringLiteral("MAIN"));
  f.Cell(0, 5)->SetLeftText(QStringLiteral("L"));
  f.Cell(0, 5)->SetRightText(QStringLiteral("R"));
  f.Cell(0, 6)->SetText(QStringLiteral("x"));
  f.Cell(0, 6)->SetTextLMargin(30);  // a text box of no width
  f.Cell(0, 6)->SetTextRMargin(30);
  constexpr TColor kShadow = 0x808080;
  for (const bool color : {true, false}) {
    SCOPED_TRACE(color ? "colour" : "black and white");
    f.print.ColorPrinter = color;
    const QString file = Print(f, color ? "faces.pdf" : "faces-mono.pdf");
    QStringList words;
    for (const auto& w : PdfWords(file)) words << w.Text;
    words.sort();
    EXPECT_EQ(words.join(u' '), QStringLiteral("3 L R site"));
    const QImage page = PdfPageImage(file, 1, 96);
    EXPECT_EQ(CountColor(page, clLime) > 40 * 20, color);
    EXPECT_EQ(CountColor(page, clYellow) > 100, color);
    // The red hatch lies over the yellow, its lines as far apart as on the screen, drawn as a
    // pattern: the file holds no picture.
    EXPECT_EQ(PdfImageObjectCount(file), 0);
    int tinted = 0;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x) {
        const TColor c = PixelColor(page, x, y);
        const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
        tinted += r > 100 && r > g + 30 && b < 80;
      }
    EXPECT_EQ(tinted > 300, color);
    EXPECT_EQ(CountColor(page, kShadow) > 40, color);
    EXPECT_EQ(CountColor(page, clBlue) >= 5, color);  // the hyperlink's letters
    if (HasFailure()) page.save(QStringLiteral("/tmp/print-faces-%1.png").arg(color));
  }
}

// Turned text stands on its side, vertical text goes one letter under the other, and shrunk
// text keeps within its cell (60 screen pixels are 45 points).
TEST_F(PrintContentPdf, TurnedStackedAndShrunkTextOnThePage) {
  PrintFixture f(1, 3);
  f.grid.SetRowHeight(0, 80);
  for (int c = 0; c < 3; ++c) f.grid.SetColWidth(c, 60);
  f.Cell(0, 0)->SetText(QStringLiteral("Turned"));
  f.Cell(0, 0)->SetFontAngle(90);
  f.Cell(0, 1)->SetText(QStringLiteral("AB"));
  f.Cell(0, 1)->SetVerticalText(true);
  f.Cell(0, 2)->SetText(QStringLiteral("much too long a text"));
  f.Cell(0, 2)->SetShrinkToFit(true);
  std::map<QString, QRectF> boxes;
  QRectF shrunk;
  for (const auto& w : PdfWords(Print(f, "turned.pdf"))) {
    boxes[w.Text] = w.Box;
    if (QStringLiteral("much too long a text").split(u' ').contains(w.Text)) shrunk |= w.Box;
  }
  ASSERT_TRUE(boxes.count(QStringLiteral("Turned")));
  EXPECT_GT(boxes[QStringLiteral("Turned")].height(), boxes[QStringLiteral("Turned")].width());
  ASSERT_TRUE(boxes.count(QStringLiteral("A")) && boxes.count(QStringLiteral("B")));
  EXPECT_NEAR(boxes[QStringLiteral("A")].left(), boxes[QStringLiteral("B")].left(), 1.5);
  EXPECT_GT(boxes[QStringLiteral("B")].top(), boxes[QStringLiteral("A")].bottom() - 1);
  EXPECT_LE(shrunk.width(), 45.5);
  EXPECT_GT(shrunk.width(), 20);
}

TEST_F(PrintContentPdf, BarcodeIsVectorAndReadsBack) {
  PrintFixture f(1, 1);
  f.grid.SetColWidth(0, 300);
  f.grid.SetRowHeight(0, 80);
  TCellInfo* cell = f.Cell(0, 0);
  cell->SetValueType(vtBarCode);
  cell->SetBarCode_Typ(bcCode128B);
  cell->SetBarCode_Modul(2);
  cell->SetBarCode_ShowText(false);
  cell->SetGraphicLMargin(30);  // the decoder wants a quiet zone before the bars
  cell->SetText(QStringLiteral("QEL-42"));
  const QString file = Print(f, "barcode.pdf");
  EXPECT_EQ(PdfImageCount(file), 0);
  const QImage page = PdfPageImage(file, 1, 300);
  EXPECT_EQ(Decode(page), "QEL-42");
  if (HasFailure()) page.save(QStringLiteral("/tmp/print-barcode.png"));
}

}  // namespace
}  // namespace qel::testing

namespace qel::testing {
namespace {

// The grid's own picture of itself (its screen painters) and the printed page at screen
// scale differ in few pixels: frames, merged areas, fills, fonts and turned text alike.
TEST(PrintContent, PaperAgreesWithTheScreen) {
  PrintFixture f(8, 5);
  f.grid.SetColWidth(0, 90);
  f.Cell(0, 0)->SetText(QStringLiteral("销售发票 Sales invoice"));
  f.Cell(0, 0)->SetBackColor(0xE0F0FF);
  f.Cell(0, 0)->SetAlignment(taCenter);
  f.grid.MergeCells(0, 0, 0, 4);
  for (int r = 1; r < 8; ++r)
    for (int c = 0; c < 5; ++c) {
      TCellInfo* cell = f.Cell(r, c);
      for (TCellSide side : {csLeft, csTop, csRight, csBottom}) cell->SetFrame(side, true);
      if (r == 1) cell->SetFrameWidth(csTop, 2);
      cell->SetText(c == 0 ? QStringLiteral("商品 %1").arg(r) : QString::number(r * c * 1.5, 'f', 2));
      if (c > 0) cell->SetAlignment(taRightJustify);
      if (c == 2) cell->SetBackColor(0xF0F0F0);
    }
  f.Cell(3, 4)->SetFontAngle(90);
  const int width = f.grid.GetInnerWidth(), height = f.grid.GetInnerHeight();
  TBitmap screen;
  screen.SetSize(width + 1, height + 1);
  f.grid.DrawPrn(screen.Canvas(), width, height, 0, 0, false);
  RecordingCanvas paper(width + 1, height + 1);
  TPrintRenderer(f.print, &paper, f.Region()).DrawPrn();
  int differing = 0;
  for (int y = 0; y <= height; ++y)
    for (int x = 0; x <= width; ++x) differing += screen.Canvas()->Pixel(x, y) != paper.At(x, y);
  EXPECT_LT(differing, (width + 1) * (height + 1) * 3 / 100) << differing;
  if (HasFailure()) {
    screen.SaveToFile(QStringLiteral("/tmp/print-agreement-screen.bmp"));
    TBitmap printed;
    printed.SetSize(width + 1, height + 1);
    printed.Canvas()->CopyRect(TRect(0, 0, width + 1, height + 1), paper, TRect(0, 0, width + 1, height + 1));
    printed.SaveToFile(QStringLiteral("/tmp/print-agreement-paper.bmp"));
  }
}

}  // namespace
}  // namespace qel::testing
