/*
 * Implements the planner application around one SQLite calendar file and one form. Free helpers
 * open the file, create the appointment table, add appointments in a single transaction and
 * generate sample weeks; ShowMessageDialog logs a one-line message and shows it in a box.
 * TPlannerForm::Create reads the form text, resolves its components by name and shows the day
 * view; OpenCalendar must come after it and attaches the dataset to the calendar source. FDate and
 * FView are the shared state: ShowDate keeps every planner on FDate, ShowView toggles which
 * planner shows, and printing and the title both read them. OpenBenchForm runs the whole sequence
 * on the headless host.
 */
#include "PlannerApp.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "GVConsts.h"
#include "classes/Streaming.h"
#include "controls/Host.h"
#include "graphics/Canvases.h"

using namespace vcl;

namespace planner_app {

// Order matters: PlannerInsertItem gives new items Rooms[0], and the sample generators pick rooms
// by index modulo 3.
const char* const Rooms[3] = {"Harbour", "Garden", "Tower"};

namespace {

// Opens the database file for writing (made when missing); raises with SQLite's message.
sqlite3* OpenDatabase(const std::string& Path) {
  sqlite3* db = nullptr;
  // A failed open can still hand back a handle carrying the error text, so the message is read
  // from it before closing; a null handle leaves only the allocation failure to report.
  if (sqlite3_open_v2(Path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    const std::string why = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw Exception("Cannot open " + Path + ": " + why);
  }
  return db;
}

// Runs statements that return no rows, raising with the connection's latest error text.
void Exec(sqlite3* Db, const char* SQL) {
  if (sqlite3_exec(Db, SQL, nullptr, nullptr, nullptr) != SQLITE_OK) throw Exception(sqlite3_errmsg(Db));
}

}  // namespace

bool CreateCalendar(const std::string& Path) {
  sqlite3* db = OpenDatabase(Path);
  // Closes the connection on every path, including the throws below.
  auto close = ScopeExit([db] { sqlite3_close(db); });
  sqlite3_stmt* probe = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'appt'", -1, &probe,
                         nullptr) != SQLITE_OK)
    throw Exception(sqlite3_errmsg(db));
  // A row from sqlite_master means the table exists; its columns are not checked.
  const bool exists = sqlite3_step(probe) == SQLITE_ROW;
  sqlite3_finalize(probe);
  if (exists) return false;
  // The private column is never bound by AddAppointments, so its default of 0 applies to every
  // added row.
  Exec(db,
       "CREATE TABLE appt (id INTEGER PRIMARY KEY, title TEXT NOT NULL DEFAULT '', starts DATETIME NOT NULL,"
       " ends DATETIME NOT NULL, allday BOOLEAN NOT NULL DEFAULT 0, private BOOLEAN NOT NULL DEFAULT 0,"
       " busy INTEGER NOT NULL DEFAULT 2, color INTEGER, room TEXT NOT NULL DEFAULT '')");
  return true;
}

void AddAppointments(const std::string& Path, const std::vector<TAppointment>& Items) {
  sqlite3* db = OpenDatabase(Path);
  auto close = ScopeExit([db] { sqlite3_close(db); });
  // The rollback guard runs on any throw before committed is set; ScopeExit guards are destroyed
  // in reverse order, so the statement is finalized first, then the rollback runs, then the
  // connection closes. An empty Items commits an empty transaction.
  Exec(db, "BEGIN");
  bool committed = false;
  auto rollback = ScopeExit([&] {
    if (!committed) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  });
  sqlite3_stmt* insert = nullptr;
  if (sqlite3_prepare_v2(db,
                         "INSERT INTO appt (title, starts, ends, allday, busy, color, room)"
                         " VALUES (?, ?, ?, ?, ?, ?, ?)",
                         -1, &insert, nullptr) != SQLITE_OK)
    throw Exception(sqlite3_errmsg(db));
  auto finalize = ScopeExit([insert] { sqlite3_finalize(insert); });
  for (const TAppointment& a : Items) {
    // Dates are stored as ISO text; SQLITE_TRANSIENT makes SQLite copy each string, since start
    // and end die at the end of every iteration.
    const std::string start = DateTimeToISO(a.Start), end = DateTimeToISO(a.End);
    sqlite3_bind_text(insert, 1, a.Title.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, start.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, end.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 4, a.AllDay);
    sqlite3_bind_int(insert, 5, a.Busy);
    sqlite3_bind_int(insert, 6, a.Color);
    sqlite3_bind_text(insert, 7, a.Room.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(insert) != SQLITE_DONE) throw Exception(sqlite3_errmsg(db));
    // Reset lets the one prepared statement run again; every parameter is rebound on the next
    // pass.
    sqlite3_reset(insert);
  }
  Exec(db, "COMMIT");
  committed = true;
}

