// The planner application's window on a real X display, driven by X input (xdotool): the
// program runs as a process of its own on a calendar file of the test; a form of the same
// application on the headless host, over the same file, tells where cells and items are.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <functional>
#include <thread>

#include "AppFixture.h"
#include "WindowShot.h"
#include "XDisplay.h"
#include "graphics/Canvases.h"
#include "rtl/Lifetime.h"

extern char** environ;

using namespace vcl;
using namespace apptest;
using gvxtest::TXDisplay;
using planner_app::TPlannerForm;

namespace {

// Polls Done every 50 ms for up to Ms milliseconds; Done's last answer.
bool Eventually(const std::function<bool()>& Done, int Ms = 8000) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
  while (!Done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(120)); }

int Luminance(uint32_t C) { return ((C & 0xFF) * 3 + ((C >> 8) & 0xFF) * 6 + ((C >> 16) & 0xFF)) / 10; }

// The pixels of a window, read once, as $00BBGGRR.
class TShot {
public:
  TShot(unsigned long Window, int Width, int Height)
      : FWidth(Width), FHeight(Height), FPixels(GrabWindow(Window, Width, Height)) {}
  bool Valid() const { return !FPixels.empty(); }
  uint32_t At(int X, int Y) const {
    if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight || !Valid()) return 0xFFFFFFFF;
    return FPixels[static_cast<std::size_t>(Y) * static_cast<std::size_t>(FWidth) + static_cast<std::size_t>(X)];
  }
  // Pixels of the item's first text line (inside Rect, past the left grip) much darker than
  // the lightest pixel there, the item's background: its title's ink.
  int InkPixels(const TRect& Rect) const {
    int lightest = 0, ink = 0;
    const int top = Rect.Top + 2, bottom = std::min(Rect.Bottom - 2, Rect.Top + 16);
    for (int pass = 0; pass < 2; ++pass)
      for (int y = top; y < bottom; ++y)
        for (int x = Rect.Left + 8; x < Rect.Right - 3; ++x) {
          const int l = Luminance(At(x, y));
          if (pass == 0) lightest = std::max(lightest, l);
          else if (l < lightest - 90) ++ink;
        }
    return ink;
  }
  void SavePng(const std::string& FileName) const {
    TOwned<TRasterCanvas> picture(New<TRasterCanvas>(FWidth, FHeight));
    for (int y = 0; y < FHeight; ++y)
      for (int x = 0; x < FWidth; ++x) picture->SetPixels(x, y, static_cast<TColor>(At(x, y)));
    picture->SaveToPng(FileName);
  }

private:
  int FWidth;
  int FHeight;
  std::vector<uint32_t> FPixels;
};

class PlannerAppWindowTest : public AppTest {
protected:
  void SetUp() override {
    const std::string missing = gvxtest::DisplayMissing();
    if (!missing.empty()) GTEST_SKIP() << missing;
    apptest::ToleratePassingWindows();
    AppTest::SetUp();
  }
  void TearDown() override {
    if (Pid > 0) {
      kill(Pid, SIGKILL);
      waitpid(Pid, nullptr, 0);
    }
    AppTest::TearDown();
  }

