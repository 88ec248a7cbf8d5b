// The source on an SQLite database, end to end: read, edit through the items, save, reopen.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "db/SQLiteDataSet.h"
#include "GVDBSrc.h"
#include "GVTestBase.h"

using namespace vcl;

namespace {

// Adds Hour/24 because TDateTime counts in days: 9 adds 0.375 of a day, and 0 gives midnight.
TDateTime May(int Day, double Hour) { return EncodeDate(2024, 5, Day) + Hour / 24.0; }

struct DBSourceSQLite : gvtest::TGVTest {
  std::string Path;
  // A second raw connection to the same file; it seeds the table, reads rows, deletes behind the
  // source's back and holds a lock, and stays open until TearDown.
  sqlite3* Other = nullptr;  // another user of the same file

  void SetUp() override {
    TGVTest::SetUp();
    // The process id in the name keeps test processes running at once on separate files; the
    // remove clears any file left by an earlier run so CREATE TABLE starts fresh.
    Path = ::testing::TempDir() + "gv_dbsrc_" + IntToStr(getpid()) + ".sqlite";
    std::remove(Path.c_str());
    ASSERT_EQ(sqlite3_open(Path.c_str(), &Other), SQLITE_OK);
    // The INTEGER PRIMARY KEY gives the two rows ids 1 and 2; Planning's busy value 1 reads back
    // as bsTentative, and its NULL room gives it no resource.
    ASSERT_EQ(sqlite3_exec(Other,
                           "CREATE TABLE appt (id INTEGER PRIMARY KEY, title TEXT, starts DATETIME, ends DATETIME,"
                           " allday BOOLEAN, busy INTEGER, room TEXT);"
                           "INSERT INTO appt (title, starts, ends, allday, busy, room) VALUES"
                           " ('Review', '2024-05-02 09:00:00', '2024-05-02 10:00:00', 0, 2, 'Room A'),"
                           " ('Planning', '2024-05-03 14:00:00', '2024-05-03 15:30:00', 0, 1, NULL);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
  }
  void TearDown() override {
    // The connection is closed before the file is removed; any TOpened a test made is a local and
    // is already freed by then.
    sqlite3_close(Other);
    std::remove(Path.c_str());
    TGVTest::TearDown();
  }
  // Joins the result into one string, with "|" between columns, ";" between rows and "~" for NULL,
  // so rows (1, NULL) and (2, "x") read "1|~;2|x"; empty text leaves nothing between separators.
  std::string Rows(const std::string& SQL) {
    std::string out;
    sqlite3_stmt* s = nullptr;
    // EXPECT_EQ rather than ASSERT_EQ, because gtest's ASSERT cannot be used in a function that
    // returns a value.
    EXPECT_EQ(sqlite3_prepare_v2(Other, SQL.c_str(), -1, &s, nullptr), SQLITE_OK);
    while (sqlite3_step(s) == SQLITE_ROW) {
      if (!out.empty()) out += ";";
      for (int i = 0; i < sqlite3_column_count(s); ++i) {
        // A NULL column comes back as a null pointer and is printed as "~".
        const unsigned char* t = sqlite3_column_text(s, i);
        out += (i ? "|" : "") + (t ? std::string(reinterpret_cast<const char*>(t)) : std::string("~"));
      }
    }
    sqlite3_finalize(s);
    return out;
  }
};

// A dataset, its data source and an active source over the table.
struct TOpened {
  // The three objects form a chain from dataset to data source to planner source, and this struct
  // owns all three.
  TSQLiteDataSet* DataSet;
  TDataSource* Link;
  TGVDBSource* Source;

  // Every property is mapped before SetActive, because activation reads the records with the
  // mappings in place; mapping the key id lets the source write.
  explicit TOpened(const std::string& Path) {
    DataSet = New<TSQLiteDataSet>(nullptr);
    DataSet->SetDatabaseName(Path);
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
    m->SetResourceField("room");
    Source->SetActive(true);
  }
  // Freed in reverse order along the chain: the source before the link it uses, and the link
  // before the dataset.
  ~TOpened() {
    Source->Free();
    Link->Free();
    DataSet->Free();
  }
  // Linear search by title that returns the first match, or null when no item has that title.
  TGVPlanItem* Item(const std::string& Title) const {
    for (int i = 0; i < Source->Count(); ++i)
      if (Source->Items(i)->Title() == Title) return Source->Items(i);
    return nullptr;
  }
};

}  // namespace

TEST_F(DBSourceSQLite, EditsSaveAndSurviveReopening) {
  {
    // The inner scope frees this dataset, link and source before Other checks the rows and the
    // file is opened again.
    TOpened db(Path);
    ASSERT_EQ(db.Source->Count(), 2);
    TGVPlanItem* review = db.Item("Review");
    ASSERT_NE(review, nullptr);
    EXPECT_EQ(review->StartTime(), May(2, 9));
    EXPECT_EQ(review->Resource(), "Room A");
    EXPECT_EQ(db.Item("Planning")->BusyStatus(), bsTentative);
    EXPECT_TRUE(db.Source->CanModify());

    // A title containing quotes and SQL keywords must be stored as plain text, as the row check
    // and the reopened read confirm.
    review->SetTitle("Review'); DROP TABLE appt; --");
    review->SetStartTime(May(4, 0));
    review->SetEndTime(May(5, 0));
    review->SetAllDayEvent(true);
    review->SetBusyStatus(bsOutOfOffice);
    // The empty resource is stored as empty text, not NULL: the row check shows "3|" followed by
    // ";" rather than "~".
    review->SetResource("");
    review->Save();

    auto* party = static_cast<TGVDBPlanItem*>(
        db.Source->AddItem("Garden", "Party", May(6, 18), May(6, 23), false, false, clNone, bsFree));
    party->Save();
    // The new row's id comes back from SQLite as a 64-bit integer; ids 1 and 2 are taken, so it is
    // 3.
    EXPECT_EQ(party->Key().VarType(), varInt64);
    EXPECT_EQ(party->Key(), Variant(3));

    // A record that another user deleted meanwhile: reported, the item reverts.
    ASSERT_EQ(sqlite3_exec(Other, "DELETE FROM appt WHERE title = 'Planning'", nullptr, nullptr, nullptr), SQLITE_OK);
    // Planning was deleted through Other, so the source still holds its item; the save must fail,
    // restore the title and leave the dataset browsing.
    TGVPlanItem* planning = db.Item("Planning");
    planning->SetTitle("Planning (late)");
    try {
      planning->Save();
      ADD_FAILURE() << "saved";
    } catch (EDatabaseError& e) {
      EXPECT_EQ(e.Message(), "Record not found or changed by another user");
    }
    EXPECT_EQ(planning->Title(), "Planning");
    EXPECT_EQ(db.DataSet->State(), dsBrowse);
  }
  // Review is id 1, with allday 1 and busy 3 (bsOutOfOffice); the Planning row is gone; Party is
  // id 3, with busy 0 (bsFree) and room Garden.
  EXPECT_EQ(Rows("SELECT id, title, starts, allday, busy, room FROM appt ORDER BY id"),
            "1|Review'); DROP TABLE appt; --|2024-05-04 00:00:00|1|3|;3|Party|2024-05-06 18:00:00|0|0|Garden");

  // A fresh dataset opened on the file, so every value read here was written to disk.
  TOpened again(Path);
  ASSERT_EQ(again.Source->Count(), 2);
  // The first item is the Review row, the first of the two remaining rows.
  TGVPlanItem* review = again.Source->Items(0);
  EXPECT_EQ(review->Title(), "Review'); DROP TABLE appt; --");
  EXPECT_EQ(review->StartTime(), May(4, 0));
  EXPECT_EQ(review->EndTime(), May(5, 0));
  EXPECT_TRUE(review->AllDayEvent());
  EXPECT_EQ(review->BusyStatus(), bsOutOfOffice);
  EXPECT_EQ(again.Item("Party")->Resource(), "Garden");

  // Deleting through the source deletes the row.
  again.Source->DeleteItem(again.Item("Party"));
  EXPECT_EQ(Rows("SELECT count(*) FROM appt"), "1");
}

// A colour column holding null means no colour: the item keeps clNone, not black.
TEST_F(DBSourceSQLite, ANullColourReadsAsNoColour) {
  ASSERT_EQ(sqlite3_exec(Other,
                         "ALTER TABLE appt ADD COLUMN colour INTEGER;"
                         "UPDATE appt SET colour = 255 WHERE title = 'Review';",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  TOpened db(Path);
  // Deactivated around the mapping change, so the next activation reads the new colour column.
  db.Source->SetActive(false);
  db.Source->FieldMappings()->SetColorField("colour");
  db.Source->SetActive(true);
  ASSERT_EQ(db.Source->Count(), 2);
  // The stored 255 reads as colour 255; Planning's colour stays NULL because the column was added
  // without a default.
  EXPECT_EQ(db.Item("Review")->Color(), TColor(255));
  EXPECT_EQ(db.Item("Planning")->Color(), clNone);
}

// Another program holding the file: a save or delete waits, then fails with the lock named;
// the item reverts, the record and the items stay, and once the lock is gone the save works.
TEST_F(DBSourceSQLite, ALockedDatabaseFailsTheSaveAndTheItemReverts) {
  TOpened db(Path);
  // A busy wait of 50 ms keeps the failing saves short while Other holds the lock.
  db.DataSet->SetBusyTimeout(50);
  const std::string locked = "Database \"" + Path + "\" is locked by another program";
  // BEGIN IMMEDIATE takes SQLite's write lock on the file, so the dataset's writes wait out the
  // busy timeout and then fail.
  ASSERT_EQ(sqlite3_exec(Other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  TGVPlanItem* review = db.Item("Review");
  review->SetTitle("Review (moved)");
  review->SetStartTime(May(2, 11));
  try {
    review->Save();
    ADD_FAILURE() << "saved";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), locked);
  }
  EXPECT_EQ(review->Title(), "Review");
  // Both changed properties revert, so the start is back at 9:00 on day 2.
  EXPECT_EQ(review->StartTime(), May(2, 9));
  try {
    db.Source->DeleteItem(db.Item("Planning"));
    ADD_FAILURE() << "deleted";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), locked);
  }
  // The failed save and the failed delete leave no edit pending.
  EXPECT_EQ(db.DataSet->State(), dsBrowse);
  ASSERT_EQ(db.Source->Count(), 2);
  // Committing the empty transaction releases the lock, and the rows show that neither failed
  // write reached the file.
  ASSERT_EQ(sqlite3_exec(Other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(Rows("SELECT title, starts FROM appt ORDER BY id"),
            "Review|2024-05-02 09:00:00;Planning|2024-05-03 14:00:00");

  // Set again, because the failed save reverted the title.
  review->SetTitle("Review (moved)");
  review->Save();
  EXPECT_EQ(Rows("SELECT title FROM appt WHERE id = 1"), "Review (moved)");
}
