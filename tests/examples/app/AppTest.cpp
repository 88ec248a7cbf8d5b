// The planner application without a window: its form file, edits that reach the database at
// once and survive a restart, and printing.
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "AppFixture.h"
#include "GVConsts.h"
#include "graphics/Canvases.h"

using namespace vcl;
using namespace apptest;
using planner_app::TPlannerForm;

namespace {

class PlannerAppTest : public AppTest {
protected:
  // Presses at P on From, moves past the drag threshold and on to Q of To, and releases there.
  void DragTo(TControl* From, TPoint P, TControl* To, TPoint Q) {
    Host->MouseDown(From, P.X, P.Y);
    Host->MouseMove(From, P.X, P.Y + 3);
    Host->MouseMove(From, P.X + 8, P.Y + 8);
    Host->MouseMove(To, Q.X, Q.Y);
    Host->MouseUp(To, Q.X, Q.Y);
  }
  THeadlessHost* Host = HeadlessHost();
};

TEST_F(PlannerAppTest, FormFileMakesFourPlannersOnOneCalendarAndBindsItsHandlers) {
  TPlannerForm* form = OpenForm();
  for (planner_app::TView v : {planner_app::vwDay, planner_app::vwMonth, planner_app::vwTimeline, planner_app::vwYear})
    EXPECT_EQ(form->Planner(v)->Source(), form->Calendar());
  EXPECT_EQ(form->Navigator()->Source(), form->Calendar());
  EXPECT_EQ(form->DayView()->Resources()->Count(), 3);
  EXPECT_EQ(form->Calendar()->Count(), 1);
  // The view buttons switch the planner shown through the handler the form file names.
  struct Case {
    const char* Button;
    planner_app::TView View;
  } cases[] = {{"TimelineButton", planner_app::vwTimeline}, {"YearButton", planner_app::vwYear},
               {"MonthButton", planner_app::vwMonth}, {"DayButton", planner_app::vwDay}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Button);
    auto* button = dynamic_cast<TControl*>(form->FindComponent(c.Button));
    ASSERT_NE(button, nullptr);
    Host->Click(button, 5, 5);
    EXPECT_EQ(form->View(), c.View);
    for (planner_app::TView v : {planner_app::vwDay, planner_app::vwMonth, planner_app::vwTimeline, planner_app::vwYear})
      EXPECT_EQ(form->Planner(v)->Visible(), v == c.View);
  }
}

