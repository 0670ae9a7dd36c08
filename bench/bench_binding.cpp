// A data set over a 1,000,000-record SQLite table (id, a 20-character Chinese name, quantity,
// price, date, a 20-character note), as a bound grid uses it. Goals: opening within 1 s; moving
// to the last record and reading a screen of records there within 100 ms; the memory that
// opening adds, per record, at most twice the record's raw field bytes (counter "growth_ratio").
// The table is made once per run in a temporary folder (untimed).
//
// The grid bound to it: opening the data set, binding a shown 1200 x 800 grid and painting it
// within 100 ms, the memory that adds at most 16 bytes a record (BM_OpenAndPaintBoundGrid;
// "vs_peer" is its time over that of Qt's QSqlTableModel and QTableView showing the same table
// in the same run, which a busy machine distorts less); the data set moved to its last record,
// the grid following it there and painted, within 100 ms (BM_MoveToLastRecordPainted).
//
// A grid bound to a table of 32,768 records, scrolled a page at a time past the end of what it
// shows, so that its body grows a block of records at a time until it holds them all
// (BM_ScrollBoundBodyToTheEnd): with a column whose designed formula each record's row gets,
// "vs_no_formula" is its time over that of the same grid without the formula column in the same
// run; each growth lays only the rows it adds, so the ratio stays small.
//
// The same grid over a table of 40,000 records, moved to its last record with Ctrl+End and
// painted, so that the body grows to every record at once (BM_CtrlEndBoundGrid): with the
// designed formula column, "vs_no_formula" is its time over that of the grid without it in the
// same run. Goal: at most 5, the rows of one design sharing one parsed formula. Each round is a
// first move on a fresh grid and data set. The formulas read every record's quantity, which the
// grid without them never does: "reads_ms" is the time a fresh data set of the same table takes
// to move to its last record and read the quantity of every record through a link that holds
// them all, the part of the work that no formula saves.
//
// A query over the table read from its first record to its last with Next, each record's
// fields read (BM_ReadQueryToTheEnd): "vs_qsqlquery" is Qt's forward-only QSqlQuery reading the
// same rows and values in the same run, its time over ours.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlTableModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <chrono>
#include <memory>
#include <set>

#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "grid/view/QelGrids.h"
#include "platform/data/SqlExpr.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Input.h"
#include "platform/windows/WinApi.h"

namespace {

using namespace qel;

constexpr int kRecords = 1'000'000;
constexpr int kScreenRows = 40;
// id (8), name (20 UTF-16 characters), quantity (4), price (8), date (8), note (20 characters).
constexpr double kRawRecordBytes = 8 + 40 + 4 + 8 + 8 + 40;

// The connection to the benchmark's database, made and filled on first use.
TSqlConnection& Connection() {
  static QTemporaryDir folder;
  static const std::unique_ptr<TSqlConnection> connection = [] {
    auto c = std::make_unique<TSqlConnection>(nullptr);
    c->SetDatabaseName(folder.filePath(QStringLiteral("binding.sqlite")));
    c->ExecuteDirect(QStringLiteral("PRAGMA journal_mode = OFF"));
    c->ExecuteDirect(QStringLiteral("PRAGMA synchronous = OFF"));
    c->ExecuteDirect(QStringLiteral(
        "CREATE TABLE items (id INTEGER PRIMARY KEY, name VARCHAR(20), quantity INTEGER, price NUMERIC(12,2), "
        "sold DATE, note VARCHAR(20))"));
    const QString chinese = QStringLiteral(
        "北京上海天津广州深圳杭州南京成都武汉西安重庆苏州长沙郑州青岛大连厦门宁波无锡合肥福州济南昆明南宁沈阳长春哈尔滨石家庄太原"
        "呼和浩特兰州西宁银川乌鲁木齐拉萨贵阳海口");
    c->ExecuteDirect(QStringLiteral(
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                         "INSERT INTO items SELECT i, substr('%2', 1 + i % 40, 20), i % 1000, (i % 100000) / 100.0, "
                         "date('2020-01-01', '+' || (i % 2000) || ' days'), substr('%2', 1 + i % 31, 20) FROM n")
                         .arg(kRecords)
                         .arg(chinese));
    return c;
  }();
  return *connection;
}

// The resident memory of the process, in bytes.
double ResidentBytes() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  long long size = 0, resident = 0;
  QTextStream(&statm) >> size >> resident;
  return static_cast<double>(resident) * 4096;
}

