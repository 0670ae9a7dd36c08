#pragma once
// TCellInfo: one cell of a grid, and TCellRec, its lazily created attribute record.
//
// A cell object exists only for positions that were touched. It holds its text, position and
// grid; everything else lives in two blocks allocated on demand:
//  - the attribute record (TCellRec), created by the first attribute write and filled from the
//    column defaults then; until it exists every getter answers the column's default (or the
//    grid's per-position default, or a fixed value), so a plain text cell carries no record;
//  - the extras block: user data, adapter, own font, own item list, own picture and rich text.
// So a cell with only a short text costs one small object plus its text.
//
// Setters compare with the current value first and do nothing when it is equal, so that setting
// a cell to its column's look allocates nothing. Those that change the look repaint the cell at
// once (DrawSelf), except while the grid's update count is raised.
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/BlockPool.h"
#include "grid/model/CellStream.h"
#include "grid/model/CurrencyFormat.h"
#include "grid/model/GridServices.h"
#include "grid/model/GridTypes.h"
#include "graphics/barcode/BarcodeEncoder.h"
#include "platform/core/Colors.h"
#include "platform/core/Geometry.h"
#include "platform/core/Variant.h"
#include "platform/drawing/Canvas.h"

namespace qel {

class TBaseRichEdit;
class TCellInfo;
class TMemoryStream;
class TPicture;
class TQelColumn;
class TRecordBytes;
class TRichEdit;
class TStream;

// ---------------------------------------------------------------------------------------------
// The attribute record

// Single bits of TCellRec::Flags (bit positions are shared with the column's copy routine).
enum TCellFlag : std::uint8_t {
  cfReadOnly = 0,
  cfFixCell = 1,
  cfWordWrap = 2,
  cfAutoHeight = 3,
  cfParentFont = 5,
  cfChecked = 7,
  cfBottomLine = 8,
  cfLeftLine = 9,
  cfTopLine = 10,
  cfRightLine = 11,
  cfNeedDraw = 12,
  cfThousandSeparators = 13,
  cfDirectInput = 14,
  cfTopFrame = 15,
  cfBottomFrame = 16,
  cfRightFrame = 17,
  cfLeftFrame = 18,
  cfTileGraphic = 19,
  cfStretchFine = 20,
  cfStretch = 21,
  cfAdded = 23,
  cfVerticalText = 24,
  cfLeftLineR = 25,
  cfTopLineR = 26,
  cfRightLineR = 27,
  cfBottomLineR = 28,
  cfTransparent = 29,
  cfCtl3D = 30,
};

// A bit field inside one of the record's 32-bit words.
struct TCellBits {
  std::uint8_t Shift;
  std::uint8_t Width;
};

// Bit fields of TCellRec::Kinds.
inline constexpr TCellBits kbAlignment{0, 2};
inline constexpr TCellBits kbVerAlignment{4, 2};
inline constexpr TCellBits kbGraphicHorAlignment{6, 2};
inline constexpr TCellBits kbGraphicVerAlignment{8, 2};
inline constexpr TCellBits kbValueType{10, 4};
inline constexpr TCellBits kbCellType{14, 4};
inline constexpr TCellBits kbTopFrameStyle{18, 4};
inline constexpr TCellBits kbLeftFrameStyle{22, 4};
inline constexpr TCellBits kbRightFrameStyle{26, 4};
// Bit fields of TCellRec::Styles.
inline constexpr TCellBits sbBottomFrameStyle{0, 4};
inline constexpr TCellBits sbBiasStyle{4, 4};
inline constexpr TCellBits sbBrushStyle{8, 4};
inline constexpr TCellBits sbBiasDirection{12, 2};
inline constexpr TCellBits sbTrimZero{14, 1};
inline constexpr TCellBits sbIsNumber{15, 1};
inline constexpr TCellBits sbShrinkToFit{16, 1};
inline constexpr TCellBits sbPrintable{17, 1};
inline constexpr TCellBits sbPrintCurrencyLine{18, 1};
inline constexpr TCellBits sbShowCurrencyLine{19, 1};
inline constexpr TCellBits sbCharCase{20, 2};

struct TCellRec : TPooledBlocks<TCellRec> {
  std::uint32_t Flags = 0;
  std::uint32_t Kinds = 0;
  std::uint32_t Styles = 0;
  // What a recalculation reads and writes of every formula cell stands beside the words above,
  // so that it finds all of it in one stretch of memory.
  // Where the grid keeps what it made of the cell's formula, 0 for nowhere. A record copied to
  // another cell carries it along: the grid checks that what it finds there is that cell's.
  std::uint32_t FormulaSlot = 0;
  // The recalculation pass that computed the formula last, and where the cell stood then.
  std::uint32_t EvaluatedPass = 0;
  std::int32_t EvaluatedRow = -1;
  std::int32_t EvaluatedCol = -1;
  Variant FormulaValue;
  char PasswordChar = 0;
  std::uint8_t LeftFrameWidth = 1;
  std::uint8_t BottomFrameWidth = 1;
  std::uint8_t RightFrameWidth = 1;
  std::uint8_t TopFrameWidth = 1;
  std::uint8_t Digits = 0;
  std::uint8_t BiasWidth = 0;
  TCellCursor Cursor = 0;
  // The cell's own currency (TCurrencyFormat): forms, and a symbol among the texts below.
  std::uint8_t CurrencyPositiveForm = 0;
  std::uint8_t CurrencyNegativeForm = 1;
  TColor BackColor = 0;
  TColor BiasColor = 0;
  TColor RightFrameColor = 0;
  TColor LeftFrameColor = 0;
  TColor TopFrameColor = 0;
  TColor BottomFrameColor = 0;
  TColor TransparentColor = 0;
  std::int32_t MaxLength = 0;
  std::int32_t Rows = 1;
  std::int32_t Cols = 1;
  std::int32_t MergeCol = -1;
  std::int32_t MergeRow = -1;
  std::uint16_t ComboItemHeight = 0;
  std::uint16_t TextLMargin = 0, TextTMargin = 0;
  std::uint16_t TextRMargin = 0, TextBMargin = 0;
  std::uint16_t GraphicLMargin = 0, GraphicTMargin = 0;
  std::uint16_t GraphicRMargin = 0, GraphicBMargin = 0;
  std::int32_t ItemIndex = -1;
  std::int32_t ImageIndex = 0;
  // The spin step, as the 80-bit extended value stored documents hold.
  TStoredExtended Increment;
  WideString LeftText;
  WideString RightText;
  WideString Name;  // in the letter case written
  WideString Mask;
  WideString Tag;
  WideString Hint;
  WideString ValueChecked;
  WideString ValueUnChecked;
  WideString FieldName;
  WideString CurrencySymbol;
  std::int32_t FontAngle = 0;
  std::int32_t VerticalTextSpace = 0;
  std::int32_t TabNextRow = -1;
  std::int32_t TabNextCol = -1;
  std::int32_t DropDownCount = 0;
  std::int32_t BarCode_Modul = 0;
  double BarCode_Ratio = 0;
  std::uint8_t BarCode_Typ = 0;
  bool BarCode_Checksum = false;
  std::uint8_t BarCode_CheckSumMethod = 0;
  double BarCode_Angle = 0;
  TColor BarCode_Color = 0;
  TColor BarCode_ColorBar = 0;
  bool BarCode_ShowText = false;

