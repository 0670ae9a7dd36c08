// The stored column record: exact bytes, round trips, older records, framing and damage.
#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <limits>

#include "CellStreamTable.h"
#include "SharedRecordValues.h"
#include "ColumnTestGrid.h"
#include "grid/model/ColumnStream.h"
#include "grid/model/QelColumnTitle.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Picture.h"

namespace qel::testing {
namespace {

// Every value a column record stores, at a new column's values in a grid of ColumnTestGrid's.
struct ColumnValues {
  // These initial values are themselves the expectation of DefaultColumn: a saved column that
  // nobody touched must match them field by field, so a change to a column default has to be
  // repeated here.
  int TitleAlignment = taCenter;
  QString Caption;
  TColor TitleColor = clBtnFace;
  QString FontName = "Tahoma";
  int FontSize = 8, FontCharset = DEFAULT_CHARSET;
  TColor FontColor = clBlack;
  bool FontBold = false;
  bool ReadOnly = false;
  int Alignment = taLeftJustify, VerAlignment = vtaCenter;
  TColor BackColor = clWhite;
  bool FixCell = false, WordWrap = false;
  QString Mask;
  bool AutoHeight = false;
  int CellType = ctEdit;
  QString Items;
  QByteArray Picture;
  TColor BiasColor = clBlack;
  int ValueType = vtString;
  EditValues Edit;
  LookValues Look;
  int GraphicHorAlignment = taLeftJustify, GraphicVerAlignment = vtaCenter;
  int ImageIndex = -1, Cursor = 0;
  QString Hint;
  double Increment = 1.0;
  int BrushStyle = bsSolid;
  // Width is what the column shows, BaseWidth what it keeps while hidden. A hidden column 60 wide
  // therefore has Width 0 and BaseWidth 60.
  int Width = 0;
  bool Visible = true;
  int RightEdge = 0, BaseWidth = 0;
  int FilterType = ftAll, Condition1 = fcNone;
  QString Value1;
  bool JoinAnd = false;
  int Condition2 = fcNone;
  QString Value2;
  bool Numeric = false, Top10Largest = false;
  int Top10Count = 0;
  bool Top10ByItems = false;
  QString FieldName;
  bool Group1 = false, Group2 = false;
  QString Tag;
  int FormulaType = ftNone;
  QString ValueChecked, ValueUnChecked;
  bool TrimZero = false;
  QString Name;
  PrintLayoutValues Layout;
  double PhyWidth = 0;
  RecordTailValues Tail;
};

// Builds the title font as stored: a four-byte length and the Latin-1 name, then size, charset,
// colour, a bold byte and three zero bytes. "Tahoma" takes 4 + 6 + 4 + 1 + 4 + 1 + 3 = 23 bytes.
QByteArray FontRecord(const ColumnValues& v) {
  const QByteArray name = v.FontName.toLatin1();
  return LittleEndian(name.size(), 4) + name + LittleEndian(v.FontSize, 4) +
         LittleEndian(v.FontCharset, 1) + LittleEndian(v.FontColor, 4) +
         LittleEndian(v.FontBold ? 1 : 0, 1) + QByteArray(3, '\0');
}

// The block of the record, without its framing length.
std::vector<RecordField> ColumnFields(const ColumnValues& v, const char* tag = "_Col") {
  // The sequence of this list is the sequence in the record. Tests cut a record after a given
  // field, so a field in the wrong place would shift the cut as well as the bytes.
  std::vector<RecordField> f = {
      Tag(tag),
      Byte(ColumnField::TitleAlignment, v.TitleAlignment),
      Text(ColumnField::Caption, v.Caption),
      Int32(ColumnField::TitleColor, v.TitleColor),
      Raw(ColumnField::TitleFont, FontRecord(v)),
      Bool(ColumnField::ReadOnly, v.ReadOnly),
      Byte(ColumnField::Alignment, v.Alignment),
      Byte(ColumnField::VerAlignment, v.VerAlignment),
      Int32(ColumnField::BackColor, v.BackColor),
      Bool(ColumnField::FixCell, v.FixCell),
      Bool(ColumnField::WordWrap, v.WordWrap),
      Text(ColumnField::Mask, v.Mask),
      Bool(ColumnField::AutoHeight, v.AutoHeight),
      Byte(ColumnField::CellType, v.CellType),
      Text(ColumnField::Items, v.Items),
      Blob(ColumnField::Picture, v.Picture),
      Int32(ColumnField::BiasColor, v.BiasColor),
      Byte(ColumnField::ValueType, v.ValueType),
  };
  AppendEditFields(f, v.Edit, ColumnField::Digits);
  // The cursor goes in as its low 16 bits, so -21 is written as 0xFFEB, that is 65515, and the
  // upper half of the field stays zero.
  f.insert(f.end(), {
      Bool(ColumnField::TileGraphic, v.Look.TileGraphic),
      Bool(ColumnField::Stretch, v.Look.Stretch),
      Bool(ColumnField::StretchFine, v.Look.StretchFine),
      Bool(ColumnField::VerticalText, v.Look.VerticalText),
      Byte(ColumnField::BiasDirection, v.Look.BiasDirection),
      Int32(ColumnField::BiasWidth, v.Look.BiasWidth),
      Byte(ColumnField::BiasStyle, v.Look.BiasStyle),
      Int32(ColumnField::TransparentColor, v.Look.TransparentColor),
      Bool(ColumnField::Transparent, v.Look.Transparent),
      Int32(ColumnField::ComboItemHeight, v.Look.ComboItemHeight),
      Byte(ColumnField::GraphicHorAlignment, v.GraphicHorAlignment),
      Byte(ColumnField::GraphicVerAlignment, v.GraphicVerAlignment),
      Int32(ColumnField::TextLMargin, v.Look.TextMargin[0]),
      Int32(ColumnField::TextTMargin, v.Look.TextMargin[1]),
      Int32(ColumnField::TextRMargin, v.Look.TextMargin[2]),
      Int32(ColumnField::TextBMargin, v.Look.TextMargin[3]),
      Int32(ColumnField::GraphicLMargin, v.Look.GraphicMargin[0]),
      Int32(ColumnField::GraphicTMargin, v.Look.GraphicMargin[1]),
      Int32(ColumnField::GraphicRMargin, v.Look.GraphicMargin[2]),
      Int32(ColumnField::GraphicBMargin, v.Look.GraphicMargin[3]),
      Int32(ColumnField::ImageIndex, v.ImageIndex),
      Int32(ColumnField::Cursor, v.Cursor & 0xFFFF),
      Text(ColumnField::Hint, v.Hint),
      Extended(ColumnField::Increment, v.Increment),
      Byte(ColumnField::BrushStyle, v.BrushStyle),
      Int32(ColumnField::Width, v.Width),
      Bool(ColumnField::Visible, v.Visible),
      Int32(ColumnField::RightEdge, v.RightEdge),
      Int32(ColumnField::BaseWidth, v.BaseWidth),
      Int32(ColumnField::FilterType, v.FilterType),
      Int32(ColumnField::FilterCondition1, v.Condition1),
      Text(ColumnField::FilterValue1, v.Value1),
      Bool(ColumnField::FilterJoinAnd, v.JoinAnd),
      Int32(ColumnField::FilterCondition2, v.Condition2),
      Text(ColumnField::FilterValue2, v.Value2),
      Bool(ColumnField::FilterNumeric, v.Numeric),
      Bool(ColumnField::Top10Largest, v.Top10Largest),
      Int32(ColumnField::Top10Count, v.Top10Count),
      Bool(ColumnField::Top10ByItems, v.Top10ByItems),
      Text(ColumnField::FieldName, v.FieldName),
      Bool(ColumnField::GroupFlag1, v.Group1),
      Bool(ColumnField::GroupFlag2, v.Group2),
      Text(ColumnField::CellTag, v.Tag),
      Byte(ColumnField::FormulaType, v.FormulaType),
      Text(ColumnField::ValueChecked, v.ValueChecked),
      Text(ColumnField::ValueUnChecked, v.ValueUnChecked),
      Bool(ColumnField::TrimZero, v.TrimZero),
      Text(ColumnField::Name, v.Name),
  });
  AppendPrintLayoutFields(f, v.Layout, ColumnField::FontAngle);
  f.push_back(Double(ColumnField::PhyWidth, v.PhyWidth));
  AppendTailFields(f, v.Tail, ColumnField::ShowCurrencyLine);
  return f;
}

// The length counts the block without itself: a 100-byte block becomes 104 bytes that start with
// 100. The reader needs it to find the end of the record.
QByteArray Framed(const QByteArray& block) { return LittleEndian(block.size(), 4) + block; }

// Brings a column to the given values through its setters, so that saving it can be compared with
// ColumnFields of the same values. Width and PhyWidth are not passed on; the column has to derive
// them from BaseWidth and Visible.
void Apply(const ColumnValues& v, TQelColumn& c) {
  TQelColumnTitle& title = *c.Title();
  title.SetAlignment(static_cast<TAlignment>(v.TitleAlignment));
  title.SetCaption(v.Caption);
  title.SetColor(v.TitleColor);
  title.Font()->SetName(v.FontName);
  title.Font()->SetSize(v.FontSize);
  title.Font()->SetCharset(v.FontCharset);
  title.Font()->SetColor(v.FontColor);
  title.Font()->SetStyle(v.FontBold ? FontStyleBit(fsBold) : 0);
  // Comes before ApplyLook because a change of the cell type moves the margins; set afterwards, it
  // could overwrite the margins of v.Look.
  c.SetCellType(static_cast<TCellType>(v.CellType));
  c.SetReadOnly(v.ReadOnly);
  c.SetAlignment(static_cast<TAlignment>(v.Alignment));
  c.SetVerAlignment(static_cast<TVerAlignment>(v.VerAlignment));
  c.SetBackColor(v.BackColor);
  c.SetFixCell(v.FixCell);
  c.SetWordWrap(v.WordWrap);
  c.SetMask(v.Mask);
  c.SetAutoHeight(v.AutoHeight);
  c.Items()->SetText(v.Items);
  LoadPicture(v.Picture, c);
  c.SetBiasColor(v.BiasColor);
  c.SetValueType(static_cast<TValueType>(v.ValueType));
  ApplyEdit(v.Edit, c);
  ApplyLook(v.Look, c);
  c.SetGraphicHorAlignment(static_cast<TAlignment>(v.GraphicHorAlignment));
  c.SetGraphicVerAlignment(static_cast<TVerAlignment>(v.GraphicVerAlignment));
  c.SetImageIndex(v.ImageIndex);
  c.SetCursor(static_cast<TCellCursor>(v.Cursor));
  c.SetHint(v.Hint);
  c.SetIncrement(v.Increment);
  c.SetBrushStyle(static_cast<TBrushStyle>(v.BrushStyle));
  c.SetWidth(v.BaseWidth);
  c.SetVisible(v.Visible);
  c.SetRightEdge(v.RightEdge);
  c.SetFilterType(static_cast<TFilterType>(v.FilterType));
  // Neither this call nor the next may disturb the filter type set above: the random records pair
  // a filter type with unrelated conditions and counts and expect them all back.
  c.SetCustomFilter(static_cast<TFilterCondition>(v.Condition1), v.Value1, v.JoinAnd,
                    static_cast<TFilterCondition>(v.Condition2), v.Value2, v.Numeric);
  c.SetTop10Filter(v.Top10Largest, v.Top10Count, v.Top10ByItems);
  c.SetFieldName(v.FieldName);
  c.SetGroupFlags(v.Group1, v.Group2);
  c.SetTag(v.Tag);
  c.SetFormulaType(static_cast<TFormulaType>(v.FormulaType));
  c.SetValueChecked(v.ValueChecked);
  c.SetValueUnChecked(v.ValueUnChecked);
  c.SetTrimZero(v.TrimZero);
  c.SetName(v.Name);
  ApplyPrintLayout(v.Layout, c);
  ApplyTail(v.Tail, c);
}

// Moves fields away from their defaults so that one the writer or reader drops shows up as a
// difference. Visible stays true, which is why Width and BaseWidth are equal.
ColumnValues EveryField() {
  ColumnValues v;
  v.TitleAlignment = taRightJustify;
  v.Caption = QStringLiteral("单价");
  v.TitleColor = clSilver;
  v.FontName = "Arial";
  v.FontSize = 11;
  v.FontCharset = GB2312_CHARSET;
  v.FontColor = clNavy;
  v.FontBold = true;
  v.ReadOnly = v.FixCell = v.WordWrap = v.AutoHeight = true;
  v.Alignment = taCenter;
  v.VerAlignment = vtaBottom;
  v.BackColor = clYellow;
  v.Mask = "000";
  v.CellType = ctCombo;
  v.Items = "a\r\nb\r\n";
  v.Picture = BitmapBytes(3, 1, TPoint{1, 0}, clBlue);
  v.BiasColor = clRed;
  v.ValueType = vtFloat;
  v.Edit.Digits = 3;
  v.Edit.ThousandSeparators = false;
  v.Edit.PasswordChar = '*';
  v.Edit.MaxLength = 12;
  v.Edit.DirectInput = false;
  v.Look.TileGraphic = v.Look.Stretch = v.Look.StretchFine = v.Look.VerticalText = v.Look.Transparent = true;
  v.Look.BiasDirection = bdUp;
  v.Look.BiasWidth = 2;
  v.Look.BiasStyle = psDashDot;
  v.Look.TransparentColor = clLime;
  v.Look.ComboItemHeight = 17;
  v.GraphicHorAlignment = taCenter;
  v.GraphicVerAlignment = vtaTop;
  v.Look.TextMargin[0] = 5;
  v.Look.TextMargin[3] = 6;
  v.Look.GraphicMargin[1] = 7;
  // The largest value of 16 unsigned bits; it must come back as 65535 and not as -1.
  v.Look.GraphicMargin[2] = 65535;
  v.ImageIndex = 2;
  v.Cursor = -21;
  v.Hint = "hint";
  v.Increment = 0.5;
  v.BrushStyle = bsBDiagonal;
  v.Width = v.BaseWidth = 77;
  v.PhyWidth = 77;
  v.RightEdge = 140;
  v.FilterType = ftCustom;
  v.Condition1 = fcBeginsWith;
  v.Value1 = "x";
  v.JoinAnd = true;
  v.Condition2 = fcDoesNotContain;
  v.Value2 = "y";
  v.Numeric = true;
  v.Top10Largest = true;
  v.Top10Count = 10;
  v.Top10ByItems = true;
  v.FieldName = "PRICE";
  v.Group1 = v.Group2 = true;
  v.Tag = "t";
  v.FormulaType = ftAvg;
  v.ValueChecked = "1";
  v.ValueUnChecked = "0";
  v.TrimZero = true;
  v.Name = "Price";
  v.Layout.FontAngle = 30;
  v.Layout.ShrinkToFit = true;
  v.Layout.Printable = v.Layout.PrintCurrencyLine = v.Tail.ShowCurrencyLine = false;
  v.Layout.VerticalTextSpace = 4;
  v.Tail.DropDownCount = 9;
  v.Tail.CharCase = ecUpperCase;
  v.Tail.Modul = 3;
  v.Tail.Ratio = 3.0;
  v.Tail.Typ = bcCode39;
  v.Tail.Checksum = true;
  v.Tail.Method = csmNone;
  v.Tail.Angle = 180;
  v.Tail.BarColor = clAqua;
  v.Tail.BarColorBar = clMaroon;
  v.Tail.ShowText = false;
  return v;
}

// The seed is set first and the draws follow in a fixed order, so one seed gives the same values
// on every call. Tests depend on that when they call it again with the same seed to get their
// expectation. Adding a draw in the middle changes what the later fields receive.
ColumnValues RandomValues(std::uint32_t seed) {
  SetRandSeed(seed);
  const auto flip = [] { return Random(2) == 1; };
  // Random(n) gives 0 to n - 1, hence the + 1 here and in the enumeration draws below: text(3)
  // yields anything from no letter up to three.
  const auto text = [](int max) {
    QString s;
    for (int i = Random(max + 1); i > 0; --i) s += QChar('a' + Random(26));
    return s;
  };
  ColumnValues v;
  v.TitleAlignment = Random(3);
  v.Caption = text(6);
  v.TitleColor = Random(0x1000000);
  v.FontSize = 6 + Random(20);
  v.FontBold = flip();
  v.ReadOnly = flip();
  v.Alignment = Random(3);
  v.VerAlignment = Random(3);
  v.BackColor = Random(0x1000000);
  v.WordWrap = flip();
  v.Mask = text(3);
  v.CellType = Random(ctMemo + 1);
  v.Items = flip() ? QString("x\r\n") : QString();
  v.ValueType = Random(vtBarCode + 1);
  v.Edit.Digits = Random(8);
  v.Look.BiasWidth = 1 + Random(3);  // a diagonal is at most 3 pixels wide
  v.Look.BiasStyle = Random(psInsideFrame + 1);
  for (int i = 0; i < 4; ++i) {
    v.Look.TextMargin[i] = Random(50);
    v.Look.GraphicMargin[i] = Random(50);
  }
  v.Cursor = -Random(22);
  // Sixteenths are exact in binary, so the value survives the conversion to the stored extended
  // format and back. The largest is 63 / 16 = 3.9375.
  v.Increment = Random(64) / 16.0;
  v.BrushStyle = Random(bsDiagCross + 1);
  v.BaseWidth = 10 + Random(200);
  v.Visible = flip();
  // A hidden column is stored with width 0 beside its kept base width; the physical width follows
  // the base width in both cases.
  v.Width = v.Visible ? v.BaseWidth : 0;
  v.PhyWidth = v.BaseWidth;
  v.FilterType = Random(ftByText + 1);
  v.Condition1 = Random(fcDoesNotContain + 1);
  v.Value1 = text(3) + "v";
  v.Condition2 = Random(fcDoesNotContain + 1);
  v.Value2 = text(3) + "w";
  v.Top10Count = Random(50);
  v.Tag = text(3) + "t";
  v.FormulaType = Random(ftAvg + 1);
  v.ValueChecked = text(2);
  v.Name = text(4) + "n";
  v.Layout.FontAngle = Random(360);
  v.Tail.DropDownCount = Random(30);
  v.Tail.CharCase = Random(3);
  v.Tail.Typ = Random(BarcodeTypeCount);
  v.Tail.Ratio = 2 + Random(4) / 4.0;
  v.Tail.ShowText = flip();
  return v;
}

QByteArray Save(const TQelColumn& column) {
  TMemoryStream stream;
  column.SaveToStream(&stream);
  return stream.ToByteArray();
}

void Load(TQelColumn& column, const QByteArray& bytes) {
  TMemoryStream stream;
  stream.WriteBuffer(bytes.constData(), bytes.size());
  // Writing leaves the position behind the bytes, and loading starts at the current position, so
  // the stream is rewound in between.
  stream.SetPosition(0);
  column.LoadFromStream(&stream);
}

// Gives an empty string when the saved bytes match. The framing is checked first: the leading
// number must equal the remaining size, so 104 bytes have to start with 100. The block behind it
// is then compared with the fields, and the first difference becomes the message.
std::string Diff(const QByteArray& framed, const std::vector<RecordField>& fields) {
  if (framed.size() < 4) return "no framing";
  if (framed.left(4) != LittleEndian(framed.size() - 4, 4)) return "framing length";
  return FirstDifference(framed.mid(4), fields).toStdString();
}

// ---------------------------------------------------------------------------------------------
// Exact bytes and round trips

TEST(ColumnStream, DefaultColumn) {
  ColumnTestGrid grid(2, 2);
  EXPECT_EQ(Diff(Save(*grid.Columns(1)), ColumnFields(ColumnValues())), "");
}

TEST(ColumnStream, EveryFieldWrittenAndReadBack) {
  const ColumnValues v = EveryField();
  ColumnTestGrid grid(2, 2);
  Apply(v, *grid.Columns(1));
  // The input is encoded from the expected values and not taken from Save, so an error that writer
  // and reader share cannot cancel itself out.
  const QByteArray bytes = Framed(Encode(ColumnFields(v)));
  ASSERT_EQ(Diff(Save(*grid.Columns(1)), ColumnFields(v)), "");

  ColumnTestGrid other(2, 2);
  TQelColumn& copy = *other.Columns(1);
  Load(copy, bytes);
  EXPECT_EQ(Diff(Save(copy), ColumnFields(v)), "");
  EXPECT_EQ(copy.Name(), "Price");
  EXPECT_EQ(copy.Graphic()->Width(), 3);
  EXPECT_EQ(copy.Items()->Count(), 2);
}

TEST(ColumnStream, SeededRandomColumnsRoundTrip) {
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    const ColumnValues v = RandomValues(seed);
    ColumnTestGrid grid(2, 2);
    Apply(v, *grid.Columns(1));
    ASSERT_EQ(Diff(Save(*grid.Columns(1)), ColumnFields(v)), "");
    ColumnTestGrid other(2, 2);
    Load(*other.Columns(1), Framed(Encode(ColumnFields(v))));
    EXPECT_EQ(Diff(Save(*other.Columns(1)), ColumnFields(v)), "");
  }
}

TEST(ColumnStream, ExtendedBytesSurviveARewrite) {
  ColumnTestGrid grid(2, 2);
  std::vector<RecordField> fields = ColumnFields(EveryField());
  // These ten bytes go into the record as they are and must come out unchanged. A double keeps 53
  // bits of the mantissa where the extended format has 64, so a column that held just the double
  // could return different bytes.
  const QByteArray tenth = QByteArray::fromHex("cdccccccccccccccfb3f");
  for (RecordField& f : fields)
    if (f.No == ColumnField::Increment) f = ExtendedBytes(ColumnField::Increment, tenth);
  Load(*grid.Columns(1), Framed(Encode(fields)));
  EXPECT_EQ(Diff(Save(*grid.Columns(1)), fields), "");
}

// ---------------------------------------------------------------------------------------------
// Older records

// A record that ends after a field leaves every later field as the column had it, but for the
// physical width: it follows the width the record set.
TEST(ColumnStream, ShortBlocksKeepTheMissingFields) {
  const ColumnValues stored = EveryField();
  // The column's earlier state is drawn independently of the record, so that fields kept by the
  // column can be told from fields read from the record.
  const ColumnValues before = RandomValues(11);
  namespace F = ColumnField;
  // Each number is the last field of a shortened record. Stopping after BaseWidth gives a record
  // with width 77 but no filter, name or barcode fields, and the expected physical width is then
  // 77 as well.
  for (int lastNo : {F::BaseWidth, F::FilterType, F::FilterNumeric, F::Top10ByItems, F::FieldName,
                     F::CellTag, F::FormulaType, F::ValueUnChecked, F::Name, F::PhyWidth,
                     F::CharCase}) {
    SCOPED_TRACE(lastNo);
    ColumnTestGrid grid(2, 2);
    TQelColumn& column = *grid.Columns(1);
    Apply(before, column);
    Load(column, Framed(Encode(ColumnFields(stored), lastNo)));
    std::vector<RecordField> expected = Splice(ColumnFields(stored), ColumnFields(before), lastNo);
    // The physical width follows the width the record set, in pixels here.
    for (RecordField& f : expected)
      if (f.No == ColumnField::PhyWidth && lastNo < f.No)
        f = Double(ColumnField::PhyWidth, stored.BaseWidth);
    EXPECT_EQ(Diff(Save(column), expected), "");
  }
}

TEST(ColumnStream, OldestTagHoldsTheTagAsANumber) {
  ColumnTestGrid grid(2, 2);
  // A record with this tag keeps the cell tag as a 32-bit number, which the column turns into
  // text. The check of the formula type helps to show that the reader goes on at the right byte,
  // since that field comes straight after.
  std::vector<RecordField> fields = ColumnFields(ColumnValues(), "QCol");
  for (RecordField& f : fields)
    if (f.No == ColumnField::CellTag) f = Int32(ColumnField::CellTag, 42);
  Load(*grid.Columns(1), Framed(Encode(fields)));
  EXPECT_EQ(grid.Columns(1)->Tag(), "42");
  EXPECT_EQ(grid.Columns(1)->FormulaType(), ftNone);
}

TEST(ColumnStream, OldSystemFontBecomesArial) {
  // Arial and Tahoma are there to prove that the replacement touches just the one name.
  for (const char* name : {"MS Sans Serif", "Arial", "Tahoma"}) {
    ColumnTestGrid grid(2, 2);
    ColumnValues v;
    v.FontName = name;
    Load(*grid.Columns(1), Framed(Encode(ColumnFields(v))));
    EXPECT_EQ(grid.Columns(1)->Title()->Font()->Name(),
              QString(name) == "MS Sans Serif" ? QString("Arial") : QString(name));
  }
}

TEST(ColumnStream, PhysicalWidthOfOlderDocuments) {
  ColumnValues v;
  v.Width = v.BaseWidth = 80;
  // Differs from the width so that the two can be told apart: in a document of version 11 the
  // column drops 21.5 and takes the width 80, in version 12 it keeps 21.5.
  v.PhyWidth = 21.5;
  for (int version : {11, 12}) {
    ColumnTestGrid grid(2, 2);
    grid.LoadingFlag = true;
    grid.VersionValue = version;
    Load(*grid.Columns(1), Framed(Encode(ColumnFields(v))));
    EXPECT_EQ(grid.Columns(1)->PhyWidth(), version == 11 ? 80 : 21.5);
  }
}

TEST(ColumnStream, HiddenColumnStaysHidden) {
  ColumnValues v;
  v.BaseWidth = 60;
  v.PhyWidth = 60;
  // v.Width is still 0 here, as a hidden column is stored; 60 survives in the base width and
  // returns when the column is shown.
  v.Visible = false;
  ColumnTestGrid grid(2, 2);
  TQelColumn& column = *grid.Columns(1);
  Load(column, Framed(Encode(ColumnFields(v))));
  EXPECT_FALSE(column.Visible());
  EXPECT_EQ(column.Width(), 0);
  column.SetVisible(true);
  EXPECT_EQ(column.Width(), 60);
}

// ---------------------------------------------------------------------------------------------
// Framing and damage

TEST(ColumnStream, ReaderEndsBehindTheRecordWhateverItHolds) {
  ColumnTestGrid grid(2, 2);
  // Stops in the middle of the field list and adds eleven zero bytes inside the frame. The reader
  // has to end at the framed length, whatever it made of these bytes.
  const QByteArray first = Framed(Encode(ColumnFields(EveryField()), ColumnField::Top10Largest) + QByteArray(11, '\0'));
  const QByteArray unknown = Framed(QByteArray("XCol") + QByteArray(40, '\x7'));
  const QByteArray empty = LittleEndian(0, 4);
  // A length of zero or below has no block, so the reader moves on by the four length bytes alone.
  // Taking -8 at its word would put it back before the record.
  const QByteArray negative = LittleEndian(-8, 4);
  const QByteArray last = Framed(Encode(ColumnFields(RandomValues(3))));
  TMemoryStream stream;
  const QByteArray all = first + unknown + empty + negative + last;
  stream.WriteBuffer(all.constData(), all.size());
  stream.SetPosition(0);
  const std::int64_t ends[] = {first.size(), first.size() + unknown.size(),
                               first.size() + unknown.size() + 4, first.size() + unknown.size() + 8,
                               all.size()};
  // One column reads the five records in turn. The last is complete, so its values are what
  // remains.
  for (std::int64_t end : ends) {
    grid.Columns(1)->LoadFromStream(&stream);
    EXPECT_EQ(stream.Position(), end);
  }
  EXPECT_EQ(Diff(Save(*grid.Columns(1)), ColumnFields(RandomValues(3))), "");
}

// A damaged record raises a read error before anything of it reaches the column.
TEST(ColumnStream, DamagedRecordsRaiseAndLeaveTheColumn) {
  struct Damage {
    const char* name;
    RecordField replacement;
  };
  namespace F = ColumnField;
  // The damaged text claims a count of 1073741824, far more than the block holds. Infinity and NaN
  // can be read as doubles without trouble, so they need a check of their own. NaN fails every
  // ordered comparison, and a range test that asks for too small or too large would let it pass.
  const Damage damages[] = {
      {"cell type out of range", Byte(F::CellType, 200)},
      {"text count past the block", Int32(F::Hint, 1 << 30)},
      {"unreadable picture", Blob(F::Picture, "BM not a bitmap at all")},
      {"infinite physical width", Double(F::PhyWidth, std::numeric_limits<double>::infinity())},
      {"physical width that is no number",
       Double(F::PhyWidth, std::numeric_limits<double>::quiet_NaN())},
      {"barcode type out of range", Int32(F::BarCodeTyp, 99)},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    // Damage must be refused while a document is loading too, not just for a record read on its
    // own.
    for (bool loading : {false, true}) {
      // The undamaged fields come from another set of values than the column holds, so a partial
      // load would alter the saved bytes.
      std::vector<RecordField> fields = ColumnFields(RandomValues(4));
      for (RecordField& f : fields)
        if (f.No == d.replacement.No) f = d.replacement;
      ColumnTestGrid grid(2, 2);
      grid.LoadingFlag = loading;
      Apply(EveryField(), *grid.Columns(1));
      const QByteArray before = Save(*grid.Columns(1));
      EXPECT_THROW(Load(*grid.Columns(1), Framed(Encode(fields))), EReadError);
      EXPECT_EQ(Save(*grid.Columns(1)), before);
    }
  }
}

TEST(ColumnStream, DamagedFramingRaises) {
  // The cases are a length of 500 with four bytes behind it, a length cut off after two bytes, and
  // a full record that claims 5000. The second needs its size argument because the literal
  // contains a zero byte, where the string would otherwise end.
  for (const QByteArray& bytes : {LittleEndian(500, 4) + QByteArray("_Col"),
                                  QByteArray("\x05\x00", 2),
                                  LittleEndian(5000, 4) + Encode(ColumnFields(ColumnValues()))}) {
    ColumnTestGrid grid(2, 2);
    Apply(EveryField(), *grid.Columns(1));
    const QByteArray before = Save(*grid.Columns(1));
    EXPECT_THROW(Load(*grid.Columns(1), bytes), EReadError);
    EXPECT_EQ(Save(*grid.Columns(1)), before);
  }
}

TEST(ColumnStream, PngPictureComesBack) {
  TPngImage png;
  png.SetImage(QImage(3, 2, QImage::Format_ARGB32));
  TMemoryStream bytes;
  png.SaveToStream(&bytes);
  ColumnValues v;
  // The record holds the picture in its own file format, so the same PNG bytes must be written
  // again; converting to a bitmap on load would fail the last check.
  v.Picture = bytes.ToByteArray();
  ColumnTestGrid grid(2, 2);
  Load(*grid.Columns(1), Framed(Encode(ColumnFields(v))));
  EXPECT_EQ(grid.Columns(1)->Graphic()->Width(), 3);
  EXPECT_EQ(Diff(Save(*grid.Columns(1)), ColumnFields(v)), "");
}

}  // namespace
}  // namespace qel::testing