  // Starts the application on the test's calendar and waits for its window; the headless twin
  // is opened afresh on the file as the program left it.
  void Start() { Launch(Database, {"--date", "2024-03-04"}, "Planners - Day - Week of 4 March 2024"); }
  // Starts the program on the calendar file Db with the further arguments Extra, waits for its
  // window titled Title and opens the twin on Db; the twin shows the week of the first Monday
  // unless the program was started without a date (then today's). The program runs in the C
  // library's own locale, whose names are the English ones of the twin.
  void Launch(const std::string& Db, std::vector<std::string> Extra, const std::string& Title) {
    const std::string folder = Folder;
    const TDateTime started = RealNow();
    std::vector<std::string> args = {PLANNER_APP_PATH, "--db", Db, "--out", folder};
    args.insert(args.end(), Extra.begin(), Extra.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The program's diagnostics go to a file, so that Stop can tell the leak checker's own
    // failure from the program's.
    ErrorLog = folder + "/planner_app_stderr.log";
    posix_spawn_file_actions_t actions;
    ASSERT_EQ(posix_spawn_file_actions_init(&actions), 0);
    auto freeActions = ScopeExit([&] { posix_spawn_file_actions_destroy(&actions); });
    ASSERT_EQ(posix_spawn_file_actions_addopen(&actions, 2, ErrorLog.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600), 0);
    gvxtest::UseSoftwareRenderer();
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "LC_", 3) != 0 && std::strncmp(*e, "LANG", 4) != 0) env.push_back(*e);
    env.push_back("LC_ALL=C");
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    ASSERT_EQ(posix_spawn(&Pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
    Window = X11.WaitForWindow(Title, 20000);
    ASSERT_NE(Window, 0u) << "the application's window never mapped";
    int w = 0, h = 0;
    ASSERT_TRUE(X11.WindowGeometry(Window, WindowX, WindowY, w, h));
    TwinDatabase = Db;
    TwinDate = Extra.empty() ? Today() : Monday();
    // Without a date the program shows today and scrolls to the time it was when its form was
    // made, some moment between the spawn and the window mapping: the twin takes the start,
    // TwinTimes hold both ends for a test that needs the program's scroll.
    TwinTimes = {started, RealNow()};
    if (Extra.empty()) HeadlessHost()->SetNow(started);
    Reopen();
    ASSERT_EQ(w, Twin->ClientWidth());
    ASSERT_EQ(h, Twin->ClientHeight());
    if (Db != Database) return;
    // Painted: the item's first line shows its title.
    ASSERT_TRUE(Eventually([&] { return Shot().InkPixels(Bounds(Twin->DayView(), "Kickoff")) > 10; }))
        << "the day view never showed the item";
  }
  // The local date and time, as the program takes them when started without a date.
  static TDateTime RealNow() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return EncodeDate(static_cast<Word>(local.tm_year + 1900), static_cast<Word>(local.tm_mon + 1),
                      static_cast<Word>(local.tm_mday)) +
           (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / 86400.0;
  }
  static TDateTime Today() { return Trunc(RealNow()); }
  // Asks the window to close, as its close button does (or sends the program Signal); the program
  // must end cleanly.
  void Stop(int Signal = 0) {
    if (Signal) {
      ASSERT_EQ(kill(Pid, Signal), 0);
    } else {
      ASSERT_TRUE(X11.RequestClose(Window));
    }
    int status = -1;
    bool reaped = false;
    const auto ended = [&] { return reaped || (reaped = waitpid(Pid, &status, WNOHANG) == Pid); };
    ASSERT_TRUE(Eventually(ended, 20000)) << "the program did not end\n" << ReadLog();
    Pid = 0;
    const std::string log = ReadLog();
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0 &&
        log.find("LeakSanitizer has encountered a fatal error") != std::string::npos &&
        log.find("ERROR: LeakSanitizer: detected memory leaks") == std::string::npos &&
        log.find("ERROR: AddressSanitizer") == std::string::npos && log.find("runtime error") == std::string::npos) {
      // The leak checker itself could not stop the program's threads at exit: no leak was found or
      // missed by the program, so only the exit status is left unchecked this time.
      std::fprintf(stderr, "note: the leak check at the program's exit could not run:\n%s", log.c_str());
      return;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "exit status " << status << "\n" << log;
  }
  std::string ReadLog() const {
    std::ifstream in(ErrorLog);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string ErrorLog;
  void Reopen() {
    FreeOwned();
    Twin = Own(New<TPlannerForm>(nullptr));
    Twin->OpenCalendar(TwinDatabase);
    Twin->ShowDate(TwinDate);
    Twin->Show();
    HeadlessHost()->ProcessMessages();
  }
  std::string TwinDatabase;
  TDateTime TwinDate = 0;
  std::vector<TDateTime> TwinTimes;

  TShot Shot() {
    int x = 0, y = 0, w = 0, h = 0;
    X11.WindowGeometry(Window, x, y, w, h);
    return TShot(Window, w, h);
  }
  TRect Bounds(TGVBasePlanner* P, const char* Title) {
    TGVPlanItem* item = FindItem(Twin, Title);
    if (!item) return {};
    const TRect b = ItemBounds(P, item);
    const TPoint o = ToWindow(P, {b.Left, b.Top});
    return {o.X, o.Y, o.X + b.Right - b.Left, o.Y + b.Bottom - b.Top};
  }
  // A client point of a twin control in window coordinates, and on the screen.
  TPoint ToWindow(TControl* C, TPoint P) {
    const TPoint s = C->ClientToScreen(P), o = Twin->ClientToScreen({0, 0});
    return {s.X - o.X, s.Y - o.Y};
  }
  TPoint ToScreen(TControl* C, TPoint P) {
    const TPoint w = ToWindow(C, P);
    return {WindowX + w.X, WindowY + w.Y};
  }
  // A press at P, past the drag threshold, on to Q (stepwise) and a release there.
  void Drag(TControl* C, TPoint P, TControl* To, TPoint Q) {
    const TPoint a = ToScreen(C, P), b = ToScreen(To, Q);
    ASSERT_TRUE(TXDisplay::MouseMove(a.X, a.Y));
    Pause();
    ASSERT_TRUE(TXDisplay::MouseDown());
    Pause();
    ASSERT_TRUE(TXDisplay::MouseMove(a.X, a.Y + 3));
    Pause();
    ASSERT_TRUE(TXDisplay::MouseMove(a.X + 8, a.Y + 8));
    Pause();
    for (int i = 1; i <= 4; ++i) {
      ASSERT_TRUE(TXDisplay::MouseMove(a.X + 8 + (b.X - a.X - 8) * i / 4, a.Y + 8 + (b.Y - a.Y - 8) * i / 4));
      Pause();
    }
    ASSERT_TRUE(TXDisplay::MouseUp());
    Pause();
  }
  void ClickAt(TControl* C, TPoint P) {
    const TPoint a = ToScreen(C, P);
    ASSERT_TRUE(TXDisplay::MouseMove(a.X, a.Y));
    Pause();
    ASSERT_TRUE(TXDisplay::Click());
    Pause();
  }
  // Clicks the empty cell at Cell of Planner, types Title and presses Enter, each step once the
  // window shows it took the one before: the cell selected (unless it was already), then the
  // typed title. The window's rectangle of the cell's text is TextBox afterwards.
  void TypeOnCell(TGVBasePlanner* P, TPoint Cell, const std::string& Title, TRect& TextBox,
                  bool Selected = false, bool Enter = true) {
    const TPoint w = ToWindow(P, Cell);
    TextBox = {w.X - 20, w.Y - 9, w.X + 20, w.Y + 9};
    const uint32_t unselected = Shot().At(w.X, w.Y);
    ClickAt(P, Cell);
    if (!Selected) {
      EXPECT_TRUE(Eventually([&] { return Shot().At(w.X, w.Y) != unselected; }))
          << "the cell never showed selected";
    }
    ASSERT_TRUE(X11.Type(Title));
    EXPECT_TRUE(Eventually([&, TextBox] { return Shot().InkPixels(TextBox) > 10; }))
        << "the typed title never showed";
    if (Enter) {
      ASSERT_TRUE(TXDisplay::Key("Return"));
    }
  }
  bool StoredAs(const std::string& Expected) {
    return Eventually([&] { return Rows() == Expected; });
  }

  TXDisplay X11;
  pid_t Pid = 0;
  unsigned long Window = 0;
  int WindowX = 0;
  int WindowY = 0;
  TPlannerForm* Twin = nullptr;
};

TEST_F(PlannerAppWindowTest, DragResizeAndTypingAreStoredAndShownAfterARestart) {
  Start();
  if (HasFatalFailure()) return;
  TGVDayPlanner* day = Twin->DayView();
  // A drag moves the appointment to another day, time and room.
  Drag(day, HitPoint(day, FindItem(Twin, "Kickoff"), ihContent), day, CellPoint(day, At(1, 14), "Garden"));
  EXPECT_TRUE(StoredAs("Kickoff|2024-03-05 13:30:00|2024-03-05 14:30:00|Garden")) << Rows();

  // Its bottom edge dragged two rows down ends it an hour later.
  Reopen();
  day = Twin->DayView();
  const TPoint edge = HitPoint(day, FindItem(Twin, "Kickoff"), ihBottom);
  ASSERT_GE(edge.X, 0);
  Drag(day, edge, day, {edge.X, edge.Y + 2 * day->RowHeights(0)});
  EXPECT_TRUE(StoredAs("Kickoff|2024-03-05 13:30:00|2024-03-05 15:30:00|Garden")) << Rows();
  // A resize is a drag: well past the double-click time no editor has opened, so what is typed
  // now changes no title.
  std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 700));
  ASSERT_TRUE(X11.Type("Z"));
  ASSERT_TRUE(TXDisplay::Key("Return"));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(Rows(), "Kickoff|2024-03-05 13:30:00|2024-03-05 15:30:00|Garden");

