// Full repaint of a 1920 x 1080 grid viewport scrolled to the middle of a table of 1,000 or
// 1,000,000 rows whose visible cells hold formatted text. Painting visits only what is on
// screen, so the cost per frame should not depend on the table's size.
//
// Report: the time per iteration is the time of one frame; compare the two table sizes.
#include <benchmark/benchmark.h>

#include <memory>

#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Messages.h"

namespace {

using namespace qel;

constexpr int kCols = 26;

struct Sheet {
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TQelGrid* grid = nullptr;

  explicit Sheet(int rows) {
    form->SetBounds(0, 0, 1920 + 40, 1080 + 60);
    grid = new TQelGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, 1920, 1080);
    grid->SetCols(kCols);
    grid->SetRows(rows);
    form->Show();
    Application()->ProcessMessages();
    const int middle = rows / 2;
    grid->SetPosition(grid->GetRowsH(middle - 1), SB_VERT);
    grid->CalViewRegion();
    for (int r = grid->FirstVisibleRow(); r <= grid->LastVisibleRow(); ++r) {
      for (int c = 0; c < kCols; ++c) {
        TCellInfo* cell = grid->Cells(r, c);
        cell->SetText(c % 3 == 0 ? QStringLiteral("商品%1").arg(r) : QString::number(r * 1.25 + c, 'f', 2));
        cell->SetAlignment(c % 3 == 0 ? taLeftJustify : taRightJustify);
        if (c % 5 == 0) cell->SetBackColor(0xF0F0FF);
      }
    }
  }
};

void BM_FullRepaint(benchmark::State& state) {
  Sheet sheet(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    sheet.grid->Repaint();
  }
  state.counters["first_row"] = sheet.grid->FirstVisibleRow();
}
BENCHMARK(BM_FullRepaint)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace
