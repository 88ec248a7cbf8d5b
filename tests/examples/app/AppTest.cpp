// The planner application without a window: its form file, edits that reach the database at
// once and survive a restart, and printing.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "AppFixture.h"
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
  // The item hint handler adds the room.
  const TPoint p = HitPoint(form->DayView(), FindItem(form, "Kickoff"), ihContent);
  Host->MouseMove(form->DayView(), p.X, p.Y);
  Host->MouseMove(form->DayView(), p.X + 1, p.Y);
  Host->Advance(Application()->HintPause() + 10);
  EXPECT_EQ(Application()->HintWindow()->Caption(),
            "Kickoff\r\n" + TimeToStr(At(0, 10)) + "-" + TimeToStr(At(0, 11)) + "\r\nHarbour");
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
  for (const char* part : {"usage: planner_app", "--db FILE", "default: FOLDER/planner_app.sqlite", "--out FOLDER",
                           "default: the current folder", "--date YYYY-MM-DD", "default: today", "--headless",
                           "--bench"})
    EXPECT_NE(usage.find(part), std::string::npos) << part << "\n" << usage;
  EXPECT_EQ(run("--nonsense"), 2);
  EXPECT_EQ(read(out), "");
  EXPECT_NE(read(err).find("unknown or incomplete option: --nonsense"), std::string::npos) << read(err);
  EXPECT_NE(read(err).find(usage), std::string::npos) << read(err);
  for (const std::string& f : {out, err}) std::remove(f.c_str());
  rmdir(folder);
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
