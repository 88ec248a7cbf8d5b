// The rows of a query on an SQLite connection as one text, for tests that look into a
// database behind the code's back.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace gvtest {

// Columns joined by '|', rows by ';', NULL shown as "~". A query that does not prepare fails
// the test and gives "".
inline std::string SQLiteRows(sqlite3* DB, const std::string& SQL) {
  std::string out;
  sqlite3_stmt* s = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(DB, SQL.c_str(), -1, &s, nullptr), SQLITE_OK) << SQL << ": " << sqlite3_errmsg(DB);
  while (s && sqlite3_step(s) == SQLITE_ROW) {
    if (!out.empty()) out += ";";
    for (int i = 0; i < sqlite3_column_count(s); ++i) {
      const unsigned char* t = sqlite3_column_text(s, i);
      out += (i ? "|" : "") + (t ? std::string(reinterpret_cast<const char*>(t)) : std::string("~"));
    }
  }
  sqlite3_finalize(s);
  return out;
}

}  // namespace gvtest
