// Memory and time of a grid of 1,000,000 text cells ("abc", and a 20-character Chinese text),
// and of reading every attribute of every cell through the getters. A text cell carries no
// attribute record, so its cost is the cell object, its store slot and its text.
//
// Counters: bytes_per_cell is the heap growth per cell (cell object, text, store slot);
// cell_object is sizeof(TCellInfo); records counts cells that gained an attribute record.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>

#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"

namespace {

using qel::TCellInfo;
using qel::TQelGrid;

constexpr int kRows = 10000;
constexpr int kCols = 100;

const QString& Chinese20() {
  static const QString text = QString::fromUtf8("中文表格单元格文本测试一二三四五六七八九");
  return text;
}

std::size_t HeapInUse() { return mallinfo2().uordblks; }

// Every cell gets a text of its own, as typed or loaded texts are.
// A grid of the benchmark's shape; it is never shown, so filling it paints nothing.
std::unique_ptr<TQelGrid> MakeGrid() {
  auto grid = std::make_unique<TQelGrid>(nullptr);
  grid->SetCols(kCols);
  grid->SetRows(kRows);
  return grid;
}

void FillText(TQelGrid& grid, const QString& text) {
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kCols; ++col) {
      grid.Cells(row, col)->SetText(QString(text.constData(), text.size()));
    }
  }
}

void CreateTextCells(benchmark::State& state, const QString& text) {
  double bytesPerCell = 0;
  int records = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      auto grid = MakeGrid();
      const std::size_t before = HeapInUse();
      state.ResumeTiming();
      FillText(*grid, text);
      state.PauseTiming();
      // The store's slots were allocated with the grid; count them per cell as well.
      bytesPerCell = double(HeapInUse() - before) / (kRows * kCols) + sizeof(void*);
      records = 0;
      for (int i = 0; i < kRows * kCols; ++i) records += grid->CellList()->Get(i)->HasRecord();
    }
    state.ResumeTiming();
  }
  state.counters["bytes_per_cell"] = bytesPerCell;
  state.counters["cell_object"] = sizeof(TCellInfo);
  state.counters["records"] = records;
  state.SetItemsProcessed(state.iterations() * kRows * kCols);
}

void BM_CreateTextCells_abc(benchmark::State& state) { CreateTextCells(state, "abc"); }
void BM_CreateTextCells_Chinese20(benchmark::State& state) {
  CreateTextCells(state, Chinese20());
}

// Every getter of every cell; none of them may allocate a record.
void BM_ReadAllAttributes(benchmark::State& state) {
  auto grid = MakeGrid();
  FillText(*grid, "abc");
  std::int64_t sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < kRows * kCols; ++i) {
      const TCellInfo& c = *grid->CellList()->Get(i);
      sum += c.AutoHeight() + c.WordWrap() + c.VerticalText() + c.ThousandSeparators() +
             c.DirectInput() + c.ReadOnly() + c.FixCell() + c.TileGraphic() + c.Stretch() +
             c.StretchFine() + c.Transparent() + c.TrimZero() + c.ShrinkToFit() +
             c.Printable() + c.PrintCurrencyLine() + c.ShowCurrencyLine() +
             c.BarCode_Checksum() + c.BarCode_ShowText() + c.BackColor() + c.BiasColor() +
             c.TransparentColor() + c.BarCode_Color() + c.BarCode_ColorBar() +
             c.VerAlignment() + c.GraphicVerAlignment() + c.GraphicHorAlignment() +
             c.ValueType() + c.BiasDirection() + c.BiasStyle() + c.BrushStyle() +
             c.CharCase() + c.Cursor() + c.PasswordChar() + c.BiasWidth() + c.Digits() +
             c.MaxLength() + c.ComboItemHeight() + c.ImageIndex() + c.FontAngle() +
             c.VerticalTextSpace() + c.DropDownCount() + c.BarCode_Modul() +
             c.TextLMargin() + c.TextTMargin() + c.TextRMargin() + c.TextBMargin() +
             c.GraphicLMargin() + c.GraphicTMargin() + c.GraphicRMargin() +
             c.GraphicBMargin() + static_cast<int>(c.Increment()) +
             static_cast<int>(c.BarCode_Ratio()) + static_cast<int>(c.BarCode_Angle()) +
             c.BarCode_Typ() + c.BarCode_CheckSumMethod() + c.Tag().size() + c.Hint().size() +
             c.ValueChecked().size() + c.ValueUnChecked().size() + c.Alignment() +
             c.CellType() + c.LeftFrame() + c.TopFrame() + c.RightFrame() + c.BottomFrame() +
             c.LeftFrameWidth() + c.LeftFrameColor() + c.LeftFrameStyle() + c.LeftLine() +
             c.TopLine() + c.BottomLine() + c.RightLine() + c.NeedDraw() + c.Rows() +
             c.Cols() + c.MergeRow() + c.MergeCol() + c.TabNextRow() + c.TabNextCol() +
             c.Ctl3D() + c.IsNumber() + c.LeftText().size() + c.RightText().size() +
             c.Name().size() + c.Mask().size() + c.Checked() + c.ItemIndex() +
             c.Text().size();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kRows * kCols);
}

BENCHMARK(BM_CreateTextCells_abc)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CreateTextCells_Chinese20)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadAllAttributes)->Unit(benchmark::kMillisecond);

}  // namespace
