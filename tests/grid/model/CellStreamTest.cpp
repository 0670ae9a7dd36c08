// The stored cell record: exact bytes, round trips, older and shorter records, damage.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <cstring>
#include <limits>
#include <functional>

#include "CellStreamTable.h"
#include "SharedRecordValues.h"
#include "ColumnTestGrid.h"
#include "grid/model/CellInfo.h"
#include "grid/model/CellRecord.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Picture.h"

namespace qel::testing {
namespace {

// Every attribute a cell record stores, at the values of a cell without attribute record in a
// column with its defaults.
struct CellValues {
  // Texts, picture and rich text are held as the record stores them; an empty one is written as a
  // count of zero. CellFields turns a set of values into the expected record and Apply sets the
  // same values on a cell, so a new attribute has to be added to both.
  QString Text, LeftText, RightText, Name, Tag, Mask, Items;
  QByteArray Picture;
  QString FontName;  // empty: the cell follows the grid's font
  // Used only when FontName is set; otherwise CellFields takes size, charset and colour from the
  // grid's font.
  int FontSize = 0, Charset = 1;
  TColor FontColor = clBlack;
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
  bool ReadOnly = false;
  int Alignment = taLeftJustify, VerAlignment = vtaCenter;
  TColor BackColor = clWhite;
  int Rows = 1, Cols = 1;
  bool FixCell = false, WordWrap = false, AutoHeight = false;
  int CellType = ctEdit, GraphicHorAlignment = taLeftJustify;
  TColor BiasColor = clBlack;
  bool Checked = false;
  bool TopLine = true, LeftLine = true, RightLine = true, BottomLine = true;
  int ValueType = vtString;
  EditValues Edit;
  bool Frame[4] = {};  // left, top, right, bottom
  int FrameWidth[4] = {1, 1, 1, 1};
  TColor FrameColor[4] = {};  // left, top, right, bottom
  int FrameStyle[4] = {};
  LookValues Look;
  int GraphicVerAlignment = vtaCenter;
  int ImageIndex = -1;
  int Cursor = 0;
  QString Hint;
  int ItemIndex = -1;
  double Increment = 1.0;
  QByteArray Rich;
  double Formula = 0;
  int BrushStyle = bsSolid;
  bool IsNumber = false;
  QString ValueChecked, ValueUnChecked, FieldName;
  bool TrimZero = false;
  PrintLayoutValues Layout;
  int TabNextRow = -1, TabNextCol = -1;
  RecordTailValues Tail;
  TCurrencyFormat Currency;  // the cell's own; written only where it has a symbol
};

// Same order as the Frame arrays of CellValues, so one index serves both.
constexpr TCellSide kSides[4] = {csLeft, csTop, csRight, csBottom};

// The record of a cell with these values in grid (the grid answers the font of a cell without
// its own, and the sizes).
std::vector<RecordField> CellFields(const CellValues& v, bool withRecord, ColumnTestGrid& grid) {
  const TFont& gridFont = grid.GridFont;
  // The four style flags do not follow the grid's font: without a font of its own the cell writes
  // them as false, whatever the grid uses.
  const bool ownFont = !v.FontName.isEmpty();
  // The position of an entry in this vector equals its field number. Tests replace single fields
  // by indexing with the CellField number, so an entry left out or moved here makes them overwrite
  // the wrong one.
  std::vector<RecordField> f = {
      Tag(withRecord ? "Cell" : "Cel_"),
      Text(CellField::Text, v.Text),
      Text(CellField::LeftText, v.LeftText),
      Text(CellField::RightText, v.RightText),
      Text(CellField::Name, v.Name),
      Text(CellField::CellTag, v.Tag),
      Text(CellField::Mask, v.Mask),
      Text(CellField::Items, v.Items),
      Blob(CellField::Picture, v.Picture),
      Text(CellField::FontName, v.FontName),
      Int32(CellField::FontSize, ownFont ? v.FontSize : gridFont.Size()),
      Byte(CellField::FontCharset, ownFont ? v.Charset : gridFont.Charset()),
      Int32(CellField::FontColor, ownFont ? v.FontColor : gridFont.Color()),
      Bool(CellField::FontBold, ownFont ? v.Bold : false),
      Bool(CellField::FontItalic, ownFont ? v.Italic : false),
      Bool(CellField::FontUnderline, ownFont ? v.Underline : false),
      Bool(CellField::FontStrikeOut, ownFont ? v.StrikeOut : false),
      Bool(CellField::ReadOnly, v.ReadOnly),
      Byte(CellField::Alignment, v.Alignment),
      Byte(CellField::VerAlignment, v.VerAlignment),
      Int32(CellField::BackColor, v.BackColor),
      Int32(CellField::Rows, v.Rows),
      Int32(CellField::Cols, v.Cols),
      Bool(CellField::FixCell, v.FixCell),
      Bool(CellField::WordWrap, v.WordWrap),
      Bool(CellField::AutoHeight, v.AutoHeight),
      Byte(CellField::CellType, v.CellType),
      Byte(CellField::GraphicHorAlignment, v.GraphicHorAlignment),
      Int32(CellField::BiasColor, v.BiasColor),
      Bool(CellField::Checked, v.Checked),
      Bool(CellField::TopLine, v.TopLine),
      Bool(CellField::LeftLine, v.LeftLine),
      Bool(CellField::RightLine, v.RightLine),
      Bool(CellField::BottomLine, v.BottomLine),
      Byte(CellField::ValueType, v.ValueType),
  };
  // A helper appends this group, numbered from Digits on; the position of LeftFrame, which
  // follows, relies on the helper adding exactly the fields in between.
  AppendEditFields(f, v.Edit, CellField::Digits);
  // Frame switches, widths and styles run left, top, right, bottom, but the colours run left,
  // right, top, bottom, which is why FrameColor[2] comes before FrameColor[1]. Ctl3D is written as
  // false for every cell; a test that wants it replaces the entry. Column width and row height
  // come from the grid, not from the values.
  f.insert(f.end(), {
      Bool(CellField::LeftFrame, v.Frame[0]),
      Bool(CellField::TopFrame, v.Frame[1]),
      Bool(CellField::RightFrame, v.Frame[2]),
      Bool(CellField::BottomFrame, v.Frame[3]),
      Bool(CellField::TileGraphic, v.Look.TileGraphic),
      Bool(CellField::Stretch, v.Look.Stretch),
      Bool(CellField::StretchFine, v.Look.StretchFine),
      Bool(CellField::VerticalText, v.Look.VerticalText),
      Int32(CellField::LeftFrameWidth, v.FrameWidth[0]),
      Int32(CellField::TopFrameWidth, v.FrameWidth[1]),
      Int32(CellField::RightFrameWidth, v.FrameWidth[2]),
      Int32(CellField::BottomFrameWidth, v.FrameWidth[3]),
      Int32(CellField::LeftFrameColor, v.FrameColor[0]),
      Int32(CellField::RightFrameColor, v.FrameColor[2]),
      Int32(CellField::TopFrameColor, v.FrameColor[1]),
      Int32(CellField::BottomFrameColor, v.FrameColor[3]),
      Byte(CellField::LeftFrameStyle, v.FrameStyle[0]),
      Byte(CellField::TopFrameStyle, v.FrameStyle[1]),
      Byte(CellField::RightFrameStyle, v.FrameStyle[2]),
      Byte(CellField::BottomFrameStyle, v.FrameStyle[3]),
      Byte(CellField::BiasDirection, v.Look.BiasDirection),
      Int32(CellField::BiasWidth, v.Look.BiasWidth),
      Byte(CellField::BiasStyle, v.Look.BiasStyle),
      Int32(CellField::TransparentColor, v.Look.TransparentColor),
      Bool(CellField::Transparent, v.Look.Transparent),
      Int32(CellField::ColWidth, grid.ColWidthValue),
      Int32(CellField::RowHeight, grid.RowHeightValue),
      Int32(CellField::ComboItemHeight, v.Look.ComboItemHeight),
      Byte(CellField::GraphicVerAlignment, v.GraphicVerAlignment),
      Int32(CellField::GraphicLMargin, v.Look.GraphicMargin[0]),
      Int32(CellField::GraphicTMargin, v.Look.GraphicMargin[1]),
      Int32(CellField::GraphicRMargin, v.Look.GraphicMargin[2]),
      Int32(CellField::GraphicBMargin, v.Look.GraphicMargin[3]),
      Int32(CellField::TextLMargin, v.Look.TextMargin[0]),
      Int32(CellField::TextTMargin, v.Look.TextMargin[1]),
      Int32(CellField::TextRMargin, v.Look.TextMargin[2]),
      Int32(CellField::TextBMargin, v.Look.TextMargin[3]),
      Int32(CellField::ImageIndex, v.ImageIndex),
      Bool(CellField::Ctl3D, false),
      Int16(CellField::Cursor, v.Cursor),
      Text(CellField::Hint, v.Hint),
      Int32(CellField::ItemIndex, v.ItemIndex),
      Extended(CellField::Increment, v.Increment),
      Blob(CellField::RichText, v.Rich),
      Extended(CellField::FormulaValue, v.Formula),
      Byte(CellField::BrushStyle, v.BrushStyle),
      Bool(CellField::IsNumber, v.IsNumber),
      Text(CellField::ValueChecked, v.ValueChecked),
      Text(CellField::ValueUnChecked, v.ValueUnChecked),
      Text(CellField::FieldName, v.FieldName),
      Bool(CellField::TrimZero, v.TrimZero),
  });
  AppendPrintLayoutFields(f, v.Layout, CellField::FontAngle);
  // Physical sizes too belong to the grid, so the same values give other bytes in a grid of other
  // sizes.
  f.insert(f.end(), {
      Double(CellField::PhyColWidth, grid.PhyColWidthValue),
      Double(CellField::PhyRowHeight, grid.PhyRowHeightValue),
      Int32(CellField::TabNextRow, v.TabNextRow),
      Int32(CellField::TabNextCol, v.TabNextCol),
  });
  AppendTailFields(f, v.Tail, CellField::ShowCurrencyLine);
  // An empty symbol means no currency, whatever the forms say, and the record then ends with the
  // tail fields. For a cell without attribute record these three fields are left out as well.
  if (withRecord && !v.Currency.Symbol.isEmpty()) {
    f.insert(f.end(), {
        Text(CellField::CurrencySymbol, v.Currency.Symbol),
        Byte(CellField::CurrencyPositiveForm, v.Currency.PositiveForm),
        Byte(CellField::CurrencyNegativeForm, v.Currency.NegativeForm),
    });
  }
  return f;
}

// Gives a cell these values through its setters.
void Apply(const CellValues& v, TCellInfo& c) {
  // Forces an attribute record, so the cell saves with the tag Cell even if all values match the
  // defaults. The expected table therefore has to be built with withRecord set.
  c.CheckNil();
  c.SetCellType(static_cast<TCellType>(v.CellType));
  c.SetValueType(static_cast<TValueType>(v.ValueType));
  c.SetText(v.Text);
  // Values carry either a main text or side texts, since a side text replaces the main one.
  // Setting empty side texts after the main text must leave that text in place.
  c.SetLeftText(v.LeftText);
  c.SetRightText(v.RightText);
  c.SetName(v.Name);
  c.SetTag(v.Tag);
  c.SetMask(v.Mask);
  if (!v.Items.isEmpty()) c.Items()->SetText(v.Items);
  LoadPicture(v.Picture, c);
  if (!v.FontName.isEmpty()) {
    // Font() hands out a font of the cell's own, so it is called only for values with a font name;
    // the others keep following the grid.
    TFont* font = c.Font();
    font->SetName(v.FontName);
    font->SetSize(v.FontSize);
    font->SetCharset(v.Charset);
    font->SetColor(v.FontColor);
    font->SetStyle((v.Bold ? FontStyleBit(fsBold) : 0) | (v.Italic ? FontStyleBit(fsItalic) : 0) |
                   (v.Underline ? FontStyleBit(fsUnderline) : 0) |
                   (v.StrikeOut ? FontStyleBit(fsStrikeOut) : 0));
  }
  c.SetReadOnly(v.ReadOnly);
  c.SetAlignment(static_cast<TAlignment>(v.Alignment));
  c.SetVerAlignment(static_cast<TVerAlignment>(v.VerAlignment));
  c.SetBackColor(v.BackColor);
  // Spans are limited to the grid, so the values must fit at the cell's position, or the saved
  // record differs from the expected one.
  c.SetRows(v.Rows);
  c.SetCols(v.Cols);
  c.SetFixCell(v.FixCell);
  c.SetWordWrap(v.WordWrap);
  c.SetAutoHeight(v.AutoHeight);
  c.SetGraphicHorAlignment(static_cast<TAlignment>(v.GraphicHorAlignment));
  c.SetBiasColor(v.BiasColor);
  c.SetChecked(v.Checked);
  c.SetTopLine(v.TopLine);
  c.SetLeftLine(v.LeftLine);
  c.SetRightLine(v.RightLine);
  c.SetBottomLine(v.BottomLine);
  ApplyEdit(v.Edit, c);
  for (int i = 0; i < 4; ++i) {
    c.SetFrame(kSides[i], v.Frame[i]);
    c.SetFrameWidth(kSides[i], v.FrameWidth[i]);
    c.SetFrameColor(kSides[i], v.FrameColor[i]);
    c.SetFrameStyle(kSides[i], static_cast<TPenStyle>(v.FrameStyle[i]));
  }
  ApplyLook(v.Look, c);
  c.SetGraphicVerAlignment(static_cast<TVerAlignment>(v.GraphicVerAlignment));
  c.SetImageIndex(v.ImageIndex);
  c.SetCursor(v.Cursor);
  c.SetHint(v.Hint);
  c.SetItemIndex(v.ItemIndex);
  c.SetIncrement(v.Increment);
  if (!v.Rich.isEmpty()) {
    // The bytes go into the stream directly, without a control in between, so they are stored
    // exactly as given.
    TMemoryStream* rich = c.NeedRichTextStream();
    rich->WriteBuffer(v.Rich.constData(), v.Rich.size());
  }
  c.SetFormulaValue(Variant(v.Formula));
  c.SetBrushStyle(static_cast<TBrushStyle>(v.BrushStyle));
  c.SetNumber(v.IsNumber);
  c.SetValueChecked(v.ValueChecked);
  c.SetValueUnChecked(v.ValueUnChecked);
  c.SetFieldName(v.FieldName);
  c.SetTrimZero(v.TrimZero);
  ApplyPrintLayout(v.Layout, c);
  c.SetTabNextRow(v.TabNextRow);
  c.SetTabNextCol(v.TabNextCol);
  ApplyTail(v.Tail, c);
  // Throws for a form or a symbol out of bounds, so the values passed in must be valid ones.
  c.SetCurrencyFormat(v.Currency);
}

QByteArray DataFile(const QString& name) {
  QFile file(QStringLiteral(QEL_TEST_DATA "/") + name);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
  return file.readAll();
}

QByteArray SmallBitmapBytes() { return BitmapBytes(2, 2, TPoint{0, 0}, clRed); }

// A cell with every field away from its default.
CellValues EveryField() {
  CellValues v;
  // Side texts replace the main text, so this cell has none.
  v.Text = "12";
  v.Name = "Total";
  v.Tag = "tag";
  v.Mask = "999";
  v.Items = "one\r\ntwo\r\n";
  v.Picture = SmallBitmapBytes();
  v.FontName = "Arial";
  v.FontSize = 12;
  v.Charset = GB2312_CHARSET;
  v.FontColor = clRed;
  v.Bold = v.Underline = true;
  v.ReadOnly = true;
  v.Alignment = taCenter;
  v.VerAlignment = vtaBottom;
  v.BackColor = clYellow;
  v.Rows = v.Cols = 2;
  v.FixCell = v.WordWrap = v.AutoHeight = true;
  v.CellType = ctSpinEdit;
  v.GraphicHorAlignment = taRightJustify;
  v.BiasColor = clGreen;
  v.Checked = true;
  v.TopLine = v.RightLine = false;
  v.ValueType = vtInteger;
  v.Edit.Digits = 4;
  v.Edit.ThousandSeparators = false;
  v.Edit.PasswordChar = '*';
  v.Edit.MaxLength = 9;
  v.Edit.DirectInput = false;
  // The right frame stays off although its colour and style are set below: they have to be stored
  // even for a side without a frame.
  v.Frame[0] = v.Frame[1] = v.Frame[3] = true;
  v.Look.TileGraphic = v.Look.Stretch = v.Look.StretchFine = v.Look.VerticalText = true;
  v.FrameWidth[0] = 2;
  v.FrameWidth[1] = 3;
  v.FrameWidth[3] = 2;
  v.FrameColor[0] = clBlue;
  v.FrameColor[1] = clMaroon;
  v.FrameColor[2] = clOlive;
  v.FrameColor[3] = clTeal;
  v.FrameStyle[0] = psDash;
  v.FrameStyle[1] = psDot;
  v.FrameStyle[2] = psDashDot;
  v.FrameStyle[3] = psDashDotDot;
  v.Look.BiasDirection = bdUp;
  v.Look.BiasWidth = 2;
  v.Look.BiasStyle = psDot;
  v.Look.TransparentColor = clFuchsia;
  v.Look.Transparent = true;
  v.Look.ComboItemHeight = 18;
  v.GraphicVerAlignment = vtaTop;
  // Two margins of each group change, left and bottom for the graphic, top and right for the text,
  // so swapped sides show up in the bytes.
  v.Look.GraphicMargin[0] = 7;
  v.Look.GraphicMargin[3] = 8;
  v.Look.TextMargin[1] = 9;
  v.Look.TextMargin[2] = 10;
  v.ImageIndex = 3;
  // Negative, so the sign has to survive the two stored bytes.
  v.Cursor = -21;
  v.Hint = "hint";
  v.ItemIndex = 1;
  // 0.5 and the formula's 3.25 are exact in binary, so the expected extended bytes follow from the
  // double without rounding.
  v.Increment = 0.5;
  v.Rich = "{\\rtf1 rich}";
  v.Formula = 3.25;
  v.BrushStyle = bsCross;
  v.IsNumber = true;
  v.ValueChecked = "Y";
  v.ValueUnChecked = "N";
  v.FieldName = "F1";
  v.TrimZero = true;
  v.Layout.FontAngle = 45;
  v.Layout.ShrinkToFit = true;
  v.Layout.Printable = v.Layout.PrintCurrencyLine = false;
  v.Layout.VerticalTextSpace = 6;
  v.TabNextRow = 3;
  v.TabNextCol = 2;
  v.Tail.ShowCurrencyLine = false;
  v.Tail.DropDownCount = 11;
  v.Tail.CharCase = ecLowerCase;
  v.Tail.Modul = 2;
  v.Tail.Ratio = 2.5;
  v.Tail.Typ = bcCode128;
  v.Tail.Checksum = true;
  v.Tail.Method = csmNone;
  v.Tail.Angle = 90;
  v.Tail.BarColor = clSilver;
  v.Tail.BarColorBar = clNavy;
  v.Tail.ShowText = false;
  // 3 is still accepted as a positive form while 4 throws; for the negative form 16 is refused.
  v.Currency = {"CHF", 3, 12};
  return v;
}

// Values drawn from a seed: texts, choices and numbers across their ranges.
CellValues RandomValues(std::uint32_t seed) {
  // Each draw moves the generator on, so a draw added or moved here changes the values after it
  // for every seed.
  SetRandSeed(seed);
  const auto flip = [] { return Random(2) == 1; };
  const auto text = [](int max) {
    QString s;
    // The length is 0..max. About a third of the characters come from the 200 code points at
    // 0x4E00, the rest from a..z. Each is one UTF-16 unit, so a currency symbol of three stays
    // inside the limit of ten.
    for (int i = Random(max + 1); i > 0; --i)
      s += QChar(Random(3) == 0 ? 0x4E00 + Random(200) : 'a' + Random(26));
    return s;
  };
  // Spans stay at 1 x 1, and name, items, picture, rich text and value type keep their defaults;
  // EveryField covers those.
  CellValues v;
  // A cell shows either its text or its side texts.
  if (flip()) {
    v.Text = text(8);
  } else {
    v.LeftText = text(3);
    v.RightText = text(3);
  }
  v.Tag = text(4);
  v.Mask = text(4);
  v.Hint = text(5);
  v.ValueChecked = text(2);
  v.ValueUnChecked = text(2);
  // The font values below are drawn either way, which keeps the sequence the same; without a name
  // neither Apply nor CellFields uses them.
  v.FontName = flip() ? QString("Tahoma") : QString();
  v.FontSize = 6 + Random(20);
  v.Charset = Random(256);
  v.FontColor = Random(0x1000000);
  v.Bold = flip();
  v.Italic = flip();
  v.Underline = flip();
  v.StrikeOut = flip();
  v.ReadOnly = flip();
  v.Alignment = Random(3);
  v.VerAlignment = Random(3);
  v.BackColor = Random(0x1000000);
  v.FixCell = flip();
  v.WordWrap = flip();
  v.AutoHeight = flip();
  v.CellType = std::vector<int>{ctEdit, ctCombo,    ctButton,    ctCheckBox,
                                ctDate, ctSpinEdit, ctHyperLink, ctMemo}[Random(8)];
  v.GraphicHorAlignment = Random(3);
  v.BiasColor = Random(0x1000000);
  v.Checked = flip();
  v.TopLine = flip();
  v.LeftLine = flip();
  v.RightLine = flip();
  v.BottomLine = flip();
  v.Edit.Digits = Random(10);
  v.Edit.ThousandSeparators = flip();
  v.Edit.PasswordChar = flip() ? '#' : 0;
  v.Edit.MaxLength = Random(100);
  v.Edit.DirectInput = flip();
  for (int i = 0; i < 4; ++i) {
    v.Frame[i] = flip();
    v.FrameWidth[i] = 1 + Random(3);
    v.FrameColor[i] = Random(0x1000000);
    v.FrameStyle[i] = Random(psInsideFrame + 1);
    v.Look.GraphicMargin[i] = Random(40);
    v.Look.TextMargin[i] = Random(40);
  }
  v.Look.TileGraphic = flip();
  v.Look.Stretch = flip();
  v.Look.StretchFine = flip();
  v.Look.VerticalText = flip();
  v.Look.BiasDirection = Random(2);
  v.Look.BiasWidth = 1 + Random(3);
  v.Look.BiasStyle = Random(psInsideFrame + 1);
  v.Look.TransparentColor = Random(0x1000000);
  v.Look.Transparent = flip();
  v.Look.ComboItemHeight = Random(40);
  v.GraphicVerAlignment = Random(3);
  v.ImageIndex = Random(10) - 1;
  v.Cursor = -Random(22);
  // Eighths, up to 999 / 8 = 124.875, and quarters for the formula are exact in binary, so no
  // rounding can come between the written and the expected extended bytes.
  v.Increment = Random(1000) / 8.0;
  v.Formula = Random(100000) / 4.0;
  v.BrushStyle = Random(bsDiagCross + 1);
  v.TrimZero = flip();
  v.Layout.FontAngle = Random(360);
  v.Layout.ShrinkToFit = flip();
  v.Layout.Printable = flip();
  v.Layout.PrintCurrencyLine = flip();
  v.Layout.VerticalTextSpace = Random(10);
  v.TabNextRow = Random(5) - 1;
  v.TabNextCol = Random(5) - 1;
  v.Tail.ShowCurrencyLine = flip();
  v.Tail.DropDownCount = 1 + Random(20);
  v.Tail.CharCase = Random(3);
  v.Tail.Modul = 1 + Random(4);
  v.Tail.Ratio = 2 + Random(8) / 8.0;
  v.Tail.Typ = Random(BarcodeTypeCount);
  v.Tail.Checksum = flip();
  v.Tail.Method = Random(2);
  v.Tail.Angle = Random(4) * 90;
  v.Tail.BarColor = Random(0x1000000);
  v.Tail.BarColorBar = Random(0x1000000);
  v.Tail.ShowText = flip();
  // The braces fix the order of the three draws, left to right. The symbol may come out empty; the
  // cell then counts as one without currency.
  if (flip()) v.Currency = {text(3), std::uint8_t(Random(kCurrencyPositiveForms)), std::uint8_t(Random(kCurrencyNegativeForms))};
  return v;
}

std::string Diff(const QByteArray& actual, const std::vector<RecordField>& fields) {
  // An empty result means the bytes agree; tests compare with an empty string so that a failure
  // names the first differing field.
  return FirstDifference(actual, fields).toStdString();
}

QByteArray Save(TCellInfo& cell) {
  TMemoryStream stream;
  cell.SaveToStream(&stream);
  return stream.ToByteArray();
}

void Load(TCellInfo& cell, const QByteArray& bytes, bool document = false,
          bool applySizes = false) {
  TMemoryStream stream;
  stream.WriteBuffer(bytes.constData(), bytes.size());
  stream.SetPosition(0);
  // Two readers take the same record: InternalLoadFromStream2, called the document reader in the
  // tests, and LoadFromStream, the paste reader. They differ in whether a recordless cell gains a
  // record and in heeding KeepTextsFlag.
  if (document)
    cell.InternalLoadFromStream2(&stream, applySizes);
  else
    cell.LoadFromStream(&stream, applySizes);
}

// In a 4 x 4 grid this leaves room for the 2 x 2 block of EveryField and gives the cell neighbours
// on every side.
constexpr int kRow = 1;
constexpr int kCol = 1;

// ---------------------------------------------------------------------------------------------
// Exact bytes

TEST(CellStream, DefaultCellWithAShortText) {
  ColumnTestGrid grid(4, 4);
  TCellInfo& cell = *grid.Cells(kRow, kCol);
  cell.SetText("abc");
  // A text alone needs no attribute record, so the cell saves with the tag Cel_ and the defaults
  // of CellValues.
  ASSERT_FALSE(cell.HasRecord());
  CellValues v;
  v.Text = "abc";
  const QByteArray bytes = Save(cell);
  EXPECT_EQ(bytes, Encode(CellFields(v, false, grid)));
  // The tag, the text, five empty texts, the empty item text and no picture.
  const QByteArray head =
      QByteArray("Cel_") + QByteArray::fromHex("06000000610062006300") + QByteArray(28, '\0');
  // Written out by hand, so an error in the table helpers cannot hide here: count 6 for three
  // UTF-16 units, their bytes, then seven counts of four zero bytes, 28 in all.
  EXPECT_EQ(bytes.left(head.size()), head);
}

TEST(CellStream, EveryFieldWrittenAndReadBack) {
  const CellValues v = EveryField();
  ColumnTestGrid grid(4, 4);
  TCellInfo& cell = *grid.Cells(kRow, kCol);
  Apply(v, cell);
  const QByteArray expected = Encode(CellFields(v, true, grid));
  // ASSERT, because the second half loads the table's bytes and means little if the writer
  // disagrees with the table.
  ASSERT_EQ(Diff(Save(cell), CellFields(v, true, grid)), "");

  ColumnTestGrid other(4, 4);
  TCellInfo& copy = *other.Cells(kRow, kCol);
  // Loaded from the table, not from the saved cell, so a mistake made alike in writer and reader
  // still shows.
  Load(copy, expected);
  EXPECT_EQ(Diff(Save(copy), CellFields(v, true, other)), "");
  EXPECT_EQ(copy.Text(), "12");
  EXPECT_EQ(copy.Font()->Name(), "Arial");
  EXPECT_EQ(copy.Graphic()->Width(), 2);
  EXPECT_EQ(other.UpdateCountValue, 0);
  EXPECT_FALSE(copy.Loading());
  EXPECT_TRUE(other.Log.contains("ClearRowMeasured 1"));
  // The sizes were read and dropped.
  EXPECT_TRUE(other.Log.filter("SetColWidth").isEmpty());
}

TEST(CellStream, SeededRandomCellsRoundTrip) {
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    const CellValues v = RandomValues(seed);
    ColumnTestGrid grid(4, 4);
    TCellInfo& cell = *grid.Cells(kRow, kCol);
    Apply(v, cell);
    const std::vector<RecordField> fields = CellFields(v, true, grid);
    ASSERT_EQ(Diff(Save(cell), fields), "");
    for (bool document : {false, true}) {
      ColumnTestGrid other(4, 4);
      TCellInfo& copy = *other.Cells(kRow, kCol);
      Load(copy, Encode(fields), document);
      EXPECT_EQ(Diff(Save(copy), fields), "");
    }
  }
}

TEST(CellStream, EmptyTextAskedOfTheGrid) {
  ColumnTestGrid grid(4, 4);
  grid.OnGetTextEvent = [](TObject*, int row, int col, WideString& text) {
    text = QStringLiteral("given %1,%2").arg(row).arg(col);
  };
  TCellInfo& cell = *grid.Cells(kRow, kCol);
  const QByteArray bytes = Save(cell);
  // The application's text goes into the record but not into the cell. The second grid has no
  // handler, so its text can only come from the stored bytes.
  EXPECT_EQ(cell.Text(), "");
  ColumnTestGrid other(4, 4);
  Load(*other.Cells(kRow, kCol), bytes);
  EXPECT_EQ(other.Cells(kRow, kCol)->Text(), "given 1,1");
}

// The increment's stored extended bytes come back unchanged although no double holds them.
TEST(CellStream, ExtendedBytesSurviveARewrite) {
  ColumnTestGrid grid(4, 4);
  CellValues v = EveryField();
  std::vector<RecordField> fields = CellFields(v, true, grid);
  // 0.1 as an extended value: more digits than a double holds.
  const QByteArray tenth = QByteArray::fromHex("cdccccccccccccccfb3f");
  TExtendedBytes raw;
  std::memcpy(raw.data(), tenth.constData(), raw.size());
  // Guards the test itself: if decoding to a double and encoding again gave the same ten bytes,
  // getting them back later would prove nothing.
  ASSERT_NE(EncodeExtended(DecodeExtended(raw)), raw);
  for (RecordField& f : fields)
    if (f.No == CellField::Increment) f = ExtendedBytes(CellField::Increment, tenth);
  TCellInfo& cell = *grid.Cells(kRow, kCol);
  for (bool document : {false, true}) {
    Load(cell, Encode(fields), document);
    EXPECT_EQ(Diff(Save(cell), fields), "");
  }
  cell.SetIncrement(0.25);
  // A newly set value replaces the kept bytes. The offset is the size of the record up to
  // ItemIndex, the field before Increment, and ten is the size of an extended value.
  EXPECT_EQ(Save(cell).mid(Encode(fields, CellField::ItemIndex).size(), 10), EncodeField(Extended(CellField::Increment, 0.25)));
}

// ---------------------------------------------------------------------------------------------
// Shorter records

// A record that ends after a group of fields applies that group and leaves every later field
// as the cell had it.
TEST(CellStream, ShortRecordsKeepTheMissingFields) {
  const CellValues stored = EveryField();
  // A second set of values for the cell, so that fields left alone can be told from fields read or
  // reset to defaults.
  const CellValues before = RandomValues(7);
  for (int lastNo :
       {CellField::TransparentColor, CellField::Transparent, CellField::RowHeight, CellField::Cursor,
        CellField::IsNumber, CellField::ValueUnChecked, CellField::VerticalTextSpace,
        CellField::CharCase}) {
    SCOPED_TRACE(lastNo);
    ColumnTestGrid grid(4, 4);
    const std::vector<RecordField> record = CellFields(stored, true, grid);
    TCellInfo& cell = *grid.Cells(kRow, kCol);
    Apply(before, cell);
    Load(cell, Encode(record, lastNo));
    // Splice takes the fields up to lastNo from the record and the rest from the values before.
    // Rows and Cols lie before every end listed, so the expected block is 2 x 2 each time.
    EXPECT_EQ(Diff(Save(cell), Splice(record, CellFields(before, true, grid), lastNo)), "");
    EXPECT_EQ(grid.UpdateCountValue, 0);
  }
}

// A cell's own currency follows the barcode in the record of a cell that has one, and only
// there: every other record ends as it always did. A record that reaches the barcode without
// one is of a cell without one.
TEST(CellStream, ACurrencyOfItsOwnTravelsWithTheCellsThatHaveOne) {
  ColumnTestGrid grid(4, 4);
  CellValues plain = RandomValues(3);
  // The seed may have drawn a currency, so it is cleared to get a pair of values that differ in
  // nothing else.
  plain.Currency = {};
  CellValues dollars = plain;
  dollars.Currency = {QStringLiteral("$"), 0, 0};
  const std::vector<RecordField> withCurrency = CellFields(dollars, true, grid);
  const std::vector<RecordField> without = CellFields(plain, true, grid);
  // These check the tables before the cell is involved: the plain record ends with the barcode,
  // and the other one is the same bytes plus the currency.
  ASSERT_EQ(without.back().No, CellField::BarCodeShowText);
  ASSERT_EQ(Encode(withCurrency, CellField::BarCodeShowText), Encode(without));
  TCellInfo& cell = *grid.Cells(kRow, kCol);
  Apply(plain, cell);
  EXPECT_EQ(Save(cell), Encode(without));
  for (bool document : {false, true}) {
    SCOPED_TRACE(document);
    Load(cell, Encode(withCurrency), document);
    EXPECT_EQ(cell.CurrencyFormat(), dollars.Currency);
    EXPECT_EQ(Save(cell), Encode(withCurrency));
    Load(cell, Encode(withCurrency, CellField::CharCase), document);  // an older, shorter record
    // CharCase lies before the barcode, so this record says nothing about currency and the cell
    // keeps its own; the next one reaches the barcode without a currency and clears it.
    EXPECT_EQ(cell.CurrencyFormat(), dollars.Currency);
    Load(cell, Encode(without), document);
    EXPECT_EQ(cell.CurrencyFormat(), TCurrencyFormat());
    EXPECT_EQ(Save(cell), Encode(without));
  }
  // 4 as positive form and 16 as negative form are refused, and the cell keeps the empty format it
  // had.
  EXPECT_THROW(cell.SetCurrencyFormat({QStringLiteral("$"), 4, 0}), EInvalidOperation);
  EXPECT_THROW(cell.SetCurrencyFormat({QStringLiteral("$"), 0, 16}), EInvalidOperation);
  EXPECT_EQ(cell.CurrencyFormat(), TCurrencyFormat());
}

// A cell keeps a currency symbol of kMostCurrencySymbol UTF-16 units at most: a stored record's
// longer one is cut between two characters as a person sees them, and the setter refuses it,
// the cell left as it was.
TEST(CellStream, ACurrencySymbolIsBoundedWhereItIsReadAndSet) {
  ColumnTestGrid grid(4, 4);
  TCellInfo& cell = *grid.Cells(kRow, kCol);
  struct Case {
    const char16_t* Stored;
    const char16_t* Kept;
  };
  // The limit is ten units. In the third case the letter and four pairs make nine, and a fifth
  // pair would take units ten and eleven, so it goes whole. In the fourth, CHF and three accented
  // letters make nine; the next letter is unit ten and its accent eleven, so both go.
  const Case cases[] = {
      {u"€€€€€€€€€€", u"€€€€€€€€€€"},
      {u"€€€€€€€€€€€€€€€€€€€€", u"€€€€€€€€€€"},
      {u"a😀😀😀😀😀", u"a😀😀😀😀"},  // the tenth unit begins a pair
      {u"CHFe\u0301e\u0301e\u0301e\u0301", u"CHFe\u0301e\u0301e\u0301"},  // the tenth, a letter's accent
  };
  for (const Case& c : cases) {
    const QString stored = QString::fromUtf16(c.Stored), kept = QString::fromUtf16(c.Kept);
    SCOPED_TRACE(stored.toStdString());
    CellValues v = RandomValues(3);
    v.Currency = {stored, 2, 5};
    Load(cell, Encode(CellFields(v, true, grid)));
    EXPECT_EQ(cell.CurrencyFormat(), (TCurrencyFormat{kept, 2, 5}));
    if (stored == kept) continue;
    EXPECT_THROW(cell.SetCurrencyFormat(v.Currency), EInvalidOperation);
    EXPECT_EQ(cell.CurrencyFormat().Symbol, kept);
  }
}

TEST(CellStream, OlderTextsAreAnsi) {
  ColumnTestGrid grid(4, 4);
  grid.VersionValue = 8;
  CellValues v;
  v.Text = QStringLiteral("中文 text");
  std::vector<RecordField> fields = CellFields(v, false, grid);
  // Only this text needs another encoding: the others in the record are empty, and a count of zero
  // looks the same either way.
  fields[CellField::Text] = AnsiText(CellField::Text, v.Text);
  TCellInfo& cell = *grid.Cells(kRow, kCol);
  Load(cell, Encode(fields, CellField::Transparent));
  EXPECT_EQ(cell.Text(), v.Text);
}

// ---------------------------------------------------------------------------------------------
// Reader variants

TEST(CellStream, KeepTextsChangesOnlyTheFormats) {
  ColumnTestGrid grid(4, 4);
  const QByteArray bytes = Encode(CellFields(EveryField(), true, grid));
  grid.KeepTextsFlag = true;
  TCellInfo& cell = *grid.Cells(kRow, kCol);
  cell.SetText("34");
  Load(cell, bytes);
  EXPECT_EQ(cell.Text(), "34");
  EXPECT_EQ(cell.LeftText(), "");
  // The flag holds back text and name, although the record has 12 and Total; the mask is read as
  // part of the format.
  EXPECT_EQ(cell.Name(), "");
  EXPECT_EQ(cell.Mask(), "999");
  EXPECT_EQ(cell.BackColor(), clYellow);
  // The document reader does not consult the flag.
  Load(cell, bytes, true);
  EXPECT_EQ(cell.Text(), "12");
}

TEST(CellStream, DocumentReaderKeepsARecordlessCellWithoutRecord) {
  ColumnTestGrid grid(4, 4);
  CellValues v;
  v.Text = "plain";
  v.Items = "a\r\n";
  v.Picture = SmallBitmapBytes();
  v.FontName = "Arial";
  v.FontSize = 9;
  v.Rich = "{\\rtf1 x}";
  // The tag is Cel_ although the values include a font, items, a picture and rich text: a cell can
  // hold these without an attribute record.
  const QByteArray bytes = Encode(CellFields(v, false, grid));
  TCellInfo& cell = *grid.Cells(kRow, kCol);
  Load(cell, bytes, true);
  EXPECT_FALSE(cell.HasRecord());
  EXPECT_EQ(cell.Text(), "plain");
  EXPECT_EQ(cell.Items()->Count(), 1);
  EXPECT_EQ(cell.Graphic()->Width(), 2);
  EXPECT_EQ(cell.Font()->Name(), "Arial");
  EXPECT_EQ(cell.RichTextStream()->ToByteArray(), v.Rich);
  // The paste reader gives the cell its record.
  TCellInfo& pasted = *grid.Cells(0, 0);
  Load(pasted, bytes);
  EXPECT_TRUE(pasted.HasRecord());
}

TEST(CellStream, SizesAppliedOnlyWhenAsked) {
  ColumnTestGrid grid(4, 4);
  CellValues v;
  std::vector<RecordField> fields = CellFields(v, true, grid);
  // These entries normally repeat the grid's own sizes; replaced values make it visible that the
  // numbers come from the record.
  fields[CellField::ColWidth] = Int32(CellField::ColWidth, 90);
  fields[CellField::RowHeight] = Int32(CellField::RowHeight, 30);
  fields[CellField::PhyColWidth] = Double(CellField::PhyColWidth, 31.5);
  grid.UnitTypeValue = utMillimeter;
  Load(*grid.Cells(kRow, kCol), Encode(fields), false, true);
  EXPECT_TRUE(grid.Log.contains("SetColWidth 1 90"));
  EXPECT_TRUE(grid.Log.contains("SetRowHeight 1 30"));
  EXPECT_TRUE(grid.Log.contains("SetPhyColWidth 1 31.5"));
}

TEST(CellStream, DocumentReaderKeepsTheBackgroundUnder3DLook) {
  ColumnTestGrid grid(4, 4);
  CellValues v;
  v.BackColor = clWhite;
  std::vector<RecordField> fields = CellFields(v, true, grid);
  // BackColor stands before Ctl3D in the record, so a 3D look taken in after it must not undo the
  // colour.
  fields[CellField::Ctl3D] = Bool(CellField::Ctl3D, true);
  TCellInfo& cell = *grid.Cells(kRow, kCol);
  Load(cell, Encode(fields), true);
  EXPECT_TRUE(cell.Ctl3D());
  EXPECT_EQ(cell.BackColor(), clWhite);
}

TEST(CellStream, CopyTextReadsOnlyTheTexts) {
  ColumnTestGrid grid(4, 4);
  const QByteArray bytes = Encode(CellFields(EveryField(), true, grid));
  TCellInfo& cell = *grid.Cells(kRow, kCol);
  TMemoryStream stream;
  stream.WriteBuffer(bytes.constData(), bytes.size());
  stream.SetPosition(0);
  // A full record is offered; its yellow background must not arrive, which leaves clWhite, the
  // default.
  cell.CopyTextFromStream(&stream);
  EXPECT_EQ(cell.Text(), "12");
  EXPECT_EQ(cell.BackColor(), clWhite);
  EXPECT_EQ(grid.UpdateCountValue, 0);
}

// ---------------------------------------------------------------------------------------------
// Damage

TEST(CellStream, UnknownTagsReadNothing) {
  // Tags are matched by case and in full. With Ce, four bytes read as the tag also take in the
  // first two of the text count, which gives no known tag either.
  for (const char* tag : {"cell", "CELL", "Col_", "Ce"}) {
    SCOPED_TRACE(tag);
    ColumnTestGrid grid(4, 4);
    std::vector<RecordField> fields = CellFields(EveryField(), true, grid);
    fields[CellField::Tag] = Tag(tag);
    TCellInfo& cell = *grid.Cells(kRow, kCol);
    Load(cell, Encode(fields));
    EXPECT_EQ(cell.Text(), "");
    EXPECT_FALSE(cell.HasRecord());
    EXPECT_EQ(grid.UpdateCountValue, 0);
    EXPECT_FALSE(cell.Loading());
  }
}

// A count or value that cannot be right raises a read error before anything of the record
// reaches the cell: texts, colours and merge spans stay as they were.
TEST(CellStream, DamagedCountsAndValuesRaiseAndLeaveTheCell) {
  struct Damage {
    const char* name;
    RecordField replacement;
    int lastNo;
  };
  namespace F = CellField;
  // The count cases write four bytes in place of the field and end the record there, so the
  // promised bytes do not exist. The value cases run to the barcode, so the record is not short
  // and only the value can be the cause; the currency case runs on to its own field.
  const Damage damages[] = {
      {"text count past the end", Int32(F::Text, 1000), F::Text},
      {"huge text count", Int32(F::LeftText, 0x7FFFFFFF), F::LeftText},
      {"picture count past the end", Int32(F::Picture, 5000), F::Picture},
      {"rich text count past the end", Int32(F::RichText, 100000), F::RichText},
      {"alignment out of range", Byte(F::Alignment, 7), F::BarCodeShowText},
      {"cell type out of range", Byte(F::CellType, 15), F::BarCodeShowText},
      {"barcode type out of range", Int32(F::BarCodeTyp, 99), F::BarCodeShowText},
      {"currency form out of range", Byte(F::CurrencyNegativeForm, 16), F::CurrencyNegativeForm},
      {"unreadable picture", Blob(F::Picture, "BM not a bitmap at all"), F::BarCodeShowText},
      {"infinite physical width",
       Double(F::PhyColWidth, std::numeric_limits<double>::infinity()), F::BarCodeShowText},
      {"physical height beyond any pixel size", Double(F::PhyRowHeight, 1e300),
       F::BarCodeShowText},
      {"picture that loads but cannot be saved",
       Blob(F::Picture, DataFile("picture/gif-pixels-outside-colour-table.gif")),
       F::BarCodeShowText},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    for (bool document : {false, true}) {
      ColumnTestGrid grid(4, 4);
      std::vector<RecordField> fields = CellFields(EveryField(), true, grid);
      for (RecordField& f : fields)
        if (f.No == d.replacement.No) f = d.replacement;
      TCellInfo& cell = *grid.Cells(kRow, kCol);
      // Filled with other values, so a partial load would change the bytes compared below.
      Apply(RandomValues(5), cell);
      const QByteArray before = Save(cell);
      // Apply may have logged calls of its own; after clearing, an empty log shows that the failed
      // load made no logged call on the grid.
      grid.ClearLog();
      EXPECT_THROW(Load(cell, Encode(fields, d.lastNo), document), EReadError);
      EXPECT_EQ(Save(cell), before);
      EXPECT_TRUE(grid.Log.isEmpty()) << grid.Log.join(", ").toStdString();
      EXPECT_EQ(grid.UpdateCountValue, 0);
      EXPECT_FALSE(cell.Loading());
    }
  }
}

TEST(CellStream, ShortAndNegativeCountsEndQuietly) {
  ColumnTestGrid grid(4, 4);
  TCellInfo& cell = *grid.Cells(kRow, kCol);
  cell.SetText("kept");
  // Two bytes of a four-byte count: the record ends inside a field, which counts as a short record
  // and not as damage, so the text stays.
  Load(cell, QByteArray("Cel_") + QByteArray::fromHex("0600"));
  EXPECT_EQ(cell.Text(), "kept");

  CellValues v;
  std::vector<RecordField> fields = CellFields(v, true, grid);
  // A negative count reads as an empty field and the record goes on behind it, so the old text is
  // emptied, whereas a count beyond the end raises.
  fields[CellField::Text] = Int32(CellField::Text, -5);
  fields[CellField::Picture] = Int32(CellField::Picture, -1);
  Load(cell, Encode(fields));
  EXPECT_EQ(cell.Text(), "");
  EXPECT_EQ(grid.UpdateCountValue, 0);
}

// Every kind of picture the registry knows by its content comes back from a record.
TEST(CellStream, PicturesOfEveryKindComeBack) {
  TPngImage png;
  png.SetImage(QImage(3, 2, QImage::Format_ARGB32));
  TMemoryStream pngBytes;
  png.SaveToStream(&pngBytes);
  // The record has no field for the kind of picture, so the reader has to tell bitmap and PNG
  // apart by their bytes. The PNG bytes were written by TPngImage itself, so saving the loaded
  // picture again can be compared byte by byte.
  for (const QByteArray& picture : {SmallBitmapBytes(), pngBytes.ToByteArray()}) {
    ColumnTestGrid grid(4, 4);
    CellValues v;
    v.Picture = picture;
    TCellInfo& cell = *grid.Cells(kRow, kCol);
    Load(cell, Encode(CellFields(v, true, grid)));
    ASSERT_NE(cell.Graphic()->Graphic(), nullptr);
    EXPECT_EQ(Diff(Save(cell), CellFields(v, true, grid)), "");
  }
}

TEST(CellStream, PictureWithoutAnImageIsStoredEmpty) {
  ColumnTestGrid grid(4, 4);
  TCellInfo& cell = *grid.Cells(kRow, kCol);
  // A GIF screen of 4 x 4 pixels without frames.
  const QByteArray screen = QByteArray("GIF89a") + QByteArray::fromHex("04000400000000") + ";";
  CellValues v;
  v.Picture = screen;
  Load(cell, Encode(CellFields(v, true, grid)));
  // The screen alone does load as a graphic, so the empty picture expected next comes from the
  // save and not from a refused load.
  ASSERT_NE(cell.Graphic()->Graphic(), nullptr);
  v.Picture.clear();
  EXPECT_EQ(Diff(Save(cell), CellFields(v, true, grid)), "");
}

}  // namespace
}  // namespace qel::testing
