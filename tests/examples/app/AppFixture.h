// The planner application's form on a calendar file of its own, with one appointment: "Kickoff"
// on Monday 4 March 2024, 10:00 to 11:00, in the Harbour room. Finds cells and items on screen
// the way a user would see them, so the headless tests and the window test share one geometry.
#pragma once

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "GVTestBase.h"
#include "PlannerApp.h"
#include "SQLiteRows.h"
#include "controls/Host.h"

namespace apptest {

// The first week the calendar shows.
inline vcl::TDateTime Monday() { return vcl::EncodeDate(2024, 3, 4); }
inline vcl::TDateTime At(int Day, double Hours) { return Monday() + Day + Hours / 24; }

// The middle of the cell of a planner that starts at Start (in Room's group when Room is
// given); {-1, -1} when no cell on screen does.
inline vcl::TPoint CellPoint(TGVBasePlanner* P, vcl::TDateTime Start, const char* Room = nullptr) {
  const vcl::TRect r = P->ContentRect();
  int left = -1, top = -1, right = -1, bottom = -1;
  for (int y = r.Top; y < r.Bottom; y += 2)
    for (int x = r.Left; x < r.Right; x += 2) {
      int col = -1, row = -2;
      P->GetCellAtPos(x, y, col, row);
      if (!P->IsCellValid(col, row)) continue;
      vcl::TDateTime s = 0, e = 0;
      P->GetCellDates(col, row, s, e);
      const TGVPlannerResource* res = P->GetCellResource(col, row);
      if (std::abs(s - Start) > 1e-6 || (Room && (!res || res->Name() != Room))) continue;
      if (left < 0) left = x, top = y;
      right = x, bottom = y;
    }
  if (left < 0) return {-1, -1};
  return {(left + right) / 2, (top + bottom) / 2};
}

// The bounds of the part of the planner where FindItemAtPos answers Item (empty when none).
inline vcl::TRect ItemBounds(TGVBasePlanner* P, TGVPlanItem* Item) {
  const vcl::TRect r = P->ContentRect();
  vcl::TRect b{r.Right, r.Bottom, r.Left, r.Top};
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; x += 2)
      if (P->FindItemAtPos(x, y) == Item) {
        b.Left = std::min(b.Left, x), b.Top = std::min(b.Top, y);
        b.Right = std::max(b.Right, x + 1), b.Bottom = std::max(b.Bottom, y + 1);
      }
  return b.Left < b.Right ? b : vcl::TRect{};
}

// A point of Item whose hit part is Hit, on the vertical through the middle of its bounds
// (beside it for the left and right edges); {-1, -1} when there is none.
inline vcl::TPoint HitPoint(TGVBasePlanner* P, TGVPlanItem* Item, TGVItemHit Hit) {
  const vcl::TRect b = ItemBounds(P, Item);
  const int midY = (b.Top + b.Bottom) / 2;
  for (int y = b.Top; y < b.Bottom; ++y)
    for (int x = b.Left; x < b.Right; ++x) {
      const vcl::TPoint q{x, Hit == ihContent ? midY : y};
      if (std::abs(x - (b.Left + b.Right) / 2) > 8 && Hit != ihSelect && Hit != ihLeft && Hit != ihRight) continue;
      if (P->ItemHitTest(Item, q) == Hit) return q;
    }
  return {-1, -1};
}

// The item titled Title in the form's calendar, or nullptr.
inline TGVPlanItem* FindItem(planner_app::TPlannerForm* Form, const std::string& Title) {
  for (int i = 0; i < Form->Calendar()->Count(); ++i)
    if (Form->Calendar()->Items(i)->Title() == Title) return Form->Calendar()->Items(i);
  return nullptr;
}

class AppTest : public gvtest::TGVTest {
protected:
  void SetUp() override {
    TGVTest::SetUp();
    char folder[] = "/tmp/planner_app_test_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    Folder = folder;
    Database = Folder + "/calendar.sqlite";
    ASSERT_TRUE(planner_app::CreateCalendar(Database));
    planner_app::AddAppointments(Database, {{"Kickoff", "Harbour", At(0, 10), At(0, 11)}});
    ASSERT_EQ(sqlite3_open(Database.c_str(), &DB), SQLITE_OK);
    // The application may be writing the file while the test looks into it.
    sqlite3_busy_timeout(DB, 5000);
  }
  void TearDown() override {
    TGVTest::TearDown();
    sqlite3_close(DB);
    for (const char* f : {"/calendar.sqlite", "/print.pdf"}) std::remove((Folder + f).c_str());
    rmdir(Folder.c_str());
  }
  // The application's form on the calendar, showing the first week.
  planner_app::TPlannerForm* OpenForm() {
    auto* form = Own(vcl::New<planner_app::TPlannerForm>(nullptr));
    form->OpenCalendar(Database);
    form->ShowDate(Monday());
    form->Show();
    vcl::HeadlessHost()->ProcessMessages();
    return form;
  }
  // "title|starts|ends|room" of every stored appointment, by title.
  std::string Rows() { return gvtest::SQLiteRows(DB, "SELECT title, starts, ends, room FROM appt ORDER BY title"); }

  std::string Folder;
  std::string Database;
  sqlite3* DB = nullptr;
};

}  // namespace apptest
