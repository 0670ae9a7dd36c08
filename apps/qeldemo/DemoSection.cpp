#include "DemoSection.h"

#include <QImage>

#include "platform/windows/Forms.h"

namespace qeldemo {

QImage SaveFormPicture(qel::TForm& form, DemoContext& context, const QString& fileName,
                     const QString& what) {
  QImage image(form.Width(), form.Height(), QImage::Format_RGB32);
  form.PaintTo(image, 0, 0);
  if (image.save(context.path(fileName))) context.wrote(fileName, what);
  form.Hide();
  return image;
}

}  // namespace qeldemo
