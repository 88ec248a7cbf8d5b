// The baseline of the SQLite benchmarks: a plain sqlite3_step loop over the query the dataset
// runs on their table, the CPU clock both sides are timed with, and how the ratio is reported.
#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <limits>
#include <string>

namespace benchsql {

// The baseline: the file opened, Query stepped through and every column read as its stored
// type, the file closed. Returns a sum of what was read. The file is opened as the dataset
// opens it (read-write, SQLITE_OPEN_NOMUTEX: no lock taken around every step and column
// call), so that both sides of a ratio pay the same for each call into SQLite.
inline long long PlainStepLoop(const std::string& Path, const char* Query) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(Path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, Query, -1, &s, nullptr);
  long long sum = 0;
  int n = sqlite3_column_count(s);
  while (sqlite3_step(s) == SQLITE_ROW) {
    for (int i = 0; i < n; ++i) {
      if (sqlite3_column_type(s, i) == SQLITE_TEXT) sum += sqlite3_column_text(s, i)[0] + sqlite3_column_bytes(s, i);
      else sum += sqlite3_column_int64(s, i);
    }
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return sum;
}

// The CPU time of this thread in seconds: on a busy machine it does not count the time other
// processes take, so both sides of the ratio see the same machine.
inline double CPUSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Both sides of a ratio, one iteration at a time: their CPU seconds in all and in the fastest
// iteration of each. Report puts into State's counters the mean CPU milliseconds of an
// iteration ("<Side>_ms" and "plain_ms"), their ratio ("vs_plain"), and the ratio of the two
// fastest iterations ("vs_plain_best": on a shared machine the least disturbed of each side).
class TAgainstPlain {
public:
  void Add(double SideSeconds, double PlainSeconds) {
    FSide += SideSeconds;
    FPlain += PlainSeconds;
    FBestSide = std::min(FBestSide, SideSeconds);
    FBestPlain = std::min(FBestPlain, PlainSeconds);
  }
  void Report(benchmark::State& State, const std::string& Side) const {
    const double n = static_cast<double>(State.iterations());
    State.counters[Side + "_ms"] = FSide * 1e3 / n;
    State.counters["plain_ms"] = FPlain * 1e3 / n;
    State.counters["vs_plain"] = FSide / FPlain;
    State.counters["vs_plain_best"] = FBestSide / FBestPlain;
  }

private:
  double FSide = 0, FPlain = 0;
  double FBestSide = std::numeric_limits<double>::infinity();
  double FBestPlain = std::numeric_limits<double>::infinity();
};

}  // namespace benchsql
