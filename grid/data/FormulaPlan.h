#pragma once
// How a formula is read before its value is computed: its text cut into the pieces that stay
// as written, the single cell references and the cell ranges, each of which the evaluation
// replaces by cell values. Planning reads no cell.
//
// References and ranges are read by the formula lexer (foundation/FormulaLexer.h): "A0",
// references past the largest table and other sheets' references name no cell of the table,
// and a formula holding one is an invalid reference (#REF!). A range (two or more references joined by
// ":", or whole columns or rows) is read only where it stands alone between the argument
// delimiters "(", ")" and ","; any other ":" makes the formula unreadable. The words Above and
// Below stand for the part of the formula cell's column above or below it. Quoted literals are
// kept whole.
#include <QHashFunctions>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/FormulaLexer.h"
#include "grid/model/GridTypes.h"
#include "platform/core/AnsiText.h"

namespace qel {

// A cell position as a hash key. Runs of 64 rows of a column keep their order in the table,
// each run placed by a hash of its column and upper row bits mixed with the table's seed: a
// walk down a column of formulas finds what it looks up side by side in memory, while no two
// runs pile into one another the way plain positions would under the table's linear probing.
struct TCellKey {
  std::int32_t Row = 0;
  std::int32_t Col = 0;
  friend bool operator==(TCellKey, TCellKey) = default;
};
inline TCellKey CellKey(int Row, int Col) { return {Row, Col}; }
inline size_t qHash(TCellKey Key, size_t Seed) noexcept {
  constexpr unsigned kRunBits = 6;
  const std::uint32_t row = std::uint32_t(Key.Row);
  const std::uint64_t run = (std::uint64_t(row >> kRunBits) << 32) | std::uint32_t(Key.Col);
  return ::qHash(run, Seed) << kRunBits | (row & ((1u << kRunBits) - 1));
}

struct TCellPos {
  int Row = 0;
  int Col = 0;
  friend bool operator==(const TCellPos&, const TCellPos&) = default;
};

struct TFormulaPart {
  enum TKind : std::uint8_t { fpText, fpReference, fpRange };
  TKind Kind = fpText;
  WideString Text;   // fpText: the piece as it enters the expression
  int Row = 0;       // fpReference
  int Col = 0;
  TGridRect Area;    // fpRange: its rectangle, grown over merged areas
};

// Where a formula cell stands in its table: what Above and Below stand for.
struct TFormulaPlace {
  int Row = -1;
  int Col = -1;
  int Rows = 0;
  int TitleRows = 0;
  int FooterRows = 0;
  friend bool operator==(const TFormulaPlace&, const TFormulaPlace&) = default;
};

// What a plan that reads the grid was made for, to tell whether it still holds: the formula
// cell's place, and the rectangles of the ranges of several rows and columns as the text names
// them, in the order of the plan.
struct TFormulaMadeFor {
  TFormulaPlace Place;
  std::vector<TGridRect> Widened;
};

struct TFormulaPlan {
  enum TState : std::uint8_t {
    fpsAbandoned,         // a range that cannot be read: the formula has no value
    fpsInvalidReference,  // the formula holds a reference to a deleted cell
    fpsReady,
  };
  TState State = fpsAbandoned;
  // The plan depends on more than the text: the formula cell's place (Above, Below) or the
  // merged areas that widen a range.
  bool ReadsGrid = false;
  std::vector<TFormulaPart> Parts;
  // Set with ReadsGrid. Kept apart: most plans depend on their text alone, and a recalculation
  // reads every plan it meets.
  std::unique_ptr<TFormulaMadeFor> MadeFor;
};

// Whether a range's rectangle spans several rows and columns: only such a range grows over
// merged areas.
inline bool SpansRowsAndCols(const TGridRect& Area) {
  return Area.Top != Area.Bottom && Area.Left != Area.Right;
}

// What planning needs of the grid.
struct TFormulaContext {
  // The formula cell, for Above and Below; -1 when the words are not recognised.
  int Row = -1;
  int Col = -1;
  int Rows = 0;
  int TitleRows = 0;
  int FooterRows = 0;
  // A rectangle of several rows and columns grown over the merged areas it touches.
  std::function<TGridRect(const TGridRect&)> Widen;
};

// Plans Text (the formula without its "=", or an expression).
TFormulaPlan PlanFormula(const WideString& Text, const TFormulaContext& Context);

// Whether the text of a formula names Above or Below (letter case ignored).
bool NamesAboveOrBelow(const WideString& Text);

// The formula Text (without its "=") of the cell at Row and Col as it reads from that cell:
// every reference written as the rows and columns it lies from the cell. Two formulas with
// equal keys have plans alike, but for their references moved by the rows and columns between
// their cells, and their plans depend on nothing else. False (no key) for a formula whose plan
// depends on more than that: one naming Above or Below, holding a "$" mark, a whole column or
// row, another sheet's or an invalid reference, or a range of several rows and columns (which
// grows over the merged areas it meets).
bool RelativeFormulaKey(const WideString& Text, int Row, int Col, WideString& Key);

}  // namespace qel
