/*
 * Turns the bytes of an .xlsx archive into a TXlsxWorkbook. ReadFile loads the file and passes it
 * to ReadBytes, which opens the archive and lets ReadArchive follow the relationships from the
 * package to the workbook part, then to theme, styles and shared strings, and last to each sheet.
 * One item budget and the list book.Unsupported are shared by these steps: the first limits what
 * they make together, the second collects the names of content that is not carried over. A failure
 * throws, so no partly filled workbook is returned.
 */
#include "grid/documents/XlsxReader.h"

#include <QFile>

#include "grid/documents/XlsxReading.h"

namespace qel {

namespace {

using namespace xlsx;

// More sheets than any real workbook holds; a larger count is taken as damage.
constexpr int MaxSheets = 4096;

// Relationship types of the workbook that the model reads or may leave behind unchanged.
bool KnownWorkbookRelation(const QString& type) {
  static const QStringList known = {"worksheet", "styles", "sharedStrings", "theme", "calcChain"};
  return known.contains(type);
}

// The package's own relationships: the workbook and its two property parts, which the writer
// makes anew; anything else (custom properties, a thumbnail, ...) is named as not carried.
QString OfficeDocumentPart(TArchive& archive, TXlsxWorkbook& book) {
  static const QStringList carried = {"core-properties", "extended-properties"};
  QString workbook;
  // The empty part name selects the relationships of the package. An external officeDocument fails
  // the first test and is listed as unsupported.
  for (const TRelation& relation : ReadRelations(archive, QString())) {
    if (relation.Type == QStringLiteral("officeDocument") && !relation.External)
      workbook = relation.Target;
    else if (!carried.contains(relation.Type))
      book.Unsupported << QStringLiteral("%1 of the package").arg(relation.Type);
  }
  if (workbook.isEmpty()) Fail(QStringLiteral("Not an .xlsx workbook: it names no workbook part"));
  return workbook;
}

// The elements of the workbook part that the writer makes anew or that say nothing of the
// workbook's content (where it was last saved, its revision).
bool CarriedWorkbookElement(const TXmlPart& xml) {
  // The walk visits elements at every depth, so nested ones such as workbookView and absPath need
  // their own entries here.
  static const QStringList carried = {"workbook", "fileVersion", "workbookPr", "bookViews",
                                      "workbookView", "sheets", "sheet", "calcPr",
                                      "AlternateContent", "Choice", "absPath", "revisionPtr"};
  // Without attributes these hold nothing: no names (each one is named apart), no protection.
  static const QStringList carriedEmpty = {"definedNames", "workbookProtection"};
  return carried.contains(xml.Name()) ||
         (carriedEmpty.contains(xml.Name()) && xml.Attributes().isEmpty());
}

// A sheet as the workbook part lists it; RelationId is looked up later in the workbook's
// relationships to find the sheet's part.
struct TSheetEntry {
  QString Name;
  QString RelationId;
  bool Hidden = false;
};

std::vector<TSheetEntry> ReadWorkbookPart(const QByteArray& bytes, const QString& part,
                                          TXlsxWorkbook& book) {
  std::vector<TSheetEntry> sheets;
  TXmlPart xml(bytes, part);
  while (xml.Next()) {
    if (xml.Is("workbookPr")) {
      book.Date1904 = xml.Flag("date1904", false);
    } else if (xml.Is("sheet")) {
      // Tested before adding, so 4096 sheets pass and the next one raises.
      if (sheets.size() >= MaxSheets) xml.Malformed(QStringLiteral("too many sheets"));
      // Any state other than "visible" counts as hidden, "veryHidden" included; a missing state
      // means visible.
      bool hidden = xml.Has("state") && xml.Attr("state") != QStringLiteral("visible");
      sheets.push_back({xml.Attr("name"), xml.Attr("id"), hidden});
    } else if (xml.Is("definedName")) {
      book.Unsupported << QStringLiteral("defined names");
    } else if (!CarriedWorkbookElement(xml)) {
      book.Unsupported << QStringLiteral("<%1> of the workbook").arg(xml.Name());
    }
  }
  // Each defined name adds the same entry, so ten of them leave one.
  book.Unsupported.removeDuplicates();
  return sheets;
}

void ReadWorkbookParts(TArchive& archive, const TRelations& relations, TXlsxWorkbook& book,
                       QStringList& sharedStrings, TItemBudget& budget) {
  QString theme, styles, strings;
  // The hash gives relationships in no fixed order, so the targets are collected first and read
  // below in the order they depend on each other.
  for (const TRelation& relation : relations) {
    if (relation.Type == QStringLiteral("theme")) theme = relation.Target;
    if (relation.Type == QStringLiteral("styles")) styles = relation.Target;
    if (relation.Type == QStringLiteral("sharedStrings")) strings = relation.Target;
    if (!KnownWorkbookRelation(relation.Type))
      book.Unsupported << QStringLiteral("%1 of the workbook").arg(relation.Type);
  }
  // The theme colours have to be in place before ReadStyles, which resolves colours through them.
  book.ThemeColors = theme.isEmpty() ? DefaultThemeColors()
                                     : ReadThemeColors(archive.Read(theme), theme);
  if (!styles.isEmpty())
    book.Styles = ReadStyles(archive.Read(styles), styles, book.ThemeColors, book.Unsupported);
  // Keeps at least one style, so that index 0 exists even without a styles part.
  if (book.Styles.empty()) book.Styles.emplace_back();
  if (!strings.isEmpty())
    sharedStrings = ReadSharedStrings(archive.Read(strings), strings, book.Unsupported, budget);
}

TXlsxWorkbook ReadArchive(TArchive& archive) {
  TXlsxWorkbook book;
  QString part = OfficeDocumentPart(archive, book);
  std::vector<TSheetEntry> entries = ReadWorkbookPart(archive.Read(part), part, book);
  TRelations relations = ReadRelations(archive, part);
  QStringList sharedStrings;
  TItemBudget budget(archive.ItemLimit());
  ReadWorkbookParts(archive, relations, book, sharedStrings, budget);
  // Built only after ReadWorkbookParts, since the style count is taken by value here and would
  // otherwise be 0.
  TSheetContext context{archive, sharedStrings, book.Styles.size(), book.Unsupported, budget};
  // Following entries rather than the hash keeps the sheets in the order of the workbook part.
  for (const TSheetEntry& entry : entries) {
    auto relation = relations.constFind(entry.RelationId);
    if (relation == relations.constEnd() || relation->External)
      Fail(QStringLiteral("The sheet %1 has no part").arg(entry.Name));
    // Another kind of sheet, such as a chart sheet, is named as unsupported and skipped before a
    // TXlsxSheet is added for it.
    if (relation->Type != QStringLiteral("worksheet")) {
      book.Unsupported << QStringLiteral("%1 %2").arg(relation->Type, entry.Name);
      continue;
    }
    TXlsxSheet& sheet = book.Sheets.emplace_back();
    sheet.Name = entry.Name;
    sheet.Hidden = entry.Hidden;
    ReadSheet(context, relation->Target, sheet);
  }
  // Reached with no sheets when the list was empty or each entry was of another kind.
  if (book.Sheets.empty()) Fail(QStringLiteral("The workbook has no worksheet"));
  book.Unsupported.removeDuplicates();
  return book;
}

}  // namespace

TXlsxWorkbook XlsxReader::ReadBytes(const QByteArray& data) {
  TArchive archive(data);
  return ReadArchive(archive);
}

TXlsxWorkbook XlsxReader::ReadFile(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    xlsx::Fail(QStringLiteral("Cannot open %1: %2").arg(fileName, file.errorString()));
  // Checked before readAll, so that an oversized file is not loaded into memory.
  if (file.size() > MaxTotalSize) xlsx::Fail(QStringLiteral("%1 is too large").arg(fileName));
  return ReadBytes(file.readAll());
}

namespace xlsx {

// The order is that of places in ReadThemeColors, dk1 first and folHlink last; both lists must
// change together, as a colour is found by its position.
std::vector<std::uint32_t> DefaultThemeColors() {
  return {0x000000, 0xFFFFFF, 0x44546A, 0xE7E6E6, 0x4472C4, 0xED7D31,
          0xA5A5A5, 0xFFC000, 0x5B9BD5, 0x70AD47, 0x0563C1, 0x954F72};
}

std::vector<std::uint32_t> ReadThemeColors(const QByteArray& bytes, const QString& part) {
  static const QStringList places = {"dk1",     "lt1",     "dk2",     "lt2",
                                    "accent1", "accent2", "accent3", "accent4",
                                    "accent5", "accent6", "hlink",   "folHlink"};
  std::vector<std::uint32_t> colors = DefaultThemeColors();
  TXmlPart xml(bytes, part);
  // The place is named by an outer element and the colour by one inside it, so slot carries the
  // place from one to the other: accent1 sets slot to 4, and a following srgbClr with val "4472C4"
  // fills colors[4].
  int slot = -1;
  while (xml.Next()) {
    for (int i = 0; i < places.size(); ++i)
      if (xml.Is(places[i].toLatin1().constData())) slot = i;
    bool rgb = xml.Is("srgbClr"), system = xml.Is("sysClr");
    if (slot < 0 || (!rgb && !system)) continue;
    bool ok = false;
    // For sysClr, val is the name of a system colour, so the RGB value last used for it is read
    // from lastClr.
    std::uint32_t value = xml.Attr(rgb ? "val" : "lastClr").toUInt(&ok, 16);
    // The mask drops an alpha byte: "FF4472C4" becomes 4472C4. Text that is not hexadecimal leaves
    // the default colour.
    if (ok) colors[slot] = value & 0xFFFFFF;
    // Without this reset, colours further on in the theme, outside the colour scheme, would
    // overwrite the last place.
    slot = -1;
  }
  return colors;
}

QStringList ReadSharedStrings(const QByteArray& bytes, const QString& part,
                              QStringList& unsupported, TItemBudget& budget) {
  QStringList strings;
  TXmlPart xml(bytes, part);
  while (xml.Next()) {
    if (!xml.Is("si")) continue;
    // Counted before its text is read, so the limit stops the list from growing further.
    budget.Take(part);
    // Limits the inner walk to this si element; it ends at the si's own end, and the outer loop
    // goes on with the next one.
    int depth = xml.Depth();
    QString text;
    while (xml.NextIn(depth)) {
      if (xml.Is("rPh")) {
        // Text() moves past the whole rPh element, so the t elements inside it never reach the
        // branch below.
        xml.Text();  // phonetic guides are not part of the shown text
      } else if (xml.Is("t")) {
        // An entry may hold several runs, each with its own t: "Hel" and "lo" are joined to
        // "Hello".
        text += UnescapedXlsxText(xml.Text());
      } else if (xml.Is("rPr")) {
        unsupported << QStringLiteral("rich text");
      }
    }
    // Cells refer to shared strings by position, so an si without text still adds an empty entry;
    // skipping it would shift the later ones.
    strings << text;
  }
  unsupported.removeDuplicates();
  return strings;
}

}  // namespace xlsx

}  // namespace qel
