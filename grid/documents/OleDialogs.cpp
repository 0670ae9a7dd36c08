/*
 * Lists the forms in which the clipboard's content can be pasted and builds the object of the form
 * chosen. The two calls read the clipboard separately, so its content may change in between; files
 * or a picture that have gone by then raise EOleError.
 */
#include "grid/documents/OleDialogs.h"

#include <QFileInfo>
#include <QtEndian>

#include "graphics/OleObject.h"
#include "grid/documents/OleDataObject.h"
#include "platform/core/Exceptions.h"
#include "platform/drawing/Picture.h"
#include "platform/services/Clipboard.h"

namespace qel {

namespace {

// The object type a descriptor names: the UTF-16 text at the offset it gives.
QString DescriptorTypeName(const QByteArray& Descriptor) {
  // Length (4 bytes), class (16), aspect (4), extent (8), position (8) and status (4) come first,
  // which puts the offset of the type name at 44.
  constexpr int TypeOffsetAt = 44;
  if (Descriptor.size() < TypeOffsetAt + 4) return {};
  // Widened to 64 bits, an offset such as 0xFFFFFFFF stays positive and fails the range check; 0
  // counts as no name.
  const qint64 offset = qFromLittleEndian<std::uint32_t>(Descriptor.constData() + TypeOffsetAt);
  if (offset <= 0 || offset >= Descriptor.size()) return {};
  const QByteArray rest = Descriptor.mid(offset);
  QString name;
  // Text without a final NUL ends with the data, and an odd last byte is dropped: 5 bytes give the
  // units at 0 and 2.
  for (qsizetype i = 0; i + 1 < rest.size(); i += 2) {
    const char16_t unit = static_cast<char16_t>(qFromLittleEndian<std::uint16_t>(rest.constData() + i));
    if (unit == 0) break;
    name.append(QChar(unit));
  }
  return name;
}

// The first file the clipboard names, as file managers put files there.
QString ClipboardFile() {
  const QStringList files = Clipboard()->Files();
  if (files.isEmpty()) throw EOleError(QStringLiteral("The clipboard no longer names a file"));
  return files.first();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Paste special

std::vector<TPasteOffer> ClipboardPasteOffers() {
  std::vector<TPasteOffer> offers;
  if (Clipboard()->HasFormat(CF_EMBEDDEDOBJECT())) {
    // The type name comes from a second format; a descriptor that names none leaves the offer its
    // general wording.
    const QString type = DescriptorTypeName(Clipboard()->GetBuffer(CF_OBJECTDESCRIPTOR()));
    offers.push_back({pkEmbeddedObject, type.isEmpty() ? QStringLiteral("Embedded object")
                                                       : QStringLiteral("Embedded object: %1").arg(type)});
  }
  if (const QStringList files = Clipboard()->Files(); !files.isEmpty()) {
    const QString name = QFileInfo(files.first()).fileName();
    offers.push_back({pkPackage, QStringLiteral("Package: %1").arg(name)});
    if (files.size() == 1) offers.push_back({pkLinkSource, QStringLiteral("Link Source: %1").arg(name)});
  }
  if (ClipboardHasPicture()) offers.push_back({pkPicture, QStringLiteral("Picture (static object)")});
  return offers;
}

std::unique_ptr<TOleObject> PastedObject(TPasteKind Kind) {
  switch (Kind) {
    case pkEmbeddedObject:
      return std::make_unique<TOleObject>(Clipboard()->GetBuffer(CF_EMBEDDEDOBJECT()));
    case pkPackage:
      return TOleObject::PackageFile(ClipboardFile());
    case pkLinkSource:
      return TOleObject::LinkFile(ClipboardFile());
    case pkRichText:
    case pkPlainText:
      break;  // text is no object
    case pkPicture: {
      TPicture picture;
      if (!Clipboard()->GetPicture(picture) || !picture.Graphic())
        throw EOleError(QStringLiteral("The clipboard no longer holds a picture"));
      return TOleObject::StaticPicture(*picture.Graphic());
    }
  }
  // Reached by the two text forms and by a value outside the enumeration.
  throw EOleError(QStringLiteral("Unknown form of the clipboard's content"));
}

}  // namespace qel
