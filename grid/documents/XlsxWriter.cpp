// The .xlsx writer over libxlsxwriter.
#include "grid/documents/XlsxWriter.h"

#include <expat.h>
#include <sys/stat.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringEncoder>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "grid/documents/XlsxWorkbook.h"
#include "platform/core/Exceptions.h"

namespace qel {
namespace {

void Check(lxw_error Error, const char* What) {
  if (Error != LXW_NO_ERROR)
    throw EWriteError(QStringLiteral("Cannot write the workbook (%1: %2)")
                          .arg(QLatin1String(What), QString::fromUtf8(lxw_strerror(Error))));
}

// The library reads colour 0 as "none given": black has a value of its own.
lxw_color_t Color(std::uint32_t Rgb) { return Rgb == 0 ? static_cast<lxw_color_t>(LXW_COLOR_BLACK) : Rgb; }

// The text as UTF-8 ending in a zero, in a buffer of this thread's that the next call reuses:
// a sheet writes a text for a great many cells.
const char* CellUtf8(const QString& Text) {
  thread_local QByteArray buffer;
  QStringEncoder encoder(QStringEncoder::Utf8);
  buffer.resize(encoder.requiredSpace(Text.size()) + 1);
  *encoder.appendToBuffer(buffer.data(), Text) = '\0';
  return buffer.constData();
}

lxw_row_t SheetRow(int Row) { return static_cast<lxw_row_t>(Row); }
lxw_col_t SheetCol(int Col) { return static_cast<lxw_col_t>(Col); }

std::uint8_t VerAlignment(TXlsxVerAlign Align) {
  switch (Align) {
    case xvTop: return LXW_ALIGN_VERTICAL_TOP;
    case xvCenter: return LXW_ALIGN_VERTICAL_CENTER;
    case xvJustify: return LXW_ALIGN_VERTICAL_JUSTIFY;
    case xvDistributed: return LXW_ALIGN_VERTICAL_DISTRIBUTED;
    default: return LXW_ALIGN_VERTICAL_BOTTOM;
  }
}

void SetColor(lxw_format* F, void (*Setter)(lxw_format*, lxw_color_t), std::uint32_t Rgb) {
  if (Rgb != kXlsxAutoColor) Setter(F, Color(Rgb));
}

void SetFont(lxw_format* F, const TXlsxLook& S) {
  format_set_font_name(F, S.FontName.c_str());
  format_set_font_size(F, S.FontSize);
  SetColor(F, format_set_font_color, S.FontRgb);
  if (S.Bold) format_set_bold(F);
  if (S.Italic) format_set_italic(F);
  if (S.StrikeOut) format_set_font_strikeout(F);
  if (S.Underline != xuNone) format_set_underline(F, S.Underline);
  // The script kinds are numbered as the library numbers them.
  if (S.Script != xsBaseline) format_set_font_script(F, S.Script);
  if (S.Outline) format_set_font_outline(F);
  if (S.Shadow) format_set_font_shadow(F);
}

void SetAlignment(lxw_format* F, const TXlsxLook& S) {
  // The horizontal kinds are numbered as the library numbers them.
  format_set_align(F, S.HorAlign);
  format_set_align(F, VerAlignment(S.VerAlign));
  if (S.Wrap) format_set_text_wrap(F);
  if (S.Shrink) format_set_shrink(F);
  if (S.Rotation != 0) format_set_rotation(F, S.Rotation);
  if (S.Indent != 0) format_set_indent(F, S.Indent);
}

void SetFill(lxw_format* F, const TXlsxLook& S) {
  if (S.Pattern == 0) return;
  format_set_pattern(F, S.Pattern);
  SetColor(F, format_set_fg_color, S.FillRgb);
  SetColor(F, format_set_bg_color, S.BackRgb);
}

void SetEdges(lxw_format* F, const TXlsxLook& S) {
  using Setter = void (*)(lxw_format*, std::uint8_t);
  using ColorSetter = void (*)(lxw_format*, lxw_color_t);
  static constexpr Setter kLines[] = {format_set_left, format_set_top, format_set_right,
                                      format_set_bottom};
  static constexpr ColorSetter kColors[] = {format_set_left_color, format_set_top_color,
                                            format_set_right_color, format_set_bottom_color};
  for (int edge = xeLeft; edge <= xeBottom; ++edge) {
    const TXlsxEdge& e = S.Edges[static_cast<size_t>(edge)];
    if (e.Line == xlNone) continue;
    kLines[edge](F, e.Line);
    SetColor(F, kColors[edge], e.Rgb);
  }
  if (S.DiagonalKind == xdNone) return;
  format_set_diag_type(F, S.DiagonalKind);
  format_set_diag_border(F, S.Diagonal.Line);
  SetColor(F, format_set_diag_color, S.Diagonal.Rgb);
}

// The library keeps a format's texts in fields of a fixed size and cuts a longer one without a
// word, even inside a character: a number format cut short shows numbers otherwise, and half a
// character spoils the workbook.
void CheckFormatText(const std::string& Text, const char* What) {
  if (Text.size() >= LXW_FORMAT_FIELD_LEN)
    throw EWriteError(QStringLiteral("Cannot write the workbook (the %1 \"%2\" is longer than the %3 bytes a workbook keeps)")
                          .arg(QLatin1String(What), QString::fromStdString(Text))
                          .arg(LXW_FORMAT_FIELD_LEN - 1));
}

void SetProtection(lxw_format* F, const TXlsxLook& S) {
  if (S.Unlocked) format_set_unlocked(F);
  if (S.FormulaHidden) format_set_hidden(F);
}

// The library's temporary files (the streamed rows, each part before it is packed) go beside
// the workbook's file, not into the system's temporary folder.
lxw_workbook* NewWorkbook(const QString& FileName, TXlsxBookWriter::TCellOrder Order) {
  QByteArray folder = QFileInfo(FileName).absolutePath().toUtf8();
  lxw_workbook_options options{};
  options.constant_memory = Order == TXlsxBookWriter::RowByRow ? LXW_TRUE : LXW_FALSE;
  options.tmpdir = folder.data();
  return workbook_new_opt(FileName.toUtf8().constData(), &options);
}

[[noreturn]] void PackageFault(const QString& FileName, const QString& What) {
  throw EWriteError(QStringLiteral("Cannot write the workbook %1 (%2)").arg(FileName, What));
}

// Parses an XML part as it is inflated: whether it is whole and well-formed, its characters
// whole UTF-8 among them, as a reader of the workbook takes it.
class TXmlPartCheck {
 public:
  TXmlPartCheck() : parser_(XML_ParserCreate(nullptr)) {
    if (!parser_) throw std::bad_alloc();
  }
  ~TXmlPartCheck() { XML_ParserFree(parser_); }
  TXmlPartCheck(const TXmlPartCheck&) = delete;
  TXmlPartCheck& operator=(const TXmlPartCheck&) = delete;