  bool Flag(TCellFlag Bit) const { return (Flags >> Bit) & 1u; }
  void SetFlag(TCellFlag Bit, bool On) {
    Flags = On ? (Flags | (1u << Bit)) : (Flags & ~(1u << Bit));
  }
  static unsigned Get(std::uint32_t Word, TCellBits Field) {
    return (Word >> Field.Shift) & ((1u << Field.Width) - 1u);
  }
  // Clears the field's bits and adds the value shifted into place (cut to the field's width).
  static void Put(std::uint32_t& Word, TCellBits Field, unsigned Value) {
    const std::uint32_t mask = ((1u << Field.Width) - 1u) << Field.Shift;
    Word = (Word & ~mask) | ((Value << Field.Shift) & mask);
  }
  unsigned Kind(TCellBits Field) const { return Get(Kinds, Field); }
  void SetKind(TCellBits Field, unsigned Value) { Put(Kinds, Field, Value); }
  unsigned Style(TCellBits Field) const { return Get(Styles, Field); }
  void SetStyle(TCellBits Field, unsigned Value) { Put(Styles, Field, Value); }
};

// An application's hook into a cell's life; no implementation ships with the library.
class ICellAdapter {
 public:
  virtual ~ICellAdapter() = default;
  virtual void Attach(TCellInfo* Cell) = 0;
  virtual void Detach() = 0;
};

// The value of an entry of the grid's table of named cells.
struct TCellNameBlock {
  TCellInfo* Cell = nullptr;
};
// The dispose procedure the grid gives its table of named cells.
void DisposeCellNameBlock(void* Block);
// The key of a cell name in the grid's table of named cells: the upper-cased name.
AnsiString CellNameKey(const WideString& Name);

// What the grid shows at a position without a cell object beyond its column's defaults.
struct TPositionLook {
  WideString Text;
  TCellType CellType = ctEdit;
  int ItemIndex = -1;
};

// The four sides of a cell.
enum TCellSide : std::uint8_t { csLeft, csTop, csRight, csBottom };

// ---------------------------------------------------------------------------------------------
// The cell

struct TCellRecordValues;

// A cell record read and checked whole, to be laid into a cell later: a cell block checks
// every record before its first cell changes, then lays what it read.
class TReadCellRecord {
 public:
  // The record at Stream's position, in Grid's document version and units; EReadError where
  // loading it into a cell would raise.
  TReadCellRecord(TStream* Stream, const IGridServices& Grid);
  TReadCellRecord(TReadCellRecord&&) noexcept;
  TReadCellRecord& operator=(TReadCellRecord&&) noexcept;
  ~TReadCellRecord();

