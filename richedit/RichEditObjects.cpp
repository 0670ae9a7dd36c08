#include "richedit/RichEditObjects.h"

#include <QUrl>
#include <QtEndian>

#include "graphics/OleObject.h"
#include "platform/core/AnsiText.h"
#include "platform/core/Exceptions.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

namespace qel {

namespace {

// The header of an object's data: the version, then the kind.
constexpr std::uint32_t ObjectVersion = 0x00000501, LinkedKind = 1, EmbeddedKind = 2;
// The class a link names: the one that holds any kind of file.
const QString LinkClassName = QStringLiteral("Package");
const QString IncludePicture = QStringLiteral("INCLUDEPICTURE");

class TDataWriter {
 public:
  void UInt32(std::uint32_t Value) {
    const std::uint32_t little = qToLittleEndian(Value);
    data_.append(reinterpret_cast<const char*>(&little), sizeof little);
  }
  // A count of bytes, then the bytes; a text ends in a NUL, an empty one is the count 0 alone.
  void Bytes(const QByteArray& Bytes) {
    UInt32(std::uint32_t(Bytes.size()));
    data_ += Bytes;
  }
  void Text(const QByteArray& Text) { Bytes(Text.isEmpty() ? Text : Text + '\0'); }
  const QByteArray& Data() const { return data_; }

 private:
  QByteArray data_;
};

// Reads what TDataWriter writes, each count checked against the bytes left.
class TDataReader {
 public:
  explicit TDataReader(const QByteArray& Data) : data_(Data) {}
  bool UInt32(std::uint32_t& Value) {
    if (data_.size() - at_ < 4) return false;
    Value = qFromLittleEndian<std::uint32_t>(data_.constData() + at_);
    at_ += 4;
    return true;
  }
  bool Bytes(QByteArray& Bytes) {
    std::uint32_t length = 0;
    if (!UInt32(length) || std::uint64_t(data_.size() - at_) < length) return false;
    Bytes = data_.mid(at_, qsizetype(length));
    at_ += qsizetype(length);
    return true;
  }
  // A text, up to its NUL.
  bool Text(QByteArray& Text) {
    if (!Bytes(Text)) return false;
    if (const qsizetype nul = Text.indexOf('\0'); nul >= 0) Text.truncate(nul);
    return true;
  }