  // Typing on an empty cell makes an appointment with that title.
  TRect text;
  TypeOnCell(day, CellPoint(day, At(2, 9), "Tower"), "Retro", text);
  EXPECT_TRUE(StoredAs(
      "Kickoff|2024-03-05 13:30:00|2024-03-05 15:30:00|Garden;Retro|2024-03-06 09:00:00|2024-03-06 09:30:00|Tower"))
      << Rows();

  // The week shows both titles; the picture goes to the build folder for the documentation.
  Reopen();
  for (const char* title : {"Kickoff", "Retro"}) {
    SCOPED_TRACE(title);
    EXPECT_TRUE(Eventually([&] { return Shot().InkPixels(Bounds(Twin->DayView(), title)) > 10; }));
  }
  Shot().SavePng(PLANNER_APP_SHOT);
  Stop();

  // After a restart the month view shows the moved appointment on its new day.
  Start();
  if (HasFatalFailure()) return;
  TControl* monthButton = dynamic_cast<TControl*>(Twin->FindComponent("MonthButton"));
  ClickAt(monthButton, {20, 10});
  ASSERT_NE(X11.WaitForWindow("Planners - Month - March 2024", 5000), 0u);
  Twin->ShowView(planner_app::vwMonth);
  HeadlessHost()->ProcessMessages();
  const TRect moved = Bounds(Twin->MonthView(), "Kickoff");
  ASSERT_FALSE(IsRectEmpty(moved));
  int col = -1, row = -2;
  const TPoint inside{moved.Left - ToWindow(Twin->MonthView(), {0, 0}).X + 2,
                      moved.Top - ToWindow(Twin->MonthView(), {0, 0}).Y + 2};
  Twin->MonthView()->GetCellAtPos(inside.X, inside.Y, col, row);
  TDateTime s = 0, e = 0;
  Twin->MonthView()->GetCellDates(col, row, s, e);
  EXPECT_DOUBLE_EQ(s, At(1, 0));
  EXPECT_TRUE(Eventually([&] { return Shot().InkPixels(moved) > 10; }));
  Stop();
}