 private:
  friend class TCellInfo;
  std::unique_ptr<TCellRecordValues> values_;
};

// Cell records of a grid document read apart from the grid, on any thread, to be laid into
// their cells later on the grid's thread. Each record is read and checked whole, as
// TReadCellRecord reads one; a stored picture is decoded when its record is laid.
class TCellRecordRun {
 public:
  // Records of a document of Version with sizes in Unit; room for Expected of them.
  TCellRecordRun(int Version, TUnitType Unit, int Expected);
  TCellRecordRun(const TCellRecordRun&) = delete;
  TCellRecordRun& operator=(const TCellRecordRun&) = delete;
  ~TCellRecordRun();

  // Reads the record Bytes hold; what reading it raises is kept for Load, but memory that runs
  // out (std::bad_alloc), which raises at once.
  void Read(QByteArrayView Bytes);
  // Room for Count records, each read into its place by ReadAt: threads may read different
  // places at once.
  void Prepare(int Count);
  // Reads the record Bytes hold into place Index of those Prepare made room for.
  void ReadAt(int Index, QByteArrayView Bytes);
  int Count() const;
  // Forgets the records read, keeping the room they took.
  void Clear();
  // Lays record Index into Cell as InternalLoadFromStream2 lays a record without sizes, or
  // raises what reading or decoding it raised, the cell unchanged.
  void Load(int Index, TCellInfo& Cell);

 private:
  struct TEntry;
  int version_;
  TUnitType unit_;
  std::vector<TEntry> entries_;
};

// A cell's stored text with the number it reads as, read once when the text is stored: a
// filter by number over a million rows then reads no text, nor the memory each text takes apart
// from its cell. The number is kept only for a text stored while the decimal separator is the
// library's own ".", and used only while it still is; otherwise the text is read each time.
class TCellText {
 public:
  const WideString& Text() const { return text_; }
  void Set(const WideString& Value);
  // What the text reads as (StrToFloatDef), nullopt for a text that is no number.
  std::optional<double> Number() const;

 private:
  // A reading is always finite: these two stand for a text that is no number and for a text
  // stored under another decimal separator.
  static constexpr double kNoNumber = std::numeric_limits<double>::infinity();
  static constexpr double kNotKept = std::numeric_limits<double>::quiet_NaN();

  WideString text_;
  double number_ = kNoNumber;  // the empty text is no number
};

// The type of a position whose cell has no record: its column's, or a check box or date type
// where the position is bound to a field (Master: the master data set's field the cell names;
// BodyCell: the position shows a record of the body data set); ctEdit without a column.
TCellType DefaultCellTypeAt(IGridServices& Grid, const TQelColumn* Column, TField* Master, bool BodyCell);

class TCellInfo : public TPooledBlocks<TCellInfo> {
 public:
  // Does not place the cell in the grid's store: the caller puts it there.
  TCellInfo(IGridServices* Grid, int Row, int Col);
  TCellInfo(const TCellInfo&) = delete;
  TCellInfo& operator=(const TCellInfo&) = delete;
  ~TCellInfo();

  IGridServices* Grid() const { return grid_; }
  // Hands the cell over to another grid that takes it at the same position: a document read
  // whole into a grid of its own moves its cells into the grid it was read for.
  void SetGrid(IGridServices* Grid) { grid_ = Grid; }
  int Row() const { return row_; }
  int Col() const { return col_; }
  // Overwrite the stored position only (the grid moves cells within its store).
  void SetRow(int Value) { row_ = Value; }
  void SetCol(int Value) { col_ = Value; }
  // Set while a stored cell record is read into the cell; relaxes SetName.
  bool Loading() const { return loading_ != 0; }
  void SetLoading(bool Value) { loading_ = Value ? -1 : 0; }
  // Set while the cell's formula is being evaluated: a formula that reads a cell so marked
  // refers to itself through others.
  bool Evaluating() const { return evaluating_ != 0; }
  void SetEvaluating(bool Value) { evaluating_ = Value ? -1 : 0; }

