// The grid's export into an .xlsx workbook.
#include "grid/documents/ExcelExport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>

#include "grid/documents/ExcelValueTyping.h"
#include "grid/documents/XlsxReader.h"
#include "grid/documents/XlsxWorkbookWriting.h"
#include "grid/model/CellData.h"
#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "grid/model/QelColumnTitle.h"
#include "grid/view/FormulaReferences.h"
#include "grid/view/QelGrids.h"
#include "platform/controls/ComCtrls.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Files.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Icons.h"
#include "platform/drawing/Picture.h"
#include "platform/windows/Forms.h"

namespace qel {
namespace {

// A sheet column of width w characters is 7w + 5 pixels wide at 96 pixels per inch.
constexpr double kPixelsPerChar = 7;
constexpr double kColumnPadding = 5;
constexpr double kPointsPerPixel = 72.0 / 96.0;
constexpr double kMaxRowPoints = 400;
constexpr std::uint32_t kButtonFaceFill = 0xC0C0C0;
constexpr std::int16_t kStackedText = 270;
constexpr int kTitleRowMargin = 6;  // pixels above and below the title's text together

std::string Utf8(const WideString& Text) { return Text.toStdString(); }

TXlsxHorAlign HorAlign(TAlignment Align) {
  switch (Align) {
    case taRightJustify: return xhRight;
    case taCenter: return xhCenter;
    default: return xhLeft;
  }
}

TXlsxVerAlign VerAlign(TVerAlignment Align) {
  switch (Align) {
    case vtaTop: return xvTop;
    case vtaCenter: return xvCenter;
    default: return xvBottom;
  }
}

void SetFontOf(TXlsxLook& Style, const TFont& Font) {
  Style.FontName = Utf8(Font.Name());
  Style.FontSize = Font.Size();
  Style.FontRgb = ExcelRgb(Font.Color());
  const TFontStyles styles = Font.Style();
  Style.Bold = styles & FontStyleBit(fsBold);
  Style.Italic = styles & FontStyleBit(fsItalic);
  Style.StrikeOut = styles & FontStyleBit(fsStrikeOut);
  Style.Underline = styles & FontStyleBit(fsUnderline) ? xuSingle : xuNone;
}

// White leaves the cell unfilled; the button face is the sheet's light grey.
void SetFill(TXlsxLook& Style, TColor Color) {
  if (Color == clWhite) return;
  Style.Pattern = kXlsxSolidPattern;
  Style.FillRgb = Color == clBtnFace ? kButtonFaceFill : ExcelRgb(Color);
}

// Rounds half to even, as the row heights always were.
// Not rounded to whole points: the import turns the points back into the same pixels.
double RowPoints(int Pixels) { return std::min(Pixels * kPointsPerPixel, kMaxRowPoints); }

std::optional<double> NumberOf(const WideString& Text) {
  double number = 0;
  if (!TextToFloat(Text, number)) return std::nullopt;
  return number;
}

QByteArray PngOf(TBitmap& Bitmap) {
  std::unique_ptr<TGraphic> png = TPicture::FindExtension(QStringLiteral("png"))->Create();
  png->Assign(&Bitmap);
  TMemoryStream stream;
  png->SaveToStream(&stream);
  return stream.ToByteArray();
}

}  // namespace

TXlsxLine ExcelLine(const TExcelEdgeLook& Edge) {
  if (!Edge.Framed || Edge.Width <= 0) return xlNone;
  const bool heavy = Edge.Width == 2 || Edge.Width == 3;
  switch (Edge.Style) {
    case psDash: return heavy ? xlMediumDashed : xlDashed;
    case psDot: return xlDotted;
    case psDashDot: return heavy ? xlMediumDashDot : xlDashDot;
    case psDashDotDot: return heavy ? xlMediumDashDotDot : xlDashDotDot;
    default: return Edge.Width == 2 ? xlMedium : Edge.Width == 3 ? xlThick : xlThin;
  }
}

std::uint32_t ExcelRgb(TColor Color) {
  const auto c = static_cast<std::uint32_t>(ColorToRGB(Color));
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// What one exported position shows, gathered as it would be painted.
struct TExcelExport::TPosition {
  int Row = 0, Col = 0, SheetRow = 0, SheetCol = 0;
  TCellInfo* Cell = nullptr;
  std::unique_ptr<TCellInfo> StandIn;  // for a position without a cell object
  TColor Back = clWhite;
  TRect Graphic;  // the picture drawn, relative to the cell's top left corner
};

// What decides a position's look in the sheet besides its font's name and its number format:
// the work record as drawn and its colour.
struct TExcelExport::TLookInputs {
  TAlignment Alignment = taLeftJustify;
  TVerAlignment VerAlignment = vtaTop;
  bool Wrap = false, Shrink = false, Vertical = false;
  bool Bold = false, Italic = false, StrikeOut = false, Underline = false;
  int FontSize = 0;
  TColor FontColor = 0, Back = 0;
  std::array<TExcelEdgeLook, 4> Edges;  // left, top, right, bottom
  bool operator==(const TLookInputs&) const = default;
};

struct TExcelExport::TMadeLook {
  TLookInputs Inputs;
  AnsiString FontName;
  WideString NumberFormat;
  lxw_format* Format = nullptr;
};

TExcelExport::TExcelExport(TCustomQelGrid& Grid, const TExcelExportOptions& Options)
    : grid_(Grid),
      options_(Options),
      cellData_(Grid.CellData2()),
      cellImage_(std::make_unique<TBitmap>()) {
  options_.SheetIndex = std::max(options_.SheetIndex, 0);
  rowOffset_ = (options_.Title.isEmpty() ? 0 : 1) + (grid_.GridType() == gtGrid ? 1 : 0);
  total_ = grid_.Cols() + grid_.Rows() + grid_.Rows() * grid_.Cols();
}

TExcelExport::~TExcelExport() = default;

// A workbook that exists is read whole first: its other sheets are written back around the
// grid's, and one that holds what cannot be written back is left as it is. The workbook is
// written beside the target, as the library's own temporary files are (the system's temporary
// folder may be far smaller than the target's): a target whose folder takes no file fails here,
// before any work. The finished workbook is checked whole before it takes the target's place.
void TExcelExport::Run() {
  if (FileExists(options_.FileName)) {
    existing_ = std::make_unique<TXlsxWorkbook>(XlsxReader::ReadFile(options_.FileName));
    CheckWorkbookCarriesOver(*existing_);
  }
  TTempFileBeside scratch(options_.FileName);
  const TScreenCursor busy(crAppStart);
  if (TProgressBar* bar = options_.Progress) {
    bar->SetMin(0);
    bar->SetMax(total_);
    bar->SetPosition(0);
    progressWasVisible_ = bar->Visible();
    bar->Show();
  }
  // The last progress report runs however the writing ends, though never from a destructor,
  // and before the file is replaced: the application's handler may raise, and its exception
  // then ends the export with the file as it was.
  try {
    WriteWorkbook(scratch.Name());
  } catch (...) {
    Finish();
    throw;
  }
  Finish();
  scratch.Commit();
}

// The grid replaces the sheet at its index, under that sheet's name unless SheetName gives
// one; beyond the last sheet, new sheets "Sheet<n>" are appended until its place exists.
void TExcelExport::WriteWorkbook(const QString& Path) {
  TXlsxBookWriter book(Path, CellOrder());
  const int kept = existing_ ? static_cast<int>(existing_->Sheets.size()) : 0;
  const int count = std::max(kept, options_.SheetIndex + 1);
  for (int i = 0; i < count; ++i) {
    TXlsxSheetWriter sheet = book.AddSheet(SheetName(i, kept));
    if (i == options_.SheetIndex) {
      sheet.Activate();
      WriteSheet(sheet);
    } else if (i < kept) {
      WriteWorkbookSheet(sheet, *existing_, existing_->Sheets[static_cast<size_t>(i)]);
    }
  }
  book.Close();
}

// The sheet goes out row by row, which is far cheaper, unless a merged area spans rows (its
// lower rows are padded before the row above is done) or sheets kept from the existing
// workbook are written back, in whatever order they hold their cells.
TXlsxBookWriter::TCellOrder TExcelExport::CellOrder() const {
  if (existing_) return TXlsxBookWriter::InMemory;
  for (int i = 0; i < grid_.MergeCellCount(); ++i)
    if (grid_.MergeCellAt(i)->Rows() > 1) return TXlsxBookWriter::InMemory;
  return TXlsxBookWriter::RowByRow;
}

QString TExcelExport::SheetName(int Index, int Kept) const {
  if (Index == options_.SheetIndex && !options_.SheetName.isEmpty()) return options_.SheetName;
  if (Index < Kept) return existing_->Sheets[static_cast<size_t>(Index)].Name;
  return QStringLiteral("Sheet%1").arg(Index + 1);
}

// Rows go out in ascending order, each with its height first.
void TExcelExport::WriteSheet(TXlsxSheetWriter& Sheet) {
  WriteColumns(Sheet);
  WriteTitle(Sheet);
  WriteCaptions(Sheet);
  WriteRows(Sheet);
}

bool TExcelExport::RowExported(int Row) const {
  return grid_.RowVisible(Row) || grid_.ExportHiddenRow();
}

bool TExcelExport::ColExported(int Col) const {
  return grid_.ColVisible(Col) || grid_.ExportHiddenCol();
}

void TExcelExport::WriteColumns(TXlsxSheetWriter& Sheet) {
  for (int c = 0; c < grid_.Cols(); ++c) {
    if (ColExported(c)) {
      const double room = grid_.GetColWidth(c) - kColumnPadding;
      const bool shown = grid_.ColVisible(c) && room > 0;
      Sheet.SetColumn(exportedCols_++, shown ? room / kPixelsPerChar : 0, !shown);
    }
    Step();
  }
}

void TExcelExport::WriteRows(TXlsxSheetWriter& Sheet) {
  int sheetRow = rowOffset_;
  for (int r = 0; r < grid_.Rows(); ++r) {
    if (RowExported(r)) {
      const bool shown = grid_.RowVisible(r);
      Sheet.SetRow(sheetRow, shown ? RowPoints(grid_.GetRowHeight(r)) : 0, !shown);
      Step();
      WriteCells(Sheet, r, sheetRow++);
    } else {
      Step();
    }
  }
}

// The title's row is as high as its font needs; a sheet would give it the default height and
// cut a larger font.
double TExcelExport::TitlePoints() const {
  TBitmap measure;
  TCanvas& canvas = *measure.Canvas();
  canvas.Font().Assign(options_.TitleFont);
  return RowPoints(canvas.TextHeight(QStringLiteral("Ag")) + kTitleRowMargin);
}

// The title spans the exported columns; a single column needs no merge.
void TExcelExport::WriteTitle(TXlsxSheetWriter& Sheet) {
  if (options_.Title.isEmpty()) return;
  if (options_.TitleFont) Sheet.SetRow(0, TitlePoints(), false);
  TXlsxLook style;
  style.NumberFormat = Utf8(kExcelTextFormat);
  if (options_.TitleFont) SetFontOf(style, *options_.TitleFont);
  style.HorAlign = xhCenter;
  style.VerAlign = xvCenter;
  if (exportedCols_ >= 2) Sheet.Merge(0, 0, 0, exportedCols_ - 1, style);
  Sheet.WriteString(0, 0, options_.Title, style);
}

void TExcelExport::WriteCaptions(TXlsxSheetWriter& Sheet) {
  if (grid_.GridType() != gtGrid) return;
  if (grid_.ColTitlePanel())
    Sheet.SetRow(rowOffset_ - 1, grid_.ColTitlePanel()->Height() * kPointsPerPixel, false);
  int k = 0;
  for (int c = 0; c < grid_.Cols(); ++c) {
    if (!ColExported(c)) continue;
    TQelColumnTitle* title = grid_.Columns(c)->Title();
    TXlsxLook style;
    style.NumberFormat = Utf8(kExcelTextFormat);
    SetFontOf(style, *title->Font());
    style.HorAlign = HorAlign(title->Alignment());
    style.VerAlign = xvCenter;
    SetFill(style, title->Color());
    Sheet.WriteString(rowOffset_ - 1, k++, title->Caption(), style);
  }
}

void TExcelExport::WriteCells(TXlsxSheetWriter& Sheet, int Row, int SheetRow) {
  int sheetCol = 0;
  for (int c = 0; c < grid_.Cols(); ++c)
    if (ColExported(c)) WritePosition(Sheet, Row, c, SheetRow, sheetCol++);
}

void TExcelExport::WritePosition(TXlsxSheetWriter& Sheet, int Row, int Col, int SheetRow,
                                 int SheetCol) {
  TPosition p;
  p.Row = Row;
  p.Col = Col;
  p.SheetRow = SheetRow;
  p.SheetCol = SheetCol;
  GatherLook(p);
  if (p.Cell->NeedDraw()) {
    WriteRange(Sheet, p);
    WriteValue(Sheet, p);
    WritePicture(Sheet, p);
  } else {
    const auto found = covered_.find({SheetRow, SheetCol});
    TXlsxLook style = found != covered_.end() ? found->second : TXlsxLook();
    if (found != covered_.end()) covered_.erase(found);
    SetEdges(style, LookInputs(p));
    Sheet.WriteBlank(SheetRow, SheetCol, style);
  }
  Step();
}

// The position's cell (or a stand-in drawn from its column), its colour as painted, the work
// record as OnGetCellData leaves it, and its graphic when it may have one.
void TExcelExport::GatherLook(TPosition& P) {
  if (grid_.PeekCell(P.Row, P.Col)) {
    P.Cell = grid_.Cells(P.Row, P.Col);
    P.Back = P.Cell->BackColor();
  } else {
    P.StandIn = std::make_unique<TCellInfo>(&grid_, P.Row, P.Col);
    P.Cell = P.StandIn.get();
    P.Back = grid_.Columns(P.Col)->BackColor();
  }
  if (grid_.OnDrawCellColor && grid_.RowRecord(P.Row).Kind == 0)
    grid_.OnDrawCellColor(&grid_, P.Row, P.Col, P.Back);
  // The sheet shows only part of the record; a handler or an adapter may read all of it.
  if (CellDataChanges())
    cellData_->InitFromCell(P.Cell, *grid_.Font());
  else
    cellData_->InitLookFromCell(P.Cell, *grid_.Font());
  cellData_->SetBackColor(P.Back);
  if (grid_.OnGetCellDataEvent) grid_.OnGetCellDataEvent(&grid_, P.Row, P.Col, cellData_);
  P.Back = cellData_->BackColor();
  if (options_.ExportPictures && MayShowGraphic(P)) DrawGraphicOf(P);
}

// The position drawn as it is painted, for the picture it shows.
void TExcelExport::DrawGraphicOf(TPosition& P) {
  TRect rect;
  if (P.StandIn)
    rect = grid_.GetCellRect(P.Row, P.Col);
  else
    P.Cell->GetRect(rect);
  if (rect.Width() <= 0 || rect.Height() <= 0) return;
  cellImage_->SetSize(rect.Width(), rect.Height());
  TCanvas& canvas = *cellImage_->Canvas();
  canvas.Brush().SetColor(P.Back);
  const TRect whole(0, 0, rect.Width(), rect.Height());
  canvas.FillRect(whole);
  if (P.StandIn) {
    bool fieldPicture = false;
    grid_.DrawEmptyCellGraphic(&canvas, P.Row, P.Col, whole, fieldPicture, P.Graphic, 0);
  } else {
    grid_.DrawGraphic(&canvas, P.Cell, whole, P.Graphic, 0);
  }
}

// Whether drawing the position may leave a graphic: a check box, radio items, a picture of its
// own or its column's, a bound field's picture or an image of the list. Nearly every position
// has none, and drawing it would only paint its background.
bool TExcelExport::MayShowGraphic(const TPosition& P) const {
  const TQelColumn& column = P.StandIn ? *grid_.Columns(P.Col) : P.Cell->Column();
  const TCellType kind = P.StandIn ? grid_.EmptyCellKind(P.Row, P.Col) : P.Cell->CellType();
  if (kind == ctCheckBox || kind == ctRadioButton || grid_.AutoShowBlobField()) return true;
  const TPicture* own = P.StandIn ? nullptr : P.Cell->OwnGraphic();
  const TPicture* picture = own ? own : column.Graphic();
  if (picture && picture->Width() > 0 && picture->Height() > 0) return true;
  const TImageList* images = grid_.Images();
  if (!images) return false;
  const int image = P.StandIn ? column.ImageIndex() : P.Cell->ImageIndex();
  return image >= 0 && image < images->Count();
}

TExcelExport::TLookInputs TExcelExport::LookInputs(const TPosition& P) const {
  const TCellData& cd = *cellData_;
  TLookInputs in;
  in.Alignment = cd.Alignment();
  in.VerAlignment = cd.VerAlignment();
  in.Wrap = cd.WordWrap() || P.Cell->AutoHeight();
  in.Shrink = cd.ShrinkToFit();
  in.Vertical = cd.VerticalText();
  in.Bold = cd.FontBold();
  in.Italic = cd.FontItalic();
  in.StrikeOut = cd.FontStrikethrough();
  in.Underline = cd.Underline();
  in.FontSize = cd.FontSize();
  in.FontColor = cd.FontColor();
  in.Back = P.Back;
  in.Edges = {
      EdgeLook(cd.LeftLine(), cd.LeftFrame(), cd.LeftFrameWidth(), cd.LeftFrameStyle(),
               cd.LeftFrameColor()),
      EdgeLook(cd.TopLine(), cd.TopFrame(), cd.TopFrameWidth(), cd.TopFrameStyle(),
               cd.TopFrameColor()),
      EdgeLook(cd.RightLine(), cd.RightFrame(), cd.RightFrameWidth(), cd.RightFrameStyle(),
               cd.RightFrameColor()),
      EdgeLook(cd.BottomLine(), cd.BottomFrame(), cd.BottomFrameWidth(), cd.BottomFrameStyle(),
               cd.BottomFrameColor()),
  };
  return in;
}

// The format of a position's look, made again only when what decides it differs from the
// last few looks of its column: a column mostly repeats a look or alternates between a few.
lxw_format* TExcelExport::PositionFormat(TXlsxSheetWriter& Sheet, const TPosition& P,
                                         const WideString& NumberFormat) {
  constexpr size_t kKept = 4;
  const TLookInputs in = LookInputs(P);
  const AnsiString& fontName = cellData_->FontName();
  if (columnLooks_.size() <= size_t(P.SheetCol)) columnLooks_.resize(size_t(P.SheetCol) + 1);
  std::vector<TMadeLook>& made = columnLooks_[size_t(P.SheetCol)];
  auto found = std::find_if(made.begin(), made.end(), [&](const TMadeLook& Look) {
    return Look.Inputs == in && Look.FontName == fontName && Look.NumberFormat == NumberFormat;
  });
  if (found == made.end()) {
    TXlsxLook style = RangeStyle(in, fontName);
    style.NumberFormat = SheetNumberFormat(NumberFormat);
    SetEdges(style, in);
    lxw_format* format = Sheet.Format(style, P.SheetCol);
    if (made.size() == kKept) made.pop_back();
    made.push_back({in, fontName, NumberFormat, format});
    found = made.end() - 1;
  }
  // The latest look is tried first.
  std::rotate(made.begin(), found, found + 1);
  return made.front().Format;
}

TXlsxLook TExcelExport::RangeStyle(const TLookInputs& In, const AnsiString& FontName) {
  TXlsxLook style;
  style.HorAlign = HorAlign(In.Alignment);
  style.VerAlign = VerAlign(In.VerAlignment);
  style.Wrap = In.Wrap;
  style.FontName = SheetFontName(FontName);
  style.FontSize = In.FontSize;
  style.FontRgb = ExcelRgb(In.FontColor);
  style.Bold = In.Bold;
  style.Italic = In.Italic;
  style.StrikeOut = In.StrikeOut;
  style.Underline = In.Underline ? xuSingle : xuNone;
  style.Shrink = In.Shrink;
  if (In.Vertical) style.Rotation = kStackedText;
  SetFill(style, In.Back);
  return style;
}

// Positions nearly always share one font: its name is converted once for all of them.
const std::string& TExcelExport::SheetFontName(const AnsiString& Name) {
  if (Name != fontName_) {
    fontName_ = Name;
    fontNameUtf8_ = Utf8(AnsiToWide(Name));
  }
  return fontNameUtf8_;
}

bool TExcelExport::CellDataChanges() const {
  return grid_.OnGetCellDataEvent || cellData_->CellDataAdapter();
}

// A sheet uses a handful of number formats, each converted once.
const std::string& TExcelExport::SheetNumberFormat(const WideString& Format) {
  auto found = numberFormats_.find(Format);
  if (found == numberFormats_.end()) found = numberFormats_.insert(Format, Utf8(Format));
  return *found;
}

// A merged area spans its positions in the sheet; the ones it covers keep its look.
void TExcelExport::WriteRange(TXlsxSheetWriter& Sheet, const TPosition& P) {
  const int lastRow = P.SheetRow + P.Cell->Rows() - 1, lastCol = P.SheetCol + P.Cell->Cols() - 1;
  if (lastRow == P.SheetRow && lastCol == P.SheetCol) return;
  const TXlsxLook style = RangeStyle(LookInputs(P), cellData_->FontName());
  Sheet.Merge(P.SheetRow, P.SheetCol, lastRow, lastCol, style);
  for (int r = P.SheetRow; r <= lastRow; ++r)
    for (int c = P.SheetCol; c <= lastCol; ++c)
      if (r != P.SheetRow || c != P.SheetCol) covered_[{r, c}] = style;
}

void TExcelExport::WriteValue(TXlsxSheetWriter& Sheet, const TPosition& P) {
  const TCellData& cd = *cellData_;
  const int r = P.SheetRow, k = P.SheetCol;
  // The work record holds the cell's own hint unless it was changed after; the cell's own wins.
  const WideString ownHint = CellDataChanges() ? P.Cell->Hint() : WideString();
  const WideString& hint = ownHint.isEmpty() ? cd.Hint() : ownHint;
  if (!hint.isEmpty()) Sheet.WriteHiddenComment(r, k, hint);
  TExcelTypingInput typing;
  WideString& text = typing.Text;
  text = P.StandIn ? grid_.GetCellText(P.Row, P.Col) : P.Cell->Text();
  // A position without a cell object had OnGetText asked already.
  if (!P.StandIn && grid_.OnGetTextEvent) grid_.OnGetTextEvent(&grid_, P.Row, P.Col, text);
  if (P.Cell->PasswordChar()) TCustomQelGrid::AddPassWord(P.Cell->PasswordChar(), text);
  typing.IsFormula = TCustomQelGrid::IsFormulaText(text);
  const Variant value = typing.IsFormula ? P.Cell->FormulaValue() : Variant();
  typing.ValueText = value.ToString();
  typing.ValueType = P.Cell->ValueType();
  typing.Digits = cd.Digits();
  typing.CellDigits = P.Cell->Digits();
  typing.ThousandSeparators = cd.ThousandSeparators();
  typing.TrimZero = cd.TrimZero();
  typing.CurrencySymbol = grid_.CurrencySymbol();
  typing.Currency = P.Cell->CurrencyFormat();
  std::optional<double> number;  // what the typing read the text as, when it did
  const WideString format = ExcelNumberFormat(
      typing,
      [&] {
        bool isString = false;
        if (grid_.OnExportCell) grid_.OnExportCell(&grid_, P.Row, P.Col, isString);
        return isString;
      },
      &number);
  lxw_format* look = PositionFormat(Sheet, P, format);
  if (format == kExcelTextFormat) {
    Sheet.WriteString(r, k, text, look);
  } else if (typing.IsFormula) {
    const WideString formula = (rowOffset_ ? IncFormulaRow(text, rowOffset_) : text).mid(1);
    if (value.IsText())
      Sheet.WriteFormula(r, k, formula, value.ToString(), look);
    else
      Sheet.WriteFormula(r, k, formula, value.IsNumeric() ? value.ToDouble() : 0.0, look);
  } else if (const std::optional<double> read = number ? number : NumberOf(text)) {
    Sheet.WriteNumber(r, k, *read, look);
  } else {
    // A number only the hexadecimal reading accepts stays the text it is, as a sheet keeps it.
    Sheet.WriteString(r, k, text, look);
  }
}

void TExcelExport::WritePicture(TXlsxSheetWriter& Sheet, const TPosition& P) const {
  const TRect& g = P.Graphic;
  if (!options_.ExportPictures || g.Width() <= 0 || g.Height() <= 0) return;
  TBitmap picture;
  picture.SetSize(g.Width(), g.Height());
  TCanvas& canvas = *picture.Canvas();
  canvas.Brush().SetColor(P.Back);
  const TRect whole(0, 0, g.Width(), g.Height());
  canvas.FillRect(whole);
  canvas.CopyRect(whole, *cellImage_->Canvas(), g);
  Sheet.InsertPicture(P.SheetRow, P.SheetCol, PngOf(picture), g.Left, g.Top);
}

TExcelEdgeLook TExcelExport::EdgeLook(bool Line, bool Frame, int Width, TPenStyle Style,
                                      TColor Color) const {
  TExcelEdgeLook edge;
  if (Line && Frame) {
    edge = {true, Width, Style, Color};
  } else if (Line) {
    edge = {false, 1, psSolid, options_.GridLines ? TColor(0) : grid_.LineColor()};
  }
  if (options_.GridLines) {
    if (edge.Width == 0) edge = {true, 1, psSolid, 0};
    edge.Framed = true;
  }
  return edge;
}

// Sides with a frame keep it; with GridLines every side gets at least a thin line.
void TExcelExport::SetEdges(TXlsxLook& Style, const TLookInputs& In) {
  for (size_t i = 0; i < In.Edges.size(); ++i) {
    const TXlsxLine line = ExcelLine(In.Edges[i]);
    const std::uint32_t rgb = line == xlNone ? kXlsxAutoColor : ExcelRgb(In.Edges[i].Color);
    Style.Edges[i] = {line, rgb};
  }
}

void TExcelExport::Step() {
  ++steps_;
  if (options_.Progress) options_.Progress->SetPosition(steps_);
  if (grid_.OnImportExportProgress) grid_.OnImportExportProgress(&grid_, total_, steps_);
}

void TExcelExport::Finish() {
  if (TProgressBar* bar = options_.Progress) {
    bar->SetPosition(bar->Max());
    if (!progressWasVisible_) bar->Hide();
  }
  if (grid_.OnImportExportProgress) grid_.OnImportExportProgress(&grid_, total_, total_);
}

// ---------------------------------------------------------------------------------------------

bool TCustomQelGrid::ExportToExcel(const WideString& FileName, const WideString& Title,
                                   TFont* TitleFont, bool GridLines, TProgressBar* Progress,
                                   bool ExportPictures, int SheetIndex,
                                   const WideString& SheetName) {
  ShowAllRecords();
  try {
    WriteWithHiddenLinesRead([&] {
      TExcelExport(*this, {FileName, Title, TitleFont, GridLines, Progress, ExportPictures,
                           SheetIndex, SheetName})
          .Run();
    });
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TCustomQelGrid::ExportToExcel(const WideString& FileName, TProgressBar* Progress) {
  return ExportToExcel(FileName, {}, nullptr, false, Progress, true, 0, {});
}

}  // namespace qel