std::unique_ptr<TSqlDataSet> NewDataSet() {
  auto dataSet = std::make_unique<TSqlDataSet>(nullptr);
  dataSet->SetSQLConnection(&Connection());
  dataSet->SetCommandText(QStringLiteral("items"));
  return dataSet;
}

void BM_OpenDataSet(benchmark::State& state) {
  Connection();
  double growth = 0;
  for (auto _ : state) {
    std::unique_ptr<TSqlDataSet> dataSet = NewDataSet();
    const double before = ResidentBytes();
    dataSet->Open();
    growth = ResidentBytes() - before;
    benchmark::DoNotOptimize(dataSet->RecordCount());
    state.PauseTiming();
    dataSet.reset();
    state.ResumeTiming();
  }
  state.counters["bytes_per_record"] = growth / kRecords;
  state.counters["growth_ratio"] = growth / kRecords / kRawRecordBytes;
}
BENCHMARK(BM_OpenDataSet)->Unit(benchmark::kMillisecond)->Iterations(3);

// A link whose window holds every record, as a bound grid's; reading a record switches its
// active record.
class WholeLink : public TDataLink {};

void BM_MoveToLastAndReadAScreen(benchmark::State& state) {
  std::unique_ptr<TSqlDataSet> dataSet = NewDataSet();
  dataSet->Open();
  TDataSource source(nullptr);
  source.SetDataSet(dataSet.get());
  WholeLink link;
  link.SetDataSource(&source);
  link.SetBufferCount(dataSet->RecordCount());
  for (auto _ : state) {
    dataSet->Last();
    const int last = link.ActiveRecord();
    for (int record = last - kScreenRows + 1; record <= last; ++record) {
      link.SetActiveRecord(record);
      for (int field = 0; field < dataSet->FieldCount(); ++field) benchmark::DoNotOptimize(dataSet->Fields(field)->DisplayText());
    }
    link.SetActiveRecord(last);
    state.PauseTiming();
    dataSet->First();
    dataSet->Refresh();  // the next round reads from the database again
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MoveToLastAndReadAScreen)->Unit(benchmark::kMillisecond)->Iterations(10);

// A shown grid and a data source over a data set of the table, not yet open.
struct BoundGrid {
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TQelGrid* grid = nullptr;
  std::unique_ptr<TSqlDataSet> dataSet = NewDataSet();
  TDataSource source{nullptr};

  BoundGrid() {
    form->SetBounds(0, 0, 1240, 860);
    grid = new TQelGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, 1200, 800);
    form->Show();
    Application()->ProcessMessages();
    source.SetDataSet(dataSet.get());
  }
  void Open() {
    dataSet->Open();
    grid->SetDataSource(&source);
    grid->Repaint();
  }
};

template <typename Work>
double Seconds(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// What Measure returns, given a Qt connection of its own to the benchmark's database; the
// connection goes before the result is returned.
template <typename Measure>
double WithPeerConnection(const QString& Name, Measure&& measure) {
  double seconds = 0;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Name);
    db.setDatabaseName(Connection().DatabaseName());
    db.open();
    seconds = measure(db);
  }
  QSqlDatabase::removeDatabase(Name);
  return seconds;
}

// The peer: Qt's table model over the same table in a shown view of the same size, selected and
// painted.
double PeerSeconds() {
  return WithPeerConnection(QStringLiteral("bench_binding_peer"), [](QSqlDatabase& db) {
    QTableView view;
    view.resize(1200, 800);
    view.show();
    QApplication::processEvents();
    QSqlTableModel model(nullptr, db);
    model.setTable(QStringLiteral("items"));
    return Seconds([&] {
      model.select();
      view.setModel(&model);
      view.repaint();
    });
  });
}