TEST_F(PlannerAppTest, EditsReachTheDatabaseAtOnceAndSurviveARestart) {
  TPlannerForm* form = OpenForm();
  TGVDayPlanner* day = form->DayView();
  // A drag within the day planner moves the item to another day, time and room.
  TPoint from = HitPoint(day, FindItem(form, "Kickoff"), ihContent);
  TPoint to = CellPoint(day, At(1, 14), "Garden");
  ASSERT_GE(from.X, 0);
  ASSERT_GE(to.X, 0);
  // The press lands in the item's 10:30 cell, so the drop cell's start is the new half past.
  DragTo(day, from, day, to);
  EXPECT_EQ(Rows(), "Kickoff|2024-03-05 13:30:00|2024-03-05 14:30:00|Garden");

  // Its bottom edge dragged down an hour makes it end an hour later.
  from = HitPoint(day, FindItem(form, "Kickoff"), ihBottom);
  ASSERT_GE(from.X, 0);
  Host->Drag(day, from.X, from.Y, day, from.X, from.Y + 2 * day->RowHeights(0), 4);
  EXPECT_EQ(Rows(), "Kickoff|2024-03-05 13:30:00|2024-03-05 15:30:00|Garden");

  // Typing on an empty cell makes an appointment with that title there.
  to = CellPoint(day, At(2, 9), "Tower");
  Host->Click(day, to.X, to.Y);
  Host->Type("Retro\n");
  EXPECT_EQ(Rows(),
            "Kickoff|2024-03-05 13:30:00|2024-03-05 15:30:00|Garden;Retro|2024-03-06 09:00:00|2024-03-06 09:30:00|Tower");

  // A drag from the month view onto a day of the month planner beside it moves the item to
  // that day.
  form->ShowView(planner_app::vwMonth);
  Host->ProcessMessages();
  from = HitPoint(form->MonthView(), FindItem(form, "Kickoff"), ihContent);
  to = CellPoint(form->Navigator(), At(3, 0));
  ASSERT_GE(from.X, 0);
  ASSERT_GE(to.X, 0);
  DragTo(form->MonthView(), from, form->Navigator(), to);
  EXPECT_EQ(Rows(),
            "Kickoff|2024-03-07 13:30:00|2024-03-07 15:30:00|Garden;Retro|2024-03-06 09:00:00|2024-03-06 09:30:00|Tower");

  // After a restart every planner shows the stored values.
  FreeOwned();
  form = OpenForm();
  TGVPlanItem* kickoff = FindItem(form, "Kickoff");
  ASSERT_NE(kickoff, nullptr);
  EXPECT_DOUBLE_EQ(kickoff->StartTime(), At(3, 13.5));
  EXPECT_DOUBLE_EQ(kickoff->EndTime(), At(3, 15.5));
  form->ShowView(planner_app::vwMonth);
  Host->ProcessMessages();
  const TRect box = ItemBounds(form->MonthView(), kickoff);
  ASSERT_FALSE(IsRectEmpty(box));
  int col = -1, row = -2;
  form->MonthView()->GetCellAtPos(box.Left + 2, box.Top + 2, col, row);
  TDateTime s = 0, e = 0;
  form->MonthView()->GetCellDates(col, row, s, e);
  EXPECT_DOUBLE_EQ(s, At(3, 0));
}

// The first day a planner shows (its first content cell).
TDateTime FirstDay(TGVBasePlanner* P) {
  TDateTime s = 0, e = 0;
  P->GetCellDates(0, 0, s, e);
  return Trunc(s);
}

TControl* Button(TPlannerForm* Form, const char* Name) {
  auto* c = dynamic_cast<TControl*>(Form->FindComponent(Name));
  EXPECT_NE(c, nullptr) << Name;
  return c;
}

// A day clicked in the month planner beside the views shows its week, month and year in them;
// Previous, Today and Next move by the shown view's own step, and every view follows.
TEST_F(PlannerAppTest, TheMonthBesideAndTheStepButtonsMoveTheViews) {
  TPlannerForm* form = OpenForm();
  const TPoint day = CellPoint(form->Navigator(), At(16, 0));  // Wednesday 20 March
  ASSERT_GE(day.X, 0);
  Host->Click(form->Navigator(), day.X, day.Y);
  EXPECT_DOUBLE_EQ(FirstDay(form->DayView()), At(14, 0));
  EXPECT_DOUBLE_EQ(form->TimelineView()->StartTime(), At(14, 0));
  EXPECT_EQ(form->YearView()->Year(), 2024);
  EXPECT_DOUBLE_EQ(form->Date(), At(16, 0));

  struct Step {
    planner_app::TView View;
    const char* Button;
    TDateTime Date;  // the form's date afterwards
  };
  const Step steps[] = {
      {planner_app::vwDay, "NextButton", At(23, 0)},          // a week
      {planner_app::vwDay, "PreviousButton", At(16, 0)},
      {planner_app::vwMonth, "NextButton", EncodeDate(2024, 4, 20)},  // a month
      {planner_app::vwTimeline, "NextButton", EncodeDate(2024, 4, 27)},  // a week
      {planner_app::vwYear, "NextButton", EncodeDate(2025, 4, 27)},      // a year
      {planner_app::vwYear, "PreviousButton", EncodeDate(2024, 4, 27)},
      {planner_app::vwDay, "TodayButton", static_cast<TDateTime>(Trunc(Host->Now()))},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.Button) + " in view " + std::to_string(s.View));
    form->ShowView(s.View);
    Host->Click(Button(form, s.Button), 5, 5);
    EXPECT_DOUBLE_EQ(form->Date(), s.Date);
    EXPECT_DOUBLE_EQ(FirstDay(form->DayView()), planner_app::MondayOf(s.Date));
    EXPECT_DOUBLE_EQ(form->TimelineView()->StartTime(), planner_app::MondayOf(s.Date));
    Word y = 0, m = 0, d = 0;
    DecodeDate(s.Date, y, m, d);
    EXPECT_EQ(form->YearView()->Year(), y);
    TDateTime first = 0, last = 0;
    form->MonthView()->GetCellDates(0, 0, first, last);
    EXPECT_LE(first, EncodeDate(y, m, 1));
    EXPECT_GT(first + 7, EncodeDate(y, m, 1));
    // The keys go on to the planner, not to the button.
    EXPECT_EQ(Screen()->ActiveControl(), form->Planner(s.View));
  }
}

