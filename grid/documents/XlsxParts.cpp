/*
 * Opens a zip archive held in memory, hands out its parts inflated, and walks their XML with
 * checks on size, nesting and number syntax. A caller makes a TArchive, asks ReadRelations which
 * parts a part points to, reads one of those and passes the bytes to a TXmlPart. TArchive keeps a
 * running total of inflated bytes across its Read calls, and TItemBudget does the same for items.
 * Broken input mostly ends in Fail, which throws; the two free parsers at the end report a bad
 * value by their return value instead.
 */
#include "grid/documents/XlsxParts.h"

#include <zip.h>

#include <QDir>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "grid/documents/XlsxReader.h"

namespace qel::xlsx {

void Fail(const QString& what) { throw EXlsxError(what); }

// libzip reads straight from data_ without copying it, so data_ must stay unchanged until the
// archive is discarded. When opening fails, zip_ is still null, and Fail throws with nothing left
// to close.
TArchive::TArchive(QByteArray data) : data_(std::move(data)) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(data_.constData(), data_.size(), 0, &error);
  if (source) {
    zip_ = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    // An opened archive owns its source; after a failed open the source still belongs to the
    // caller.
    if (!zip_) zip_source_free(source);
  }
  if (!zip_) {
    // The message is copied before zip_error_fini releases the text behind it.
    QString reason = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    Fail(QStringLiteral("Not an .xlsx workbook: %1").arg(reason));
  }
  zip_error_fini(&error);
  // 64 bytes for each stored byte, but at least 16 MiB and at most 1 GiB: a 100 KiB archive would
  // get 6.25 MiB and so is raised to 16 MiB, while a 1 MiB archive gets 64 MiB.
  inflatedLimit_ = std::min(XlsxReader::MaxTotalSize,
                            std::max(XlsxReader::LeastInflated,
                                     XlsxReader::InflatedPerByte * data_.size()));
}

// A 1 MiB archive may make 4,194,304 items. Up to 64 KiB the floor of 262,144 applies, and from
// 2,500,000 bytes on the cap of 10,000,000.
qint64 TArchive::ItemLimit() const {
  return std::min(XlsxReader::MaxItems,
                  std::max(XlsxReader::LeastItems, XlsxReader::ItemsPerByte * data_.size()));
}

TArchive::~TArchive() {
  if (zip_) zip_discard(zip_);
}

