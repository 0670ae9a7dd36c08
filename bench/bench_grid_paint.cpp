// Full repaint of a 1920 x 1080 grid viewport scrolled to the middle of a table of 1,000 or
// 1,000,000 rows. Painting visits only what is on screen, so the cost per frame should not
// depend on the table's size, nor on how far a merged area reaches beyond the view.
//
// Sheets:
//   plain      texts and a background colour in every fifth column;
//   formatted  frames on every cell, number, currency and percent formats, ledger columns;
//   merged     the formatted sheet with a merged area of 10,000 rows crossing the view;
//   rich_sheet and graphic_sheet, further below.
// Report: the time per iteration is the time of one frame (ms). Goals: 1,000,000 rows cost at
// most 1.2x what 1,000 rows cost; merged at most 1.2x formatted; formatted at most 2x plain.
#include <benchmark/benchmark.h>

#include <memory>

#include "grid/model/CellInfo.h"
#include "grid/model/CellRichText.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Streams.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Picture.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Messages.h"

namespace {

using namespace qel;

constexpr int kCols = 26;
constexpr int kMergeRows = 10000;

enum class SheetKind { Plain, Formatted, Merged };

void FillPlain(TCellInfo* cell, int r, int c) {
  cell->SetText(c % 3 == 0 ? QStringLiteral("商品%1").arg(r)
                           : QString::number(r * 1.25 + c, 'f', 2));
  cell->SetAlignment(c % 3 == 0 ? taLeftJustify : taRightJustify);
  if (c % 5 == 0) cell->SetBackColor(0xF0F0FF);
}

// Every side framed, and the columns cycling through the value formats a ledger sheet uses.
void Format(TCellInfo* cell, int c) {
  for (TCellSide side : {csLeft, csTop, csRight, csBottom}) cell->SetFrame(side, true);
  cell->SetFrameWidth(csBottom, c % 4 == 1 ? 2 : 1);
  switch (c % 6) {
    case 1:
      cell->SetValueType(vtFloat);
      cell->SetDigits(2);
      cell->SetThousandSeparators(true);
      break;
    case 2:
      cell->SetValueType(vtCurrency);
      break;
    case 4:
      cell->SetValueType(vtCurrency);
      cell->SetShowCurrencyLine(true);
      break;
    case 5:
      cell->SetValueType(vtPercent);
      cell->SetDigits(3);
      break;
    default:
      break;
  }
}

struct Sheet {
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TQelGrid* grid = nullptr;

  Sheet(int rows, SheetKind kind) {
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
    if (kind == SheetKind::Merged) grid->Cells(middle - kMergeRows / 2, 3)->SetRows(kMergeRows);
    Fill(grid->FirstVisibleRow(), grid->LastVisibleRow(), kind);
  }
  void Fill(int FromRow, int ToRow, SheetKind kind) {
    for (int r = FromRow; r <= ToRow; ++r) {
      for (int c = 0; c < kCols; ++c) {
        TCellInfo* cell = grid->Cells(r, c);
        FillPlain(cell, r, c);
        if (kind != SheetKind::Plain) Format(cell, c);
      }
    }
  }
};

void BM_FullRepaint(benchmark::State& state, SheetKind kind) {
  Sheet sheet(static_cast<int>(state.range(0)), kind);
  for (auto _ : state) {
    sheet.grid->Repaint();
  }
  state.counters["first_row"] = sheet.grid->FirstVisibleRow();
}
BENCHMARK_CAPTURE(BM_FullRepaint, plain, SheetKind::Plain)
    ->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FullRepaint, formatted, SheetKind::Formatted)
    ->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FullRepaint, merged, SheetKind::Merged)
    ->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------
// Arrow key held: Down pressed from the top of the screen in the middle of the formatted sheet
// of 1,000,000 rows, each press with its repaint. Time per iteration: one step (ms); goal: at
// most 2 ms.
//   BM_ArrowKeyHeld/in_view  40 presses that stay on screen: the two cells whose focus changed;
//   BM_ArrowKeyHeld/through  1,000 presses, most of them scrolling a row: the pixels that stay
//                            on screen move, and the row that comes into view is painted.
// Selecting a block: 1,000 rows x 20 columns from the current cell, with its repaint, which
// covers the whole screen (BM_SelectBlock, ms per selection; goal: at most 20 ms).