  void Feed(QByteArrayView Data) { Parse(Data.data(), static_cast<int>(Data.size()), XML_FALSE); }
  // Whether the part parsed whole; else Fault says why.
  bool Whole() {
    Parse(nullptr, 0, XML_TRUE);
    return fault_.isEmpty();
  }
  const QString& Fault() const { return fault_; }

 private:
  void Parse(const char* Data, int Size, XML_Bool Last) {
    if (!fault_.isEmpty() || XML_Parse(parser_, Data, Size, Last) == XML_STATUS_OK) return;
    fault_ = QStringLiteral("%1 at line %2")
                 .arg(QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(parser_))))
                 .arg(XML_GetCurrentLineNumber(parser_));
  }

  XML_Parser parser_;
  QString fault_;
};

// The bytes a UTF-8 character takes, by its first byte; 0 for a byte that begins none.
int CharacterBytes(unsigned char Lead) {
  if (Lead < 0x80) return 1;
  if (Lead < 0xC2) return 0;
  return Lead < 0xE0 ? 2 : Lead < 0xF0 ? 3 : Lead < 0xF5 ? 4 : 0;
}

// How far Data holds whole UTF-8 characters that XML text may hold: tab, line ends, and from the
// blank on, but for surrogates, U+FFFE and U+FFFF. Plain printable ASCII, nearly all of a part,
// is passed eight bytes at a time.
qsizetype XmlCharactersSpan(QByteArrayView Data) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(Data.data());
  const qsizetype size = Data.size();
  qsizetype at = 0;
  while (at < size) {
    constexpr std::uint64_t kHigh = 0x8080808080808080u, kBlanks = 0x2020202020202020u;
    for (std::uint64_t word = 0; at + 8 <= size; at += 8) {
      std::memcpy(&word, bytes + at, 8);
      // A byte of 0x80 or more, or one below the blank.
      if ((word | ((word - kBlanks) & ~word)) & kHigh) break;
    }
    if (at == size) break;
    const unsigned char lead = bytes[at];
    if (lead < 0x20 && lead != '\t' && lead != '\n' && lead != '\r') return at;
    const int length = CharacterBytes(lead);
    if (length == 0 || at + length > size) return at;
    char32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
    for (int k = 1; k < length; ++k) {
      if ((bytes[at + k] & 0xC0) != 0x80) return at;
      code = code << 6 | (bytes[at + k] & 0x3F);
    }
    const char32_t least = length == 4 ? 0x10000 : length == 3 ? 0x800 : 0;
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF)
      return at;
    at += length;
  }
  return at;
}

