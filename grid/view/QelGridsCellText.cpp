// Cell text output: the text a position shows (value formats, currency symbol, password mask,
// the grouping rule), shared by the painters and the measurers, and the ledger layout of money
// cells.
#include <algorithm>

#include "graphics/QelUtilsCanvas.h"
#include "grid/model/CellData.h"
#include "grid/model/CellInfo.h"
#include "grid/view/Ledger.h"
#include "grid/view/QelGrids.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Types.h"
#include "platform/drawing/Canvas.h"

namespace qel {
namespace {

// What a numeric display format takes besides the value type.
struct TNumberFormat {
  int Digits;
  bool ThousandSeparators;
  bool TrimZero;
};

// The attributes an override record set replace those of the cell or column.
TNumberFormat Overridden(TNumberFormat Format, const TCellData& Data) {
  if (Data.TestSet(cdDigits)) Format.Digits = Data.Digits();
  if (Data.TestSet(cdThousandSeparators)) Format.ThousandSeparators = Data.ThousandSeparators();
  if (Data.TestSet(cdTrimZero)) Format.TrimZero = Data.TrimZero();
  return Format;
}

WideString CutAtPoint(const WideString& Text) {
  const int point = Text.indexOf(u'.');
  return point < 0 ? Text : Text.left(point);
}

// 12.500 becomes 12.5 and 3.000 becomes 3; a text without a point is left alone.
WideString TrimTrailingZeros(const WideString& Text) {
  if (!Text.contains(u'.')) return Text;
  qsizetype end = Text.size();
  while (end > 0 && Text[end - 1] == u'0') --end;
  if (end > 0 && Text[end - 1] == u'.') --end;
  return Text.left(end);
}

WideString Fixed(double Value, int Digits, bool ThousandSeparators, bool TrimZero) {
  const WideString text = Format(ThousandSeparators ? QStringLiteral("%.*n") : QStringLiteral("%.*f"),
                                 {std::max(Digits, 0), Value});
  return TrimZero ? TrimTrailingZeros(text) : text;
}

// Year digits one by one, then month and day as numerals: 2024-03-15 is 二○二四年三月十五日.
WideString ChineseDate(TDateTime Date) {
  int year = 0, month = 0, day = 0;
  DecodeDate(Date, year, month, day);
  WideString text;
  for (QChar digit : QString::number(year).rightJustified(4, u'0')) text += ChiNums[digit.digitValue()];
  return text + QStringLiteral("年") + ChiNums[month] + QStringLiteral("月") + ChiNums[day] +
         QStringLiteral("日");
}

bool IsChineseText(TValueType Type) {
  return Type == vtChineseLongCurr || Type == vtChineseShortCurr || Type == vtChineseDate;
}

// A text that is no amount or date of its type is shown as entered, not as a zero amount or
// as the first day of the calendar.
WideString FormatChinese(const WideString& Text, TValueType Type) {
  if (Type == vtChineseDate) {
    TDateTime date = 0;
    return TryStrToDate(Text, date) ? ChineseDate(date) : Text;
  }
  Currency amount;
  if (!TryStrToCurr(Text, amount)) return Text;
  return Type == vtChineseLongCurr ? ChineseFullMoney(amount) : ChineseMoney(amount);
}

// The numeric display formats. A text that does not read as a value of its type stays as it
// was entered: showing 0 (or a word value wrapped into 16 bits) would show a number the user
// never typed.
WideString FormatNumber(const WideString& Text, TValueType Type, const TNumberFormat& F) {
  double value = 0;
  switch (Type) {
    case vtWord: {
      int word = 0;
      if (!F.ThousandSeparators || !TryStrToInt(Text, word) || word < 0 || word > 0xFFFF) return Text;
      return CutAtPoint(Format(QStringLiteral("%n"), {double(word)}));
    }
    case vtInteger:
    case vtNegInt:
      if (!F.ThousandSeparators || !TryStrToFloat(Text, value)) return Text;
      return CutAtPoint(Format(QStringLiteral("%n"), {value}));
    case vtFloat:
    case vtPosFloat:
    case vtNegFloat:
    case vtCurrency:
      if (!TryStrToFloat(Text, value)) return Text;
      return Fixed(value, F.Digits, F.ThousandSeparators, F.TrimZero);
    case vtPercent:
      if (!TryStrToFloat(Text, value)) return Text;
      return Fixed(value * 100, F.Digits - 2, F.ThousandSeparators, F.TrimZero) + u'%';
    default:
      return Text;
  }
}

// The cut of the number text of an IsNumber cell: no more than Digits characters after the
// point, the further digits dropped rather than rounded.
WideString CutDecimals(const WideString& Text, int Digits) {
  const int point = Text.indexOf(u'.');
  if (point < 0 || Text.size() - point - 1 <= Digits) return Text;
  return Text.left(point + 1 + std::max(Digits, 0));
}

// A formula cell shows its last computed value; an array result has no single text.
WideString FormulaText(const Variant& Value) { return Value.IsArray() ? WideString() : VarToStr(Value); }

// Reformats Text by the value type and number format of From, a cell or a column; the set
// attributes of CellData win. Without CellData, Buffer is filled by OnGetCellData for (Row, Col)
// first. Chinese amounts and dates follow their type alone.
template <typename Source>
void FormatByValueType(TCustomQelGrid& Grid, int Row, int Col, const Source& From, TCellData& Buffer,
                       WideString& Text, TCellData* CellData) {
  const TValueType type = From.ValueType();
  if (IsChineseText(type)) {
    Text = FormatChinese(Text, type);
    return;
  }
  if (!CellData) {
    CellData = &Buffer;
    CellData->Init();
    if (Grid.OnGetCellDataEvent) Grid.OnGetCellDataEvent(&Grid, Row, Col, CellData);
  }
  const TNumberFormat own{From.Digits(), From.ThousandSeparators(), From.TrimZero()};
  Text = FormatNumber(Text, type, Overridden(own, *CellData));
}

bool IsLedger(TValueType Type, bool ShowCurrencyLine) {
  return (Type == vtCurrency && ShowCurrencyLine) || Type == vtChineseCurrency;
}


template <typename T>
bool Store(T& Field, const T& Value) {
  if (Field == Value) return false;
  Field = Value;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Settings of ledger cells

void TCustomQelGrid::SetCurrencySymbol(const WideString& Value) {
  CheckCurrencySymbol(Value);
  if (Store(currencySymbol_, Value) && updateCount_ == 0) Invalidate();
}

void TCustomQelGrid::SetCurrencyDigits(int Value) {
  if (Store(currencyDigits_, Value) && updateCount_ == 0) Invalidate();
}

void TCustomQelGrid::SetCurrencyCellWidth(int Value) {
  if (Store(currencyCellWidth_, Value) && updateCount_ == 0) Invalidate();
}

void TCustomQelGrid::SetCurrencySeparatorColor(TColor Value) {
  if (Store(currencySeparatorColor_, Value) && updateCount_ == 0) Invalidate();
}

void TCustomQelGrid::SetCurrencyDecimalSeparatorColor(TColor Value) {
  if (Store(currencyDecimalSeparatorColor_, Value) && updateCount_ == 0) Invalidate();
}

void TCustomQelGrid::SetCurrencyThousandSeparatorColor(TColor Value) {
  if (Store(currencyThousandSeparatorColor_, Value) && updateCount_ == 0) Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Display texts

// A position of the bound body whose column shows its field as a check box.
bool TCustomQelGrid::CheckBoxBodyPosition(int Row, int Col) {
  if (!IsBodyDBCell(Row, Col)) return false;
  const TQelColumn* column = Columns(Col);
  TField* field = ColumnField(Col);
  return (field && FieldKind(field) == fkBoolean) ||
         (column && column->ValueChecked() != column->ValueUnChecked());
}

// A cell whose data value is shown as a check box, and so has no text.
bool TCustomQelGrid::CheckBoxDataCell(const TCellInfo& Cell) {
  if (TField* master = MasterDBField(Cell.Row(), Cell.Col())) {
    return FieldKind(master) == fkBoolean || Cell.ValueChecked() != Cell.ValueUnChecked();
  }
  return CheckBoxBodyPosition(Cell.Row(), Cell.Col());
}

bool TCustomQelGrid::CellTextCanDraw(int Row, int Col) {
  if (!Side().Grouped()) return true;
  const TRowGroup group = RowGroup(Row);
  if (group.Kind == 2 && Col < group.Level) return false;
  const TQelColumn* column = Columns(Col);
  const bool inGroupedRows = Row >= FirstGroupedRow() && Row <= LastGroupedRow();
  return !(group.Kind == 0 && inGroupedRows && column && column->GroupIndex() >= 0);
}

WideString TCustomQelGrid::PrepareCellText(TCellInfo* Cell, TCellTextUse Use) {
  return PrepareCellText(Cell, Use, paintCellData_.get());
}

WideString TCustomQelGrid::PrepareCellText(TCellInfo* Cell, TCellTextUse Use, TCellData* CellData) {
  const int row = Cell->Row(), col = Cell->Col();
  if (!CellTextCanDraw(row, col)) return {};
  TCellData* data = Use == ctuMeasure ? nullptr : CellData;
  const bool showCurrencyLine = data && data->TestSet(cdShowCurrencyLine)
                                    ? data->ShowCurrencyLine()
                                    : Cell->ShowCurrencyLine();
  // The painters draw a ledger cell digit by digit, unformatted and unmasked.
  const bool ledger = Use != ctuMeasure && IsLedger(Cell->ValueType(), showCurrencyLine);

  WideString text = Use == ctuPaint && CheckBoxDataCell(*Cell) ? WideString() : Cell->Text();
  text = IsFormulaText(text) ? FormulaText(Cell->FormulaValue()) : ConvertCellText(text);
  if (OnGetTextEvent) OnGetTextEvent(this, row, col, text);
  if (!ledger) AddThousandSept(Cell, text, data);
  if (Cell->IsNumber()) {
    const bool paintDigits = Use == ctuPaint && data->TestSet(cdDigits);
    text = CutDecimals(text, paintDigits ? data->Digits() : Cell->Digits());
  }
  // A currency of the cell's own shows in its own form; otherwise the grid's symbol stands
  // before the amount and its sign.
  if (Use != ctuMeasure && !ledger && !text.isEmpty() && Cell->ValueType() == vtCurrency) {
    const TCurrencyFormat own = Cell->CurrencyFormat();
    text = own.Symbol.isEmpty() ? currencySymbol_ + text : CurrencyText(own, text);
  }
  if (!ledger) AddPassWord(Cell->PasswordChar(), text);
  return text;
}

WideString TCustomQelGrid::CellDisplayText(int Row, int Col) {
  if (ErrorRowCol(Row, Col)) return {};
  if (TCellInfo* cell = cellStore_.Get(Row * cols_ + Col)) return PrepareCellText(cell, ctuMeasure);
  const TQelColumn* column = Columns(Col);
  if (!column) return {};
  return EmptyCellText(Row, Col, column->ValueType() == vtCurrency && column->ShowCurrencyLine(),
                       false);
}

// The painter draws a ledger position digit by digit, unformatted and unmasked; only it puts
// the currency symbol before an amount.
WideString TCustomQelGrid::EmptyCellText(int Row, int Col, bool Ledger, bool Painted,
                                         TCellData* CellData) {
  const TQelColumn* column = Columns(Col);
  if (!column || !CellTextCanDraw(Row, Col)) return {};
  WideString text = CheckBoxBodyPosition(Row, Col) ? WideString() : Side().BoundCellText(Row, Col);
  if (OnGetTextEvent) OnGetTextEvent(this, Row, Col, text);
  if (text.isEmpty() || Ledger) return text;
  AddEmptyCellThousandSept(Row, Col, column, text, CellData);
  if (Painted && column->ValueType() == vtCurrency) text = currencySymbol_ + text;
  AddEmptyCellPassWord(column, text);
  return text;
}

void TCustomQelGrid::AddThousandSept(TCellInfo* Cell, WideString& Text, TCellData* CellData) {
  if (!Cell || Text.isEmpty()) return;
  FormatByValueType(*this, Cell->Row(), Cell->Col(), *Cell, *paintCellData_, Text, CellData);
}

void TCustomQelGrid::AddEmptyCellThousandSept(int Row, int Col, const TQelColumn* Column,
                                              WideString& Text, TCellData* CellData) {
  if (!Column || Text.isEmpty()) return;
  FormatByValueType(*this, Row, Col, *Column, *lookupCellData_, Text, CellData);
}

void TCustomQelGrid::DeleteThousandSept(TCellInfo* Cell, WideString& Text) {
  if (Cell && Cell->ValueType() != vtString && Cell->ThousandSeparators()) Text.remove(u',');
}

void TCustomQelGrid::AddPassWord(char PasswordChar, WideString& Text) {
  if (PasswordChar == 0) return;
  // Counted in characters, not UTF-16 units: an emoji is one masked character.
  const qsizetype characters = Text.toUcs4().size();
  Text = WideString(characters, QChar(static_cast<unsigned char>(PasswordChar)));
}

void TCustomQelGrid::AddEmptyCellPassWord(const TQelColumn* Column, WideString& Text) {
  if (Column) AddPassWord(Column->PasswordChar(), Text);
}

// ---------------------------------------------------------------------------------------------
// Ledger cells

void TCustomQelGrid::DrawCurrenyCell(TCanvas* Canvas, const TRect& RuleRect, const TRect& TextRect,
                                     int TextTop, TColor DecimalSeparatorColor,
                                     TColor ThousandSeparatorColor, const WideString& Symbol,
                                     const WideString& Text, double Value, char PasswordChar,
                                     bool Chinese) {
  TLedger ledger;
  // Columns narrower than a pixel would never reach the left edge.
  ledger.ColumnWidth = std::max(1, static_cast<int>(Round(double(currencyCellWidth_) * viewScale_ / 100.0)));
  ledger.Right = TextRect.Right + 2;
  ledger.RuleTop = RuleRect.Top;
  ledger.RuleBottom = RuleRect.Bottom;
  ledger.TextRect = TextRect;
  ledger.TextTop = TextTop;
  ledger.Digits = currencyDigits_;
  ledger.SeparatorColor = currencySeparatorColor_;
  ledger.DecimalSeparatorColor = DecimalSeparatorColor;
  ledger.ThousandSeparatorColor = ThousandSeparatorColor;
  ledger.Symbol = Symbol;
  DrawLedger(Canvas, ledger, Text, Value, PasswordChar, Chinese);
}

}  // namespace qel