 private:
  const QByteArray& data_;
  qsizetype at_ = 0;
};

// The bytes an object group's \objdata holds as hexadecimal digits.
QByteArray ObjectData(const QByteArray& Group) {
  const QByteArray tag = "{\\*\\objdata";
  const qsizetype start = Group.indexOf(tag);
  const qsizetype end = start < 0 ? -1 : Group.indexOf('}', start);
  if (end < 0) return {};
  return QByteArray::fromHex(Group.mid(start + tag.size(), end - start - tag.size()));
}

// Whether the control words before a group's first inner group hold Word.
bool HasWord(const QByteArray& Group, const QByteArray& Word) {
  const QByteArray head = Group.left(Group.indexOf('{', 1));
  for (qsizetype at = head.indexOf(Word); at >= 0; at = head.indexOf(Word, at + 1)) {
    const qsizetype after = at + Word.size();
    if (after == head.size() || !QChar::isLetter(uchar(head[after]))) return true;
  }
  return false;
}

// Whether a link's topic is a file: address rather than the file's name.
bool IsFileAddress(const QByteArray& Topic) { return Topic.startsWith("file:"); }

// A file as a link's topic names it: in the ANSI code page, or as a file: address where that
// cannot hold the name, or where the name would read as an address itself (a relative name that
// begins with "file:" is the address of a file of that name).
QByteArray Topic(const QString& Path) {
  const QByteArray ansi = WideToAnsi(Path);
  return AnsiToWide(ansi) == Path && !IsFileAddress(ansi) ? ansi : QUrl::fromLocalFile(Path).toEncoded();
}

QString TopicPath(const QByteArray& Topic) {
  return IsFileAddress(Topic) ? QUrl::fromEncoded(Topic).toLocalFile() : AnsiToWide(Topic);
}

// The file an INCLUDEPICTURE instruction names: its first argument, quoted or not, with the
// field's escapes undone (\\ for \, \" for "); a file: address names its local file.
QString IncludedPicture(const QString& Instruction) {
  const QString rest = Instruction.trimmed();
  if (!rest.startsWith(IncludePicture)) return {};
  const QString argument = rest.mid(IncludePicture.size()).trimmed();
  const bool quoted = argument.startsWith(u'"');
  QString path;
  for (qsizetype i = quoted ? 1 : 0; i < argument.size(); ++i) {
    const QChar c = argument[i];
    if (quoted ? c == u'"' : c.isSpace()) break;
    if (c == u'\\' && i + 1 < argument.size()) ++i;
    path += argument[i];
  }
  return path.startsWith(QStringLiteral("file:")) ? QUrl(path).toLocalFile() : path;
}

std::optional<TTextObject> FieldObject(const QByteArray& Group) {
  const QString path = IncludedPicture(FieldInstruction(Group));
  if (path.isEmpty()) return std::nullopt;
  return TTextObject{LinkClassName, nullptr, TTextLink{path, true, true}};
}

// The data of an object group: an embedded object (its class, an empty topic and item, its
// storage) or a link (its class, its file as the topic, an empty item and network name, a
// reserved word and how it updates).
std::optional<TTextObject> DataObject(const QByteArray& Group) {
  const QByteArray data = ObjectData(Group);
  TDataReader reader(data);
  std::uint32_t version = 0, kind = 0;
  QByteArray name, topic, item;
  if (!reader.UInt32(version) || !reader.UInt32(kind) || !reader.Text(name) || !reader.Text(topic) || !reader.Text(item))
    return std::nullopt;
  TTextObject object{QString::fromLatin1(name), nullptr, std::nullopt};
  if (kind == LinkedKind) {
    QByteArray network;
    std::uint32_t reserved = 0, update = OLEUPDATE_ALWAYS;
    if (!reader.Text(network) || !reader.UInt32(reserved) || !reader.UInt32(update)) return std::nullopt;
    const bool automatic = HasWord(Group, "\\objautlink") || (!HasWord(Group, "\\objlink") && update != OLEUPDATE_ONCALL);
    object.Link = TTextLink{TopicPath(topic), automatic, HasWord(Group, "\\objupdate")};
    return object;
  }
  QByteArray storage;
  if (kind != EmbeddedKind || !reader.Bytes(storage)) return std::nullopt;
  try {
    object.Embedded = std::make_shared<TOleObject>(storage);
  } catch (const EOleError&) {
    return std::nullopt;
  }
  return object;
}

QByteArray LinkedObjectData(const TTextLink& Link) {
  TDataWriter writer;
  writer.UInt32(ObjectVersion);
  writer.UInt32(LinkedKind);
  writer.Text(LinkClassName.toLatin1());
  writer.Text(Topic(Link.Source));
  writer.Text({});  // the item: the whole file
  writer.Text({});  // the network name
  writer.UInt32(0);
  writer.UInt32(Link.Automatic ? OLEUPDATE_ALWAYS : OLEUPDATE_ONCALL);
  return writer.Data();
}

}  // namespace

std::optional<TTextObject> ReadTextObject(const QByteArray& Group) {
  if (Group.startsWith("{\\field")) return FieldObject(Group);
  if (Group.startsWith("{\\object")) return DataObject(Group);
  return std::nullopt;
}

QByteArray EmbeddedObjectData(const QString& ClassName, const QByteArray& Storage) {
  TDataWriter writer;
  writer.UInt32(ObjectVersion);
  writer.UInt32(EmbeddedKind);
  writer.Text(ClassName.toLatin1());
  writer.Text({});  // the topic
  writer.Text({});  // the item
  writer.Bytes(Storage);
  return writer.Data();
}

QByteArray LinkGroup(const TTextLink& Link, TBitmap& Picture) {
  return LinkedObjectGroup(LinkClassName, LinkedObjectData(Link), Picture, Link.Automatic, Link.ShowsContent);
}

std::unique_ptr<TOleObject> LinkObject(const TTextLink& Link, const QString& Resolved) {
  std::unique_ptr<TOleObject> object = TOleObject::Link(Resolved.isEmpty() ? Link.Source : Resolved);
  return Link.Automatic ? std::move(object) : object->WithLinkUpdateOptions(OLEUPDATE_ONCALL);
}

}  // namespace qel