// Text without the characters that XML text cannot hold, for the places where a workbook has no
// escape for them: formulas, number formats and font names.
std::string XmlCharactersOnly(QByteArrayView Text) {
  std::string kept;
  while (!Text.isEmpty()) {
    const qsizetype whole = XmlCharactersSpan(Text);
    kept.append(Text.data(), static_cast<size_t>(whole));
    // A character cast out goes byte by byte: its following bytes begin no character either.
    Text = Text.sliced(std::min(whole + 1, Text.size()));
  }
  return kept;
}

// Whether bytes taken block by block are whole UTF-8 characters that XML text may hold; a
// character split between two blocks is finished with the next.
class TXmlCharactersCheck {
 public:
  void Feed(QByteArrayView Data) {
    if (!whole_) return;
    if (!pending_.isEmpty()) {
      const qsizetype missing = CharacterBytes(static_cast<unsigned char>(pending_[0])) - pending_.size();
      const qsizetype taken = std::min(missing, Data.size());
      pending_.append(Data.first(taken));
      Data = Data.sliced(taken);
      if (taken < missing) return;
      whole_ = XmlCharactersSpan(pending_) == pending_.size();
      pending_.clear();
    }
    const QByteArrayView rest = Data.sliced(XmlCharactersSpan(Data));
    // What is left is a fault, or the start of a character that the next block ends.
    if (rest.isEmpty() || !whole_) return;
    if (rest.size() < CharacterBytes(static_cast<unsigned char>(rest[0])))
      pending_ = rest.toByteArray();
    else
      whole_ = false;
  }
  bool Whole() const { return whole_ && pending_.isEmpty(); }

 private:
  QByteArray pending_;
  bool whole_ = true;
};

bool IsXmlPart(const char* Name) {
  const QByteArray name(Name);
  return name.endsWith(".xml") || name.endsWith(".rels") || name.endsWith(".vml");
}

// What a streamed sheet's rows come to in its part: as many bytes as the rows' file holds, right
// after the part's "<sheetData>" and right before its "</sheetData>". Bytes lost on the way
// leave the end tag nearer: the part is whole only with the tag at that distance.
struct TStreamedRows {
  int Sheet = 0;  // the part's number, counted from 1
  qint64 Size = 0;
};

// Follows an inflated sheet part block by block: it must carry its streamed rows whole, and
// what surrounds them is parsed. The rows, nearly all of a large part, are not parsed: the
// library wrote them through a file whose writes were checked, every byte of which must arrive,
// and their markup is the library's own. What the cells' texts may bring into them, a character
// no XML text may hold, is looked for byte by byte, a great many times as quick as a parse.
class TStreamedRowsCheck {
 public:
  TStreamedRowsCheck(const TStreamedRows& Rows, TXmlPartCheck& Xml) : rows_(Rows), xml_(Xml) {}