  // The attribute record, null until the first attribute write.
  TCellRec* Rec() { return rec_.get(); }
  const TCellRec* Rec() const { return rec_.get(); }
  bool HasRecord() const { return rec_ != nullptr; }
  // Creates the record, filled from the column, when absent.
  void CheckNil();
  // Refills the record from the column's defaults.
  void SetDefault();

  // The cell's column; raises EListError when the grid has none at the cell's column.
  TQelColumn& Column() const {
    const TPinnedAnswers* pinned = Pinned();
    return pinned && pinned->Column ? *pinned->Column : LookUpColumn();
  }

  std::intptr_t UserData() const;
  void SetUserData(std::intptr_t Value);
  ICellAdapter* CellAdapter() const;
  void SetCellAdapter(std::shared_ptr<ICellAdapter> Adapter);

  // ---- copying ----
  // Copies another cell through the setters; a source without record passes its column
  // defaults on. Name, position and grid are never copied.
  void Assign(const TCellInfo* Source);
  // The copy the grid uses when it inserts or appends rows and columns: the merge span,
  // Name, NeedDraw and Added stay this cell's.
  void InternalAssign(const TCellInfo* Source);
  // Whether Cell differs from the library's plain defaults in any attribute.
  static bool notDefaultCell(const TCellInfo* Cell);

  // ---- owned font, items, picture ----
  bool PeekFont() const;
  bool PeekItems() const;
  bool PeekGraphic() const;
  // The cell's own font, items and picture, null when it has none (nothing is created).
  const TFont* OwnFont() const;
  const TQelStrings* OwnItems() const;
  const TPicture* OwnGraphic() const;
  // Created on first use: the font as a copy of the grid's font, the items and the picture as
  // copies of the column's.
  TFont* Font();
  TQelStrings* Items();
  TPicture* Graphic();
  void SetFont(const TFont* Value);
  void SetGraphic(const TPicture* Value);
  void SetItems(const TQelStrings* Value);
  void FontChanged();
  void bmpChange();
  void ItemsChange();

  // ---- rich text stream ----
  // Null while the cell has none.
  TMemoryStream* RichTextStream() const;
  // Created when absent.
  TMemoryStream* NeedRichTextStream();

  // ---- neighbours ----
  // Store indexes of the neighbour positions, -1 outside the grid. The plain forms step over
  // the merge span (bottom and right); the ByIndex forms move one position from any index.
  int LeftCell() const;
  int TopCell() const;
  int RightCell() const;
  int BottomCell() const;
  int LeftCellByIndex(int Index) const;
  int TopCellByIndex(int Index) const;
  int RightCellByIndex(int Index) const;
  int BottomCellByIndex(int Index) const;
  // The existing neighbour cell, never created.
  TCellInfo* GetLeftCell() const;
  TCellInfo* GetTopCell() const;
  TCellInfo* GetRightCell() const;
  TCellInfo* GetBottomCell() const;

  WideString GetDisplayText() const;

  // ---- repaint ----
  void DrawSelf();
  void DrawOutCell();
  // Closes the grid's editor when it is open on this cell.
  void HideEditor();

