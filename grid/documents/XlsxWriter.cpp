// The .xlsx writer over libxlsxwriter.
#include "grid/documents/XlsxWriter.h"

#include <sys/stat.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringEncoder>
#include <algorithm>
#include <array>
#include <cctype>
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

// The first element's name of an XML text, or "" when it has none.
QByteArray RootName(const QByteArray& Head) {
  for (qsizetype at = Head.indexOf('<'); at >= 0; at = Head.indexOf('<', at + 1)) {
    const char next = at + 1 < Head.size() ? Head[at + 1] : '?';
    if (next == '?' || next == '!') continue;
    qsizetype end = at + 1;
    while (end < Head.size() && !std::isspace(static_cast<unsigned char>(Head[end])) &&
           Head[end] != '>' && Head[end] != '/')
      ++end;
    return Head.mid(at + 1, end - at - 1);
  }
  return {};
}

// Whether an inflated XML part ends with the end tag of its first element.
bool EndsWhole(const QByteArray& Head, QByteArray Tail) {
  const QByteArray root = RootName(Head);
  return !root.isEmpty() && Tail.trimmed().endsWith("</" + root + '>');
}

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

// Follows an inflated sheet part block by block and tells whether it carries its rows whole.
class TStreamedRowsCheck {
 public:
  explicit TStreamedRowsCheck(const TStreamedRows& Rows) : rows_(Rows) {}

  void Feed(QByteArrayView Data) {
    if (stage_ == Start) Data = FindStart(Data);
    if (stage_ == InRows) Data = TakeRows(Data);
    if (stage_ == End && end_.size() < kEnd.size())
      end_.append(Data.first(std::min(Data.size(), kEnd.size() - end_.size())));
  }
  bool Whole() const { return stage_ == End && end_ == kEnd; }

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
    seen_ += taken;
    if (seen_ == rows_.Size) stage_ = End;
    return Data.sliced(taken);
  }

  TStreamedRows rows_;
  TStage stage_ = Start;
  QByteArray carry_, end_;
  qint64 seen_ = 0;
};

// Reads one XML part of the written package through, keeping its head and its tail, and
// following its streamed rows where it has any.
bool PartWhole(zip_t* Package, zip_uint64_t Index, const TStreamedRows* Rows) {
  constexpr qsizetype kKept = 512;
  zip_file_t* part = zip_fopen_index(Package, Index, 0);
  if (!part) return false;
  std::optional<TStreamedRowsCheck> rows;
  if (Rows) rows.emplace(*Rows);
  std::array<char, 1 << 16> block;
  QByteArray head, tail;
  zip_int64_t read = 0;
  while ((read = zip_fread(part, block.data(), block.size())) > 0) {
    const QByteArrayView data(block.data(), static_cast<qsizetype>(read));
    if (head.size() < kKept) head.append(data.first(std::min<qsizetype>(data.size(), kKept - head.size())));
    tail.append(data);
    if (tail.size() > kKept) tail.remove(0, tail.size() - kKept);
    if (rows) rows->Feed(data);
  }
  zip_fclose(part);
  return read == 0 && EndsWhole(head, tail) && (!rows || rows->Whole());
}

// The library writes each part into a temporary file of its own before packing it and does not
// check those writes: a part cut short by a full disk or a file-size limit would be packed as it
// is. Nor does it check the copy of a streamed sheet's rows into its part, which it makes while
// the rows' file still takes its room on the disk: a full disk loses pieces of the rows there,
// and the room freed by the rows' file afterwards lets the part end whole. Every XML part of the
// written package must therefore read through to its end tag (the package's own checksums
// checked on the way), and every streamed sheet's part carry as many bytes of rows as were
// streamed.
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
    if (!PartWhole(package, static_cast<zip_uint64_t>(i), rows)) {
      const QString part = QString::fromUtf8(name);
      zip_discard(package);
      PackageFault(FileName, QStringLiteral("the part %1 was cut short").arg(part));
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
  lxw_format* f = workbook_add_format(book_);
  if (!f) throw EWriteError(QStringLiteral("Cannot add a cell format"));
  if (!Style.NumberFormat.empty()) format_set_num_format(f, Style.NumberFormat.c_str());
  SetFont(f, Style);
  SetAlignment(f, Style);
  SetFill(f, Style);
  SetEdges(f, Style);
  SetProtection(f, Style);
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
  Check(worksheet_write_string(sheet_, SheetRow(Row), SheetCol(Col), CellUtf8(Text), Format),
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
                                    Formula.toUtf8().constData(), Format, Value),
        "formula");
}

void TXlsxSheetWriter::WriteFormula(int Row, int Col, const QString& Formula, const QString& Value,
                                    const TXlsxLook& Style) {
  WriteFormula(Row, Col, Formula, Value, Format(Style, Col));
}

void TXlsxSheetWriter::WriteFormula(int Row, int Col, const QString& Formula, const QString& Value,
                                    lxw_format* Format) {
  Check(worksheet_write_formula_str(sheet_, SheetRow(Row), SheetCol(Col),
                                    Formula.toUtf8().constData(), Format,
                                    Value.toUtf8().constData()),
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
  QByteArray author = Author.toUtf8();
  if (!author.isEmpty()) options.author = author.data();
  Check(worksheet_write_comment_opt(sheet_, SheetRow(Row), SheetCol(Col),
                                    Text.toUtf8().constData(), &options),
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
