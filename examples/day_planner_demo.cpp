// The day planner over an SQLite calendar: makes the calendar file on the first run (a few
// weeks of appointments for three rooms), opens it through the dataset source, shows one
// week grouped by room on the headless host, and writes the painted control to a PNG file
// and a two-page print to a PDF file. Usage: day_planner_demo [output folder]
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "GVDBSrc.h"
#include "GVDay.h"
#include "controls/Forms.h"
#include "controls/Host.h"
#include "db/SQLiteDataSet.h"
#include "graphics/Canvases.h"

using namespace vcl;

namespace {

const char* const Rooms[] = {"Harbour", "Garden", "Tower"};

// Runs SQL on the database; false (with the message on stderr) when it fails.
bool Exec(sqlite3* Db, const std::string& SQL) {
  char* error = nullptr;
  if (sqlite3_exec(Db, SQL.c_str(), nullptr, nullptr, &error) == SQLITE_OK) return true;
  std::fprintf(stderr, "calendar: %s\n", error ? error : "unknown error");
  sqlite3_free(error);
  return false;
}

// Makes the calendar when the file has no appointment table yet; false when it cannot.
bool MakeCalendar(const std::string& Path, TDateTime FirstMonday) {
  sqlite3* db = nullptr;
  auto close = ScopeExit([&db] { sqlite3_close(db); });
  if (sqlite3_open(Path.c_str(), &db) != SQLITE_OK) {
    std::fprintf(stderr, "cannot open %s\n", Path.c_str());
    return false;
  }
  sqlite3_stmt* probe = nullptr;
  const bool exists = sqlite3_prepare_v2(db, "SELECT 1 FROM appt LIMIT 1", -1, &probe, nullptr) == SQLITE_OK;
  sqlite3_finalize(probe);
  if (exists) return true;
  if (!Exec(db, "BEGIN; CREATE TABLE appt (id INTEGER PRIMARY KEY, title TEXT, starts DATETIME, ends DATETIME,"
                " allday BOOLEAN, private BOOLEAN, busy INTEGER, color INTEGER, room TEXT)"))
    return false;
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO appt (title, starts, ends, allday, private, busy, color, room)"
                     " VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                     -1, &insert, nullptr);
  auto finalize = ScopeExit([&insert] { sqlite3_finalize(insert); });
  auto add = [&](const std::string& Title, TDateTime Start, TDateTime End, bool AllDay, bool Private, int Busy,
                 int Color, const char* Room) {
    const std::string s = FormatDateTime("yyyy-mm-dd hh:nn:ss", Start), e = FormatDateTime("yyyy-mm-dd hh:nn:ss", End);
    sqlite3_bind_text(insert, 1, Title.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, s.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, e.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 4, AllDay);
    sqlite3_bind_int(insert, 5, Private);
    sqlite3_bind_int(insert, 6, Busy);
    sqlite3_bind_int(insert, 7, Color);
    sqlite3_bind_text(insert, 8, Room, -1, SQLITE_TRANSIENT);
    const bool ok = sqlite3_step(insert) == SQLITE_DONE;
    sqlite3_reset(insert);
    return ok;
  };
  // Four weeks: daily stand-ups, a long workshop overlapping them, lunches, reviews, and a
  // few all-day, private, tentative and out-of-office items.
  const int colors[] = {0xF0C8A0, 0xA0E0B0, 0xB0B0F0};
  bool ok = true;
  for (int day = 0; day < 28 && ok; ++day) {
    const TDateTime d = FirstMonday + day;
    if (day % 7 >= 5) continue;
    for (int r = 0; r < 3 && ok; ++r) {
      const char* room = Rooms[r];
      const double h = 8 + r * 0.5;
      ok = add("Stand-up", d + h / 24, d + (h + 0.5) / 24, false, false, 2, colors[r], room) &&
           add("Lunch", d + 12.0 / 24, d + 13.0 / 24, false, false, 0, 0xE0E0E0, room);
      if (ok && (day + r) % 2 == 0)
        ok = add("Workshop", d + 9.0 / 24, d + 11.5 / 24, false, false, 2, colors[(r + 1) % 3], room);
      if (ok && (day + r) % 3 == 0)
        ok = add("Design review", d + 10.0 / 24, d + 11.0 / 24, false, false, 1, colors[(r + 2) % 3], room);
      if (ok && (day + r) % 4 == 1)
        ok = add("Doctor", d + 15.0 / 24, d + 16.0 / 24, false, true, 3, 0xFFFFFF, room);
      if (ok && (day + r) % 5 == 2)
        ok = add("Client call", d + 14.0 / 24, d + 15.5 / 24, false, false, 1, 0xC0F0F0, room);
    }
    if (ok && day % 7 == 2) ok = add("Team day", d, d + 1, true, false, 2, 0xD0D0FF, Rooms[day / 7 % 3]);
    if (ok && day % 7 == 0) ok = add("Trade fair", d, d + 3, true, false, 3, 0xA0D0FF, Rooms[(day / 7 + 1) % 3]);
  }
  return ok && Exec(db, "COMMIT");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : ".";
  const std::string calendar = folder + "/day_planner_demo.sqlite";
  const std::string png = folder + "/day_planner_demo.png", pdf = folder + "/day_planner_demo.pdf";
  const TDateTime firstMonday = EncodeDate(2024, 3, 4);
  if (!MakeCalendar(calendar, firstMonday)) return 1;

  HeadlessHost()->Reset(firstMonday + 7 + 9.0 / 24);
  int status = 0;
  try {
    TOwned<TForm> form(New<TForm>(nullptr));
    form->SetBounds(0, 0, 1400, 900);
    auto* dataSet = New<TSQLiteDataSet>(form.Get());
    dataSet->SetDatabaseName(calendar);
    dataSet->SetTableName("appt");
    dataSet->SetReadOnly(true);
    auto* link = New<TDataSource>(form.Get());
    link->SetDataSet(dataSet);
    auto* source = New<TGVDBSource>(form.Get());
    source->SetDataSource(link);
    TGVFieldMappings* m = source->FieldMappings();
    m->SetKeyField("id");
    m->SetTitleField("title");
    m->SetStartTimeField("starts");
    m->SetEndTimeField("ends");
    m->SetAllDayEventField("allday");
    m->SetIsPrivateField("private");
    m->SetBusyStatusField("busy");
    m->SetColorField("color");
    m->SetResourceField("room");
    source->SetActive(true);

    auto* planner = New<TGVDayPlanner>(form.Get());
    planner->SetParent(form.Get());
    planner->SetBounds(0, 0, 1400, 900);
    planner->Font()->SetSize(9);
    planner->Resources()->BeginUpdate();
    for (const char* room : Rooms) planner->Resources()->Add()->SetName(room);
    planner->Resources()->EndUpdate();
    planner->SetGroupBy(grResource);
    planner->SetClockFormat(cf24Hours);
    planner->SetDate(firstMonday + 8);
    planner->SetViewMode(vmWeek);
    planner->SetSource(source);
    form->Show();
    HeadlessHost()->ProcessMessages();

    TOwned<TRasterCanvas> picture(New<TRasterCanvas>(planner->Width(), planner->Height()));
    planner->PaintTo(picture.Get(), 0, 0);
    picture->SaveToPng(png);

    // Two pages of A4 at 150 dots per inch, with a margin of half an inch.
    const int w = 1240, h = 1754, margin = 75;
    TOwned<TPdfCanvas> paper(New<TPdfCanvas>(pdf, w, h, 150));
    const TRect page{margin, margin, w - margin, h - margin};
    // A print font large enough for the day to run over two pages.
    planner->PrintFont()->SetSize(14);
    const int pages = std::min(planner->GetPrintPages(paper.Get(), page), 2);
    for (int p = 1; p <= pages; ++p) {
      if (p > 1) paper->NewPage();
      planner->Print(paper.Get(), page, clWhite, clSilver, clBlack, clGray, p, false, false);
    }
    paper->EndDoc();
    std::printf("calendar: %s (%d items)\npicture: %s\nprint: %s (%d pages)\n", calendar.c_str(), source->Count(),
                png.c_str(), pdf.c_str(), pages);
  } catch (const Exception& E) {
    std::fprintf(stderr, "day_planner_demo: %s\n", E.Message().c_str());
    status = 1;
  }
  return status;
}