TDateTime MondayOf(TDateTime Date) {
  const TDateTime day = Trunc(Date);
  // The offset is correct only when DayOfWeek numbers Sunday 1 through Saturday 7: Monday gives
  // (2+5)%7 = 0, Wednesday (4+5)%7 = 2, Sunday (1+5)%7 = 6, so a Sunday goes back to the Monday
  // before it.
  return day - (DayOfWeek(day) + 5) % 7;
}

// The year view shows the years 1900 to 2100; the weeks the other views reach around a day of
// those years are all inside the calendar.
TDateTime FirstDate() { return EncodeDate(1900, 1, 1); }
TDateTime LastDate() { return EncodeDate(2100, 12, 31); }

int ShowMessageDialog(const std::string& Text, const std::string& Caption) {
  std::string line;
  // Line breaks become spaces, runs of spaces collapse and leading spaces drop; "a\r\n b" becomes
  // "a b", because after 'a' the '\r' becomes a space and the following '\n' and ' ' are skipped.
  for (char c : Text) {
    if (c == '\r' || c == '\n') c = ' ';
    if (c != ' ' || (!line.empty() && line.back() != ' ')) line += c;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  // The message is logged and flushed before any dialog runs, so it is out even when the box is
  // skipped.
  std::fprintf(stderr, "planner_app: %s\n", line.c_str());
  std::fflush(stderr);
  // One box at a time: an error while it shows (a repaint that fails again) is only logged.
  static bool showing = false;
  if (showing) return mrOk;
  showing = true;
  // Resets the guard on return and on a throw from building or showing the box.
  auto done = ScopeExit([] { showing = false; });
  TOwned<TForm> box(New<TForm>(nullptr));
  box->SetBorderStyle(bsDialog);
  box->SetPosition(poScreenCenter);
  box->SetCaption(Caption);
  auto* label = New<TLabel>(box.Get());
  label->SetParent(box.Get());
  label->SetShowAccelChar(false);
  label->SetCaption(line);
  label->SetLeft(16);
  label->SetTop(18);
  auto* ok = New<TButton>(box.Get());
  ok->SetParent(box.Get());
  ok->SetCaption("OK");
  ok->SetModalResult(mrOk);
  ok->SetDefault(true);
  // As both default and cancel button, OK closes the box on Enter and on Escape.
  ok->SetCancel(true);
  ok->SetBounds(0, label->Top() + label->Height() + 18, 88, 26);
  // The box is at least 260 wide, otherwise the label plus a 16-pixel margin on each side; the
  // button is centred only after that width is set.
  box->SetClientWidth(std::max(label->Width() + 32, 260));
  box->SetClientHeight(ok->Top() + ok->Height() + 12);
  ok->SetLeft((box->ClientWidth() - ok->Width()) / 2);
  box->ShowModal();
  return mrOk;
}

std::vector<TAppointment> SampleWeek(TDateTime Monday) {
  // Day is an offset in days from Monday and Hours a fraction of a day: at(1, 11.5) is Tuesday
  // 11:30.
  const auto at = [Monday](int Day, double Hours) { return Monday + Day + Hours / 24; };
  std::vector<TAppointment> items;
  for (int day = 0; day < 5; ++day) {
    // Each weekday has a stand-up and a lunch, the lunch one room further along the Rooms list.
    items.push_back({"Stand-up", Rooms[day % 3], at(day, 9), at(day, 9.5), false, bsBusy, 0xF0C8A0});
    items.push_back({"Lunch", Rooms[(day + 1) % 3], at(day, 12), at(day, 13), false, bsFree, 0xE0E0E0});
  }
  items.push_back({"Design review", Rooms[0], at(1, 10), at(1, 11.5), false, bsBusy, 0xB0B0F0});
  items.push_back({"Workshop", Rooms[1], at(2, 9), at(2, 12), false, bsBusy, 0xA0E0B0});
  items.push_back({"Client call", Rooms[2], at(3, 14), at(3, 15), false, bsTentative, 0xC0F0F0});
  items.push_back({"Planning", Rooms[0], at(4, 14), at(4, 16), false, bsBusy, clNone});
  // The all-day trade fair runs from Wednesday 0:00 to Friday 0:00, covering Wednesday and
  // Thursday.
  items.push_back({"Trade fair", Rooms[2], at(2, 0), at(4, 0), true, bsOutOfOffice, 0xA0D0FF});
  return items;
}

std::vector<TAppointment> BusyWeek(TDateTime Monday, int Count) {
  // A fixed seed makes every call produce the same items; next(N) lies in [0, N) and drops the
  // lowest 8 bits, which in a power-of-two linear congruential generator repeat with short
  // periods.
  std::uint32_t seed = 4711;
  const auto next = [&seed](int N) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(N));
  };
  std::vector<TAppointment> items;
  // A negative Count reserves nothing and the loop never runs, giving an empty list.
  items.reserve(static_cast<std::size_t>(std::max(Count, 0)));
  for (int i = 0; i < Count; ++i) {
    const TDateTime day = Monday + next(7);
    // Starts fall between 7:00 and 16:45 in quarter hours: next(10) = 3 and next(4) = 2 give
    // 10:30.
    const TDateTime start = day + (7 + next(10)) / 24.0 + next(4) * 0.25 / 24;
    // Items 1, 51, 101 and so on are all-day, 20 out of 1000.
    const bool allDay = i % 50 == 0;
    // The braced list evaluates in order, so the draws stay deterministic; all-day items skip the
    // duration draw, which shifts the sequence for the items that follow. Colours range from
    // 0x808080 to 0xFFFFFE.
    items.push_back({"Meeting " + std::to_string(i + 1), Rooms[i % 3], allDay ? day : start,
                     allDay ? day + 1 : start + (1 + next(3)) / 24.0, allDay, static_cast<TGVBusyStatus>(i % 4),
                     static_cast<TColor>(0x808080 + next(0x7F7F7F))});
  }
  return items;
}