void BM_ArrowKeyHeld(benchmark::State& state) {
  const auto presses = static_cast<int>(state.max_iterations);
  Sheet sheet(1000000, SheetKind::Formatted);
  const int first = sheet.grid->FirstVisibleRow();
  sheet.Fill(sheet.grid->LastVisibleRow() + 1, first + presses + 100, SheetKind::Formatted);
  sheet.grid->SetFocusCell(first, 1);
  Application()->ProcessMessages();
  for (auto _ : state) {
    sheet.grid->Perform(WM_KEYDOWN, VK_DOWN, 1);
    Application()->ProcessMessages();
  }
  state.counters["focus_row"] = sheet.grid->FocusRow() - first;
}
BENCHMARK(BM_ArrowKeyHeld)->Name("BM_ArrowKeyHeld/in_view")->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArrowKeyHeld)->Name("BM_ArrowKeyHeld/through")->Iterations(1000)->Unit(benchmark::kMillisecond);

void BM_SelectBlock(benchmark::State& state) {
  constexpr int kBlockRows = 1000, kBlockCols = 20;
  Sheet sheet(1000000, SheetKind::Formatted);
  const int first = sheet.grid->FirstVisibleRow();
  sheet.grid->SetFocusCell(first, 1);
  Application()->ProcessMessages();
  for (auto _ : state) {
    state.PauseTiming();
    sheet.grid->ClearSelection();
    Application()->ProcessMessages();
    state.ResumeTiming();
    sheet.grid->SelectCells(first, 1, first + kBlockRows - 1, kBlockCols);
    Application()->ProcessMessages();
  }
}
BENCHMARK(BM_SelectBlock)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------
// Rich text: the plain sheet with a rich-text cell in column 1 of every row on screen.
//   BM_FullRepaint/rich_sheet  a full repaint of that sheet (ms per frame; goal: at most 3x
//                              BM_FullRepaint/plain);
//   BM_RichCells/kept          the rich-text cells of one screen rendered as painting renders
//                              them, from what the grid kept of each cell's content;
//   BM_RichCells/read          the same cells read anew into a rich edit for every paint, as
//                              painting would without keeping them.
// Goal: kept well below read, since unchanged rich text is not read again.

struct RichSheet : Sheet {
  explicit RichSheet(int rows) : Sheet(rows, SheetKind::Plain) {
    for (int r = grid->FirstVisibleRow(); r <= grid->LastVisibleRow(); ++r) {
      TCellInfo* cell = grid->Cells(r, 1);
      cell->SetCellType(ctRichEdit);
      const QByteArray rtf = QStringLiteral(
          "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red200\\green0\\blue0;}"
          "\\f0\\fs18 Item \\b %1\\b0  \\cf1 due\\cf0\\par}").arg(r).toLatin1();
      TStringStream stream(rtf);
      cell->LoadRichTextFromStream(&stream);
    }
  }
  TRect TextRect(int row) const { return grid->GetCellRect(row, 1); }
};

void BM_RichSheetRepaint(benchmark::State& state) {
  RichSheet sheet(static_cast<int>(state.range(0)));
  for (auto _ : state) sheet.grid->Repaint();
}
BENCHMARK(BM_RichSheetRepaint)->Name("BM_FullRepaint/rich_sheet")->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_RichCellsKept(benchmark::State& state) {
  RichSheet sheet(1000);
  TCanvas* canvas = sheet.grid->Canvas();
  for (auto _ : state)
    for (int r = sheet.grid->FirstVisibleRow(); r <= sheet.grid->LastVisibleRow(); ++r)
      sheet.grid->DrawCellRichText(canvas, r, 1, sheet.TextRect(r), false);
}
BENCHMARK(BM_RichCellsKept)->Name("BM_RichCells/kept")->Unit(benchmark::kMillisecond);

