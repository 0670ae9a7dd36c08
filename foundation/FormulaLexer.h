#pragma once
// The one reading of a formula text's cell references, shared by everything that computes or
// rewrites formulas (planning, rewriting after table changes, imported workbooks), so that all
// of them agree on what a reference is.
//
// The text is cut into words: runs of letters, digits, "$", "_", "." and characters beyond
// ASCII. Everything else ends a word: operators, blanks, brackets, ":", quotes. Text inside
// double quotes is a literal, and text inside single quotes a quoted name; neither is read.
//
// - A cell reference is a word of letters (the column, "A" first) and digits (the row, from 1),
//   each part optionally marked fixed by a "$" before it: B12, $B12, B$12, $B$12.
// - A word followed by "(" (blanks between allowed) is a function name, never a reference: the
//   evaluator calls it, be it a built-in such as LOG10 or ATAN2, a user function or a name the
//   application answers.
// - References joined by ":" form a range (A1:C4, or A1:A3:C2; a blank beside the ":" parts
//   them). A range may also join whole columns (A:C, letters only) or whole rows (2:5, digits
//   only); such a word alone is no reference.
// - A word or a quoted name followed by "!" and a reference is a sheet's name, never a
//   reference itself: Q1!B2, 'Year 2024'!A1:A3. The reference after it (and the range it
//   begins) is another sheet's; moving it never touches the sheet's name.
// - Every reference is read, whatever its numbers: row 0 (A0) reads as the row before the
//   first, and a row or column past the largest table reads as ReferenceLimit. A reference
//   outside the largest table (A0, A134217728, COCPOP76: 76 rows of that many columns hold too
//   many cells) names no cell of the table, nor does another sheet's reference (InTable):
//   every reader of formulas takes such a reference as an invalid one (#REF!), no table change
//   rewrites it, and one that a change would move out of the largest table becomes #REF!.
#include <QString>
#include <cstdint>
#include <vector>

#include "platform/core/AnsiText.h"

namespace qel {

// The first row and column index past the largest table.
inline constexpr int ReferenceLimit = 0x7FFFFFF;

// Whether the place at Row and Col (from 0) lies in the largest table a grid may hold: a table
// of at most ReferenceLimit cells, however its rows and columns share them. A whole column is
// read at row 0, a whole row at column 0.
inline bool InLargestTable(qint64 Row, qint64 Col) {
  return Row >= 0 && Col >= 0 && Row < ReferenceLimit && Col < ReferenceLimit &&
         (Row + 1) * (Col + 1) <= ReferenceLimit;
}

struct TFormulaReference {
  enum TKind : std::uint8_t { frCell, frColumns, frRows };
  TKind Kind = frCell;
  // Where the reference is written, its "$" marks included.
  qsizetype Start = 0;
  qsizetype Length = 0;
  // 0-based; -1 for row 0, ReferenceLimit past the largest table. A whole column has no row
  // and a whole row no column (both 0).
  int Row = 0;
  int Col = 0;
  bool FixedRow = false;
  bool FixedCol = false;
  // Joined to the reference before it by ":": both belong to one range.
  bool JoinsPrevious = false;
  // Written after a sheet's name and "!" (the name is not part of Start and Length), or joined
  // to such a reference: a place of another sheet.
  bool OtherSheet = false;

  // Whether the reference names a place of the table (its row and its column, as it has them).
  bool InTable() const { return !OtherSheet && InLargestTable(Row, Col); }
};

// Appends the references of Text, in the order they are written, to Refs.
void FindFormulaReferences(QStringView Text, std::vector<TFormulaReference>& Refs);

// The text of Ref moved to Row and Col (only the parts its kind has), with its "$" marks.
WideString FormulaReferenceText(const TFormulaReference& Ref, int Row, int Col);

// The index of the double quote that closes the literal opened at Open; the last index when
// it is not closed.
qsizetype LiteralEnd(QStringView Text, qsizetype Open);

}  // namespace qel
