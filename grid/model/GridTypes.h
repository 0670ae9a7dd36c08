#pragma once
// Enumerations, sets and event types shared by the cells, the columns and the grid control.
// Every enumeration keeps its ordinals: documents store them as bytes or bit fields.
#include <QString>
#include <cstdint>
#include <functional>

#include "platform/controls/StdCtrls.h"
#include "platform/core/AnsiText.h"
#include "platform/core/Lists.h"
#include "platform/windows/ExtCtrls.h"
#include "platform/windows/Messages.h"

namespace qel {

class TCellData;

enum TCellType : std::uint8_t {
  ctEdit,
  ctCombo,
  ctButton,
  ctCheckBox,
  ctDate,
  ctRichEdit,
  ctRadioButton,
  ctSpinEdit,
  ctHyperLink,
  ctMemo,
};

enum TValueType : std::uint8_t {
  vtString,
  vtWord,
  vtInteger,
  vtFloat,
  vtNegInt,
  vtPosFloat,
  vtNegFloat,
  vtCurrency,
  vtPercent,
  vtChineseCurrency,
  vtChineseLongCurr,
  vtChineseShortCurr,
  vtChineseDate,
  vtBarCode,
};

enum TVerAlignment : std::uint8_t { vtaTop, vtaBottom, vtaCenter };
enum TBiasDirection : std::uint8_t { bdDown, bdUp };
enum TGridType : std::uint8_t { gtExcel, gtInvoice, gtGrid };
enum TUnitType : std::uint8_t { utPixel, utMillimeter, utInch };
enum TMoveDirectory : std::uint8_t { mdNone, mdLeft, mdTop, mdRight, mdBottom };
enum TFormulaType : std::uint8_t { ftNone, ftSum, ftCount, ftMin, ftMax, ftAvg };
enum TFilterType : std::uint8_t { ftAll, ftTop10, ftCustom, ftBlanks, ftNonBlanks, ftByText };
enum TFilterCondition : std::uint8_t {
  fcNone,
  fcEquals,
  fcDoesNotEqual,
  fcIsGreaterThan,
  fcIsGreaterThanOrEqual,
  fcIsLessThan,
  fcIsLessThanOrEqual,
  fcBeginsWith,
  fcDoesNotBeginWith,
  fcEndsWith,
  fcDoesNotEndWith,
  fcContains,
  fcDoesNotContain,
};
enum TEditControlType : std::uint8_t { ectEdit, ectRichEdit, ectMemo };

// Grid options: bit n of TQelGridOptions stands for the option of ordinal n.
enum TQelGridOption : std::uint8_t {
  qgoShadow,
  qgoAlwaysShowEditor,
  qgoRowSizing,
  qgoColSizing,
  qgoHiddenSizing,
  qgoMultiSelect,
  qgoShowColIndex,
  qgoShowExcelTitle,
  qgoEditing,
  qgoRowMoving,
  qgoColMoving,
  qgoSorting,
  qgoShowFilter,
  qgoRowSelect,
  qgoCanCopy,
  qgoCanPaste,
  qgoCanSelectAll,
  qgoCanInsert,
  qgoCanAppend,
  qgoCanDelete,
  qgoConfirmDelete,
  qgoCanCut,
  qgoAutoCalFormula,
  qgoAutoSelectRow,
  qgoAutoSelectCol,
  qgoSelAllOnEdit,
  qgoShowHintSymbol,
  qgoQuickShowHint,
  qgoShowSizeInfo,
  qgoAutoNextRowCol,
  qgoAutoMerge,
  qgoAlwaysShowButton,
};
using TQelGridOptions = std::uint32_t;
constexpr TQelGridOptions GridOptionBit(TQelGridOption option) {
  return TQelGridOptions(1u) << option;
}
constexpr bool HasGridOption(TQelGridOptions Options, TQelGridOption Option) {
  return (Options & GridOptionBit(Option)) != 0;
}

// A block of positions: rows Top..Bottom and columns Left..Right, inclusive. Top -1 means none.
struct TGridRect {
  int Top = -1;
  int Left = -1;
  int Bottom = -1;
  int Right = -1;
  friend bool operator==(const TGridRect&, const TGridRect&) = default;
};

// The string list of cell and column item lists and of column titles.
class TQelStrings : public TStringList {};

// Grid events; Sender is the grid.
using TGridEvent = std::function<void(TObject* Sender, int Row, int Col)>;
using TTextEvent = std::function<void(TObject* Sender, int Row, int Col, WideString& Text)>;
using TGetCellDataEvent =
    std::function<void(TObject* Sender, int Row, int Col, TCellData* CellData)>;
using TChangeEvent = std::function<void(TObject* Sender, int Index)>;
using TColumnTitleEvent = std::function<void(TObject* Sender, int Col)>;
using TRowTitleEvent = std::function<void(TObject* Sender, int Row)>;

// Messages the grid posts to its own window, so that its events run after the input that
// caused them has been handled. The cell events carry the row in WPARAM and the column in
// LPARAM; the title clicks carry their column or row in WPARAM.
constexpr UINT WM_QEL_RELEASEMOUSE = WM_USER + 110;  // nothing posts it; it does nothing
constexpr UINT WM_QEL_SHOWEDITOR = WM_USER + 111;    // opens the editor once a key is handled
constexpr UINT WM_QEL_AFTEREDIT = WM_USER + 112;
constexpr UINT WM_QEL_AFTERENTERCELL = WM_USER + 113;
constexpr UINT WM_QEL_BUTTONCLICK = WM_USER + 114;
constexpr UINT WM_QEL_CELLCHANGE = WM_USER + 115;
constexpr UINT WM_QEL_CLICKCOLUMNTITLE = WM_USER + 116;
constexpr UINT WM_QEL_CLICKROWTITLE = WM_USER + 117;
constexpr UINT WM_QEL_CELLUPDATEDATA = WM_USER + 118;
constexpr UINT WM_QEL_CUSTOMCOPYMENU = WM_USER + 119;  // pops up the auto-fill options menu
constexpr UINT WM_QEL_FINISHUPDATE = WM_USER + 120;  // ends the work of an abandoned update

// Ordinals of TCursor values fit the 16 bits a cell stores.
using TCellCursor = std::int16_t;

}  // namespace qel
