/*
 * Takes a file name through its MIME type to a theme icon, painted into a new bitmap the caller
 * owns.
 */
#include "platform/windows/DesktopIcons.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QMimeDatabase>
#include <QPainter>

#include "platform/drawing/Bitmap.h"

namespace qel {

std::unique_ptr<TBitmap> DesktopFileIcon(const QString& FileName, int Size) {
  // Icons are drawn by the GUI side of Qt, which only a GUI application has.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
  // Matches on the name alone, so the file is not opened and need not exist.
  const QMimeType type = QMimeDatabase().mimeTypeForFile(FileName, QMimeDatabase::MatchExtension);
  QIcon icon = QIcon::fromTheme(type.iconName());
  // Falls back from the exact type to its family: video-mp4, then video-x-generic.
  if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
  if (icon.isNull()) return nullptr;
  QImage image(Size, Size, QImage::Format_RGB32);
  // A new QImage is uninitialized; the fill shows through the icon's transparent parts.
  image.fill(Qt::white);
  QPainter painter(&image);
  icon.paint(&painter, 0, 0, Size, Size);
  painter.end();
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetImage(image);
  return bitmap;
}

}  // namespace qel