// The month beside the views and the Next button move the week shown, through real X input.
TEST_F(PlannerAppWindowTest, TheMonthBesideAndNextMoveTheWeek) {
  planner_app::AddAppointments(Database, {{"Review", "Garden", At(8, 10), At(8, 11)},
                                          {"Audit", "Tower", At(16, 14), At(16, 15)}});
  Start();
  if (HasFatalFailure()) return;
  ClickAt(dynamic_cast<TControl*>(Twin->FindComponent("NextButton")), {20, 10});
  Twin->StepView(1);
  HeadlessHost()->ProcessMessages();
  ASSERT_FALSE(IsRectEmpty(Bounds(Twin->DayView(), "Review")));
  EXPECT_TRUE(Eventually([&] { return Shot().InkPixels(Bounds(Twin->DayView(), "Review")) > 10; }))
      << "Next never showed the second week";

  const TPoint day = CellPoint(Twin->Navigator(), At(16, 0));
  ASSERT_GE(day.X, 0);
  ClickAt(Twin->Navigator(), day);
  Twin->ShowDate(At(16, 0));
  HeadlessHost()->ProcessMessages();
  ASSERT_FALSE(IsRectEmpty(Bounds(Twin->DayView(), "Audit")));
  EXPECT_TRUE(Eventually([&] { return Shot().InkPixels(Bounds(Twin->DayView(), "Audit")) > 10; }))
      << "a day clicked in the month beside never showed its week";
  Stop();
}