  void Feed(QByteArrayView Data) {
    if (stage_ == Start) {
      const QByteArrayView rows = FindStart(Data);
      xml_.Feed(Data.first(Data.size() - rows.size()));
      Data = rows;
    }
    if (stage_ == InRows) Data = TakeRows(Data);
    if (stage_ != End) return;
    if (end_.size() < kEnd.size()) end_.append(Data.first(std::min(Data.size(), kEnd.size() - end_.size())));
    xml_.Feed(Data);
  }
  // What is wrong with the rows; nothing when they are whole.
  QString Fault() const {
    if (stage_ != End || end_ != kEnd) return QStringLiteral("its rows were cut short");
    if (!characters_.Whole()) return QStringLiteral("its rows hold what no XML text may hold");
    return {};
  }

 private:
  static constexpr QByteArrayView kStart = "<sheetData>";
  static constexpr QByteArrayView kEnd = "</sheetData>";
  enum TStage { Start, InRows, End };

  // The start tag may span two blocks: the last few bytes of one are searched with the next.
  QByteArrayView FindStart(QByteArrayView Data) {
    const qsizetype carried = carry_.size();
    carry_.append(Data);
    const qsizetype at = carry_.indexOf(kStart);
    if (at < 0) {
      carry_.remove(0, std::max<qsizetype>(0, carry_.size() - (kStart.size() - 1)));
      return {};
    }
    stage_ = InRows;
    return Data.sliced(at + kStart.size() - carried);
  }

  QByteArrayView TakeRows(QByteArrayView Data) {
    const qsizetype taken = static_cast<qsizetype>(std::min<qint64>(Data.size(), rows_.Size - seen_));
    characters_.Feed(Data.first(taken));
    seen_ += taken;
    if (seen_ == rows_.Size) stage_ = End;
    return Data.sliced(taken);
  }

  TStreamedRows rows_;
  TXmlPartCheck& xml_;
  TXmlCharactersCheck characters_;
  TStage stage_ = Start;
  QByteArray carry_, end_;
  qint64 seen_ = 0;
};

// Reads one XML part of the written package through, parsing it and following its streamed rows
// where it has any; answers what is wrong with it, nothing when it is whole.
QString PartFault(zip_t* Package, zip_uint64_t Index, const TStreamedRows* Rows) {
  TXmlPartCheck xml;
  zip_file_t* part = zip_fopen_index(Package, Index, 0);
  if (!part) return QStringLiteral("it cannot be opened");
  std::optional<TStreamedRowsCheck> rows;
  if (Rows) rows.emplace(*Rows, xml);
  std::array<char, 1 << 16> block;
  zip_int64_t read = 0;
  while ((read = zip_fread(part, block.data(), block.size())) > 0) {
    const QByteArrayView data(block.data(), static_cast<qsizetype>(read));
    if (rows)
      rows->Feed(data);
    else
      xml.Feed(data);
  }
  zip_fclose(part);
  if (read < 0) return QStringLiteral("it cannot be read");
  if (!xml.Whole()) return xml.Fault();
  return rows ? rows->Fault() : QString();
}