  // ---- getters with column fallback ----
  bool AutoHeight() const;
  bool WordWrap() const;
  bool VerticalText() const;
  bool ThousandSeparators() const;
  bool DirectInput() const;
  bool ReadOnly() const;
  bool FixCell() const;
  bool TileGraphic() const;
  bool Stretch() const;
  bool StretchFine() const;
  bool Transparent() const;
  bool TrimZero() const;
  bool ShrinkToFit() const;
  bool Printable() const;
  bool PrintCurrencyLine() const;
  bool ShowCurrencyLine() const;
  bool BarCode_Checksum() const;
  bool BarCode_ShowText() const;
  TColor BackColor() const;
  TColor BiasColor() const;
  TColor TransparentColor() const;
  TColor BarCode_Color() const;
  TColor BarCode_ColorBar() const;
  TVerAlignment VerAlignment() const;
  TVerAlignment GraphicVerAlignment() const;
  TAlignment GraphicHorAlignment() const;
  TValueType ValueType() const;
  TBiasDirection BiasDirection() const;
  TPenStyle BiasStyle() const;
  TBrushStyle BrushStyle() const;
  TEditCharCase CharCase() const;
  TCursor Cursor() const;
  char PasswordChar() const;
  int BiasWidth() const;
  int Digits() const;
  int MaxLength() const;
  int ComboItemHeight() const;
  int ImageIndex() const;
  int FontAngle() const;
  int VerticalTextSpace() const;
  int DropDownCount() const;
  int BarCode_Modul() const;
  std::uint16_t TextLMargin() const;
  std::uint16_t TextTMargin() const;
  std::uint16_t TextRMargin() const;
  std::uint16_t TextBMargin() const;
  std::uint16_t GraphicLMargin() const;
  std::uint16_t GraphicTMargin() const;
  std::uint16_t GraphicRMargin() const;
  std::uint16_t GraphicBMargin() const;
  double Increment() const;
  double BarCode_Ratio() const;
  double BarCode_Angle() const;
  TzvbBarcodeType BarCode_Typ() const;
  TzvbCheckSumMethod BarCode_CheckSumMethod() const;
  WideString Tag() const;
  WideString Hint() const;
  WideString ValueChecked() const;
  WideString ValueUnChecked() const;

  // ---- getters with the grid's per-position default ----
  TAlignment Alignment() const;
  TCellType CellType() const;

  // ---- getters with a fixed default ----
  bool Frame(TCellSide Side) const;
  TColor FrameColor(TCellSide Side) const;
  TPenStyle FrameStyle(TCellSide Side) const;
  int FrameWidth(TCellSide Side) const;
  bool LeftFrame() const { return Frame(csLeft); }
  bool TopFrame() const { return Frame(csTop); }
  bool RightFrame() const { return Frame(csRight); }
  bool BottomFrame() const { return Frame(csBottom); }
  TColor LeftFrameColor() const { return FrameColor(csLeft); }
  TColor TopFrameColor() const { return FrameColor(csTop); }
  TColor RightFrameColor() const { return FrameColor(csRight); }
  TColor BottomFrameColor() const { return FrameColor(csBottom); }
  TPenStyle LeftFrameStyle() const { return FrameStyle(csLeft); }
  TPenStyle TopFrameStyle() const { return FrameStyle(csTop); }
  TPenStyle RightFrameStyle() const { return FrameStyle(csRight); }
  TPenStyle BottomFrameStyle() const { return FrameStyle(csBottom); }
  int LeftFrameWidth() const { return FrameWidth(csLeft); }
  int TopFrameWidth() const { return FrameWidth(csTop); }
  int RightFrameWidth() const { return FrameWidth(csRight); }
  int BottomFrameWidth() const { return FrameWidth(csBottom); }
  // The stored grid line of a side, before the grouping rule.
  bool Line(TCellSide Side) const;
  bool LeftLine() const { return Line(csLeft); }
  bool RightLine() const { return Line(csRight); }
  bool InternalTopLine() const { return Line(csTop); }
  bool InternalBottomLine() const { return Line(csBottom); }
  // The lines as shown: grouped rows hide some of them.
  bool TopLine() const;
  bool BottomLine() const;
  bool NeedDraw() const;
  int Rows() const;
  int Cols() const;
  int MergeRow() const;
  int MergeCol() const;
  int TabNextRow() const;
  int TabNextCol() const;
  bool Ctl3D() const;
  bool Added() const;
  bool ParentFont() const;
  bool IsNumber() const;
  WideString LeftText() const;
  WideString RightText() const;
  WideString Name() const;
  WideString FieldName() const;
  Variant FormulaValue() const;
  // The raw repaint marks of the shared borders; only meaningful on a cell with a record.
  bool LineR(TCellSide Side) const;
  void SetLineR(TCellSide Side, bool Value);

  // ---- special readers ----
  // The text as the user sees it: an open editor's text, a bound field's, the plain text of
  // rich text, else the stored text.
  WideString Text() const;
  // The stored text, without editors or data binding.
  const WideString& StoredText() const { return text_.Text(); }
  // What the stored text reads as (StrToFloatDef), nullopt for a text that is no number: read
  // when the text was stored.
  std::optional<double> StoredNumber() const { return text_.Number(); }
  // Replaces the stored text alone: no events, repaint or formula bookkeeping. The grid's
  // reference rewrite uses it and registers the formula's references itself.
  void SetStoredText(const WideString& Value) { text_.Set(Value); }
  bool Checked() const;
  WideString Mask() const;
  int ItemIndex() const;
  // The currency the cell shows its amount in when its value type is vtCurrency; without a
  // symbol (also without record) the grid's.
  TCurrencyFormat CurrencyFormat() const;