// As a new user first starts it: a calendar of its own with the sample week around today. The
// picture goes to the build folder for the documentation.
TEST_F(PlannerAppWindowTest, FirstStartShowsTheSampleWeek) {
  const std::string fresh = Folder + "/first.sqlite";
  Launch(fresh, {},
         "Planners - Day - Week of " + FormatDateTime("d mmmm yyyy", planner_app::MondayOf(Today())));
  if (HasFatalFailure()) return;
  // The program's clock read between the two ends of TwinTimes; the twin's scroll agrees with
  // the window's at one of them (they differ only when a row's time passed in between).
  ASSERT_EQ(TwinTimes.size(), 2u);
  int shown = 0;
  EXPECT_TRUE(Eventually([&] {
    shown = 0;
    const TShot shot = Shot();
    for (TDateTime now : TwinTimes) {
      HeadlessHost()->SetNow(now);
      Reopen();
      int n = 0;
      for (int i = 0; i < Twin->Calendar()->Count(); ++i) {
        TGVPlanItem* item = Twin->Calendar()->Items(i);
        if (item->AllDayEvent()) continue;
        const TRect b = ItemBounds(Twin->DayView(), item);
        if (IsRectEmpty(b)) continue;
        const TPoint o = ToWindow(Twin->DayView(), {b.Left, b.Top});
        if (shot.InkPixels({o.X, o.Y, o.X + b.Right - b.Left, o.Y + b.Bottom - b.Top}) > 10) ++n;
      }
      shown = std::max(shown, n);
    }
    return shown >= 14;
  })) << shown << " of the sample week's timed appointments showed";
  Shot().SavePng(PLANNER_APP_FIRST_SHOT);
  Stop();
  std::remove(fresh.c_str());
}

// SIGTERM and SIGINT end the program as its close button does: a title still being typed is
// stored.
TEST_F(PlannerAppWindowTest, ASignalStoresTheTitleBeingTyped) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    ASSERT_EQ(sqlite3_exec(DB, "DELETE FROM appt WHERE title = 'Retro'", nullptr, nullptr, nullptr), SQLITE_OK);
    Start();
    if (HasFatalFailure()) return;
    TRect text;
    TypeOnCell(Twin->DayView(), CellPoint(Twin->DayView(), At(2, 9), "Tower"), "Retro", text, false, false);
    Stop(signal);
    EXPECT_EQ(Rows(),
              "Kickoff|2024-03-04 10:00:00|2024-03-04 11:00:00|Harbour;Retro|2024-03-06 09:00:00|2024-03-06 "
              "09:30:00|Tower");
  }
}