// The library writes each part into a temporary file of its own before packing it and does not
// check those writes: a part cut short by a full disk or a file-size limit would be packed as it
// is. Nor does it check the copy of a streamed sheet's rows into its part, which it makes while
// the rows' file still takes its room on the disk: a full disk loses pieces of the rows there,
// and the room freed by the rows' file afterwards lets the part end whole. Every XML part of the
// written package must therefore parse whole as XML (the package's own checksums checked on the
// way), and every streamed sheet's part carry as many bytes of rows as were streamed. The
// parse also finds a text that the library spoiled, cutting it inside a character, say, or
// that holds what no XML text may: the library lets control characters through where this
// writer does not take them out first (a sheet's name, say).
void CheckPackage(const QString& FileName, const std::vector<TStreamedRows>& Streamed) {
  int error = 0;
  zip_t* package = zip_open(QFile::encodeName(FileName).constData(), ZIP_RDONLY | ZIP_CHECKCONS,
                            &error);
  if (!package) PackageFault(FileName, QStringLiteral("the written file is no whole package"));
  QHash<QByteArray, const TStreamedRows*> rowsOfPart;
  for (const TStreamedRows& rows : Streamed)
    rowsOfPart.insert("xl/worksheets/sheet" + QByteArray::number(rows.Sheet) + ".xml", &rows);
  const zip_int64_t count = zip_get_num_entries(package, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(package, static_cast<zip_uint64_t>(i), 0);
    if (!name || !IsXmlPart(name)) continue;
    const TStreamedRows* rows = rowsOfPart.take(QByteArray(name));
    const QString fault = PartFault(package, static_cast<zip_uint64_t>(i), rows);
    if (!fault.isEmpty()) {
      const QString part = QString::fromUtf8(name);
      zip_discard(package);
      PackageFault(FileName, QStringLiteral("the part %1 is not whole: %2").arg(part, fault));
    }
  }
  zip_discard(package);
  if (!rowsOfPart.isEmpty()) PackageFault(FileName, QStringLiteral("a sheet is missing"));
}

// A failed write to a sheet's streamed rows; the error stays marked on the file.
void CheckRows(std::FILE* Rows, const QString& FileName) {
  if (std::fflush(Rows) != 0 || std::ferror(Rows))
    PackageFault(FileName, QStringLiteral("the rows of a sheet could not be written beside it"));
}

// Writes a streamed sheet's last row into its rows' file and checks that file whole: what its
// part must carry. Nothing for a sheet kept in memory or without rows.
std::optional<TStreamedRows> FinishRows(lxw_worksheet* Sheet, int Number, const QString& FileName) {
  std::FILE* file = Sheet->optimize_tmpfile;
  if (!file) return std::nullopt;
  lxw_worksheet_write_single_row(Sheet);
  CheckRows(file, FileName);
  struct stat written {};
  if (::fstat(fileno(file), &written) != 0)
    PackageFault(FileName, QStringLiteral("the rows of a sheet could not be measured"));
  if (written.st_size == 0) return std::nullopt;
  return TStreamedRows{Number, static_cast<qint64>(written.st_size)};
}

}  // namespace

TXlsxBookWriter::TXlsxBookWriter(const QString& FileName, TCellOrder Order)
    : fileName_(FileName), book_(NewWorkbook(FileName, Order)) {
  if (!book_) throw EWriteError(QStringLiteral("Cannot create the workbook %1").arg(FileName));
}

TXlsxBookWriter::~TXlsxBookWriter() {
  if (book_) lxw_workbook_free(book_);
}

TXlsxSheetWriter TXlsxBookWriter::AddSheet(const QString& Name) {
  lxw_worksheet* sheet =
      workbook_add_worksheet(book_, Name.isEmpty() ? nullptr : Name.toUtf8().constData());
  if (!sheet) throw EWriteError(QStringLiteral("Cannot add the sheet \"%1\"").arg(Name));
  if (sheet->optimize_tmpfile) BufferRows(sheet->optimize_tmpfile);
  sheets_.push_back(sheet);
  return TXlsxSheetWriter(*this, sheet);
}

// The streamed rows pass through their file in large blocks: the stream's own few kilobytes
// would cost a system call every few dozen cells. Nothing has been written to it yet.
void TXlsxBookWriter::BufferRows(FILE* Rows) {
  rowBuffers_.push_back(std::make_unique<char[]>(kRowBufferSize));
  if (setvbuf(Rows, rowBuffers_.back().get(), _IOFBF, kRowBufferSize) != 0)
    rowBuffers_.pop_back();
}

