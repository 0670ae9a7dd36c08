// Fuzz target of the RTF reader: whatever the bytes, reading either succeeds or raises the
// reader's error; what it reads must lay out, measure, render, and write what reads back to the
// same bytes.
#include <QGuiApplication>
#include <QImage>
#include <QTextDocument>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/drawing/Canvas.h"
#include "platform/richtext/RichRender.h"
#include "platform/richtext/RichText.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

namespace {

// Layout needs fonts, and fonts need a GUI application.
void EnsureApplication() {
  if (QGuiApplication::instance()) return;
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "fuzz_rtf";
  static char* argv[] = {name, nullptr};
  static QGuiApplication application(argc, argv);
}

void Exercise(QTextDocument& document) {
  qel::MeasureRichHeight(document, 200);
  QImage image(120, 80, QImage::Format_RGB32);
  image.fill(Qt::white);
  qel::TCanvas canvas;
  canvas.SetSurface(&image);
  qel::FORMATRANGE range{&canvas, &canvas, {0, 0, 1800, 1200}, {0, 0, 1800, 1200}, {0, -1}};
  int passes = 0;
  while (range.chrg.cpMin >= 0 && range.chrg.cpMin < qel::RichTextLength(document) && ++passes < 8)
    range.chrg.cpMin = qel::FormatRange(document, range, true);
  canvas.SetSurface(nullptr);
  // What is written reads back into a document that writes the same bytes, from the second
  // writing on (the first leaves out what rich text does not carry, such as control characters).
  QTextDocument again;
  qel::ReadRichText(qel::WriteRichText(document), again);
  const QByteArray written = qel::WriteRichText(again);
  QTextDocument third;
  qel::ReadRichText(written, third);
  if (qel::WriteRichText(third) != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnsureApplication();
  QTextDocument document;
  try {
    qel::ReadRichText(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), document);
  } catch (const qel::ERichTextError&) {
    return 0;
  }
  Exercise(document);
  return 0;
}