void BM_OpenAndPaintBoundGrid(benchmark::State& state) {
  Connection();
  double growth = 0, ours = 0, peer = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto bound = std::make_unique<BoundGrid>();
    const double before = ResidentBytes();
    state.ResumeTiming();
    ours += Seconds([&] { bound->Open(); });
    state.PauseTiming();
    growth = ResidentBytes() - before;
    bound.reset();
    peer += PeerSeconds();
    state.ResumeTiming();
  }
  state.counters["bytes_per_record"] = growth / kRecords;
  state.counters["peer_ms"] = peer * 1000 / double(state.iterations());
  state.counters["vs_peer"] = ours / peer;
}
BENCHMARK(BM_OpenAndPaintBoundGrid)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MoveToLastRecordPainted(benchmark::State& state) {
  BoundGrid bound;
  bound.Open();
  int lastRow = 0;
  for (auto _ : state) {
    bound.dataSet->Last();
    bound.grid->Repaint();
    state.PauseTiming();
    lastRow = bound.grid->Row();
    bound.dataSet->First();
    bound.dataSet->Refresh();  // the next round reads from the database again
    bound.grid->Repaint();
    state.ResumeTiming();
  }
  state.counters["last_row"] = lastRow;
}
BENCHMARK(BM_MoveToLastRecordPainted)->Unit(benchmark::kMillisecond)->Iterations(10);

constexpr int kLineRecords = 32'768;
constexpr int kEndRecords = 40'000;