void TXlsxBookWriter::Close() {
  std::vector<TStreamedRows> streamed;
  for (size_t i = 0; i < sheets_.size(); ++i)
    if (auto rows = FinishRows(sheets_[i], static_cast<int>(i) + 1, fileName_)) streamed.push_back(*rows);
  lxw_workbook* book = book_;
  book_ = nullptr;
  Check(workbook_close(book), "close");
  CheckPackage(fileName_, streamed);
}

lxw_format* TXlsxBookWriter::Format(const TXlsxLook& Style, int Col) {
  static const TXlsxLook kDefaultLook;
  TFormats::const_iterator* last = nullptr;
  if (Col >= 0) {
    if (columnLooks_.size() <= size_t(Col)) columnLooks_.resize(size_t(Col) + 1, formats_.cend());
    last = &columnLooks_[size_t(Col)];
    if (*last != formats_.cend() && (*last)->first == Style) return (*last)->second;
  }
  if (Style == kDefaultLook) return nullptr;
  auto found = formats_.find(Style);
  if (found == formats_.end()) found = formats_.emplace(Style, NewFormat(Style)).first;
  if (last) *last = found;
  return found->second;
}

lxw_format* TXlsxBookWriter::NewFormat(const TXlsxLook& Style) {
  TXlsxLook look = Style;
  look.NumberFormat = XmlCharactersOnly(Style.NumberFormat);
  look.FontName = XmlCharactersOnly(Style.FontName);
  CheckFormatText(look.NumberFormat, "number format");
  CheckFormatText(look.FontName, "font name");
  lxw_format* f = workbook_add_format(book_);
  if (!f) throw EWriteError(QStringLiteral("Cannot add a cell format"));
  if (!look.NumberFormat.empty()) format_set_num_format(f, look.NumberFormat.c_str());
  SetFont(f, look);
  SetAlignment(f, look);
  SetFill(f, look);
  SetEdges(f, look);
  SetProtection(f, look);
  return f;
}

void TXlsxSheetWriter::SetColumn(int Col, double Width, bool Hidden) {
  lxw_row_col_options options{};
  options.hidden = Hidden;
  Check(worksheet_set_column_opt(sheet_, SheetCol(Col), SheetCol(Col), Width, nullptr, &options),
        "column width");
}

void TXlsxSheetWriter::SetColumnPixels(int Col, int Pixels, bool Hidden) {
  lxw_row_col_options options{};
  options.hidden = Hidden;
  if (Pixels < 0) {
    Check(worksheet_set_column_opt(sheet_, SheetCol(Col), SheetCol(Col), LXW_DEF_COL_WIDTH,
                                   nullptr, &options),
          "column width");
    return;
  }
  Check(worksheet_set_column_pixels_opt(sheet_, SheetCol(Col), SheetCol(Col),
                                        static_cast<std::uint32_t>(Pixels), nullptr, &options),
        "column width");
}

void TXlsxSheetWriter::SetDefaultRow(double Points) {
  worksheet_set_default_row(sheet_, Points, LXW_FALSE);
}

void TXlsxSheetWriter::SetMargins(const TXlsxMargins& Margins) {
  worksheet_set_margins(sheet_, Margins.Left, Margins.Right, Margins.Top, Margins.Bottom);
  // The header and footer margins are set only with a header or footer text by the library's
  // calls; without one the sheet keeps them all the same.
  sheet_->margin_header = Margins.Header;
  sheet_->margin_footer = Margins.Footer;
}

void TXlsxSheetWriter::Hide() { worksheet_hide(sheet_); }

void TXlsxSheetWriter::Activate() { worksheet_activate(sheet_); }

void TXlsxSheetWriter::SetRow(int Row, double Points, bool Hidden) {
  lxw_row_col_options options{};
  options.hidden = Hidden;
  Check(worksheet_set_row_opt(sheet_, SheetRow(Row), Points, nullptr, &options), "row height");
}

lxw_format* TXlsxSheetWriter::Format(const TXlsxLook& Style, int Col) {
  return book_->Format(Style, Col);
}

void TXlsxSheetWriter::WriteString(int Row, int Col, const QString& Text, const TXlsxLook& Style) {
  WriteString(Row, Col, Text, Format(Style, Col));
}

