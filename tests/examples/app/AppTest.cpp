// The planner application without a window: its form file, edits that reach the database at
// once and survive a restart, and printing.
#include <fstream>
#include <sstream>

#include "AppFixture.h"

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