bool TArchive::Has(const QString& part) const {
  return zip_name_locate(zip_, part.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
}

QByteArray TArchive::Read(const QString& part) {
  zip_int64_t index = zip_name_locate(zip_, part.toUtf8().constData(), ZIP_FL_NOCASE);
  if (index < 0) Fail(QStringLiteral("The workbook has no part %1").arg(part));
  const auto tooLarge = [&] { Fail(QStringLiteral("The part %1 is too large").arg(part)); };
  // The size the archive states bounds the part: what inflates beyond it is refused too.
  zip_stat_t stat;
  zip_stat_init(&stat);
  // Each part is held to what the earlier ones left, so inflated_ cannot pass inflatedLimit_, the
  // difference is never negative and the unsigned cast below keeps its value.
  const qint64 limit = std::min(XlsxReader::MaxPartSize, inflatedLimit_ - inflated_);
  if (zip_stat_index(zip_, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
    Fail(QStringLiteral("The part %1 is damaged").arg(part));
  if (stat.size > static_cast<zip_uint64_t>(limit)) tooLarge();
  zip_file_t* file = zip_fopen_index(zip_, index, 0);
  if (!file) Fail(QStringLiteral("The part %1 cannot be opened").arg(part));
  QByteArray bytes;
  bytes.reserve(static_cast<qsizetype>(stat.size));
  char chunk[65536];
  zip_int64_t got = 0;
  while ((got = zip_fread(file, chunk, sizeof chunk)) > 0) {
    if (bytes.size() + got > static_cast<qint64>(stat.size)) {
      // Closed first, because tooLarge throws.
      zip_fclose(file);
      tooLarge();
    }
    bytes.append(chunk, got);
  }
  zip_fclose(file);
  // The loop ends on 0 at the end of the part as well as on a negative value for an error, so the
  // two are told apart here.
  if (got < 0) Fail(QStringLiteral("The part %1 is damaged").arg(part));
  inflated_ += bytes.size();
  return bytes;
}

// The count rises before the test: exactly limit_ items pass and the next one throws.
void TItemBudget::Take(const QString& part) {
  if (++used_ > limit_) Fail(QStringLiteral("The part %1 holds too many items").arg(part));
}

namespace {

// The relationships of xl/workbook.xml are in xl/_rels/workbook.xml.rels.
QString RelationsPart(const QString& part) {
  // For an empty part name slash is -1 and the result is "_rels/.rels", which holds the
  // relationships of the package itself.
  int slash = part.lastIndexOf(u'/');
  return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) +
         QStringLiteral(".rels");
}

// A target is relative to the folder of its source part, or absolute from the archive's root.
QString ResolveTarget(const QString& part, const QString& target) {
  if (target.startsWith(u'/')) return QDir::cleanPath(target.mid(1));
  int slash = part.lastIndexOf(u'/');
  // From "xl/worksheets/sheet1.xml" the target "../comments1.xml" becomes "xl/comments1.xml".
  // Cleaning comes first, so that a leading ".." is left only when the target climbs above the
  // archive's root.
  QString path = QDir::cleanPath(part.left(slash + 1) + target);
  if (path.startsWith(QStringLiteral("../")) || path == QStringLiteral(".."))
    Fail(QStringLiteral("The part %1 refers outside the workbook").arg(part));
  return path;
}

}  // namespace

TRelations ReadRelations(TArchive& archive, const QString& part) {
  TRelations relations;
  QString name = RelationsPart(part);
  if (!archive.Has(name)) return relations;
  TXmlPart xml(archive.Read(name), name);
  while (xml.Next()) {
    if (!xml.Is("Relationship")) continue;
    TRelation relation;
    relation.External = xml.Attr("TargetMode") == QStringLiteral("External");
    QString target = xml.Attr("Target");
    // An external target names nothing in the archive, so it is kept as written and not resolved.
    relation.Target = relation.External ? target : ResolveTarget(part, target);
    relation.Type = xml.Attr("Type").section(u'/', -1);
    relations.insert(xml.Attr("Id"), relation);
  }
  return relations;
}

TXmlPart::TXmlPart(const QByteArray& bytes, QString part) : xml_(bytes), part_(std::move(part)) {}

bool TXmlPart::NextIn(int depth) {
  while (NextToken(depth)) {
    if (xml_.isStartElement()) return true;
  }
  return false;
}

// Take depth from Depth() while on the element's start. For an element open at depth 2, a child's
// start gives 3 and its end 2, which goes on; the element's own end gives 1 and stops the walk.
// With depth 0 the walk runs to the end of the document.
bool TXmlPart::NextToken(int depth) {
  while (!xml_.atEnd()) {
    switch (xml_.readNext()) {
      case QXmlStreamReader::StartElement:
        if (++depth_ > XlsxReader::MaxDepth) Malformed(QStringLiteral("elements nested too deeply"));
        return true;
      case QXmlStreamReader::EndElement:
        if (--depth_ < depth) return false;
        break;
      case QXmlStreamReader::Invalid:
        CheckError();
        break;
      default:
        return true;
    }
  }
  CheckError();
  return false;
}

// The list is walked through a constant copy: walking the reader's own would copy it whole.
std::optional<QStringView> TXmlPart::AttrView(const char* localName) const {
  const QXmlStreamAttributes attributes = xml_.attributes();
  // Only the local name is compared, so "id" also finds an attribute written as r:id.
  for (const QXmlStreamAttribute& a : attributes)
    if (a.name() == QLatin1StringView(localName)) return a.value();
  return std::nullopt;
}

QString TXmlPart::Attr(const char* localName) const {
  const std::optional<QStringView> value = AttrView(localName);
  return value ? value->toString() : QString();
}

std::optional<double> TXmlPart::Number(const char* localName) const {
  const std::optional<QStringView> text = AttrView(localName);
  if (!text) return std::nullopt;
  const std::optional<double> value = ParseXmlNumber(*text);
  if (!value) Malformed(QStringLiteral("%1=\"%2\"").arg(localName, *text));
  return value;
}

// The default stands in for a missing attribute only; text that is no integer, or one too large
// for int, raises.
int TXmlPart::Int(const char* localName, int absent) const {
  const std::optional<QStringView> text = AttrView(localName);
  if (!text) return absent;
  bool ok = false;
  int value = text->toInt(&ok);
  if (!ok) Malformed(QStringLiteral("%1=\"%2\"").arg(localName, *text));
  return value;
}

bool TXmlPart::Flag(const char* localName, bool absent) const {
  QString text = Attr(localName);
  // Attr gives a null string for a missing attribute, which is what selects the default.
  if (text.isNull()) return absent;
  if (text == u'1' || text == QStringLiteral("true")) return true;
  if (text == u'0' || text == QStringLiteral("false")) return false;
  Malformed(QStringLiteral("%1=\"%2\"").arg(localName, text));
}

// Walked here rather than by the stream's own reading of element text, so that the nesting
// inside the element is bounded as well.
QString TXmlPart::Text() {
  QString text;
  // Must be called on the element's start, as depth_ then names that element. Its end is consumed
  // too, so an enclosing NextIn goes on with the next sibling.
  const int depth = depth_;
  while (NextToken(depth)) {
    if (xml_.isCharacters()) text += xml_.text();
  }
  return text;
}

void TXmlPart::Malformed(const QString& what) const {
  Fail(QStringLiteral("The part %1 is malformed: %2").arg(part_, what));
}

void TXmlPart::CheckError() const {
  if (xml_.hasError()) Malformed(xml_.errorString());
}

// Plain decimal numbers, nearly all a workbook holds, are read directly; the rest (blanks around
// them, a leading "+", ...) as Qt reads them.
bool CarriedAttribute(const QStringList& Kept, const QXmlStreamAttribute& Attribute) {
  const QStringView name = Attribute.name(), value = Attribute.value();
  return std::any_of(Kept.begin(), Kept.end(), [&](const QString& kept) {
    if (kept == u"*" || kept == name) return true;
    // The lengths must add up before the ends are compared: "val=1" has 5 characters, 3 for the
    // name, 1 for "=" and 1 for the value, so name and value cannot overlap.
    return kept.size() == name.size() + 1 + value.size() && kept.startsWith(name) &&
           kept[name.size()] == u'=' && kept.endsWith(value);
  });
}

std::optional<double> ParseXmlNumber(QStringView text) {
  constexpr qsizetype kPlainLength = 32;
  const auto plain = [](QChar c) {
    return (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+' || c == u'e' ||
           c == u'E';
  };
  double value = 0;
  // The length test protects the fixed buffer, and the character test makes the narrowing to char
  // lossless.
  if (text.size() <= kPlainLength && std::all_of(text.begin(), text.end(), plain)) {
    char chars[kPlainLength];
    std::transform(text.begin(), text.end(), chars, [](QChar c) { return char(c.unicode()); });
    const auto [end, error] = std::from_chars(chars, chars + text.size(), value);
    // The whole text has to be used up: "1.5e" stops before the "e" and falls through, as do "+5",
    // which from_chars does not accept, and empty text.
    if (error == std::errc() && end == chars + text.size()) return value;
  }
  bool ok = false;
  value = text.toDouble(&ok);
  // Qt also reads words such as "inf" and "nan", so finiteness is tested apart.
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Letters are digits in base 26 with A as 1: "AB" is 1 * 26 + 2 = 28, so column 27 from 0. The
// limits of three letters and eight digits keep the sums far from overflow, and row and col are
// written only on success.
bool ParseCellRef(QStringView ref, int& row, int& col) {
  qsizetype i = 0;
  qint64 c = 0, r = 0;
  for (; i < ref.size() && i < 3 && ref[i].isLetter() && ref[i].unicode() < 128; ++i)
    c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
  qsizetype digits = i;
  for (; i < ref.size() && i - digits < 8 && ref[i] >= u'0' && ref[i] <= u'9'; ++i)
    r = r * 10 + (ref[i].unicode() - '0');
  // Refuses a reference without letters, without digits, or with anything left over, such as
  // "$A$1" or "A1:B2".
  if (digits == 0 || i == digits || i != ref.size()) return false;
  if (c > XlsxReader::MaxCols || r < 1 || r > XlsxReader::MaxRows) return false;
  row = static_cast<int>(r - 1);
  col = static_cast<int>(c - 1);
  return true;
}

}  // namespace qel::xlsx