void TXlsxSheetWriter::WriteString(int Row, int Col, const QString& Text, lxw_format* Format) {
  Check(worksheet_write_string(sheet_, SheetRow(Row), SheetCol(Col), CellUtf8(EscapedXlsxText(Text)),
                               Format),
        "text");
}

void TXlsxSheetWriter::WriteNumber(int Row, int Col, double Value, const TXlsxLook& Style) {
  WriteNumber(Row, Col, Value, Format(Style, Col));
}

void TXlsxSheetWriter::WriteNumber(int Row, int Col, double Value, lxw_format* Format) {
  Check(worksheet_write_number(sheet_, SheetRow(Row), SheetCol(Col), Value, Format), "number");
}

void TXlsxSheetWriter::WriteBoolean(int Row, int Col, bool Value, const TXlsxLook& Style) {
  Check(worksheet_write_boolean(sheet_, SheetRow(Row), SheetCol(Col), Value, Format(Style, Col)),
        "Boolean");
}

void TXlsxSheetWriter::WriteBlank(int Row, int Col, const TXlsxLook& Style) {
  Check(worksheet_write_blank(sheet_, SheetRow(Row), SheetCol(Col), Format(Style, Col)),
        "blank cell");
}

void TXlsxSheetWriter::WriteFormula(int Row, int Col, const QString& Formula, double Value,
                                    const TXlsxLook& Style) {
  WriteFormula(Row, Col, Formula, Value, Format(Style, Col));
}

void TXlsxSheetWriter::WriteFormula(int Row, int Col, const QString& Formula, double Value,
                                    lxw_format* Format) {
  Check(worksheet_write_formula_num(sheet_, SheetRow(Row), SheetCol(Col),
                                    XmlCharactersOnly(Formula.toUtf8()).c_str(), Format, Value),
        "formula");
}

void TXlsxSheetWriter::WriteFormula(int Row, int Col, const QString& Formula, const QString& Value,
                                    const TXlsxLook& Style) {
  WriteFormula(Row, Col, Formula, Value, Format(Style, Col));
}

void TXlsxSheetWriter::WriteFormula(int Row, int Col, const QString& Formula, const QString& Value,
                                    lxw_format* Format) {
  Check(worksheet_write_formula_str(sheet_, SheetRow(Row), SheetCol(Col),
                                    XmlCharactersOnly(Formula.toUtf8()).c_str(), Format,
                                    EscapedXlsxText(Value).toUtf8().constData()),
        "formula");
}

void TXlsxSheetWriter::Merge(int Row1, int Col1, int Row2, int Col2, const TXlsxLook& Style) {
  Check(worksheet_merge_range(sheet_, SheetRow(Row1), SheetCol(Col1), SheetRow(Row2),
                              SheetCol(Col2), "", book_->Format(Style, Col1)),
        "merged range");
}

void TXlsxSheetWriter::WriteHiddenComment(int Row, int Col, const QString& Text,
                                          const QString& Author) {
  lxw_comment_options options{};
  options.visible = LXW_COMMENT_DISPLAY_HIDDEN;
  QByteArray author = EscapedXlsxText(Author).toUtf8();
  if (!author.isEmpty()) options.author = author.data();
  Check(worksheet_write_comment_opt(sheet_, SheetRow(Row), SheetCol(Col),
                                    EscapedXlsxText(Text).toUtf8().constData(), &options),
        "comment");
}

void TXlsxSheetWriter::InsertPicture(int Row, int Col, const QByteArray& Data, int Dx, int Dy,
                                     double ScaleX, double ScaleY) {
  lxw_image_options options{};
  options.x_offset = Dx;
  options.y_offset = Dy;
  options.x_scale = ScaleX;
  options.y_scale = ScaleY;
  Check(worksheet_insert_image_buffer_opt(
            sheet_, SheetRow(Row), SheetCol(Col),
            reinterpret_cast<const unsigned char*>(Data.constData()),
            static_cast<size_t>(Data.size()), &options),
        "picture");
}

}  // namespace qel
