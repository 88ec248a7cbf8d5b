// Activating a dataset source over an SQLite table of N appointments: the table opened, every
// record read into an item, the items in sort order; against a plain sqlite3_step loop over the
// same query in the same run ("activate_ms" and "plain_ms" are both sides' CPU time of an
// iteration, "vs_plain" their ratio, "vs_plain_best" that of their fastest iterations; the
// reported time is the activation's CPU time). And saving one item of such a source.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>

#include "GVDBSrc.h"
#include "SQLiteBaseline.h"
#include "db/SQLiteDataSet.h"

using namespace vcl;

namespace {

// N appointments at shuffled hours of 2024, with every mapped column filled. Made once per
// size, removed at exit.
std::string TableOf(int N) {
  static struct TFiles {
    std::map<int, std::string> Paths;
    ~TFiles() {
      for (auto& p : Paths) std::remove(p.second.c_str());
    }
  } files;
  std::string& path = files.Paths[N];
  if (!path.empty()) return path;
  path = "/tmp/gv_bench_dbsource_" + std::to_string(N) + "_" + std::to_string(getpid()) + ".sqlite";
  std::remove(path.c_str());
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  std::string sql =
      "CREATE TABLE appt (id INTEGER PRIMARY KEY, title TEXT, starts DATETIME, ends DATETIME, allday BOOLEAN,"
      " busy INTEGER, color INTEGER, room TEXT);"
      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
      std::to_string(N - 1) +
      ") INSERT INTO appt (title, starts, ends, allday, busy, color, room)"
      " SELECT 'Appointment ' || i,"
      " strftime('%Y-%m-%d %H:%M:%S', '2024-01-01', '+' || ((i * 7919) % " + std::to_string(N) + ") || ' hours'),"
      " strftime('%Y-%m-%d %H:%M:%S', '2024-01-01', '+' || ((i * 7919) % " + std::to_string(N) + " + 1) || ' hours'),"
      " i % 7 = 0, i % 4, 65280 + i, 'Room ' || (i % 5) FROM n;";
  sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return path;
}

struct TBench {
  TSQLiteDataSet* DataSet;
  TDataSource* Link;
  TGVDBSource* Source;

  explicit TBench(int N) {
    DataSet = New<TSQLiteDataSet>(nullptr);
    DataSet->SetDatabaseName(TableOf(N));
    DataSet->SetTableName("appt");
    Link = New<TDataSource>(nullptr);
    Link->SetDataSet(DataSet);
    Source = New<TGVDBSource>(nullptr);
    Source->SetDataSource(Link);
    TGVFieldMappings* m = Source->FieldMappings();
    m->SetKeyField("id");
    m->SetTitleField("title");
    m->SetStartTimeField("starts");
    m->SetEndTimeField("ends");
    m->SetAllDayEventField("allday");
    m->SetBusyStatusField("busy");
    m->SetColorField("color");
    m->SetResourceField("room");
  }
  ~TBench() {
    Source->Free();
    Link->Free();
    DataSet->Free();
  }
};

void PerRecord(benchmark::State& State, int N) {
  State.SetItemsProcessed(State.iterations() * N);
  State.counters["ns_per_record"] =
      benchmark::Counter(static_cast<double>(N) / 1e9, benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}

// The query the dataset runs on the table.
const char* const kQuery =
    "SELECT \"id\", \"title\", \"starts\", \"ends\", \"allday\", \"busy\", \"color\", \"room\", rowid"
    " FROM \"appt\" ORDER BY rowid";

void BM_ActivateAndLoad(benchmark::State& State) {
  int n = static_cast<int>(State.range(0));
  TBench b(n);
  benchsql::TAgainstPlain sides;
  for (auto _ : State) {
    double t0 = benchsql::CPUSeconds();
    b.Source->SetActive(true);
    benchmark::DoNotOptimize(b.Source->Items(0));
    double t1 = benchsql::CPUSeconds();
    if (b.Source->Count() != n) State.SkipWithError("not every record was read");
    b.Source->SetActive(false);
    b.DataSet->Close();
    double t2 = benchsql::CPUSeconds();
    benchmark::DoNotOptimize(benchsql::PlainStepLoop(TableOf(n), kQuery));
    double t3 = benchsql::CPUSeconds();
    sides.Add(t1 - t0, t3 - t2);
    State.SetIterationTime(t1 - t0);
  }
  sides.Report(State, "activate");
  PerRecord(State, n);
}

// One item edited and saved: one record located and posted, nothing read again.
void BM_SaveOneItem(benchmark::State& State) {
  int n = static_cast<int>(State.range(0));
  TBench b(n);
  b.Source->SetActive(true);
  TGVPlanItem* item = b.Source->Items(n / 2);
  int i = 0;
  for (auto _ : State) {
    item->SetTitle("Saved " + std::to_string(++i));
    item->Save();
  }
  if (b.Source->IndexOf(item) < 0) State.SkipWithError("the source read its records again");
}

}  // namespace

BENCHMARK(BM_ActivateAndLoad)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->MinTime(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveOneItem)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
