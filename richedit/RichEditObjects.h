#pragma once
// The objects of the memo's text as rich text keeps them, in the form of objects of the first
// OLE version that word processors read and write: an embedded object's group holds its class
// and its storage as the native data (kind 2); a linked object's group its class, its file as
// the topic and how it updates (kind 1), with \objautlink or \objlink. A field that puts in a
// picture from a file (INCLUDEPICTURE), as word processors link pictures, is a link too.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace qel {

class TBitmap;
class TOleObject;

// A linked object of the text: its file as stored, whether it follows the file at once (else
// when asked), and whether it shows the file's content (brought up to date before it shows)
// rather than an icon.
struct TTextLink {
  QString Source;
  bool Automatic = true;
  bool ShowsContent = true;
  friend bool operator==(const TTextLink&, const TTextLink&) = default;
};

// What an object group of the text holds: its class and either an embedded object or a link.
struct TTextObject {
  QString ClassName;
  std::shared_ptr<TOleObject> Embedded;
  std::optional<TTextLink> Link;
};

// The object a group holds; none for a group whose data runs past its end, or whose storage is
// no compound file.
std::optional<TTextObject> ReadTextObject(const QByteArray& Group);

// The data of an embedded object of that class and storage.
QByteArray EmbeddedObjectData(const QString& ClassName, const QByteArray& Storage);
// The group of a link, shown as Picture.
QByteArray LinkGroup(const TTextLink& Link, TBitmap& Picture);
// The link as the dialogs and the clipboard see it: an object linked to its file (Resolved, the
// stored source when that is empty) that updates as the link does.
std::unique_ptr<TOleObject> LinkObject(const TTextLink& Link, const QString& Resolved);

}  // namespace qel
