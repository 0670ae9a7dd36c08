// One worksheet: its sizes, cells, merges, and through its relationships its comments and the
// pictures of its drawing.
#include <QDateTime>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "foundation/FormulaLexer.h"
#include "grid/documents/XlsxReader.h"
#include "grid/documents/XlsxReading.h"

namespace qel::xlsx {

namespace {

constexpr double MaxColumnWidth = 255;
constexpr double MaxRowHeight = 409.5;

// What the model and its writer carry over of a sheet, by element, with the attributes they
// keep: "*" any, "name=value" only the writer's own value. Anything else the sheet holds
// (frozen panes, page setup, printed headers, ...) is named as not carried.
const QHash<QString, QStringList>& CarriedElements() {
  static const QHash<QString, QStringList> elements = {
      {"worksheet", {"*"}},
      {"sheetPr", {"filterMode=false", "filterMode=0"}},
      {"outlinePr", {"summaryBelow=1", "summaryRight=1", "summaryBelow=true", "summaryRight=true"}},
      {"pageSetUpPr", {"fitToPage=false", "fitToPage=0"}},
      {"dimension", {"ref"}},
      {"sheetViews", {}},
      {"sheetView", {"tabSelected", "workbookViewId", "view=normal"}},
      {"selection", {"activeCell", "sqref", "activeCellId"}},
      {"sheetFormatPr", {"defaultRowHeight", "defaultColWidth", "baseColWidth", "customHeight",
                         "dyDescent"}},
      {"cols", {}},
      {"col", {"min", "max", "width", "customWidth", "hidden", "bestFit"}},
      {"sheetData", {}},
      {"row", {"r", "spans", "ht", "customHeight", "hidden", "dyDescent"}},
      {"c", {"r", "s", "t"}},
      {"v", {}},
      {"f", {"t=shared", "t=normal", "ref", "si"}},
      {"is", {}},
      {"r", {}},
      {"t", {"space"}},
      {"mergeCells", {"count"}},
      {"mergeCell", {"ref"}},
      {"pageMargins", {"left", "right", "top", "bottom", "header", "footer"}},
      {"drawing", {"id"}},
      {"legacyDrawing", {"id"}},
  };
  return elements;
}

// How the elements that are not carried over are named to the user; any other goes by its own
// name.
QString Described(const QString& Element) {
  static const QHash<QString, QString> names = {
      {"conditionalFormatting", "conditional formats"}, {"dataValidations", "data validation"},
      {"hyperlinks", "hyperlinks"},                     {"autoFilter", "an auto-filter"},
      {"tableParts", "tables"},                         {"sheetProtection", "sheet protection"},
      {"pane", "frozen panes"},                         {"pageSetup", "page setup"},
      {"printOptions", "page setup"},                   {"headerFooter", "printed headers"}};
  return names.value(Element, QStringLiteral("<%1>").arg(Element));
}

struct TSharedFormula {
  QString Text;
  int Row = 0;
  int Col = 0;
};

class TSheetReader {
 public:
  TSheetReader(TSheetContext& context, const QString& part, TXlsxSheet& sheet)
      : context_(context), part_(part), xml_(context.Archive.Read(part), part), sheet_(sheet) {}

  void Read();

 private:
  void Unsupported(const QString& what) { context_.Unsupported << what + " in sheet " + sheet_.Name; }
  // Names what the sheet holds beyond what is carried over; false for an element that is not
  // carried, which is then passed over whole.
  bool CheckCarried();
  const QStringList* CarriedAttributes(QStringView element);
  void FormatDefaults();
  void Margins();
  void Column();
  void Row();
  void Cell();
  void CellValue(TXlsxCell& cell, const QString& type, const QString& value, bool inlineText);
  void Formula(TXlsxCell& cell);
  void Merge();
  void Finish();
  TXlsxRange Range(const QString& ref) const;

