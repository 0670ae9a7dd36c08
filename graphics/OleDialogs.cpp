/*
 * Lists what the clipboard offers as paste choices and turns the chosen one into the record an
 * object is created from. The offers are read from the clipboard as it is at that moment, so
 * PasteCreateInfo reads a file or picture again and raises EOleError if it is gone. An embedded
 * object or link source comes from the caller's ClipboardData instead. The record only points at
 * its data object, so ClipboardData or Made must outlive it.
 */
#include "graphics/OleDialogs.h"

#include <QFileInfo>
#include <QtEndian>

#include "graphics/OleObject.h"
#include "graphics/OleDataObject.h"
#include "platform/core/Exceptions.h"
#include "platform/drawing/Picture.h"
#include "platform/services/Clipboard.h"

namespace qel {

namespace {

// The object type a descriptor names: the UTF-16 text at the offset it gives.
QString DescriptorTypeName(const QByteArray& Descriptor) {
  constexpr int TypeOffsetAt = 44;
  if (Descriptor.size() < TypeOffsetAt + 4) return {};
  const qint64 offset = qFromLittleEndian<std::uint32_t>(Descriptor.constData() + TypeOffsetAt);
  // The offset was read unsigned into 64 bits, so a huge value stays positive and fails the upper
  // bound.
  if (offset <= 0 || offset >= Descriptor.size()) return {};
  const QByteArray rest = Descriptor.mid(offset);
  QString name;
  // Text without a NUL ends at the last whole unit: 5 bytes give units at 0 and 2, and the odd
  // byte is dropped.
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

std::vector<TPasteOffer> ClipboardObjectOffers(bool EveryFile) {
  std::vector<TPasteOffer> offers;
  if (Clipboard()->HasFormat(CF_EMBEDDEDOBJECT())) {
    const QString type = DescriptorTypeName(Clipboard()->GetBuffer(CF_OBJECTDESCRIPTOR()));
    offers.push_back({pkEmbeddedObject, type.isEmpty() ? QStringLiteral("Embedded object")
                                                       : QStringLiteral("Embedded object: %1").arg(type)});
  }
  if (const QStringList files = Clipboard()->Files(); !files.isEmpty()) {
    const QString names = EveryFile && files.size() > 1 ? QStringLiteral("%1 files").arg(files.size())
                                                        : QFileInfo(files.first()).fileName();
    offers.push_back({pkPackage, QStringLiteral("Package: %1").arg(names)});
  }
  // LinkSource returns a reference into the temporary, so source has to be a copy.
  if (const QString source = TClipboardDataObject().LinkSource(); !source.isEmpty())
    offers.push_back({pkLinkSource, QStringLiteral("Link Source: %1").arg(QFileInfo(source).fileName())});
  return offers;
}

std::vector<TPasteOffer> ClipboardPasteOffers() {
  std::vector<TPasteOffer> offers = ClipboardObjectOffers();
  if (ClipboardHasPicture()) offers.push_back({pkPicture, QStringLiteral("Picture (static object)")});
  return offers;
}

TCreateInfo PasteCreateInfo(TPasteKind Kind, const TClipboardDataObject& ClipboardData, std::unique_ptr<IDataObject>& Made) {
  TCreateInfo info;
  info.CreateType = Kind == pkLinkSource ? ctLinkFromData : ctFromData;
  info.DataObject = &ClipboardData;
  switch (Kind) {
    case pkEmbeddedObject:
    case pkLinkSource:
      return info;
    case pkPackage:
      Made = std::make_unique<TNewDataObject>(TOleObject::PackageFile(ClipboardFile()));
      break;
    case pkPicture: {
      TPicture picture;
      if (!Clipboard()->GetPicture(picture) || !picture.Graphic())
        throw EOleError(QStringLiteral("The clipboard no longer holds a picture"));
      // StaticPicture draws the graphic into a bitmap of its own, so picture may end with this
      // block.
      Made = std::make_unique<TNewDataObject>(TOleObject::StaticPicture(*picture.Graphic()));
      break;
    }
    case pkRichText:
    case pkRichTextWithoutObjects:
    case pkPlainText:
      throw EOleError(QStringLiteral("Text is no object"));
  }
  // The package and picture cases arrive here with Made filled; CreateType is still ctFromData.
  info.DataObject = Made.get();
  return info;
}

}  // namespace qel
