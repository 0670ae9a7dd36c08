/*
 * Gives the sections two shared steps, painting a form into a recorded image file and making the
 * PDF printer current; both throw on failure, which main reports against the section.
 */
#include "DemoSection.h"

#include <QImage>
#include <stdexcept>

#include "platform/printing/Printers.h"
#include "platform/windows/Forms.h"

namespace qeldemo {

QImage SaveFormPicture(qel::TForm& form, DemoContext& context, const QString& fileName,
                     const QString& what) {
  QImage image(form.Width(), form.Height(), QImage::Format_RGB32);
  form.PaintTo(image, 0, 0);
  if (!image.save(context.path(fileName)))
    throw std::runtime_error("cannot write " + context.path(fileName).toStdString());
  context.wrote(fileName, what);
  // Reached only after a successful save; the throw above leaves the form showing.
  form.Hide();
  return image;
}

void SelectPdfPrinter(const QString& fileName) {
  qel::TPrinter& printer = *qel::Printer();
  const int pdf = static_cast<int>(printer.Printers().indexOf(QStringLiteral("QelLib PDF")));
  if (pdf < 0) throw std::runtime_error("no PDF printer");
  printer.SetPrinterIndex(pdf);
  if (!fileName.isEmpty()) printer.SetOutputFileName(fileName);
}

}  // namespace qeldemo
