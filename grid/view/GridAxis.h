#pragma once
// TGridAxis: one direction of the table, so that the operations on rows and on columns share
// one body. Along a row axis, a cell's line is its row and its span is Rows; across it lie the
// columns. A column axis swaps the two.
#include "grid/model/CellInfo.h"

namespace qel {

struct TGridAxis {
  bool Columns = false;

  int Line(const TCellInfo* Cell) const { return Columns ? Cell->Col() : Cell->Row(); }
  int Across(const TCellInfo* Cell) const { return Columns ? Cell->Row() : Cell->Col(); }
  int Span(const TCellInfo* Cell) const { return Columns ? Cell->Cols() : Cell->Rows(); }
  int CrossSpan(const TCellInfo* Cell) const { return Columns ? Cell->Rows() : Cell->Cols(); }
  std::int32_t& SpanField(TCellRec& Rec) const { return Columns ? Rec.Cols : Rec.Rows; }
  std::int32_t& CrossSpanField(TCellRec& Rec) const { return Columns ? Rec.Rows : Rec.Cols; }
  std::int32_t& MergeField(TCellRec& Rec) const { return Columns ? Rec.MergeCol : Rec.MergeRow; }
  int MergeLine(const TCellInfo* Cell) const { return Columns ? Cell->MergeCol() : Cell->MergeRow(); }
  void SetSpan(TCellInfo* Cell, int Value) const {
    if (Columns)
      Cell->SetCols(Value);
    else
      Cell->SetRows(Value);
  }
  void SetCrossSpan(TCellInfo* Cell, int Value) const {
    if (Columns)
      Cell->SetRows(Value);
    else
      Cell->SetCols(Value);
  }
  void SetLine(TCellInfo* Cell, int Value) const {
    if (Columns)
      Cell->SetCol(Value);
    else
      Cell->SetRow(Value);
  }
  // A point's coordinate along the axis's lines, and a rectangle's edges before and after it.
  int Along(const TPoint& P) const { return Columns ? P.X : P.Y; }
  int Lead(const TRect& R) const { return Columns ? R.Left : R.Top; }
  int Trail(const TRect& R) const { return Columns ? R.Right : R.Bottom; }
  // The row and the column of the position at (Line, Across).
  int Row(int Line, int Across) const { return Columns ? Across : Line; }
  int Col(int Line, int Across) const { return Columns ? Line : Across; }
};

inline constexpr TGridAxis RowAxis{false};
inline constexpr TGridAxis ColAxis{true};

}  // namespace qel