  TSheetContext& context_;
  QString part_;
  TXmlPart xml_;
  TXlsxSheet& sheet_;
  int row_ = -1;
  int col_ = -1;
  QHash<int, TSharedFormula> shared_;
  // The carried elements met so far, with the attributes they keep: a sheet repeats a few.
  std::vector<std::pair<QString, const QStringList*>> carried_;
};

void TSheetReader::Read() {
  while (xml_.Next()) {
    if (!CheckCarried()) continue;
    if (xml_.Is("sheetFormatPr")) FormatDefaults();
    else if (xml_.Is("col")) Column();
    else if (xml_.Is("row")) Row();
    else if (xml_.Is("c")) Cell();
    else if (xml_.Is("mergeCell")) Merge();
    else if (xml_.Is("pageMargins")) Margins();
  }
  Finish();
}

// An element that is not carried over is named once, with nothing inside it.
bool TSheetReader::CheckCarried() {
  const QStringList* kept = CarriedAttributes(xml_.NameView());
  if (!kept) {
    Unsupported(Described(xml_.Name()));
    const int depth = xml_.Depth();
    while (xml_.NextIn(depth)) {
    }
    return false;
  }
  const QXmlStreamAttributes attributes = xml_.Attributes();
  for (const QXmlStreamAttribute& attribute : attributes)
    if (!CarriedAttribute(*kept, attribute))
      Unsupported(QStringLiteral("%1=\"%2\" of <%3>")
                      .arg(attribute.qualifiedName(), attribute.value(), xml_.Name()));
  return true;
}

// None for an element that is not carried over.
const QStringList* TSheetReader::CarriedAttributes(QStringView element) {
  for (const auto& [name, kept] : carried_)
    if (name == element) return kept;
  const auto found = CarriedElements().constFind(element.toString());
  if (found == CarriedElements().cend()) return nullptr;
  carried_.emplace_back(found.key(), &*found);
  return &*found;
}

void TSheetReader::Margins() {
  TXlsxMargins margins;
  for (auto [name, value] : {std::pair{"left", &margins.Left}, {"right", &margins.Right},
                             {"top", &margins.Top}, {"bottom", &margins.Bottom},
                             {"header", &margins.Header}, {"footer", &margins.Footer}})
    *value = xml_.Number(name).value_or(*value);
  sheet_.Margins = margins;
}

// Sizes beyond what a sheet allows (255 characters, 409.5 points) are taken as not given.
std::optional<double> Size(std::optional<double> value, double most) {
  return value && *value >= 0 && *value <= most ? value : std::nullopt;
}

void TSheetReader::FormatDefaults() {
  sheet_.DefaultColWidth = Size(xml_.Number("defaultColWidth"), MaxColumnWidth);
  sheet_.BaseColWidth = std::clamp(xml_.Int("baseColWidth", 8), 0, 255);
  sheet_.DefaultRowHeight = Size(xml_.Number("defaultRowHeight"), MaxRowHeight);
}

void TSheetReader::Column() {
  TXlsxColumn column;
  column.First = xml_.Int("min", 0) - 1;
  column.Last = xml_.Int("max", 0) - 1;
  if (column.First < 0 || column.Last < column.First || column.Last >= XlsxReader::MaxCols)
    xml_.Malformed(QStringLiteral("column range %1-%2").arg(column.First + 1).arg(column.Last + 1));
  column.Width = Size(xml_.Number("width"), MaxColumnWidth);
  column.Hidden = xml_.Flag("hidden", false);
  context_.Budget.Take(part_);
  sheet_.Columns.push_back(column);
}

void TSheetReader::Row() {
  int index = xml_.Int("r", row_ + 2) - 1;
  if (index <= row_ || index >= XlsxReader::MaxRows)
    xml_.Malformed(QStringLiteral("row %1 out of place").arg(index + 1));
  row_ = index;
  col_ = -1;
  TXlsxRow row;
  row.Index = index;
  row.Height = Size(xml_.Number("ht"), MaxRowHeight);
  row.Hidden = xml_.Flag("hidden", false);
  if (!row.Height && !row.Hidden) return;
  context_.Budget.Take(part_);
  sheet_.Rows.push_back(row);
}

void TSheetReader::Cell() {
  if (row_ < 0) xml_.Malformed(QStringLiteral("a cell outside a row"));
  TXlsxCell cell;
  QString ref = xml_.Attr("r");
  if (ref.isNull()) {
    cell.Row = row_;
    cell.Col = col_ + 1;
  } else if (!ParseCellRef(ref, cell.Row, cell.Col) || cell.Row != row_) {
    xml_.Malformed(QStringLiteral("cell reference \"%1\"").arg(ref));
  }
  if (cell.Col <= col_ || cell.Col >= XlsxReader::MaxCols)
    xml_.Malformed(QStringLiteral("cell %1 out of place").arg(ref));
  col_ = cell.Col;
  cell.Style = xml_.Int("s", 0);
  if (cell.Style < 0 || static_cast<std::size_t>(cell.Style) >= context_.StyleCount)
    xml_.Malformed(QStringLiteral("cell %1 names style %2").arg(ref).arg(cell.Style));
  QString type = xml_.Attr("t");
  QString value;
  bool inlineText = false;
  int depth = xml_.Depth();
  while (xml_.NextIn(depth)) {
    if (!CheckCarried()) continue;
    if (xml_.Is("v")) {
      // A formula's text result is a text of the workbook's, escapes and all.
      value = type == QStringLiteral("str") ? UnescapedXlsxText(xml_.Text()) : xml_.Text();
    } else if (xml_.Is("f")) {
      Formula(cell);
    } else if (xml_.Is("is")) {
      inlineText = true;
    } else if (xml_.Is("rPh")) {
      xml_.Text();
    } else if (xml_.Is("t") && inlineText) {
      value += UnescapedXlsxText(xml_.Text());
    }
  }
  CellValue(cell, type, value, inlineText);
  // A cell that holds nothing and has no style says nothing: it is not kept.
  if (cell.Type == TXlsxValueType::Blank && cell.Formula.isEmpty() && cell.Style == 0) return;
  context_.Budget.Take(part_);
  sheet_.Cells.push_back(std::move(cell));
}

// Serial days of a date written as ISO text, counted as in the 1900 date system.
std::optional<double> IsoDateSerial(const QString& text) {
  QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!at.isValid()) return std::nullopt;
  return QDate(1899, 12, 30).daysTo(at.date()) + at.time().msecsSinceStartOfDay() / 86400000.0;
}

void TSheetReader::CellValue(TXlsxCell& cell, const QString& type, const QString& value,
                             bool inlineText) {
  bool ok = true;
  if (type == QStringLiteral("s")) {
    qsizetype index = value.toLongLong(&ok);
    ok = ok && index >= 0 && index < context_.SharedStrings.size();
    if (ok) cell.Text = context_.SharedStrings[index];
    cell.Type = TXlsxValueType::Text;
  } else if (type == QStringLiteral("inlineStr") || type == QStringLiteral("str") || inlineText) {
    cell.Text = value;
    cell.Type = TXlsxValueType::Text;
  } else if (type == QStringLiteral("e")) {
    cell.Text = value;
    cell.Type = TXlsxValueType::Error;
  } else if (value.isEmpty()) {
    cell.Type = TXlsxValueType::Blank;
  } else if (type == QStringLiteral("b")) {
    ok = value == u'0' || value == u'1';
    cell.Number = value == u'1';
    cell.Type = TXlsxValueType::Boolean;
  } else if (type == QStringLiteral("d")) {
    std::optional<double> serial = IsoDateSerial(value);
    ok = serial.has_value();
    cell.Number = serial.value_or(0);
    cell.Type = TXlsxValueType::Number;
  } else if (type.isEmpty() || type == QStringLiteral("n")) {
    const std::optional<double> number = ParseXmlNumber(value);
    ok = number.has_value();
    cell.Number = number.value_or(0);
    cell.Type = TXlsxValueType::Number;
  } else {
    ok = false;
  }
  if (!ok) xml_.Malformed(QStringLiteral("cell value \"%1\" of type \"%2\"").arg(value, type));
}

void TSheetReader::Formula(TXlsxCell& cell) {
  bool shared = xml_.Attr("t") == QStringLiteral("shared");
  int index = xml_.Int("si", -1);
  cell.Formula = xml_.Text();
  if (!shared) return;
  if (index < 0) xml_.Malformed(QStringLiteral("a shared formula without its index"));
  if (!cell.Formula.isEmpty()) {
    shared_.insert(index, {cell.Formula, cell.Row, cell.Col});
    return;
  }
  auto master = shared_.constFind(index);
  if (master == shared_.constEnd())
    xml_.Malformed(QStringLiteral("shared formula %1 before its master").arg(index));
  cell.Formula = ShiftFormula(master->Text, cell.Row - master->Row, cell.Col - master->Col);
}

TXlsxRange TSheetReader::Range(const QString& ref) const {
  TXlsxRange range;
  QStringList ends = ref.split(u':');
  bool ok = ends.size() <= 2 && ParseCellRef(ends.first(), range.FirstRow, range.FirstCol) &&
            ParseCellRef(ends.last(), range.LastRow, range.LastCol) &&
            range.FirstRow <= range.LastRow && range.FirstCol <= range.LastCol;
  if (!ok) xml_.Malformed(QStringLiteral("range \"%1\"").arg(ref));
  return range;
}

void TSheetReader::Merge() {
  TXlsxRange range = Range(xml_.Attr("ref"));
  if (range.FirstRow == range.LastRow && range.FirstCol == range.LastCol) return;
  context_.Budget.Take(part_);
  sheet_.Merges.push_back(range);
}

// Columns in order without overlaps (the first entry for a column wins, as when read in order).
void TSheetReader::Finish() {
  std::stable_sort(sheet_.Columns.begin(), sheet_.Columns.end(),
                   [](const TXlsxColumn& a, const TXlsxColumn& b) { return a.First < b.First; });
  for (std::size_t i = 1; i < sheet_.Columns.size(); ++i)
    if (sheet_.Columns[i].First <= sheet_.Columns[i - 1].Last)
      xml_.Malformed(QStringLiteral("overlapping columns"));
}

}  // namespace