  // ---- setters with repaint and editor work ----
  void SetAlignment(TAlignment Value);
  void SetAutoHeight(bool Value);
  void SetBackColor(TColor Value);
  void SetBiasColor(TColor Value);
  void SetBiasDirection(TBiasDirection Value);
  void SetBiasStyle(TPenStyle Value);
  void SetBiasWidth(int Value);
  void SetCellType(TCellType Value);
  void SetDigits(int Value);
  void SetDirectInput(bool Value);
  void SetFixCell(bool Value);
  void SetLeftText(const WideString& Value);
  void SetRightText(const WideString& Value);
  void SetMask(const WideString& Value);
  // Raises EInvalidOperation for a form that is none of TCurrencyFormat's, or a symbol longer
  // than kMostCurrencySymbol.
  void SetCurrencyFormat(const TCurrencyFormat& Value);
  void SetMaxLength(int Value);
  void SetPasswordChar(char Value);
  void SetReadOnly(bool Value);
  void SetStretch(bool Value);
  void SetStretchFine(bool Value);
  void SetThousandSeparators(bool Value);
  void SetTileGraphic(bool Value);
  void SetVerticalText(bool Value);
  void SetTransparent(bool Value);
  void SetTransparentColor(TColor Value);
  void SetValueType(TValueType Value);
  void SetVerAlignment(TVerAlignment Value);
  void SetWordWrap(bool Value);

  // ---- plain setters ----
  void SetTabNextRow(int Value);
  void SetTabNextCol(int Value);
  void SetComboItemHeight(int Value);
  void SetCursor(TCursor Value);
  void SetDropDownCount(int Value);
  void SetPrintable(bool Value);
  void SetPrintCurrencyLine(bool Value);
  void SetTag(const WideString& Value);
  void SetAdded(bool Value);
  void SetParent_Font(bool Value);
  void SetHint(const WideString& Value);
  void SetImageIndex(int Value);
  void SetCharCase(TEditCharCase Value);
  void SetGraphicHorAlignment(TAlignment Value);
  void SetGraphicVerAlignment(TVerAlignment Value);
  void SetGraphicLMargin(std::uint16_t Value);
  void SetGraphicTMargin(std::uint16_t Value);
  void SetGraphicRMargin(std::uint16_t Value);
  void SetGraphicBMargin(std::uint16_t Value);
  void SetTextLMargin(std::uint16_t Value);
  void SetTextTMargin(std::uint16_t Value);
  void SetTextRMargin(std::uint16_t Value);
  void SetTextBMargin(std::uint16_t Value);
  void SetFontAngle(int Value);
  void SetBrushStyle(TBrushStyle Value);
  void SetValueChecked(const WideString& Value);
  void SetValueUnChecked(const WideString& Value);
  void SetFieldName(const WideString& Value);
  void SetTrimZero(bool Value);
  void SetShowCurrencyLine(bool Value);
  void SetShrinkToFit(bool Value);
  void SetVerticalTextSpace(int Value);
  void SetBarCode_Modul(int Value);
  void SetBarCode_Ratio(double Value);
  void SetBarCode_Typ(TzvbBarcodeType Value);
  void SetBarCode_Checksum(bool Value);
  void SetBarCode_CheckSumMethod(TzvbCheckSumMethod Value);
  void SetBarCode_Angle(double Value);
  void SetBarCode_Color(TColor Value);
  void SetBarCode_ColorBar(TColor Value);
  void SetBarCode_ShowText(bool Value);
  // Frames on all four sides in the raised 3-D look (or off), with the matching background.
  void SetCtl3D(bool Value);