void BM_RichCellsReadAnew(benchmark::State& state) {
  RichSheet sheet(1000);
  TCanvas* canvas = sheet.grid->Canvas();
  TObjList& pool = sheet.grid->RichPaintList();
  for (auto _ : state) {
    for (int r = sheet.grid->FirstVisibleRow(); r <= sheet.grid->LastVisibleRow(); ++r) {
      TLentRichEdit edit(*sheet.grid, sheet.grid->GetRichEdt(pool, TCustomQelGrid::RichPaintMax));
      sheet.grid->AssignToRich(r, 1, edit.get());
      FORMATRANGE range = CanvasFormatRange(canvas, sheet.TextRect(r));
      edit->Perform(EM_FORMATRANGE, 1, reinterpret_cast<LPARAM>(&range));
      edit->Perform(EM_FORMATRANGE, 0, 0);
    }
  }
}
BENCHMARK(BM_RichCellsReadAnew)->Name("BM_RichCells/read")->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------
// Check boxes, radio items and pictures: the plain sheet with, in every row on screen, a check
// box (checked in every other row), three radio items, a picture at its natural size, one
// stretched and one tiled.
//   BM_FullRepaint/graphic_sheet  a full repaint (ms per frame; goal: at most 3x
//                                 BM_FullRepaint/plain).

struct GraphicSheet : Sheet {
  TPicture picture;

  explicit GraphicSheet(int rows) : Sheet(rows, SheetKind::Plain) {
    TBitmap bitmap;
    bitmap.SetSize(16, 16);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) bitmap.Canvas()->SetPixel(x, y, RGB(16 * x, 16 * y, 128));
    picture.SetGraphic(&bitmap);
    for (int r = grid->FirstVisibleRow(); r <= grid->LastVisibleRow(); ++r) {
      TCellInfo* check = grid->Cells(r, 2);
      check->SetCellType(ctCheckBox);
      check->SetChecked(r % 2 == 0);
      TCellInfo* radio = grid->Cells(r, 7);
      radio->SetCellType(ctRadioButton);
      radio->Items()->SetText(QStringLiteral("A\nB\nC"));
      radio->SetItemIndex(r % 3);
      for (const int c : {4, 5, 8}) grid->Cells(r, c)->SetGraphic(&picture);
      grid->Cells(r, 5)->SetStretch(true);
      grid->Cells(r, 8)->SetTileGraphic(true);
    }
  }
};

void BM_GraphicSheetRepaint(benchmark::State& state) {
  GraphicSheet sheet(static_cast<int>(state.range(0)));
  for (auto _ : state) sheet.grid->Repaint();
}
BENCHMARK(BM_GraphicSheetRepaint)
    ->Name("BM_FullRepaint/graphic_sheet")
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------
// The title strips of the spreadsheet look (column letters with their numbers, sort mark and
// filter buttons; row numbers) repainted over the plain sheet scrolled to the middle of 1,000
// or 1,000,000 rows. Time per iteration: both strips once (ms). Goal: 1,000,000 rows cost at
// most 1.2x what 1,000 rows cost, since only the titles on screen are drawn.

void BM_TitleStrips(benchmark::State& state) {
  Sheet sheet(static_cast<int>(state.range(0)), SheetKind::Plain);
  TQelGrid* grid = sheet.grid;
  grid->SetGridType(gtExcel);
  grid->SetOptions(grid->Options() | GridOptionBit(qgoShowColIndex) | GridOptionBit(qgoShowFilter) |
                   GridOptionBit(qgoSorting));
  grid->SetSortColumn(2);
  grid->Columns(3)->SetFilterType(ftBlanks);
  grid->SetPosition(grid->GetRowsH(grid->Rows() / 2 - 1), SB_VERT);
  grid->CalViewRegion();
  Application()->ProcessMessages();
  for (auto _ : state) {
    grid->ColTitlePanel()->Repaint();
    grid->RowTitlePanel()->Repaint();
  }
  state.counters["first_row"] = grid->FirstVisibleRow();
}
BENCHMARK(BM_TitleStrips)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
