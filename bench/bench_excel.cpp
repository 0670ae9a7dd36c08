// A sheet of 100,000 cells (10,000 rows by 10 columns: numbers with decimals, texts, currency
// and thousands formats, every 50th row merged across two columns, every tenth cell framed)
// exported as an .xlsx workbook, and that workbook imported into a new grid. Goals, as ratios
// of processor time measured in the same run (a busy machine distorts them less than the clock):
// the export at least 0.9x as fast as libxlsxwriter writing the same cells, formats, merges and
// sizes alone (counter "vs_libxlsxwriter"), and the import at least as fast as openpyxl reading
// the workbook's cell values and styles in read-only mode (counter "vs_openpyxl", skipped when
// /usr/bin/python3 has no openpyxl).
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <array>
#include <ctime>
#include <memory>
#include <vector>

#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"

namespace {

using qel::TQelGrid;

constexpr int kRows = 10000;
constexpr int kCols = 10;

void FillRow(TQelGrid& Grid, int Row) {
  for (int col = 0; col < kCols; ++col) {
    qel::TCellInfo* cell = Grid.Cells(Row, col);
    switch (col % 4) {
      case 0: cell->SetText(QString::number(Row * 10 + col + 0.25)); break;
      case 1: cell->SetText(QStringLiteral("Item %1-%2").arg(Row).arg(col)); break;
      case 2:
        cell->SetValueType(qel::vtCurrency);
        cell->SetText(QString::number(Row + 0.5));
        break;
      default:
        cell->SetValueType(qel::vtInteger);
        cell->SetText(QString::number(Row * 1000 + col));
        break;
    }
    if ((Row + col) % 10 != 0) continue;
    cell->SetBackColor(qel::clYellow);
    cell->SetFrame(qel::csBottom, true);
    cell->SetFrameWidth(qel::csBottom, 2);
  }
}

// The processor time of the calling thread, in seconds.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The peer: the same sheet written by libxlsxwriter alone, its looks made once beforehand as a
// program that knows its formats would make them.
void WritePeerWorkbook(const QString& Path) {
  lxw_workbook* book = workbook_new(Path.toUtf8().constData());
  lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
  static const std::array<const char*, 4> kFormats = {"0.00", "@", "\"\u00a5\"#,##0.00", "0"};
  std::array<std::array<lxw_format*, 2>, 4> formats{};
  for (size_t kind = 0; kind < kFormats.size(); ++kind) {
    for (size_t framed = 0; framed < 2; ++framed) {
      lxw_format* format = workbook_add_format(book);
      format_set_num_format(format, kFormats[kind]);
      format_set_font_name(format, "Tahoma");
      format_set_font_size(format, 9);
      format_set_align(format, kind == 1 ? LXW_ALIGN_LEFT : LXW_ALIGN_RIGHT);
      format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
      if (framed) {
        format_set_pattern(format, LXW_PATTERN_SOLID);
        format_set_fg_color(format, 0xFFFF00);
        format_set_bottom(format, LXW_BORDER_MEDIUM);
      }
      formats[kind][framed] = format;
    }
  }
  for (lxw_col_t col = 0; col < kCols; ++col) worksheet_set_column(sheet, col, col, 9.3, nullptr);
  for (int row = 0; row < kRows; ++row) {
    worksheet_set_row(sheet, lxw_row_t(row), 13.5, nullptr);
    for (int col = 0; col < kCols; ++col) {
      lxw_format* format = formats[size_t(col % 4)][(row + col) % 10 == 0 ? 1 : 0];
      const auto r = lxw_row_t(row);
      const auto c = lxw_col_t(col);
      if (col % 4 == 1) {
        if (row % 50 == 0 && col == 1) {
          worksheet_merge_range(sheet, r, 1, r, 2, "", format);
        }
        worksheet_write_string(sheet, r, c, QStringLiteral("Item %1-%2").arg(row).arg(col).toUtf8().constData(), format);
      } else {
        const double value = col % 4 == 0 ? row * 10 + col + 0.25 : col % 4 == 2 ? row + 0.5 : row * 1000 + col;
        worksheet_write_number(sheet, r, c, value, format);
      }
    }
  }
  workbook_close(book);
}

std::unique_ptr<TQelGrid> SourceGrid() {
  auto grid = std::make_unique<TQelGrid>(nullptr);
  grid->SetCols(kCols);
  grid->SetRows(kRows);
  for (int row = 0; row < kRows; ++row) FillRow(*grid, row);
  for (int row = 0; row < kRows; row += 50) grid->MergeCells(row, 1, row, 2);
  return grid;
}

void BM_ExportToExcel(benchmark::State& State) {
  const std::unique_ptr<TQelGrid> grid = SourceGrid();
  QTemporaryDir dir;
  // A new workbook each time: writing into an existing one reads it first.
  int run = 0;
  QString path;
  double ours = 0, peer = 0;
  for (auto _ : State) {
    path = dir.filePath(QStringLiteral("bench%1.xlsx").arg(++run));
    const double start = ThreadSeconds();
    if (!grid->ExportToExcel(path, nullptr)) State.SkipWithError("the export failed");
    ours += ThreadSeconds() - start;
    State.PauseTiming();
    const double peerStart = ThreadSeconds();
    WritePeerWorkbook(dir.filePath(QStringLiteral("peer%1.xlsx").arg(run)));
    peer += ThreadSeconds() - peerStart;
    State.ResumeTiming();
  }
  State.counters["cells"] = kRows * kCols;
  State.counters["bytes"] = static_cast<double>(QFile(path).size());
  State.counters["ours_ms"] = ours * 1000 / double(State.iterations());
  State.counters["peer_ms"] = peer * 1000 / double(State.iterations());
  State.counters["vs_libxlsxwriter"] = peer / ours;
}
BENCHMARK(BM_ExportToExcel)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: openpyxl in read-only mode reading every cell's value and style, which the import
// reads too, timed by Python's own processor clock after the interpreter has started; 0 when
// it cannot run.
double OpenpyxlSeconds(const QString& Path) {
  static const QString kScript = QStringLiteral(
      "import sys, time, openpyxl\n"
      "start = time.process_time()\n"
      "wb = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
      "n = 0\n"
      "for ws in wb.worksheets:\n"
      "    for row in ws.iter_rows():\n"
      "        for cell in row:\n"
      "            if cell.value is not None or cell.style_array: n += 1\n"
      "wb.close()\n"
      "print(time.process_time() - start, n)\n");
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), kScript, Path});
  if (!python.waitForFinished(600000) || python.exitCode() != 0) return 0;
  return QString::fromUtf8(python.readAllStandardOutput()).split(u' ').value(0).toDouble();
}

