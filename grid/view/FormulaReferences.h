#pragma once
// The cell references inside formula texts, rewritten when the table's rows or columns are
// inserted, deleted or moved, so that every formula keeps naming the cells it named before.
//
// References are read as the formula lexer reads them (foundation/FormulaLexer.h): cells,
// ranges, whole columns and rows, "$" marks, which a rewrite keeps; function names such as
// LOG10 and literals are never read. Every character outside the rewritten references stays
// exactly as written; rewritten references are written in capitals, untouched ones keep their
// spelling. A reference that names no place of the table (row 0, or past the largest table)
// is left as written, and one that a change moves off the table becomes InvalidReference.
//
// Each routine takes a whole cell text and answers it rewritten; a text that is no formula
// (see IsFormulaText) comes back unchanged.
#include <QString>
#include <functional>

#include "platform/core/AnsiText.h"

namespace qel {

// What a formula shows in place of a reference whose row or column was deleted; the formula
// then evaluates to this error instead of reading a neighbour.
inline const WideString InvalidReference = QStringLiteral("#REF!");

// The changes of the table that ResetFormula applies, by its numbers.
enum TFormulaShift : std::uint8_t {
  fsRowsInserted = 1,
  fsColsInserted = 2,
  fsRowsDeleted = 3,
  fsColsDeleted = 4,
};

// Count rows (columns) inserted before Index, or the Count rows (columns) from Index deleted.
// After a deletion, a lone reference to a deleted row becomes InvalidReference; a range keeps
// its surviving rows (an end on a deleted row moves to the nearest surviving row inside the
// range) and becomes InvalidReference when none is left.
WideString ShiftFormulaReferences(const WideString& Text, int Index, int Count, TFormulaShift Kind);

// The rows (Rows true) or columns From .. From + Count - 1 moved as MoveRow and MoveCol move
// them (To is where the block's first row goes when moving up, its last when moving down).
// A range stays a range with its top above its bottom: an end follows its row when the whole
// range moved together or when it stays on its side of the other end.
WideString MoveFormulaReferences(const WideString& Text, int From, int Count, int To, bool Rows);

// Whether the formula reads whole columns (Rows true) or whole rows: what they hold changes
// when rows (columns) are deleted, though their text stays as it is.
bool ReadsWholeLines(const WideString& Text, bool Rows);

// Every row past LastRow (0-based) brought back to LastRow.
WideString ClampFormulaRows(const WideString& Text, int LastRow);

// Every row number increased by Offset; a row that would fall before the first becomes
// InvalidReference.
WideString IncFormulaRow(const WideString& Text, int Offset);

// After a sort moved the formula's own row from OldRow to NewRow: every range that lies wholly
// in OldRow (a lone reference to a cell of the row, a part of it, the whole row) follows it;
// every other reference keeps naming what it named.
WideString FollowOwnRow(const WideString& Text, int OldRow, int NewRow);

// After the rows were laid out anew in their order, some taken out and some put in between them:
// NewRow(row) is where the row standing at row went, -1 when it was taken out, and it grows
// with row. Every reference follows its row. A lone reference to a row taken out becomes
// InvalidReference; a range keeps its surviving rows (an end on a row taken out moves to the
// nearest surviving row between the range's ends) and becomes InvalidReference when none is
// left.
WideString RelayFormulaRows(const WideString& Text, const std::function<int(int)>& NewRow);

// The new index of Index after the block From .. From + Count - 1 moved as above.
int MovedIndex(int From, int Count, int To, int Index);

// A formula copied RowOffset rows down and ColOffset columns right of where it stood: every
// reference moves with it, so that it reads the cells standing to it as they stood to the
// original. A range that would reach outside a table of Rows x Cols becomes InvalidReference;
// an axis that does not move is left as it is. References marked absolute ($) stay.
WideString OffsetFormulaReferences(const WideString& Text, int RowOffset, int ColOffset, int Rows, int Cols);

}  // namespace qel