  // ---- shared borders: each side is written on this cell, along the merged area's edge and
  // on the neighbour across it ----
  void SetLine(TCellSide Side, bool Value);
  void SetFrame(TCellSide Side, bool Value);
  void SetFrameWidth(TCellSide Side, int Value);
  void SetFrameColor(TCellSide Side, TColor Value);
  void SetFrameStyle(TCellSide Side, TPenStyle Value);
  void SetLeftLine(bool Value) { SetLine(csLeft, Value); }
  void SetTopLine(bool Value) { SetLine(csTop, Value); }
  void SetRightLine(bool Value) { SetLine(csRight, Value); }
  void SetBottomLine(bool Value) { SetLine(csBottom, Value); }
  void SetLeftFrame(bool Value) { SetFrame(csLeft, Value); }
  void SetTopFrame(bool Value) { SetFrame(csTop, Value); }
  void SetRightFrame(bool Value) { SetFrame(csRight, Value); }
  void SetBottomFrame(bool Value) { SetFrame(csBottom, Value); }
  void SetLeftFrameWidth(int Value) { SetFrameWidth(csLeft, Value); }
  void SetTopFrameWidth(int Value) { SetFrameWidth(csTop, Value); }
  void SetRightFrameWidth(int Value) { SetFrameWidth(csRight, Value); }
  void SetBottomFrameWidth(int Value) { SetFrameWidth(csBottom, Value); }
  void SetLeftFrameColor(TColor Value) { SetFrameColor(csLeft, Value); }
  void SetTopFrameColor(TColor Value) { SetFrameColor(csTop, Value); }
  void SetRightFrameColor(TColor Value) { SetFrameColor(csRight, Value); }
  void SetBottomFrameColor(TColor Value) { SetFrameColor(csBottom, Value); }
  void SetLeftFrameStyle(TPenStyle Value) { SetFrameStyle(csLeft, Value); }
  void SetTopFrameStyle(TPenStyle Value) { SetFrameStyle(csTop, Value); }
  void SetRightFrameStyle(TPenStyle Value) { SetFrameStyle(csRight, Value); }
  void SetBottomFrameStyle(TPenStyle Value) { SetFrameStyle(csBottom, Value); }

  // ---- merged areas ----
  void SetCols(int Value);
  void SetRows(int Value);
  void CalNeedDraw();
  void RestoreNeedDraw();
  // The cell's rectangle with merges; a covered cell answers its owner's.
  void GetRect(TRect& R);
  // This one position, merges ignored.
  void GetFR(TRect& R);
  TRect GetPrintRect();
  bool Selected() const;

  // ---- text, name, check state ----
  void SetText(const WideString& Value);
  void SetName(const WideString& Value);
  void SetChecked(bool Value);

  // ---- typed values ----
  bool AsBoolean() const;
  int AsInteger() const;
  double AsFloat() const;
  Currency AsCurrency() const;
  // Raises EConvertError for a text that is no date.
  TDateTime AsDateTime() const;
  void SetAsBoolean(bool Value);
  void SetAsInteger(int Value);
  void SetAsFloat(double Value);
  void SetAsCurrency(Currency Value);
  void SetAsDateTime(TDateTime Value);
  void SetNumber(bool Value);
  void SetIncrement(double Value);
  void SetItemIndex(int Value);
  void SetFormulaValue(const Variant& Value);
  // Whether recalculation pass Pass computed the formula at the place the cell has now; a cell
  // moved since is computed again. Passes are numbered across all grids, so that a record
  // copied from another cell never counts.
  bool EvaluatedIn(std::uint32_t Pass) const {
    return rec_ && rec_->EvaluatedPass == Pass && rec_->EvaluatedRow == row_ &&
           rec_->EvaluatedCol == col_;
  }
  void SetEvaluatedIn(std::uint32_t Pass);
  std::uint32_t FormulaSlot() const { return rec_ ? rec_->FormulaSlot : 0; }
  // Kept only in a record the cell has: a cell that only holds a text stays without one.
  void SetFormulaSlot(std::uint32_t Slot) {
    if (rec_) rec_->FormulaSlot = Slot;
  }
  // Evaluates the formula text into FormulaValue.
  void EvaluateFormula();

  // ---- rich text (defined with the rich text support) ----
  void LoadRichTextFromStream(TStream* Stream);
  void LoadRichTextFromFile(const QString& FileName);
  void SaveRichTextToStream(TStream* Stream);
  void SaveRichTextToFile(const QString& FileName);
  void AssignRich(TBaseRichEdit* RichEdit);
  void LoadRichTextFromRichEdit(TRichEdit* RichEdit);
  void InternalLoadRichTextFromRich(TBaseRichEdit* RichEdit);
  void AssignToRich(TBaseRichEdit* RichEdit);
  void SaveRichTextToRichEdit(TRichEdit* RichEdit);
  void InternalSaveRichTextToRich(TBaseRichEdit* RichEdit);
  void SetRichText(const WideString& Text);
  void PasteFromClipboard();