void BM_ImportFromExcel(benchmark::State& State) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("import.xlsx"));
  if (!SourceGrid()->ExportToExcel(path, nullptr)) {
    State.SkipWithError("the export failed");
    return;
  }
  double ours = 0;
  for (auto _ : State) {
    TQelGrid grid(nullptr);
    const double start = ThreadSeconds();
    if (!grid.ImportFromExcel(path, nullptr)) State.SkipWithError("the import failed");
    ours += ThreadSeconds() - start;
  }
  State.counters["cells"] = kRows * kCols;
  State.counters["ours_ms"] = ours * 1000 / double(State.iterations());
  const double peer = OpenpyxlSeconds(path);
  if (peer <= 0) return;
  State.counters["peer_ms"] = peer * 1000;
  State.counters["vs_openpyxl"] = peer / (ours / double(State.iterations()));
}
BENCHMARK(BM_ImportFromExcel)->Unit(benchmark::kMillisecond)->UseRealTime();

// A sheet as wide as a sheet goes (6 rows by 16,384 columns, each column its own width):
// sizing its columns lays their edges once, so it imports in about the time of its cells.
void BM_ImportWideSheet(benchmark::State& State) {
  constexpr int kWideRows = 6, kWideCols = 16384;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("wide.xlsx"));
  {
    TQelGrid wide(nullptr);
    wide.SetCols(kWideCols);
    wide.SetRows(kWideRows);
    std::vector<int> widths(kWideCols);
    for (int col = 0; col < kWideCols; ++col) widths[size_t(col)] = 40 + col % 50;
    wide.SetColWidths(0, widths);
    for (int col = 0; col < kWideCols; ++col) wide.Cells(col % kWideRows, col)->SetText(QString::number(col));
    if (!wide.ExportToExcel(path, nullptr)) {
      State.SkipWithError("the export failed");
      return;
    }
  }
  for (auto _ : State) {
    TQelGrid grid(nullptr);
    if (!grid.ImportFromExcel(path, nullptr)) State.SkipWithError("the import failed");
  }
  State.counters["cols"] = kWideCols;
}
BENCHMARK(BM_ImportWideSheet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
