#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "db/SQLiteDataSet.h"
#include "GVTestBase.h"

using namespace vcl;

namespace {

// A database file of its own per test, reached both through the dataset and through a
// second connection ("another user").
struct SQLiteTest : gvtest::TGVTest {
  std::string Path;
  sqlite3* Other = nullptr;
  TSQLiteDataSet* DS = nullptr;

  void SetUp() override {
    TGVTest::SetUp();
    Path = ::testing::TempDir() + "gv_db_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
           IntToStr(getpid()) + ".sqlite";
    std::remove(Path.c_str());
    ASSERT_EQ(sqlite3_open(Path.c_str(), &Other), SQLITE_OK);
    Exec("CREATE TABLE appt (id INTEGER PRIMARY KEY, title TEXT, prio INTEGER, big BIGINT, cost REAL,"
         " allday BOOLEAN, start DATETIME, note VARCHAR(20) DEFAULT 'none');"
         "INSERT INTO appt (title, prio, start) VALUES ('one', 1, '2024-03-05 09:00:00'),"
         " ('two', 2, '2024-03-06 10:30'), ('three', 3, '2024-03-07');");
    DS = New<TSQLiteDataSet>(nullptr);
    DS->SetName("Appts");
    DS->SetDatabaseName(Path);
    DS->SetTableName("appt");
  }
  void TearDown() override {
    vcl::Free(DS);
    sqlite3_close(Other);
    std::remove(Path.c_str());
    TGVTest::TearDown();
  }
  void Exec(const std::string& SQL) {
    char* err = nullptr;
    ASSERT_EQ(sqlite3_exec(Other, SQL.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  }
  // The rows of a query, columns joined by '|', rows by ';' (NULL shown as "~").
  std::string Rows(const std::string& SQL) {
    std::string out;
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(Other, SQL.c_str(), -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(Other);
    while (sqlite3_step(s) == SQLITE_ROW) {
      if (!out.empty()) out += ";";
      for (int i = 0; i < sqlite3_column_count(s); ++i) {
        const unsigned char* t = sqlite3_column_text(s, i);
        out += (i ? "|" : "") + (t ? std::string(reinterpret_cast<const char*>(t)) : std::string("~"));
      }
    }
    sqlite3_finalize(s);
    return out;
  }
  TField* F(const char* Name) { return DS->FieldByName(Name); }
  std::string ErrorOf(const std::function<void()>& Action) {
    try {
      Action();
    } catch (const EDatabaseError& e) {
      return e.Message();
    }
    return "no error";
  }
};

}  // namespace

TEST_F(SQLiteTest, ColumnsMapToFieldClassesAndEveryClassRoundTrips) {
  DS->Open();
  struct {
    const char* Name;
    TFieldType Type;
  } map[] = {{"id", ftLargeint}, {"title", ftString}, {"prio", ftInteger}, {"big", ftLargeint},
             {"cost", ftFloat}, {"allday", ftBoolean}, {"start", ftDateTime}, {"note", ftString}};
  ASSERT_EQ(DS->Fields()->Count(), 8);
  for (auto& m : map) EXPECT_EQ(F(m.Name)->DataType(), m.Type) << m.Name;
  EXPECT_TRUE(F("allday")->InheritsFrom<TBooleanField>());
  EXPECT_EQ(DS->RecordCount(), 3);
  DS->Next();
  EXPECT_EQ(F("start")->AsDateTime(), EncodeDateTime(2024, 3, 6, 10, 30, 0, 0));  // short ISO text reads too

  TDateTime when = EncodeDateTime(2024, 12, 31, 23, 59, 58, 125);
  DS->Append();
  F("title")->SetAsString("Zoë's \"party\"");
  F("prio")->SetAsInteger(-7);
  F("big")->SetAsLargeInt(Int64(1) << 50);
  F("cost")->SetAsFloat(0.1);
  F("allday")->SetAsBoolean(true);
  F("start")->SetAsDateTime(when);
  DS->Post();
  // The new record is read back: its assigned key and its column default.
  EXPECT_EQ(F("id")->AsVariant(), Variant(Int64(4)));
  EXPECT_EQ(F("note")->AsString(), "none");
  // Stored as SQLite keeps them: date-times as ISO-8601 text, Booleans as 0/1.
  EXPECT_EQ(Rows("SELECT typeof(start), start, allday, typeof(cost) FROM appt WHERE id = 4"),
            "text|2024-12-31 23:59:58.125|1|real");

  DS->Close();
  DS->Open();
  ASSERT_TRUE(DS->Locate("id", 4, {}));
  EXPECT_EQ(F("title")->AsString(), "Zoë's \"party\"");
  EXPECT_EQ(F("prio")->AsInteger(), -7);
  EXPECT_EQ(F("big")->AsLargeInt(), Int64(1) << 50);
  EXPECT_EQ(F("cost")->AsFloat(), 0.1);
  EXPECT_TRUE(F("allday")->AsBoolean());
  EXPECT_EQ(F("start")->AsDateTime(), when);

  // Editing writes only what changed; clearing writes NULL. A record changed elsewhere since it
  // was read is not written over until it is read again.
  Exec("UPDATE appt SET note = 'theirs' WHERE id = 4");
  DS->Edit();
  F("prio")->Clear();
  EXPECT_EQ(ErrorOf([&] { DS->Post(); }), "Appts: Record not found or changed by another user");
  DS->Cancel();
  DS->Refresh();
  DS->Edit();
  F("prio")->Clear();
  F("allday")->SetAsBoolean(false);
  DS->Post();
  EXPECT_EQ(Rows("SELECT prio, allday, note FROM appt WHERE id = 4"), "~|0|theirs");
  EXPECT_EQ(F("note")->AsString(), "theirs");  // read back after posting

  DS->Delete();
  EXPECT_EQ(Rows("SELECT count(*) FROM appt"), "3");
  EXPECT_EQ(DS->RecordCount(), 3);
}

TEST_F(SQLiteTest, NamesAndValuesNeverBecomeSQL) {
  const std::string evil = "x\"; DROP TABLE appt; --";
  // A field name that is no column.
  DS->Open();
  EXPECT_EQ(ErrorOf([&] { DS->FieldByName(evil); }), "Appts: Field '" + evil + "' not found");
  EXPECT_EQ(ErrorOf([&] { DS->Locate(evil, 1, {}); }), "Appts: Field '" + evil + "' not found");
  // Values are bound, whatever they hold.
  DS->Append();
  F("title")->SetAsString("'); DROP TABLE appt; --");
  DS->Post();
  DS->Close();
  EXPECT_EQ(Rows("SELECT title FROM appt WHERE id = 4"), "'); DROP TABLE appt; --");
  // A table name that is no table, and a persistent field that is no column.
  DS->SetTableName("appt; DROP TABLE appt");
  EXPECT_EQ(ErrorOf([&] { DS->Open(); }), "Appts: Table 'appt; DROP TABLE appt' not found");
  DS->SetTableName("appt");
  TStringField* f = New<TStringField>(DS);
  f->SetFieldName(evil);
  f->SetDataSet(DS);
  EXPECT_EQ(ErrorOf([&] { DS->Open(); }), "Appts: Field '" + evil + "' not found");
  f->Free();
  // A query runs as one reading statement with bound parameters.
  DS->SetTableName("");
  DS->SetSQL("SELECT title FROM appt WHERE title = ?1");
  DS->SetParams({"one' OR '1'='1"});
  DS->Open();
  EXPECT_EQ(DS->RecordCount(), 0);
  EXPECT_FALSE(DS->CanModify());
  DS->Close();
  for (const char* sql : {"SELECT 1; DROP TABLE appt", "DELETE FROM appt"}) {
    DS->SetSQL(sql);
    EXPECT_EQ(ErrorOf([&] { DS->Open(); }), "Appts: The SQL must be a single statement that only reads") << sql;
  }
  EXPECT_EQ(Rows("SELECT count(*) FROM appt"), "4");
}

TEST_F(SQLiteTest, OddColumnNamesAreQuoted) {
  Exec("CREATE TABLE \"my \"\"odd\"\" table\" (\"we\"\"ird name\" TEXT, \"select\" INTEGER)");
  DS->SetTableName("MY \"ODD\" TABLE");
  DS->Open();
  EXPECT_TRUE(DS->CanModify());  // keyed by the rowid
  DS->Append();
  F("we\"ird name")->SetAsString("v");
  F("select")->SetAsInteger(5);
  DS->Post();
  DS->Edit();
  F("select")->SetAsInteger(6);
  DS->Post();
  EXPECT_EQ(Rows("SELECT \"we\"\"ird name\", \"select\" FROM \"my \"\"odd\"\" table\""), "v|6");
}

TEST_F(SQLiteTest, FailedPostChangesNothing) {
  // The trigger writes before it fails; FAIL keeps a statement's earlier changes, so only the
  // transaction around the post keeps the database as it was.
  Exec("CREATE TABLE audit (what TEXT);"
       "CREATE TRIGGER guard AFTER UPDATE ON appt WHEN NEW.prio > 9 BEGIN"
       " INSERT INTO audit VALUES ('changed'); SELECT RAISE(FAIL, 'priority too high'); END;");
  DS->Open();
  DS->Edit();
  F("title")->SetAsString("uno");
  F("prio")->SetAsInteger(10);
  EXPECT_EQ(ErrorOf([&] { DS->Post(); }), "Appts: priority too high");
  EXPECT_EQ(DS->State(), dsEdit);
  EXPECT_EQ(Rows("SELECT title, prio FROM appt WHERE id = 1"), "one|1");
  EXPECT_EQ(Rows("SELECT count(*) FROM audit"), "0");
  // The dataset is unharmed: the edit can be put right and posted, or cancelled.
  F("prio")->SetAsInteger(5);
  DS->Post();
  EXPECT_EQ(Rows("SELECT title, prio FROM appt WHERE id = 1"), "uno|5");
  DS->Edit();
  F("prio")->SetAsInteger(11);
  EXPECT_THROW(DS->Post(), EDatabaseError);
  DS->Cancel();
  EXPECT_EQ(F("prio")->AsInteger(), 5);
  // The connection is not left inside a transaction: another writer gets through.
  Exec("UPDATE appt SET prio = 0 WHERE id = 2");
}

TEST_F(SQLiteTest, RecordDeletedElsewhereIsReported) {
  DS->Open();
  ASSERT_TRUE(DS->Locate("title", "two", {}));
  Exec("DELETE FROM appt WHERE title = 'two'");
  const std::string gone = "Appts: Record not found or changed by another user";
  DS->Edit();
  F("prio")->SetAsInteger(22);
  EXPECT_EQ(ErrorOf([&] { DS->Post(); }), gone);
  DS->Cancel();
  DS->Edit();  // unchanged records are checked too
  EXPECT_EQ(ErrorOf([&] { DS->Post(); }), gone);
  DS->Cancel();
  EXPECT_EQ(ErrorOf([&] { DS->Delete(); }), gone);
  EXPECT_EQ(Rows("SELECT title FROM appt ORDER BY id"), "one;three");  // nothing re-created
  DS->Refresh();
  EXPECT_EQ(DS->RecordCount(), 2);
}

TEST_F(SQLiteTest, TablesWithoutRowIdAreKeyedByTheirPrimaryKey) {
  Exec("CREATE TABLE tag (a TEXT, b INTEGER, label TEXT, PRIMARY KEY (a, b)) WITHOUT ROWID;"
       "INSERT INTO tag VALUES ('x', 1, 'p'), ('x', 2, 'q');");
  DS->SetTableName("tag");
  DS->Open();
  ASSERT_TRUE(DS->Locate("label", "q", {}));
  DS->Edit();
  F("label")->SetAsString("r");
  DS->Post();
  EXPECT_EQ(Rows("SELECT label FROM tag ORDER BY b"), "p;r");
}

TEST_F(SQLiteTest, StoredValuesThatDoNotFitFailTheOpenClearly) {
  struct {
    const char* Update;
    std::string Message;
  } cases[] = {{"UPDATE appt SET start = 'tomorrow' WHERE id = 2", "Appts: Field 'start' holds an invalid value: 'tomorrow'"},
               {"UPDATE appt SET prio = 'high' WHERE id = 2", "Appts: Field 'prio' holds an invalid value: 'high'"},
               {"UPDATE appt SET prio = 5000000000 WHERE id = 2", "Appts: Field 'prio' holds an invalid value: '5000000000'"}};
  for (auto& c : cases) {
    Exec("SAVEPOINT s");
    Exec(c.Update);
    Exec("RELEASE s");
    EXPECT_EQ(ErrorOf([&] { DS->Open(); }), c.Message);
    EXPECT_FALSE(DS->Active());
    Exec("UPDATE appt SET start = '2024-03-06 10:30', prio = 2 WHERE id = 2");
  }
  DS->SetDatabaseName(Path + ".missing");
  EXPECT_NE(ErrorOf([&] { DS->Open(); }).find("Cannot open database"), std::string::npos);
}

TEST_F(SQLiteTest, ReadOnlyDataSetAndRefresh) {
  DS->SetReadOnly(true);
  DS->Open();
  EXPECT_FALSE(DS->CanModify());
  EXPECT_THROW(DS->Edit(), EDatabaseError);
  Exec("INSERT INTO appt (title) VALUES ('four')");
  DS->Refresh();
  EXPECT_EQ(DS->RecordCount(), 4);
}

// Date-times as the dataset writes them are read on every day of a few years, at both ends of
// the calendar and in months far apart, each as the general ISO-8601 reading gives it; a day
// that no month has fails the open.
TEST_F(SQLiteTest, DateTimesReadAsWrittenOnEveryDay) {
  Exec(
      "CREATE TABLE days (id INTEGER PRIMARY KEY, at DATETIME);"
      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1200)"
      " INSERT INTO days (at) SELECT strftime('%Y-%m-%d %H:%M:%S', '1999-11-28', '+' || i || ' days',"
      " '+' || (i * 3637 % 86400) || ' seconds') FROM n;"
      "INSERT INTO days (at) VALUES ('0001-01-01 00:00:00'), ('9999-12-31 23:59:59.999'),"
      " ('2024-01-15 08:00:00'), ('2045-05-15 08:00:00'), ('2024-01-16 08:00:00.500'),"
      " ('2045-05-31 23:00:00');");
  DS->SetTableName("days");
  DS->Open();
  ASSERT_EQ(DS->RecordCount(), 1207);
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(Other, "SELECT at FROM days ORDER BY id", -1, &s, nullptr), SQLITE_OK);
  for (DS->First(); !DS->Eof(); DS->Next()) {
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    const std::string text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    TDateTime expected = 0;
    ASSERT_TRUE(TryISOToDateTime(text, expected)) << text;
    EXPECT_EQ(F("at")->AsDateTime(), expected) << text;
  }
  sqlite3_finalize(s);
  DS->Close();
  for (const char* day : {"2023-02-29 10:00:00", "2024-04-31 10:00:00", "2024-13-01 10:00:00",
                          "2024-00-10 10:00:00", "2024-01-00 10:00:00", "0000-12-31 10:00:00"}) {
    Exec(std::string("UPDATE days SET at = '") + day + "' WHERE id = 5");
    EXPECT_EQ(ErrorOf([&] { DS->Open(); }),
              std::string("Appts: Field 'at' holds an invalid value: '") + day + "'");
  }
}