// Typed into a view without rooms, a new appointment gets the first room; a view grouped by
// room gives it the room of its cell.
TEST_F(PlannerAppTest, NewAppointmentsGetARoom) {
  TPlannerForm* form = OpenForm();
  form->ShowView(planner_app::vwMonth);
  Host->ProcessMessages();
  TPoint cell = CellPoint(form->MonthView(), At(2, 0));
  ASSERT_GE(cell.X, 0);
  Host->Click(form->MonthView(), cell.X, cell.Y);
  Host->Type("Offsite\n");
  form->ShowView(planner_app::vwDay);
  Host->ProcessMessages();
  cell = CellPoint(form->DayView(), At(3, 9), "Garden");
  ASSERT_GE(cell.X, 0);
  Host->Click(form->DayView(), cell.X, cell.Y);
  Host->Type("Retro\n");
  EXPECT_EQ(Rows(),
            "Kickoff|2024-03-04 10:00:00|2024-03-04 11:00:00|Harbour;"
            "Offsite|2024-03-06 00:00:00|2024-03-07 00:00:00|Harbour;"
            "Retro|2024-03-07 09:00:00|2024-03-07 09:30:00|Garden");
}

// The button of the view shown is down, and only that one: the others look as they did before
// anything was clicked.
TEST_F(PlannerAppTest, TheViewButtonsShowWhichViewIsOn) {
  TPlannerForm* form = OpenForm();
  const char* const names[] = {"DayButton", "MonthButton", "TimelineButton", "YearButton"};
  auto picture = [&](const char* Name) {
    auto* b = dynamic_cast<TWinControl*>(Button(form, Name));
    TOwned<TRasterCanvas> c(New<TRasterCanvas>(b->Width(), b->Height()));
    b->PaintTo(c.Get(), 0, 0);
    std::vector<TColor> px;
    for (int y = 0; y < b->Height(); ++y)
      for (int x = 0; x < b->Width(); ++x) px.push_back(c->Pixels(x, y));
    return px;
  };
  std::vector<std::vector<TColor>> shown;  // each button as the view is on
  for (const char* n : names) {
    Host->Click(Button(form, n), 5, 5);
    shown.push_back(picture(n));
  }
  Host->Click(Button(form, "DayButton"), 5, 5);
  std::vector<std::vector<TColor>> off;  // each button while the day view is on
  for (const char* n : names) off.push_back(picture(n));
  EXPECT_NE(shown[0], off[1]);
  for (int v = 0; v < 4; ++v) {
    SCOPED_TRACE(names[v]);
    form->ShowView(static_cast<planner_app::TView>(v));
    Host->ProcessMessages();
    for (int b = 0; b < 4; ++b) {
      auto* button = dynamic_cast<planner_app::TViewButton*>(Button(form, names[b]));
      EXPECT_EQ(button->Down(), b == v) << names[b];
      if (b == v) {
        EXPECT_EQ(picture(names[b]), shown[static_cast<std::size_t>(b)]) << names[b];
      } else if (b != 0) {
        EXPECT_EQ(picture(names[b]), off[static_cast<std::size_t>(b)]) << names[b];
      }
    }
    EXPECT_NE(picture(names[v]), v == 0 ? off[1] : off[static_cast<std::size_t>(v)]);
  }
}

