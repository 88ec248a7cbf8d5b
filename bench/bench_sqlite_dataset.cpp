// Opening an SQLite table of N appointments and walking every record through bound fields,
// as the dataset source reads it, against a plain sqlite3_step loop over the same query in the
// same run ("dataset_ms" and "plain_ms" are both sides' CPU time of an iteration, "vs_plain" their
// ratio, "vs_plain_best" that of their fastest iterations; the reported time is the dataset's
// CPU time).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>

#include "SQLiteBaseline.h"
#include "db/SQLiteDataSet.h"

using namespace vcl;

namespace {

// The files are made once per size and removed at exit.
struct TFiles {
  // Keyed by the row count N, so each size's file is built only once per process.
  std::map<int, std::string> Paths;
  ~TFiles() {
    for (auto& p : Paths) std::remove(p.second.c_str());
  }
};

std::string DatabaseFor(int N) {
  // Function-local static, so its destructor, which deletes every file made, runs at program exit.
  static TFiles files;
  auto& made = files.Paths;
  auto it = made.find(N);
  if (it != made.end()) return it->second;
  // The process id keeps parallel runs apart: N = 1000 in process 4242 gives
  // /tmp/gv_bench_appts_1000_4242.sqlite.
  std::string path = "/tmp/gv_bench_appts_" + std::to_string(N) + "_" + std::to_string(getpid()) + ".sqlite";
  // Drops a leftover file of the same name so that CREATE TABLE starts from an empty database.
  std::remove(path.c_str());
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  // The trailing BEGIN makes all N inserts one transaction, committed once after the loop instead
  // of once per row.
  sqlite3_exec(db,
               "CREATE TABLE appt (id INTEGER PRIMARY KEY, title TEXT, starts DATETIME, ends DATETIME,"
               " allday BOOLEAN, busy INTEGER, color INTEGER, resource TEXT); BEGIN;",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO appt (title, starts, ends, allday, busy, color, resource) VALUES (?,?,?,?,?,?,?)",
                     -1, &s, nullptr);
  TDateTime base = EncodeDate(2024, 1, 1);
  // Row i starts 3i hours after 2024-01-01 00:00 and lasts one hour (i = 2: 06:00 to 07:00); every
  // seventh row is all-day, busy cycles 0 to 3, and odd rows are Room A.
  for (int i = 0; i < N; ++i) {
    std::string title = "Appointment " + std::to_string(i);
    std::string st = DateTimeToISO(base + i * OneHour * 3);
    std::string en = DateTimeToISO(base + i * OneHour * 3 + OneHour);
    // The strings are locals rebuilt each pass, so SQLite must copy them; the literals below live
    // forever and can be bound static.
    sqlite3_bind_text(s, 1, title.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 2, st.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 3, en.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 4, i % 7 == 0);
    sqlite3_bind_int(s, 5, i % 4);
    sqlite3_bind_int(s, 6, 0x00FF00 + i);
    sqlite3_bind_text(s, 7, i % 2 ? "Room A" : "Room B", -1, SQLITE_STATIC);
    sqlite3_step(s);
    // Resets the statement so it can be stepped again; every parameter is rebound on the next
    // pass.
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  made[N] = path;
  return path;
}

void BM_OpenAndWalk(benchmark::State& State) {
  int n = static_cast<int>(State.range(0));
  std::string path = DatabaseFor(n);
  // Made once and reopened in each iteration, so every iteration pays for a full Open.
  TSQLiteDataSet* ds = New<TSQLiteDataSet>(nullptr);
  ds->SetDatabaseName(path);
  ds->SetTableName("appt");
  const char* query =
      "SELECT \"id\", \"title\", \"starts\", \"ends\", \"allday\", \"busy\", \"color\", \"resource\", rowid"
      " FROM \"appt\" ORDER BY rowid";
  double sink = 0;
  benchsql::TAgainstPlain sides;
  for (auto _ : State) {
    double t0 = benchsql::CPUSeconds();
    // Fields are looked up after each Open and outside the record loop, so the walk pays only for
    // the reads.
    ds->Open();
    TField* id = ds->FieldByName("id");
    TField* title = ds->FieldByName("title");
    TField* starts = ds->FieldByName("starts");
    TField* ends = ds->FieldByName("ends");
    TField* allday = ds->FieldByName("allday");
    TField* busy = ds->FieldByName("busy");
    TField* color = ds->FieldByName("color");
    TField* resource = ds->FieldByName("resource");
    for (ds->First(); !ds->Eof(); ds->Next()) {
      // Every read feeds sink so that the compiler cannot drop it.
      sink += starts->AsDateTime() + ends->AsDateTime() + busy->AsInteger() + color->AsInteger() +
              (allday->AsBoolean() ? 1 : 0) + static_cast<double>(title->AsString().size() + resource->AsString().size());
      benchmark::DoNotOptimize(id->AsVariant());
    }
    ds->Close();
    double t1 = benchsql::CPUSeconds();
    benchmark::DoNotOptimize(benchsql::PlainStepLoop(path, query));
    double t2 = benchsql::CPUSeconds();
    sides.Add(t1 - t0, t2 - t1);
    // Only the dataset side is reported as the iteration's time, as UseManualTime requires.
    State.SetIterationTime(t1 - t0);
  }
  sides.Report(State, "dataset");
  benchmark::DoNotOptimize(sink);
  ds->Free();
  State.SetItemsProcessed(State.iterations() * n);
  // Invert of an iteration-invariant rate: total time divided by n times the iteration count.
  State.counters["ns_per_record"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_OpenAndWalk)->Arg(1000)->Arg(10000)->Arg(100000)->MinTime(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