namespace {

// Whether a reference names a place of a sheet.
bool OnSheet(qint64 Row, qint64 Col) {
  return Row >= 0 && Row < XlsxReader::MaxRows && Col >= 0 && Col < XlsxReader::MaxCols;
}

// The text of the range Refs[First, Last) of Formula moved by (Rows, Cols); "#REF!" when an
// end leaves the sheet. A range naming a place off the sheet (A0, XFE1) is kept as written.
// Another sheet's range moves as well; its sheet's name stays as written.
QString ShiftedRange(const QString& Formula, const TFormulaReference* First,
                     const TFormulaReference* Last, int Rows, int Cols) {
  const qsizetype start = First->Start, end = Last[-1].Start + Last[-1].Length;
  QString text;
  qsizetype at = start;
  for (const TFormulaReference* ref = First; ref != Last; ++ref) {
    if (!OnSheet(ref->Row, ref->Col)) return Formula.mid(start, end - start);
    const bool rowStays = ref->FixedRow || ref->Kind == TFormulaReference::frColumns;
    const bool colStays = ref->FixedCol || ref->Kind == TFormulaReference::frRows;
    const qint64 row = rowStays ? ref->Row : qint64(ref->Row) + Rows;
    const qint64 col = colStays ? ref->Col : qint64(ref->Col) + Cols;
    if (!OnSheet(row, col)) return QStringLiteral("#REF!");
    text += QStringView(Formula).mid(at, ref->Start - at);
    text += FormulaReferenceText(*ref, static_cast<int>(row), static_cast<int>(col));
    at = ref->Start + ref->Length;
  }
  return text;
}

}  // namespace

QString ShiftFormula(const QString& formula, int rows, int cols) {
  std::vector<TFormulaReference> refs;
  FindFormulaReferences(formula, refs);
  QString result;
  qsizetype at = 0;
  for (size_t end = 0; end < refs.size();) {
    const size_t begin = end++;
    while (end < refs.size() && refs[end].JoinsPrevious) ++end;
    result += QStringView(formula).mid(at, refs[begin].Start - at);
    result += ShiftedRange(formula, &refs[begin], &refs[end - 1] + 1, rows, cols);
    at = refs[end - 1].Start + refs[end - 1].Length;
  }
  result += QStringView(formula).mid(at);
  return result;
}

void ReadSheet(TSheetContext& context, const QString& part, TXlsxSheet& sheet) {
  TSheetReader(context, part, sheet).Read();
  ReadSheetRelations(context, part, sheet);
}

}  // namespace qel::xlsx