  // ---- the cell record (defined with the record format) ----
  void SaveToStream(TStream* Stream);
  // The same record put into Record, emptied first: a writer of many records keeps one.
  void SaveToRecord(TRecordBytes& Record);
  // Writes the record of a position that has no cell object, this cell (without attribute
  // record, never stored in the grid) standing in for it: tag "Cell", the text, type and item
  // index the grid shows there, the grid's font by name, and every other attribute as the
  // column gives it, so that the loaded cell looks as the position did.
  void SavePositionToStream(TStream* Stream, const TPositionLook& Look);
  void LoadFromStream(TStream* Stream, bool ApplySizes);
  void InternalLoadFromStream2(TStream* Stream, bool ApplySizes);
  void CopyTextFromStream(TStream* Stream);
  // LoadFromStream and CopyTextFromStream of a record read before.
  void LoadFromRecord(const TReadCellRecord& Record, bool ApplySizes);
  void CopyTextFromRecord(const TReadCellRecord& Record);

 private:
  struct Extras;
  struct TRecordHead;
  void CopyTexts(const TCellRecordValues& Values);
  // While a cell's record is written, the attributes it reads come from its column and from
  // what the data binding answers for its position, neither of which the writing changes: the
  // pin asks for them once for all the fields. A pin puts back the one it found when it ends.
  struct TPinnedAnswers {
    const TCellInfo* Cell;
    TQelColumn* Column;  // null when the grid has no column there
    TField* MasterField;
    int DBNo;
    bool BodyCell;
    std::optional<TCellType> DefaultType;  // taken for a cell without record only
  };
  class TRecordPin {
   public:
    explicit TRecordPin(const TCellInfo& Cell);
    ~TRecordPin();
    TRecordPin(const TRecordPin&) = delete;
    TRecordPin& operator=(const TRecordPin&) = delete;

   private:
    const TPinnedAnswers* saved_;
    TPinnedAnswers answers_;
  };
  // The answers pinned on this thread.
  static inline thread_local const TPinnedAnswers* pinned_ = nullptr;
  const TPinnedAnswers* Pinned() const { return pinned_ && pinned_->Cell == this ? pinned_ : nullptr; }
  // The data binding's answers for the cell's position, pinned or asked.
  TField* MasterField() const;
  int DBNo() const;
  bool BodyCell() const;
  // False when the cell cannot be of rich-text type, answered without the data binding: a cell
  // without record takes a rich-text type only from its column (a bound field gives a check
  // box or date type, else the column's).
  bool MayBeRichText() const;

  TQelColumn& LookUpColumn() const;

  void WriteRecord(TRecordBytes& Record, const TRecordHead& Head);

  Extras& NeedExtras();
  // Hides the grid's auto-fill options button unless a custom copy is running.
  void HideCopyPanel();
  // Has the row's automatic height measured again.
  void MarkRow();
  // Creates the record and runs Store on it when Changed: the frame of the plain setters.
  template <typename Store>
  bool StoreIfChanged(bool Changed, Store store);
  void AfterLookChange();
  void FireContentEvents();
  void ReformatNumber();
  void ConvertTextToValueType();
  WideString RichPlainText();
  void TextToRichText(const WideString& Value);
  void ChangeRichType(TCellType OldType, TCellType NewType);
  void SyncLineEditors(const WideString& Value);
  bool WideFrameShown(TCellSide Side) const;
  void WriteSide(TCellSide Side, void (*Store)(TCellRec&, TCellSide, int), int Value,
                 bool CreateNeighbour);
  void RepaintPosition(int Row, int Col);
  void RedrawOuterEdge(TCellSide Side);
  void SetSpan(bool Columns, int Value);
  void TellSpanChanged(int Rows, int Cols);
  void MoveEditorToMerge();
  TCellInfo* MergeOwner() const;
  void CopyRichText(const TCellInfo* Source);
  void CopyOwnedObjects(const TCellInfo* Source);
  void CopyPlainAttributes(const TCellInfo* Source);
  void CopyBordersAndBarcode(const TCellInfo* Source);
  void WriteBoundText(const WideString& Value);
  bool ReadBoundChecked(TField* Field, bool& Result) const;
  void WriteBoundChecked(TField* Field, bool Value);
  void WriteBoundItemText(const WideString& Text);
  void WriteBoundItemIndex(int Index);
  // Runs Access with the data link's active record moved to Record, and moves it back after.
  template <typename Access>
  auto OnRecord(int Record, Access access) const {
    return qel::OnRecord(*grid_, Record, access);
  }

  IGridServices* grid_;
  std::unique_ptr<Extras> extras_;
  std::unique_ptr<TCellRec> rec_;
  TCellText text_;
  // The loading and evaluating marks share words with the row and the column, so that a cell
  // takes 64 bytes: a store holds at most 2^27 positions, far below the fields' range.
  std::int32_t row_ : 31;
  std::int32_t evaluating_ : 1 = 0;
  std::int32_t col_ : 31;
  std::int32_t loading_ : 1 = 0;
};

}  // namespace qel