// The program's own usage: --help prints it with the defaults and succeeds; a wrong option
// prints it on standard error and fails.
TEST(PlannerAppProgram, HelpAndWrongOptions) {
  char folder[] = "/tmp/planner_app_usage_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string out = std::string(folder) + "/out", err = std::string(folder) + "/err";
  auto run = [&](const std::string& Args) {
    const std::string cmd = "LSAN_OPTIONS=\"$LSAN_OPTIONS:print_suppressions=0\" '" PLANNER_APP_PATH "' " + Args +
                            " >'" + out + "' 2>'" + err + "' </dev/null";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  auto read = [](const std::string& F) {
    std::ifstream in(F);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  EXPECT_EQ(run("--help"), 0);
  const std::string usage = read(out);
  EXPECT_EQ(read(err), "");
  for (const char* part : {"usage: planner_app", "--db FILE", "in the table appt",
                           "default: $XDG_DATA_HOME/planner_app/planner_app.sqlite", "--out FOLDER",
                           "default: the calendar's folder", "--date YYYY-MM-DD", "1900-01-01 to 2100-12-31",
                           "default: today", "--headless", "--bench"})
    EXPECT_NE(usage.find(part), std::string::npos) << part << "\n" << usage;
  EXPECT_EQ(run("--nonsense"), 2);
  EXPECT_EQ(read(out), "");
  EXPECT_NE(read(err).find("unknown or incomplete option: --nonsense"), std::string::npos) << read(err);
  EXPECT_NE(read(err).find(usage), std::string::npos) << read(err);
  for (const std::string& f : {out, err}) std::remove(f.c_str());
  rmdir(folder);
}

// Without --db the calendar is the user's own, under $XDG_DATA_HOME (else ~/.local/share), and
// the pictures and prints go beside it unless --out names a folder; wherever the program starts,
// it leaves nothing in the current folder. A date outside the days every view can show is
// refused with the range allowed; the first and last days are taken.
TEST(PlannerAppProgram, WhereItKeepsItsFilesAndWhichDatesItTakes) {
  char folder[] = "/tmp/planner_app_files_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::filesystem::path root = folder;
  const std::filesystem::path cwd = root / "cwd", out = root / "out.txt", err = root / "err.txt";
  std::filesystem::create_directories(cwd);
  std::filesystem::create_directories(root / "pictures");
  auto run = [&](const std::string& Env, const std::string& Args) {
    const std::string cmd = "cd '" + cwd.string() + "' && env " + Env +
                            " LSAN_OPTIONS=\"$LSAN_OPTIONS:print_suppressions=0\" '" PLANNER_APP_PATH
                            "' --headless " +
                            Args + " >'" + out.string() + "' 2>'" + err.string() + "' </dev/null";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  auto read = [](const std::filesystem::path& F) {
    std::ifstream in(F);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  struct Place {
    const char* Env;
    const char* Args;
    const char* Calendar;  // below the test's folder
    const char* Pictures;
  } places[] = {
      {"XDG_DATA_HOME=$ROOT/data", "", "data/planner_app/planner_app.sqlite", "data/planner_app"},
      {"-u XDG_DATA_HOME HOME=$ROOT/home", "", "home/.local/share/planner_app/planner_app.sqlite",
       "home/.local/share/planner_app"},
      {"XDG_DATA_HOME=$ROOT/data", "--out $ROOT/pictures", "data/planner_app/planner_app.sqlite", "pictures"},
      {"XDG_DATA_HOME=$ROOT/data", "--db $ROOT/mine.sqlite", "mine.sqlite", ""},
  };
  auto expand = [&](std::string S) {
    for (std::size_t at = S.find("$ROOT"); at != std::string::npos; at = S.find("$ROOT"))
      S.replace(at, 5, root.string());
    return S;
  };
  for (const Place& p : places) {
    SCOPED_TRACE(std::string(p.Env) + " " + p.Args);
    ASSERT_EQ(run(expand(p.Env), expand(p.Args) + " --date 2024-03-04"), 0) << read(err);
    EXPECT_TRUE(std::filesystem::exists(root / p.Calendar));
    for (const char* view : {"day", "month", "timeline", "year"})
      EXPECT_TRUE(std::filesystem::exists(root / p.Pictures / (std::string("planner_app_") + view + ".png")))
          << view;
    EXPECT_NE(read(out).find("planner_app_day.pdf (1 page)\n"), std::string::npos) << read(out);
    EXPECT_TRUE(std::filesystem::is_empty(cwd)) << "files were left in the current folder";
  }

  struct Day {
    const char* Date;
    int Status;
  } days[] = {{"1899-12-30", 2}, {"1066-10-14", 2}, {"1899-12-31", 2}, {"2101-01-01", 2},
              {"9999-12-31", 2}, {"1900-01-01", 0}, {"2100-12-31", 0}, {"2024-02-30", 2}};
  for (const Day& d : days) {
    SCOPED_TRACE(d.Date);
    const std::string calendar = (root / (std::string(d.Date) + ".sqlite")).string();
    EXPECT_EQ(run("", "--db '" + calendar + "' --out '" + root.string() + "' --date " + d.Date), d.Status)
        << read(err);
    if (d.Status == 0) {
      EXPECT_EQ(read(err), "");
      continue;
    }
    const std::string e = read(err);
    EXPECT_NE(e.find("planner_app: "), std::string::npos) << e;
    if (std::string(d.Date) != "2024-02-30") {
      EXPECT_NE(
          e.find(std::string(d.Date) + " is outside the days the planners show: 1900-01-01 to 2100-12-31"),
          std::string::npos)
          << e;
    }
    // Nothing is made for a refused date.
    EXPECT_FALSE(std::filesystem::exists(calendar));
  }
  std::filesystem::remove_all(root);
}

TEST_F(PlannerAppTest, PrintWritesEveryPageOfTheCurrentView) {
  TPlannerForm* form = OpenForm();
  // A large print font makes the day run over several pages.
  form->DayView()->PrintFont()->SetSize(16);
  const std::string file = Folder + "/print.pdf";
  const int pages = form->PrintView(file);
  EXPECT_GE(pages, 2);
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string pdf = text.str();
  int found = 0;
  for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
    if (pdf.compare(at, 12, "/Type /Pages") != 0) ++found;
  EXPECT_EQ(found, pages);
}

}  // namespace

namespace {

// The item hint gives the date, the times on the planners' clock and the room; an all-day item
// its days, an item over midnight both dates with their times.
TEST_F(PlannerAppTest, TheItemHintGivesTheDateTheTimesAndTheRoom) {
  planner_app::AddAppointments(Database, {{"Fair", "Tower", At(2, 0), At(4, 0), true},
                                          {"Night shift", "Garden", At(1, 22), At(2, 1)},
                                          {"Walk", "Harbour", At(3, 13), At(3, 14)}});
  TPlannerForm* form = OpenForm();
  struct Case {
    const char* Title;
    TGVClockFormat Clock;
    const char* Hint;
  } cases[] = {
      {"Kickoff", cf24Hours, "Kickoff\r\nMonday, March 4, 2024, 10:00-11:00\r\nHarbour"},
      {"Kickoff", cf12Hours, "Kickoff\r\nMonday, March 4, 2024, 10:00 am-11:00 am\r\nHarbour"},
      {"Fair", cf24Hours, "Fair\r\nWednesday, March 6, 2024 - Thursday, March 7, 2024\r\nTower"},
      {"Night shift", cf24Hours,
       "Night shift\r\nTuesday, March 5, 2024, 22:00 - Wednesday, March 6, 2024, 01:00\r\nGarden"},
      {"Walk", cf12Hours, "Walk\r\nThursday, March 7, 2024, 1:00 pm-2:00 pm\r\nHarbour"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Title) + (c.Clock == cf12Hours ? " on a 12-hour clock" : ""));
    form->DayView()->SetClockFormat(c.Clock);
    Application()->CancelHint();
    Host->ProcessMessages();
    TGVPlanItem* item = FindItem(form, c.Title);
    ASSERT_NE(item, nullptr);
    // All-day items are hovered in the month view, the others in the day view.
    form->ShowView(item->AllDayEvent() ? planner_app::vwMonth : planner_app::vwDay);
    Host->ProcessMessages();
    TGVBasePlanner* view = form->Planner(form->View());
    const TPoint p = HitPoint(view, item, ihContent);
    ASSERT_GE(p.X, 0);
    Host->MouseMove(view, p.X, p.Y);
    Host->MouseMove(view, p.X + 1, p.Y);
    Host->Advance(Application()->HintPause() + 10);
    EXPECT_EQ(Application()->HintWindow()->Caption(), c.Hint);
  }
}

// The window title names the view and the range it shows, and a calendar that cannot be
// written says so there.
TEST_F(PlannerAppTest, TheTitleNamesTheViewAndItsRange) {
  TPlannerForm* form = OpenForm();
  struct Case {
    planner_app::TView View;
    int Steps;
    const char* Caption;
  } cases[] = {
      {planner_app::vwDay, 0, "Planners - Day - Week of 4 March 2024"},
      {planner_app::vwMonth, 0, "Planners - Month - March 2024"},
      {planner_app::vwTimeline, 0, "Planners - Timeline - Week of 4 March 2024"},
      {planner_app::vwYear, 0, "Planners - Year - 2024"},
      {planner_app::vwDay, 1, "Planners - Day - Week of 11 March 2024"},
      {planner_app::vwMonth, 1, "Planners - Month - April 2024"},
      {planner_app::vwYear, -1, "Planners - Year - 2023"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Caption);
    form->ShowDate(Monday());
    form->ShowView(c.View);
    form->StepView(c.Steps);
    EXPECT_EQ(form->Caption(), c.Caption);
  }
  EXPECT_FALSE(form->ReadOnly());

  // Opened by a user who may not write the file (root may write anything, so a child process
  // gives up its rights first): the title says "read-only".
  FreeOwned();
  ASSERT_EQ(chmod(Database.c_str(), 0444), 0);
  ASSERT_EQ(chmod(Folder.c_str(), 0755), 0);
  auto readOnlyCaption = [&] {
    TPlannerForm* f = OpenForm();
    return f->ReadOnly() && f->Caption() == "Planners - Day - Week of 4 March 2024 (read-only)" ? 0 : 1;
  };
  int status = -1;
  if (geteuid() != 0) {
    status = readOnlyCaption();
  } else {
    const pid_t pid = fork();
    if (pid == 0) {
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
      _exit(readOnlyCaption());
    }
    int wait = 0;
    waitpid(pid, &wait, 0);
    status = WIFEXITED(wait) ? WEXITSTATUS(wait) : 98;
  }
  chmod(Database.c_str(), 0644);
  EXPECT_EQ(status, 0) << "the title of a read-only calendar does not say so";
}

// Delete (and Del on the keypad's Del key, the same key to the platform) deletes the selected
// appointments from the calendar; while a title is being typed it edits the title instead.
TEST_F(PlannerAppTest, DeleteRemovesTheSelectedAppointments) {
  planner_app::AddAppointments(
      Database, {{"Review", "Garden", At(1, 10), At(1, 11)}, {"Retro", "Tower", At(2, 14), At(2, 15)}});
  TPlannerForm* form = OpenForm();
  TGVDayPlanner* day = form->DayView();
  // One item clicked, then a second added with Ctrl: both go.
  TPoint p = HitPoint(day, FindItem(form, "Kickoff"), ihSelect);
  Host->Click(day, p.X, p.Y);
  p = HitPoint(day, FindItem(form, "Review"), ihSelect);
  Host->Click(day, p.X, p.Y, mbLeft, {ssCtrl});
  ASSERT_EQ(day->SelectedCount(), 2);
  Host->Key(VK_DELETE);
  EXPECT_EQ(Rows(), "Retro|2024-03-06 14:00:00|2024-03-06 15:00:00|Tower");
  EXPECT_EQ(form->Calendar()->Count(), 1);

  // Typing a title: Delete takes back a character, the appointment stays.
  const TPoint cell = CellPoint(day, At(3, 9), "Garden");
  Host->Click(day, cell.X, cell.Y);
  Host->Type("Plans");
  Host->Key(VK_LEFT);
  Host->Key(VK_DELETE);
  Host->Type("\n");
  EXPECT_EQ(Rows(),
            "Plan|2024-03-07 09:00:00|2024-03-07 09:30:00|Garden;Retro|2024-03-06 14:00:00|2024-03-06 "
            "15:00:00|Tower");

  // In the month view too.
  form->ShowView(planner_app::vwMonth);
  Host->ProcessMessages();
  p = HitPoint(form->MonthView(), FindItem(form, "Retro"), ihContent);
  ASSERT_GE(p.X, 0);
  Host->Click(form->MonthView(), p.X, p.Y);
  Host->Key(VK_DELETE);
  EXPECT_EQ(Rows(), "Plan|2024-03-07 09:00:00|2024-03-07 09:30:00|Garden");
}

// Typing right after the month (or year) view is shown makes an all-day appointment on the day
// the views were showing, not on the first cell.
TEST_F(PlannerAppTest, TypingInANewlyShownViewMakesTheItemOnTheDayShown) {
  TPlannerForm* form = OpenForm();
  form->ShowDate(At(2, 0));
  struct Case {
    planner_app::TView View;
    const char* Title;
  } cases[] = {{planner_app::vwMonth, "Offsite"}, {planner_app::vwYear, "Party"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    form->ShowView(c.View);
    Host->ProcessMessages();
    Host->Type(std::string(c.Title) + "\n");
  }
  EXPECT_EQ(Rows(),
            "Kickoff|2024-03-04 10:00:00|2024-03-04 11:00:00|Harbour;"
            "Offsite|2024-03-06 00:00:00|2024-03-07 00:00:00|Harbour;"
            "Party|2024-03-06 00:00:00|2024-03-07 00:00:00|Harbour");
}

// Every view of the first and the last day the application allows lies inside the calendar;
// the steps stop there.
TEST_F(PlannerAppTest, TheFirstAndLastDatesShowInEveryView) {
  EXPECT_DOUBLE_EQ(planner_app::FirstDate(), EncodeDate(1900, 1, 1));
  EXPECT_DOUBLE_EQ(planner_app::LastDate(), EncodeDate(2100, 12, 31));
  TPlannerForm* form = OpenForm();
  for (TDateTime d : {planner_app::FirstDate(), planner_app::LastDate()}) {
    SCOPED_TRACE(DateTimeToISO(d));
    // The sample week of that day is well formed.
    for (const planner_app::TAppointment& a : planner_app::SampleWeek(planner_app::MondayOf(d))) {
      EXPECT_LT(a.Start, a.End) << a.Title;
      EXPECT_GT(a.Start, 0) << a.Title;
    }
    for (planner_app::TView v :
         {planner_app::vwDay, planner_app::vwMonth, planner_app::vwTimeline, planner_app::vwYear}) {
      form->ShowDate(d);
      form->ShowView(v);
      Host->ProcessMessages();
      form->Planner(v)->Repaint();
      TDateTime first = 0, last = 0;
      for (int col = 0; col < form->Planner(v)->Columns()->Count() && first <= 0; ++col)
        form->Planner(v)->GetCellDates(col, 0, first, last);
      EXPECT_GT(first, 0) << v;
      form->StepView(d == planner_app::FirstDate() ? -1 : 1);
      EXPECT_DOUBLE_EQ(form->Date(), d) << v;
    }
  }
}

// The print carries the title's line above the view: page 1 of the month has "March 2024" in
// the band above the planner, the same ink as that text alone.
TEST_F(PlannerAppTest, ThePrintCarriesTheTitleLine) {
  TPlannerForm* form = OpenForm();
  form->ShowView(planner_app::vwMonth);
  const int w = 620, h = 877;
  int band = 0;
  {
    TOwned<TRasterCanvas> measure(New<TRasterCanvas>(10, 10));
    measure->Font()->Assign(form->MonthView()->PrintFont());
    band = measure->TextHeight("Mg");
  }
  ASSERT_GT(band, 4);
  auto page = [&](const std::string& Line) {
    TOwned<TRasterCanvas> paper(New<TRasterCanvas>(w, h));
    paper->Brush()->SetColor(clWhite);
    paper->FillRect({0, 0, w, h});
    if (Line.empty()) {
      form->PrintPage(paper.Get(), {20, 20, w - 20, h - 20}, 1);
    } else {
      paper->Font()->Assign(form->MonthView()->PrintFont());
      paper->Font()->SetStyle({fsBold});
      paper->TextOut(20, 20, Line);
    }
    std::vector<TColor> pixels;
    for (int y = 20; y < 20 + band; ++y)
      for (int x = 20; x < w - 20; ++x) pixels.push_back(paper->Pixels(x, y));
    return pixels;
  };
  EXPECT_EQ(page(""), page("March 2024"));
}

// Print to PDF writes a new file each time and says where in the title.
TEST_F(PlannerAppTest, PrintToPdfSaysWhereItWroteANewFileEachTime) {
  TPlannerForm* form = OpenForm();
  form->SetPrintFileName(Folder + "/print.pdf");
  TControl* print = dynamic_cast<TControl*>(form->FindComponent("PrintButton"));
  ASSERT_NE(print, nullptr);
  const std::string names[] = {Folder + "/print.pdf", Folder + "/print-2.pdf", Folder + "/print-3.pdf"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    Host->Click(print, 5, 5);
    EXPECT_TRUE(std::filesystem::exists(name));
    EXPECT_EQ(form->Caption(), "Planners - Day - Week of 4 March 2024 - printed to " + name + " (1 page)");
  }
  for (const std::string& name : names) std::remove(name.c_str());
}

// Below a width the month beside the views goes, so that the views keep their room.
TEST_F(PlannerAppTest, TheMonthBesideIsHiddenInANarrowWindow) {
  TPlannerForm* form = OpenForm();
  struct Case {
    int Width;
    bool Shown;
  } cases[] = {{1400, true}, {300, false}, {900, true}, {600, false}, {1000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Width);
    form->SetClientWidth(c.Width);
    Host->ProcessMessages();
    EXPECT_EQ(form->Navigator()->Visible(), c.Shown);
    EXPECT_GE(form->DayView()->Width(), c.Width / 2);
  }
}

// The timeline's rows are as tall as their rooms' items need, not a third of the window, and its
// hours are wide enough to read an hour's title.
TEST_F(PlannerAppTest, TheTimelineRowsFitTheirItems) {
  TPlannerForm* form = OpenForm();
  form->ShowView(planner_app::vwTimeline);
  Host->ProcessMessages();
  TGVTimelinePlanner* timeline = form->TimelineView();
  for (int r = 0; r < timeline->RowCount(); ++r)
    EXPECT_LE(timeline->RowHeights(r), 8 * timeline->CharHeight()) << r;
  const TRect kickoff = ItemBounds(timeline, FindItem(form, "Kickoff"));
  EXPECT_GE(kickoff.Right - kickoff.Left, timeline->Canvas()->TextWidth("Kickoff"));
}

}  // namespace
