#pragma once
// The pieces the .xlsx reader is built from: the zip archive of parts (libzip), each part's
// relationships, and a checked walk over one XML part (QXmlStreamReader). Every failure raises
// EXlsxError naming the part.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QXmlStreamReader>
#include <optional>

#include "grid/documents/XlsxWorkbook.h"

struct zip;

namespace qel::xlsx {

[[noreturn]] void Fail(const QString& what);

class TArchive {
 public:
  explicit TArchive(QByteArray data);
  ~TArchive();
  TArchive(const TArchive&) = delete;
  TArchive& operator=(const TArchive&) = delete;

  bool Has(const QString& part) const;
  // The inflated part; a missing, damaged or oversized part raises. A part that says it is
  // larger than what is left of the archive's budget is refused before it is inflated.
  QByteArray Read(const QString& part);
  // The most items the workbook may make, by the archive's size.
  qint64 ItemLimit() const;

 private:
  QByteArray data_;
  struct zip* zip_ = nullptr;
  qint64 inflated_ = 0;
  qint64 inflatedLimit_ = 0;  // for all parts together, by the archive's size
};

// Counts the items a workbook makes against its limit.
class TItemBudget {
 public:
  explicit TItemBudget(qint64 Limit) : limit_(Limit) {}
  void Take(const QString& part);

 private:
  qint64 used_ = 0;
  qint64 limit_;
};

// One relationship of a part: the target part's full name inside the archive (or the external
// address) and the last word of its type ("worksheet", "comments", "image", ...).
struct TRelation {
  QString Target;
  QString Type;
  bool External = false;
};
using TRelations = QHash<QString, TRelation>;

// The relationships of a part (from its _rels folder); none when the archive has no such file.
TRelations ReadRelations(TArchive& archive, const QString& part);

// A walk over the start elements of one part. Depth counts the open elements, so that
// NextIn(depth) visits what lies inside the element open at that depth and stops at its end.
class TXmlPart {
 public:
  TXmlPart(const QByteArray& bytes, QString part);

  bool Next() { return NextIn(0); }
  bool NextIn(int depth);
  int Depth() const { return depth_; }
  QString Name() const { return xml_.name().toString(); }
  QStringView NameView() const { return xml_.name(); }
  bool Is(const char* localName) const { return xml_.name() == QLatin1StringView(localName); }
  QString Attr(const char* localName) const;
  QXmlStreamAttributes Attributes() const { return xml_.attributes(); }
  bool Has(const char* localName) const { return !Attr(localName).isNull(); }
  // Numeric attributes; a value that is present but no number raises.
  std::optional<double> Number(const char* localName) const;
  int Int(const char* localName, int absent) const;
  // Boolean attributes: "1"/"true" and "0"/"false"; absent gives the default.
  bool Flag(const char* localName, bool absent) const;
  // The element's text with that of its children; the walk goes on after its end.
  QString Text();
  [[noreturn]] void Malformed(const QString& what) const;

 private:
  // The next token inside the element open at depth; false at its end.
  bool NextToken(int depth);
  // An attribute's value as the reader holds it, valid until the walk goes on.
  std::optional<QStringView> AttrView(const char* localName) const;
  void CheckError() const;

  QXmlStreamReader xml_;
  QString part_;
  int depth_ = 0;
};

// Whether an attribute is carried over by the list Kept of what an element keeps: its name,
// the name with the one value kept ("name=value"), or "*" for any attribute.
bool CarriedAttribute(const QStringList& Kept, const QXmlStreamAttribute& Attribute);

// A number as a part writes it; none for anything else, infinities included.
std::optional<double> ParseXmlNumber(QStringView text);

// "AB12" -> row 11, column 27 (from 0); false for anything else or beyond the sheet's size.
bool ParseCellRef(QStringView ref, int& row, int& col);

}  // namespace qel::xlsx