// A table of Records numbers in the benchmark's database, made on first use; its name.
QString Lines(int Records) {
  static std::set<int> made;
  const QString table = QStringLiteral("lines_%1").arg(Records);
  if (made.insert(Records).second) {
    Connection().ExecuteDirect(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, qty INTEGER)").arg(table));
    Connection().ExecuteDirect(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO %2 SELECT i, i % 97 FROM n").arg(Records).arg(table));
  }
  return table;
}

// A shown grid bound to the lines of Records records, with or without a column whose designed
// formula each record's row gets.
struct BoundLines {
  TForm form{nullptr};
  TQelGrid* grid = new TQelGrid(&form);
  TSqlDataSet lines{nullptr};
  TDataSource source{nullptr};

  BoundLines(int Records, bool Formula) {
    form.SetBounds(0, 0, 640, 860);
    grid->SetParent(&form);
    grid->SetBounds(0, 0, 600, 800);
    form.Show();
    grid->SetRows(1);
    grid->SetCols(Formula ? 3 : 2);
    grid->Columns(0)->SetFieldName(QStringLiteral("id"));
    grid->Columns(1)->SetFieldName(QStringLiteral("qty"));
    if (Formula) grid->Cells(0, 2)->SetText(QStringLiteral("=B1*2"));
    lines.SetSQLConnection(&Connection());
    lines.SetCommandText(Lines(Records));
    lines.Open();
    source.SetDataSet(&lines);
    grid->SetDataSource(&source);
    Application()->ProcessMessages();
  }
  ~BoundLines() { grid->SetDataSource(nullptr); }
};

// Seconds to scroll a shown grid bound to the lines, with or without a formula column, to the
// end of the records a page at a time; the body rows it holds then.
double ScrollToTheEndSeconds(bool Formula, int& BodyRows) {
  BoundLines bound(kLineRecords, Formula);
  TQelGrid* grid = bound.grid;
  const double seconds = Seconds([&] {
    for (int pages = 0; grid->Rows() < kLineRecords && pages < 2 * kLineRecords; ++pages) {
      grid->SetTopRow(grid->Rows() - 1);
      SendMessage(grid->Handle(), WM_VSCROLL, SB_PAGEDOWN, 0);
      Application()->ProcessMessages();
    }
  });
  BodyRows = grid->Rows();
  return seconds;
}

void BM_ScrollBoundBodyToTheEnd(benchmark::State& state) {
  double ours = 0, peer = 0;
  int rows = 0, peerRows = 0;
  for (auto _ : state) {
    const double seconds = ScrollToTheEndSeconds(true, rows);
    state.SetIterationTime(seconds);
    ours += seconds;
    peer += ScrollToTheEndSeconds(false, peerRows);
  }
  state.counters["body_rows"] = rows;
  state.counters["no_formula_ms"] = peer * 1000 / double(state.iterations());
  state.counters["vs_no_formula"] = ours / peer;
}
BENCHMARK(BM_ScrollBoundBodyToTheEnd)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

// Seconds to move a shown grid bound to the lines to their last record with Ctrl+End and paint
// it; the body rows it holds then.
double CtrlEndSeconds(bool Formula, int& BodyRows) {
  BoundLines bound(kEndRecords, Formula);
  bound.grid->SetFocus();
  const double seconds = Seconds([&] {
    Input().Key(VK_CONTROL, true);
    Input().Key(VK_END, true);
    Input().Key(VK_END, false);
    Input().Key(VK_CONTROL, false);
    bound.grid->Repaint();
  });
  BodyRows = bound.grid->Rows();
  return seconds;
}

// Seconds to move a fresh data set of the lines to its last record and read every record's
// quantity, as the formulas of a bound grid's records read them.
double ReadQuantitiesSeconds(int Records) {
  TSqlDataSet lines(nullptr);
  lines.SetSQLConnection(&Connection());
  lines.SetCommandText(Lines(Records));
  lines.Open();
  TDataSource source(nullptr);
  source.SetDataSet(&lines);
  WholeLink link;
  link.SetDataSource(&source);
  return Seconds([&] {
    lines.Last();
    link.SetBufferCount(lines.RecordCount());
    for (int record = 0; record < lines.RecordCount(); ++record) {
      link.SetActiveRecord(record);
      benchmark::DoNotOptimize(lines.Fields(1)->DisplayText());
    }
  });
}

void BM_CtrlEndBoundGrid(benchmark::State& state) {
  double ours = 0, peer = 0, reads = 0;
  int rows = 0, peerRows = 0;
  for (auto _ : state) {
    const double seconds = CtrlEndSeconds(true, rows);
    state.SetIterationTime(seconds);
    ours += seconds;
    peer += CtrlEndSeconds(false, peerRows);
    reads += ReadQuantitiesSeconds(kEndRecords);
  }
  state.counters["reads_ms"] = reads * 1000 / double(state.iterations());
  state.counters["body_rows"] = rows;
  state.counters["peer_rows"] = peerRows;
  state.counters["no_formula_ms"] = peer * 1000 / double(state.iterations());
  state.counters["vs_no_formula"] = ours / peer;
}
BENCHMARK(BM_CtrlEndBoundGrid)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

const QString kQuery = QStringLiteral("SELECT id, name, quantity, note FROM items WHERE quantity >= 0");

// The peer: Qt's forward-only query reading every row's values.
double QSqlQuerySeconds() {
  return WithPeerConnection(QStringLiteral("bench_binding_query_peer"), [](QSqlDatabase& db) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    return Seconds([&] {
      query.exec(kQuery);
      while (query.next())
        for (int field = 0; field < 4; ++field) benchmark::DoNotOptimize(query.value(field).toString());
    });
  });
}

void BM_ReadQueryToTheEnd(benchmark::State& state) {
  Connection();
  double ours = 0, peer = 0;
  int records = 0;
  for (auto _ : state) {
    ours += Seconds([&] {
      TSqlDataSet dataSet(nullptr);
      dataSet.SetSQLConnection(&Connection());
      dataSet.SetCommandType(ctQuery);
      dataSet.SetCommandText(kQuery);
      dataSet.Open();
      for (records = 0; !dataSet.Eof(); dataSet.Next(), ++records)
        for (int field = 0; field < dataSet.FieldCount(); ++field) benchmark::DoNotOptimize(dataSet.Fields(field)->AsString());
    });
    state.PauseTiming();
    peer += QSqlQuerySeconds();
    state.ResumeTiming();
  }
  state.counters["records"] = records;
  state.counters["qsqlquery_ms"] = peer * 1000 / double(state.iterations());
  state.counters["vs_qsqlquery"] = peer / ours;
}
BENCHMARK(BM_ReadQueryToTheEnd)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