// ---------------------------------------------------------------------------------------------
// The form and its view bar

void TViewBar::Create(TComponent* AOwner) {
  TCustomControl::Create(AOwner);
  // Lets the form file place the view buttons inside the bar.
  SetControlStyle(ControlStyle() + csAcceptsControls);
  SetColor(clBtnFace);
}

void TViewBar::Paint() {
  Canvas()->Brush()->SetColor(Color());
  Canvas()->FillRect(ClientRect());
}

void TViewButton::SetDown(bool Value) {
  // Setting the same state again causes no repaint.
  if (Value == FDown) return;
  FDown = Value;
  Invalidate();
}

void TViewButton::PaintWindow(HDC DC) {
  if (!FDown) {
    TButton::PaintWindow(DC);
    return;
  }
  // Pressed in, on a lighter face, with its caption in bold.
  TRect r = ClientRect();
  // BF_ADJUST shrinks r to inside the sunken edge, so the fill does not paint over it.
  DrawEdge(DC, r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  FillRect(DC, r, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
  TOwned<TFont> bold(New<TFont>());
  bold->Assign(Font());
  bold->SetStyle(bold->Style() + fsBold);
  SelectObject(DC, bold->Handle());
  SetTextColor(DC, GetSysColor(COLOR_BTNTEXT));
  SetBkMode(DC, TRANSPARENT);
  DrawTextA(DC, Caption(), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // Selects the control's own font back before the temporary bold font is freed at scope end.
  SelectObject(DC, Font()->Handle());
}

namespace {

// What the form file needs beyond the package's and the platform's classes: the view bar, its
// buttons and the form with its event handlers.
void RegisterAppClasses() {
  // Every form creation calls this function, but the static initializer registers the classes only
  // once.
  static const bool done = [] {
    DefineClass<TViewBar, TCustomControl>("TViewBar").Publish("Align").Publish("Height").Publish("Color");
    DefineClass<TViewButton, TWinControl>("TViewButton")
        .Publish("Left")
        .Publish("Top")
        .Publish("Width")
        .Publish("Height")
        .Property("Caption", &TViewButton::Caption, &TViewButton::SetCaption)
        .Publish("Hint")
        .Publish("OnClick");
    // The method names are the ones the form file binds its events by; a renamed handler must
    // change here too.
    DefineClass<TPlannerForm, TForm>("TPlannerForm")
        .Method("ViewButtonClick", &TPlannerForm::ViewButtonClick)
        .Method("StepButtonClick", &TPlannerForm::StepButtonClick)
        .Method("NavigatorClick", &TPlannerForm::NavigatorClick)
        .Method("PlannerInsertItem", &TPlannerForm::PlannerInsertItem)
        .Method("PrintButtonClick", &TPlannerForm::PrintButtonClick)
        .Method("PlannerItemHint", &TPlannerForm::PlannerItemHint)
        .Method("PlannerKeyDown", &TPlannerForm::PlannerKeyDown)
        .Method("FormCloseQuery", &TPlannerForm::FormCloseQuery);
    return true;
  }();
  (void)done;
}

// Indexed by TView, so its order must follow the enum; it also builds the button names
// ("DayButton") and the title text.
const char* const ViewNames[] = {"Day", "Month", "Timeline", "Year"};

// The cell of Planner whose day starts at Day, as a selection of that one cell; false when no
// cell of the planner does.
bool DayCell(TGVBasePlanner* Planner, TDateTime Day, TRect& Cell) {
  for (int row = 0; row < Planner->RowCount(); ++row)
    for (int col = 0; col < Planner->Columns()->Count(); ++col) {
      if (!Planner->IsCellValid(col, row)) continue;
      TDateTime start = 0, end = 0;
      Planner->GetCellDates(col, row, start, end);
      // Starts are compared within 1e-6 of a day, about 0.09 s, to absorb floating-point error;
      // the first cell that matches wins.
      if (std::abs(start - Day) < 1e-6) {
        Cell = {col, row, col, row};
        return true;
      }
    }
  return false;
}

// "10:00" on a 24-hour clock, "10:00 am" on a 12-hour one.
std::string ClockText(TGVClockFormat Clock, TDateTime Value) {
  if (Clock != cf12Hours) return FormatDateTime("hh:nn", Value);
  // The 1e-9 keeps a time such as 10:00, stored just below 10/24, from flooring to 9. For example
  // 13:30 gives "1:30" plus the PM text, and 0:15 gives "12:15" plus the AM text.
  const int hour = static_cast<int>(std::floor(Frac(Value) * 24 + 1e-9)) % 24;
  return std::to_string(hour % 12 == 0 ? 12 : hour % 12) + FormatDateTime(":nn", Value) + " " +
         LoadResString(hour < 12 ? SClockAM : SClockPM);
}

// The narrowest the views get beside the month planner; a narrower window hides that.
constexpr int MinViewWidth = 480;

}  // namespace

template <class T> T* TPlannerForm::Stored(const std::string& Name) const {
  // A missing component or one of the wrong type raises the same error an unresolved form-file
  // reference would.
  T* c = dynamic_cast<T*>(FindComponent(Name));
  if (!c) throw EReadError(Format(rtlconsts::SUnresolvedReference, {Name}));
  return c;
}

void TPlannerForm::Create(TComponent* AOwner) {
  TForm::Create(AOwner);
  // The classes must be registered before the form text is read, or its types and handlers cannot
  // be resolved.
  RegisterAppClasses();
  ReadComponentTextInto(this, PlannerFormText);
  FCalendar = Stored<TGVDBSource>("Calendar");
  FDayView = Stored<TGVDayPlanner>("DayView");
  FMonthView = Stored<TGVMonthPlanner>("MonthView");
  FTimelineView = Stored<TGVTimelinePlanner>("TimelineView");
  FYearView = Stored<TGVYearPlanner>("YearView");
  FNavigator = Stored<TGVMonthPlanner>("Navigator");
  for (TView v : {vwDay, vwMonth, vwTimeline, vwYear})
    FViewButtons[v] = Stored<TViewButton>(std::string(ViewNames[v]) + "Button");
  // The button array must be filled before ShowView runs. Focus is not given here, because the
  // form is not yet showing.
  FDate = Trunc(FDayView->Date());
  OnResize = [this](TObject* Sender) { FormResize(Sender); };
  ShowView(vwDay);
  FormResize(this);
}

void TPlannerForm::OpenCalendar(const std::string& Database) {
  // Only one calendar per form; the dataset and link are owned by the form.
  GV_ASSERT(!FDataSet);
  FDataSet = New<TSQLiteDataSet>(this);
  FDataSet->SetDatabaseName(Database);
  FDataSet->SetTableName("appt");
  FCalendarLink = New<TDataSource>(this);
  FCalendarLink->SetDataSet(FDataSet);
  FCalendar->SetDataSource(FCalendarLink);
  FCalendar->SetActive(true);
  // A calendar that cannot be written takes no edits: the planners refuse them, the title says why.
  for (TView v : {vwDay, vwMonth, vwTimeline, vwYear}) Planner(v)->SetReadOnly(ReadOnly());
  FNavigator->SetReadOnly(ReadOnly());
  UpdateCaption();
}

// False before OpenCalendar, when there is no dataset yet.
bool TPlannerForm::ReadOnly() const { return FDataSet && !FDataSet->CanModify(); }

std::string TPlannerForm::RangeTitle() const {
  switch (FView) {
    case vwMonth: return FormatDateTime("mmmm yyyy", FDate);
    case vwYear: return FormatDateTime("yyyy", FDate);
    case vwDay:
    case vwTimeline: break;
  }
  // The day and timeline views are titled by their week: a Thursday, 7 March 2024, gives "Week of
  // 4 March 2024".
  return "Week of " + FormatDateTime("d mmmm yyyy", MondayOf(FDate));
}

void TPlannerForm::UpdateCaption(const std::string& Status) {
  // For example "Planners - Month - March 2024 (read-only) - printed to planner_app.pdf (2
  // pages)".
  std::string caption = std::string("Planners - ") + ViewNames[FView] + " - " + RangeTitle();
  if (ReadOnly()) caption += " (read-only)";
  if (!Status.empty()) caption += " - " + Status;
  SetCaption(caption);
}

void TPlannerForm::ShowDate(TDateTime Date) {
  // The time of day is dropped, and dates outside 1900 to 2100 are pulled to the nearest end.
  const TDateTime day = std::clamp<TDateTime>(Trunc(Date), FirstDate(), LastDate());
  Word year = 0, month = 0, dayOfMonth = 0;
  DecodeDate(day, year, month, dayOfMonth);
  FDate = day;
  FDayView->SetDate(day);
  FMonthView->SetDate(day);
  FNavigator->SetDate(day);
  FTimelineView->SetStartTime(MondayOf(day));
  FYearView->SetYear(year);
  // What is typed in the month and year views lands on the day shown.
  for (TGVBasePlanner* p :
       {static_cast<TGVBasePlanner*>(FMonthView), static_cast<TGVBasePlanner*>(FYearView)}) {
    TRect cell;
    // The selection is left unchanged when no cell starts on the day.
    if (DayCell(p, day, cell)) p->SetSelection(cell);
  }
  UpdateCaption();
}

TGVBasePlanner* TPlannerForm::Planner(TView View) const {
  switch (View) {
    case vwMonth: return FMonthView;
    case vwTimeline: return FTimelineView;
    case vwYear: return FYearView;
    case vwDay: break;
  }
  return FDayView;
}

void TPlannerForm::ShowView(TView View) {
  FView = View;
  TGVBasePlanner* shown = Planner(View);
  shown->SetVisible(true);
  for (TView v : {vwDay, vwMonth, vwTimeline, vwYear}) {
    if (v != View) Planner(v)->SetVisible(false);
    FViewButtons[v]->SetDown(v == View);
  }
  // The timeline rows are fitted only after the visibility changes, since FitTimelineRows skips a
  // hidden timeline.
  FitTimelineRows();
  UpdateCaption();
  FocusView();
}

void TPlannerForm::FocusView() {
  TGVBasePlanner* shown = Planner(FView);
  // Skipped during Create and whenever the shown planner cannot take the focus.
  if (Showing() && shown->CanFocus()) shown->SetFocus();
}

void TPlannerForm::StepView(int Steps) {
  switch (FView) {
    case vwMonth: ShowDate(IncMonth(FDate, Steps)); break;
    // The year view steps by 12 months; the day and timeline views step by 7 days. ShowDate then
    // clamps the result into range.
    case vwYear: ShowDate(IncMonth(FDate, 12 * Steps)); break;
    case vwDay:
    case vwTimeline: ShowDate(FDate + 7 * Steps); break;
  }
}

namespace {

// The part of a page below the title line, where the planner prints; the canvas is left with
// the title's font.
TRect PlannerPart(TCanvas* Paper, TGVBasePlanner* Planner, const TRect& Page) {
  Paper->Font()->Assign(Planner->PrintFont());
  Paper->Font()->SetStyle({fsBold});
  // "Mg" measures a line with both an ascender and a descender; with a 20-pixel line the planner
  // starts 30 pixels below the top of the page.
  const int line = Paper->TextHeight("Mg");
  return {Page.Left, Page.Top + line + line / 2, Page.Right, Page.Bottom};
}

}  // namespace

int TPlannerForm::PrintView(const std::string& FileName) {
  // A4 at 150 dots per inch, with a margin of half an inch.
  const int w = 1240, h = 1754, margin = 75;
  // The page size is A4 at 150 dpi, 8.27 x 11.69 inches. When anything throws, TOwned frees the
  // canvas and EndDoc is never reached.
  TOwned<TPdfCanvas> paper(New<TPdfCanvas>(FileName, w, h, 150));
  const TRect page{margin, margin, w - margin, h - margin};
  const int pages =
      std::max(Planner(FView)->GetPrintPages(paper.Get(), PlannerPart(paper.Get(), Planner(FView), page)), 1);
  for (int p = 1; p <= pages; ++p) {
    if (p > 1) paper->NewPage();
    PrintPage(paper.Get(), page, p);
  }
  paper->EndDoc();
  return pages;
}

void TPlannerForm::PrintPage(TCanvas* Paper, const TRect& Page, int Number) {
  TGVBasePlanner* planner = Planner(FView);
  // Called before TextOut, so the title is drawn in the bold font this call leaves on the canvas.
  const TRect below = PlannerPart(Paper, planner, Page);
  Paper->Brush()->SetStyle(bsClear);
  Paper->TextOut(Page.Left, Page.Top, RangeTitle());
  planner->Print(Paper, below, clWhite, clSilver, clBlack, clGray, Number, false, false);
}

std::string TPlannerForm::NextPrintFileName() const {
  namespace fs = std::filesystem;
  const fs::path first = FPrintFileName;
  // When planner_app.pdf exists, the name tried next is planner_app-2.pdf, then -3 and so on, in
  // the same folder; the loop ends only at a free name.
  if (!fs::exists(first)) return FPrintFileName;
  for (int n = 2;; ++n) {
    fs::path next = first;
    next.replace_filename(first.stem().string() + "-" + std::to_string(n) + first.extension().string());
    if (!fs::exists(next)) return next.string();
  }
}

void TPlannerForm::ViewButtonClick(TObject* Sender) {
  // A sender that is not a component, or has no matching name, changes nothing.
  const auto* button = dynamic_cast<TComponent*>(Sender);
  for (TView v : {vwDay, vwMonth, vwTimeline, vwYear})
    if (button && button->Name() == std::string(ViewNames[v]) + "Button") ShowView(v);
}

void TPlannerForm::StepButtonClick(TObject* Sender) {
  const auto* button = dynamic_cast<TComponent*>(Sender);
  const std::string name = button ? button->Name() : std::string();
  if (name == "PreviousButton") StepView(-1);
  if (name == "NextButton") StepView(1);
  // vcl::Date() is qualified because inside the class plain Date() would mean the member that
  // returns FDate.
  if (name == "TodayButton") ShowDate(vcl::Date());
  FocusView();
}

void TPlannerForm::NavigatorClick(TObject* Sender) {
  const TRect& sel = FNavigator->Selection();
  // Uses the top-left cell of the selection; an invalid cell, or a start that is not positive, is
  // ignored.
  if (!FNavigator->IsCellValid(sel.Left, sel.Top)) return;
  TDateTime start = 0, end = 0;
  FNavigator->GetCellDates(sel.Left, sel.Top, start, end);
  if (start > 0) ShowDate(start);
}

void TPlannerForm::PlannerInsertItem(TObject* Sender, TGVPlanItem* Item) {
  if (Item->Resource().empty()) Item->SetResource(Rooms[0]);
}

void TPlannerForm::PrintButtonClick(TObject* Sender) {
  const std::string file = NextPrintFileName();
  int pages = 0;
  try {
    pages = PrintView(file);
  } catch (const Exception& E) {
    // The failure is raised again with the target file named; the title is then not updated.
    throw Exception("Cannot print to " + file + ": " + E.Message());
  }
  UpdateCaption("printed to " + file + (pages == 1 ? " (1 page)" : " (" + std::to_string(pages) + " pages)"));
}

void TPlannerForm::PlannerItemHint(TObject* Sender, TGVPlanItem* Item, std::string& Hint) {
  const TGVClockFormat clock = FDayView->ActiveClockFormat();
  const TDateTime start = Item->StartTime(), end = Item->EndTime();
  const auto date = [](TDateTime D) { return FormatDateTime("dddddd", D); };
  std::string when;
  if (Item->AllDayEvent()) {
    // An all-day item ends at the midnight after its last day.
    const TDateTime last = std::max(Trunc(start), Trunc(end) == end ? Trunc(end) - 1 : Trunc(end));
    when = date(start) + (last > Trunc(start) ? " - " + date(last) : std::string());
  } else if (Trunc(start) == Trunc(end)) {
    // A same-day item gives, for example, the date followed by ", 9:00-10:30".
    when = date(start) + ", " + ClockText(clock, start) + "-" + ClockText(clock, end);
  } else {
    when = date(start) + ", " + ClockText(clock, start) + " - " + date(end) + ", " + ClockText(clock, end);
  }
  Hint = Item->Title() + "\r\n" + when;
  if (!Item->Resource().empty()) Hint += "\r\n" + Item->Resource();
}

void TPlannerForm::PlannerKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
  auto* planner = dynamic_cast<TGVBasePlanner*>(Sender);
  // Only Delete with no modifier keys acts; setting Key to 0 keeps the planner from handling it
  // too.
  if (Key != VK_DELETE || !planner || !Shift.Empty()) return;
  Key = 0;
  DeleteSelected(planner);
}

void TPlannerForm::DeleteSelected(TGVBasePlanner* Planner) {
  if (Planner->ReadOnly()) return;
  // An open title edit is accepted first, so it is stored rather than lost.
  if (Planner->Editing()) Planner->CloseEditor(true);
  // Each deletion changes the selection, so the items are held weakly while they go.
  std::vector<TWeakRef<TGVPlanItem>> items;
  for (int i = 0; i < Planner->SelectedCount(); ++i)
    if (!Planner->SelectedItems(i)->ReadOnly()) items.emplace_back(Planner->SelectedItems(i));
  if (items.empty()) return;
  FCalendar->BeginUpdate();
  // EndUpdate runs even when a deletion throws partway through.
  auto update = ScopeExit([this] { FCalendar->EndUpdate(); });
  for (TWeakRef<TGVPlanItem>& item : items)
    if (TGVPlanItem* i = item.Get()) i->Delete();
}

void TPlannerForm::FormResize(TObject* Sender) {
  // With a 220-pixel navigator, it shows only from a client width of 700.
  FNavigator->SetVisible(ClientWidth() >= FNavigator->Width() + MinViewWidth);
  FitTimelineRows();
}

void TPlannerForm::FitTimelineRows() {
  // Only a shown timeline has its place in the form.
  if (!FTimelineView->Visible()) return;
  // At least 1 so a timeline without rooms does not divide by zero.
  const int rooms = std::max(FTimelineView->Resources()->Count(), 1);
  const int lanes = 4 * (FTimelineView->CharHeight() + 6);
  // A row holds one text line of CharHeight+6 at minimum and four at most: CharHeight 14, a
  // 600-pixel content height and 3 rooms give 200, clamped to 80.
  FTimelineView->SetRowHeight(
      std::clamp(FTimelineView->ContentRect().Height() / rooms, FTimelineView->CharHeight() + 6, lanes));
}

void TPlannerForm::FormCloseQuery(TObject* Sender, bool& CanClose) {
  // A title being typed is stored before the form goes.
  for (TView v : {vwDay, vwMonth, vwTimeline, vwYear}) Planner(v)->CloseEditor(true);
  FNavigator->CloseEditor(true);
}

TOwned<TPlannerForm> OpenBenchForm(const std::string& Database) {
  const TDateTime monday = EncodeDate(2024, 3, 4);
  // The host clock is set to 9:00 on that Monday.
  HeadlessHost()->Reset(monday + 9.0 / 24);
  // An existing table is kept, and the 1000 items are then added to it as well.
  CreateCalendar(Database);
  AddAppointments(Database, BusyWeek(monday, 1000));
  TOwned<TPlannerForm> form(New<TPlannerForm>(nullptr));
  form->OpenCalendar(Database);
  form->ShowDate(monday);
  TGVDayPlanner* day = form->DayView();
  form->Navigator()->SetVisible(false);
  form->SetClientWidth(1920);
  // Adds the height of everything around the day view, so the day view itself gets 1080.
  form->SetClientHeight(1080 + form->ClientHeight() - day->Height());
  form->Show();
  // Lets the pending layout and painting run before the form is returned.
  HeadlessHost()->ProcessMessages();
  return form;
}

}  // namespace planner_app