// A calendar another program holds: what the user typed is refused in a message box on the
// window, the appointment goes again and the file keeps what it had; once the other program lets
// go, the same typing is stored.
TEST_F(PlannerAppWindowTest, ALockedCalendarIsReportedInTheWindowAndNothingIsLost) {
  Start();
  if (HasFatalFailure()) return;
  TGVDayPlanner* day = Twin->DayView();
  ASSERT_EQ(sqlite3_exec(DB, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  const TPoint cell = CellPoint(day, At(2, 9), "Tower");
  TRect text;
  TypeOnCell(day, cell, "Retro", text);
  // The message box: a window of its own with the application's title, over the form.
  const unsigned long box = X11.WaitForWindow("Planners", 20000);
  ASSERT_NE(box, 0u) << "no message box showed the failed save\n" << ReadLog();
  EXPECT_NE(ReadLog().find("planner_app: "), std::string::npos) << ReadLog();
  EXPECT_EQ(ReadLog().find('\n'), ReadLog().size() - 1) << "the message is not one line: " << ReadLog();
  ASSERT_TRUE(TXDisplay::Key("Return"));
  EXPECT_TRUE(Eventually([&] { return X11.WaitForWindow("Planners", 10) == 0; })) << "the message box stayed";
  ASSERT_EQ(sqlite3_exec(DB, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(Rows(), "Kickoff|2024-03-04 10:00:00|2024-03-04 11:00:00|Harbour");
  // The refused appointment is gone from the window.
  EXPECT_TRUE(Eventually([&] { return Shot().InkPixels(text) == 0; }))
      << "the window still shows the appointment that was not stored";

  TypeOnCell(day, cell, "Retro", text, true);
  EXPECT_TRUE(
      StoredAs("Kickoff|2024-03-04 10:00:00|2024-03-04 11:00:00|Harbour;Retro|2024-03-06 09:00:00|2024-03-06 "
               "09:30:00|Tower"))
      << Rows();
  Stop();
}

// Real X input on the day view and the month view: the hint of an appointment, Delete on two
// selected ones and the keypad's Del on a third, the title of each view, and an appointment
// typed right after the month view is shown, which lands on the day the views were showing.
TEST_F(PlannerAppWindowTest, HintDeleteTitlesAndTypingInTheMonthView) {
  planner_app::AddAppointments(
      Database, {{"Review", "Garden", At(1, 10), At(1, 11)}, {"Audit", "Tower", At(2, 14), At(2, 15)}});
  Start();
  if (HasFatalFailure()) return;
  TGVDayPlanner* day = Twin->DayView();
  // The hint window is titled with its text.
  const TPoint over = HitPoint(day, FindItem(Twin, "Kickoff"), ihContent);
  const TPoint screen = ToScreen(day, over);
  ASSERT_TRUE(TXDisplay::MouseMove(screen.X, screen.Y));
  Pause();
  ASSERT_TRUE(TXDisplay::MouseMove(screen.X + 1, screen.Y));
  EXPECT_NE(X11.WaitForWindow("Kickoff\r\nMonday, March 4, 2024, 10:00-11:00\r\nHarbour", 8000), 0u)
      << "no hint with the date, the times and the room";

  // Kickoff clicked, Review added with Ctrl: Delete deletes both.
  const TRect kickoff = Bounds(day, "Kickoff"), review = Bounds(day, "Review");
  ASSERT_FALSE(IsRectEmpty(kickoff));
  ASSERT_FALSE(IsRectEmpty(review));
  ClickAt(day, HitPoint(day, FindItem(Twin, "Kickoff"), ihSelect));
  const TPoint second = ToScreen(day, HitPoint(day, FindItem(Twin, "Review"), ihSelect));
  ASSERT_TRUE(TXDisplay::MouseMove(second.X, second.Y));
  Pause();
  ASSERT_TRUE(TXDisplay::Xdotool({"keydown", "ctrl", "click", "1", "keyup", "ctrl"}));
  Pause();
  ASSERT_TRUE(TXDisplay::Key("Delete"));
  EXPECT_TRUE(StoredAs("Audit|2024-03-06 14:00:00|2024-03-06 15:00:00|Tower")) << Rows();
  for (const TRect& gone : {kickoff, review})
    EXPECT_TRUE(Eventually([&] { return Shot().InkPixels(gone) == 0; }))
        << "the window still shows a deleted one";
  // The keypad's Del (Num Lock off) is Delete too.
  const TRect audit = Bounds(day, "Audit");
  ClickAt(day, HitPoint(day, FindItem(Twin, "Audit"), ihSelect));
  ASSERT_TRUE(TXDisplay::Key("KP_Delete"));
  EXPECT_TRUE(StoredAs("")) << Rows();
  EXPECT_TRUE(Eventually([&] { return Shot().InkPixels(audit) == 0; }))
      << "the window still shows a deleted one";

  TControl* monthButton = dynamic_cast<TControl*>(Twin->FindComponent("MonthButton"));
  ClickAt(monthButton, {20, 10});
  ASSERT_NE(X11.WaitForWindow("Planners - Month - March 2024", 5000), 0u);
  ASSERT_TRUE(X11.Type("Offsite"));
  Pause();
  ASSERT_TRUE(TXDisplay::Key("Return"));
  EXPECT_TRUE(StoredAs("Offsite|2024-03-04 00:00:00|2024-03-05 00:00:00|Harbour")) << Rows();
  ClickAt(dynamic_cast<TControl*>(Twin->FindComponent("YearButton")), {20, 10});
  EXPECT_NE(X11.WaitForWindow("Planners - Year - 2024", 5000), 0u);
  ClickAt(dynamic_cast<TControl*>(Twin->FindComponent("NextButton")), {20, 10});
  EXPECT_NE(X11.WaitForWindow("Planners - Year - 2025", 5000), 0u);
  Stop();
}

}  // namespace
