// The SQLite dataset next to another connection to the same file: saves and deletes match the
// record as it was read, dates outside the calendar are never written, a database that cannot
// be written cannot be modified, and a query is one reading statement.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <thread>

#include "GVTestBase.h"
#include "SQLiteRows.h"
#include "db/SQLiteDataSet.h"
#include "rtl/Lifetime.h"

using namespace vcl;

namespace {

class SQLiteSafety : public gvtest::TGVTest {
protected:
  void SetUp() override {
    TGVTest::SetUp();
    Path = ::testing::TempDir() + "gv_safety_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
           "_" + IntToStr(getpid()) + ".sqlite";
    Reset();
  }
  void TearDown() override {
    Close();
    std::remove(Path.c_str());
    TGVTest::TearDown();
  }
  void Close() {
    vcl::Free(DS);
    DS = nullptr;
    sqlite3_close(Other);
    Other = nullptr;
  }
  // A fresh file of three appointments (ids 1 to 3), opened by the dataset and by "another user".
  void Reset() {
    Close();
    std::remove(Path.c_str());
    ASSERT_EQ(sqlite3_open(Path.c_str(), &Other), SQLITE_OK);
    Exec("CREATE TABLE appt (id INTEGER PRIMARY KEY, title TEXT, prio INTEGER, start DATETIME, note TEXT);"
         "INSERT INTO appt (title, prio, start) VALUES ('one', 1, '2024-03-05 09:00:00'),"
         " ('two', 2, '2024-03-06T10:30'), ('three', 3, '2024-03-07');");
    DS = New<TSQLiteDataSet>(nullptr);
    DS->SetName("Appts");
    DS->SetDatabaseName(Path);
    DS->SetTableName("appt");
  }
  void Exec(const std::string& SQL) {
    char* err = nullptr;
    int rc = sqlite3_exec(Other, SQL.c_str(), nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << SQL << ": " << (err ? err : "");
    sqlite3_free(err);
  }
  std::string Rows(const std::string& SQL) { return gvtest::SQLiteRows(Other, SQL); }
  std::string Table() { return Rows("SELECT id, title, prio, start, note FROM appt ORDER BY id"); }
  void ExpectIntact() { EXPECT_EQ(Rows("PRAGMA integrity_check"), "ok"); }
  TField* F(const char* Name) { return DS->FieldByName(Name); }
  std::string ErrorOf(const std::function<void()>& Action) {
    try {
      Action();
    } catch (const Exception& e) {
      return e.Message();
    }
    return "no error";
  }
  void EditTitle(const char* Title) {
    DS->Edit();
    F("title")->SetAsString(Title);
    DS->Post();
  }

  std::string Path;
  sqlite3* Other = nullptr;
  TSQLiteDataSet* DS = nullptr;
};

const char* const kOriginal = "1|one|1|2024-03-05 09:00:00|~;2|two|2|2024-03-06T10:30|~;3|three|3|2024-03-07|~";
const std::string kChanged = "Appts: Record not found or changed by another user";

TEST_F(SQLiteSafety, SavesAndDeletesMatchTheRecordAsRead) {
  struct {
    const char* Name;
    const char* Elsewhere;  // what the other user does after the dataset has read the table
    int Id;                 // the record edited or deleted here
    bool Delete;
    std::string Error;
    std::string After;
  } cases[] = {
      {"deleted", "DELETE FROM appt WHERE id = 3", 3, false, kChanged,
       "1|one|1|2024-03-05 09:00:00|~;2|two|2|2024-03-06T10:30|~"},
      {"deleted and row id reused", "DELETE FROM appt WHERE id = 3; INSERT INTO appt (title, prio) VALUES ('theirs', 9)",
       3, false, kChanged, "1|one|1|2024-03-05 09:00:00|~;2|two|2|2024-03-06T10:30|~;3|theirs|9|~|~"},
      {"deleted and row id reused, deleted here",
       "DELETE FROM appt WHERE id = 3; INSERT INTO appt (title, prio) VALUES ('theirs', 9)", 3, true, kChanged,
       "1|one|1|2024-03-05 09:00:00|~;2|two|2|2024-03-06T10:30|~;3|theirs|9|~|~"},
      {"changed elsewhere then saved here", "UPDATE appt SET note = 'moved' WHERE id = 2", 2, false, kChanged,
       "1|one|1|2024-03-05 09:00:00|~;2|two|2|2024-03-06T10:30|moved;3|three|3|2024-03-07|~"},
      {"changed elsewhere then deleted here", "UPDATE appt SET title = 'renamed' WHERE id = 2", 2, true, kChanged,
       "1|one|1|2024-03-05 09:00:00|~;2|renamed|2|2024-03-06T10:30|~;3|three|3|2024-03-07|~"},
      {"nothing elsewhere", "", 2, false, "no error",
       "1|one|1|2024-03-05 09:00:00|~;2|mine|2|2024-03-06T10:30|~;3|three|3|2024-03-07|~"},
      {"nothing elsewhere, deleted here", "", 2, true, "no error",
       "1|one|1|2024-03-05 09:00:00|~;3|three|3|2024-03-07|~"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    DS->Open();
    Exec(c.Elsewhere);
    ASSERT_TRUE(DS->Locate("id", static_cast<Int64>(c.Id), {}));
    if (c.Delete) {
      EXPECT_EQ(ErrorOf([&] { DS->Delete(); }), c.Error);
    } else {
      EXPECT_EQ(ErrorOf([&] { EditTitle("mine"); }), c.Error);
      if (DS->State() == dsEdit) DS->Cancel();
    }
    EXPECT_EQ(Table(), c.After);
    // The other user is not locked out afterwards.
    Exec("UPDATE appt SET prio = prio WHERE id = 1");
    ExpectIntact();
  }
}

TEST_F(SQLiteSafety, ValuesAreMatchedAsStoredWhateverTheirForm) {
  // A value stored in a form its field does not give back still matches as read (saving the
  // record works), and a change elsewhere to a value the field reads the same is still caught.
  struct {
    const char* Type;
    const char* Stored;
    const char* Elsewhere;  // the same field value, or a different one
  } cases[] = {
      {"BOOLEAN", "1", "0"},
      {"BOOLEAN", "2", "1"},
      {"DATETIME", "'2024-03-06 10:30:00'", "'2024-03-06 10:30:01'"},
      {"DATETIME", "'2024-03-06 10:30:00.250'", "'2024-03-06 10:30:00.25'"},
      {"DATETIME", "'2024-03-06 10:30:00.000'", "'2024-03-06 10:30:00'"},
      {"DATETIME", "'2024-03-06T10:30'", "'2024-03-06 10:30:00'"},
      {"DATETIME", "' 2024-03-06 10:30:00'", "'2024-03-06 10:30:00'"},
      {"TEXT", "'x'", "'y'"},
      {"TEXT", "NULL", "''"},
      {"TEXT", "x'616263'", "'abc'"},  // a BLOB reads as its bytes, and is matched as a BLOB
      {"TEXT", "x'00ff'", "x'00fe'"},
      {"", "x''", "''"},
      {"", "5", "'5'"},  // no type: an integer reads as the text "5"
      {"", "'5'", "5"},
      {"INTEGER", "3", "4"},
      {"REAL", "1.5", "2.5"},
      {"DECIMAL", "7", "7.5"},  // numeric: an integer read as a float
      {"DECIMAL", "9007199254740993", "9007199254740992"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.Type) + " " + c.Stored + " then " + c.Elsewhere);
    Reset();
    Exec(std::string("CREATE TABLE kinds (id INTEGER PRIMARY KEY, v ") + c.Type + ", other TEXT);" +
         "INSERT INTO kinds (v) VALUES (" + c.Stored + ")");
    std::string stored = Rows("SELECT quote(v) FROM kinds");
    DS->SetTableName("kinds");
    DS->Open();
    DS->Edit();
    F("other")->SetAsString("mine");
    EXPECT_EQ(ErrorOf([&] { DS->Post(); }), "no error");
    EXPECT_EQ(Rows("SELECT quote(v), other FROM kinds"), stored + "|mine");
    Exec(std::string("UPDATE kinds SET v = ") + c.Elsewhere);
    DS->Edit();
    F("other")->SetAsString("again");
    EXPECT_EQ(ErrorOf([&] { DS->Post(); }), kChanged);
    DS->Cancel();
    EXPECT_EQ(ErrorOf([&] { DS->Delete(); }), kChanged);
    EXPECT_EQ(Rows("SELECT other FROM kinds"), "mine");
  }
}

TEST_F(SQLiteSafety, ALockIsWaitedForThenReportedWithTheDatabasesName) {
  EXPECT_EQ(DS->BusyTimeout(), 5000);
  const std::string locked = "Appts: Database \"" + Path + "\" is locked by another program";
  struct {
    const char* Name;
    const char* Lock;  // what the other program holds meanwhile
    int Timeout;
    std::function<void()> Action;
    TDataSetState After;
  } cases[] = {
      {"opened while written", "BEGIN EXCLUSIVE", 50, [&] { DS->Open(); }, dsInactive},
      {"refreshed while written", "BEGIN EXCLUSIVE", 50, [&] { DS->Refresh(); }, dsBrowse},
      {"saved while written", "BEGIN IMMEDIATE", 50, [&] { EditTitle("mine"); }, dsEdit},
      {"saved while read", "BEGIN; SELECT count(*) FROM appt", 50, [&] { EditTitle("mine"); }, dsEdit},
      {"deleted while written", "BEGIN IMMEDIATE", 50, [&] { DS->Delete(); }, dsBrowse},
      {"saved without waiting", "BEGIN IMMEDIATE", 0, [&] { EditTitle("mine"); }, dsEdit},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset();
    DS->SetBusyTimeout(c.Timeout);
    EXPECT_EQ(DS->BusyTimeout(), c.Timeout);
    if (c.After != dsInactive) DS->Open();
    Exec(c.Lock);
    EXPECT_EQ(ErrorOf(c.Action), locked);
    Exec("COMMIT");
    EXPECT_EQ(DS->State(), c.After);
    EXPECT_EQ(Table(), kOriginal);
  }
  // A lock let go within the timeout is waited for.
  Reset();
  DS->Open();
  Exec("BEGIN IMMEDIATE");
  std::thread other([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Exec("COMMIT");
  });
  EXPECT_EQ(ErrorOf([&] { EditTitle("mine"); }), "no error");
  other.join();
  EXPECT_EQ(Rows("SELECT title FROM appt WHERE id = 1"), "mine");
  // A timeout below 0 is refused and the old one kept.
  DS->Close();
  EXPECT_EQ(ErrorOf([&] { DS->SetBusyTimeout(-1); }),
            "Appts: -1 is not a valid busy timeout in milliseconds");
  EXPECT_EQ(DS->BusyTimeout(), 5000);
}

TEST_F(SQLiteSafety, APostedRecordHoldsWhatTheDatabaseHolds) {
  // A trigger changes a column this user never touches; the read-back record carries it, so
  // the second save matches, and a rename elsewhere after that is not overwritten.
  Exec("CREATE TRIGGER stamp AFTER UPDATE OF title ON appt BEGIN"
       " UPDATE appt SET note = 'saved ' || NEW.title WHERE id = NEW.id; END;");
  DS->Open();
  ASSERT_TRUE(DS->Locate("id", static_cast<Int64>(2), {}));
  EditTitle("first");
  EXPECT_EQ(F("note")->AsString(), "saved first");
  EditTitle("second");  // two saves in a row
  EXPECT_EQ(F("note")->AsString(), "saved second");
  EXPECT_EQ(F("start")->AsDateTime(), EncodeDateTime(2024, 3, 6, 10, 30, 0, 0));
  Exec("UPDATE appt SET title = 'theirs' WHERE id = 2");
  EXPECT_EQ(ErrorOf([&] { EditTitle("third"); }), kChanged);
  DS->Cancel();
  EXPECT_EQ(Rows("SELECT title, note, start FROM appt WHERE id = 2"), "theirs|saved theirs|2024-03-06T10:30");
  DS->Refresh();
  EditTitle("after refresh");
  EXPECT_EQ(Rows("SELECT title FROM appt WHERE id = 2"), "after refresh");
  ExpectIntact();
}

TEST_F(SQLiteSafety, DatesOutsideTheCalendarAreNeverWritten) {
  const double inf = std::numeric_limits<double>::infinity();
  const double values[] = {std::nan(""), inf, -inf, 1e300, -1e300,
                           EncodeDate(9999, 12, 31) + 1,               // 10000-01-01
                           EncodeDate(9999, 12, 31) + 0.9999999999,    // rounds to 10000-01-01
                           EncodeDate(1, 1, 1) - 1,                    // before year 1
                           -1e7};
  DS->Open();
  ASSERT_TRUE(DS->Locate("id", static_cast<Int64>(1), {}));
  for (double v : values) {
    SCOPED_TRACE(v);
    DS->Edit();
    EXPECT_THROW(F("start")->SetAsDateTime(v), EConvertError);  // a date-time column (text inside)
    EXPECT_THROW(F("title")->SetAsDateTime(v), EConvertError);  // a text column
    EXPECT_THROW(F("note")->SetAsVariant(Variant::FromDateTime(v)), EConvertError);
    DS->Post();
  }
  EXPECT_EQ(Table(), kOriginal);
  // Both ends of the calendar are written and read back.
  const double ends[] = {EncodeDate(1, 1, 1), EncodeDateTime(9999, 12, 31, 23, 59, 59, 999)};
  for (double v : ends) {
    DS->Edit();
    F("start")->SetAsDateTime(v);
    F("title")->SetAsDateTime(v);
    DS->Post();
  }
  EXPECT_EQ(Rows("SELECT title, start FROM appt WHERE id = 1"), "9999-12-31 23:59:59.999|9999-12-31 23:59:59.999");
  DS->Close();
  DS->Open();
  EXPECT_EQ(DS->RecordCount(), 3);
  ExpectIntact();
}

TEST_F(SQLiteSafety, AQueryIsOneReadingStatement) {
  DS->SetTableName("");
  for (const char* sql : {"SELECT 1; garbage; DELETE FROM appt", "SELECT 1; garbage", "SELECT 1;; DELETE FROM appt",
                          "SELECT 1 /* c */ ; -- c\n DELETE FROM appt"}) {
    DS->SetSQL(sql);
    EXPECT_EQ(ErrorOf([&] { DS->Open(); }), "Appts: The SQL must be a single statement that only reads") << sql;
    EXPECT_FALSE(DS->Active());
  }
  for (const char* sql : {"SELECT title FROM appt;", "SELECT title FROM appt ; ; -- the titles\n /* all */ "}) {
    DS->SetSQL(sql);
    DS->Open();
    EXPECT_EQ(DS->RecordCount(), 3) << sql;
    DS->Close();
  }
  EXPECT_EQ(Table(), kOriginal);
}

// Runs Check as an unprivileged user (in a child process when this one runs as root, who may
// write anything) and returns its exit code.
int AsUnprivileged(const std::function<int()>& Check) {
  if (geteuid() != 0) return Check();
  pid_t pid = fork();
  if (pid == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
    _exit(Check());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

TEST_F(SQLiteSafety, ADatabaseThatCannotBeWrittenCannotBeModified) {
  Close();
  std::string dir = ::testing::TempDir() + "gv_safety_dir_" + IntToStr(getpid());
  std::string file = dir + "/appt.sqlite";
  ASSERT_EQ(mkdir(dir.c_str(), 0777), 0);
  chmod(dir.c_str(), 0777);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE appt (title TEXT); INSERT INTO appt VALUES ('one')", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  // 0: modifiable, 1: not modifiable, 2: modifiable but the save failed, 3: not opened.
  auto probe = [&] {
    TSQLiteDataSet* ds = New<TSQLiteDataSet>(nullptr);
    auto done = ScopeExit([&] { ds->Free(); });
    ds->SetDatabaseName(file);
    ds->SetTableName("appt");
    try {
      ds->Open();
    } catch (const Exception&) {
      return 3;
    }
    if (!ds->CanModify()) return 1;
    try {
      ds->Edit();
      ds->FieldByName("title")->SetAsString("two");
      ds->Post();
    } catch (const Exception&) {
      return 2;
    }
    return 0;
  };
  struct {
    const char* Name;
    mode_t Dir, File;
    int Expected;
  } cases[] = {{"writable", 0777, 0666, 0}, {"file write-protected", 0777, 0444, 1}, {"folder write-protected", 0555, 0666, 1}};
  for (auto& c : cases) {
    chmod(dir.c_str(), c.Dir);
    chmod(file.c_str(), c.File);
    EXPECT_EQ(AsUnprivileged(probe), c.Expected) << c.Name;
  }
  chmod(dir.c_str(), 0777);
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(gvtest::SQLiteRows(db, "PRAGMA integrity_check"), "ok");
  sqlite3_close(db);
  std::remove(file.c_str());
  rmdir(dir.c_str());
}

}  // namespace
