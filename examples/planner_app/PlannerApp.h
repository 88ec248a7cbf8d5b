// The planner application: one form, read from its form file, with a day, month, timeline and
// year planner on one SQLite calendar (through the dataset source), a month planner beside them
// to drop items on other days, view buttons and a print-to-PDF command. Every edit made in a
// planner is posted to the database at once.
#pragma once

#include <string>
#include <vector>

#include "GVDBSrc.h"
#include "GVDay.h"
#include "GVMonth.h"
#include "GVTmline.h"
#include "GVYear.h"
#include "controls/Forms.h"
#include "controls/StdCtrls.h"
#include "db/SQLiteDataSet.h"
#include "rtl/Lifetime.h"

namespace planner_app {

// One appointment as the calendar table stores it.
struct TAppointment {
  std::string Title;
  std::string Room;
  vcl::TDateTime Start = 0;
  vcl::TDateTime End = 0;
  bool AllDay = false;
  TGVBusyStatus Busy = bsBusy;
  vcl::TColor Color = vcl::clNone;
};

// The rooms the planners are grouped by, as the form file names them.
extern const char* const Rooms[3];

// Makes the appointment table in the database file (and the file) unless the table is there;
// true when it made it. Raises vcl::Exception when the file cannot be opened or written.
bool CreateCalendar(const std::string& Path);
// Adds the appointments in one transaction: all of them or, on failure, none (then raises
// vcl::Exception with SQLite's message).
void AddAppointments(const std::string& Path, const std::vector<TAppointment>& Items);
// A week of sample appointments in the three rooms, from the Monday given.
std::vector<TAppointment> SampleWeek(vcl::TDateTime Monday);
// Count appointments spread over the seven days from Monday, one to three hours long between
// 7:00 and 19:00, a few of them all-day (the same ones every time).
std::vector<TAppointment> BusyWeek(vcl::TDateTime Monday, int Count);
// The Monday of Date's week.
vcl::TDateTime MondayOf(vcl::TDateTime Date);

enum TView { vwDay, vwMonth, vwTimeline, vwYear };

// The strip that holds the view buttons.
class TViewBar : public vcl::TCustomControl {
public:
  void Create(vcl::TComponent* AOwner) override;

protected:
  void Paint() override;
};

// A button of the view bar. A view's button is down while its view is shown.
class TViewButton : public vcl::TButton {
public:
  bool Down() const { return FDown; }
  void SetDown(bool Value);

protected:
  void PaintWindow(vcl::HDC DC) override;

private:
  bool FDown = false;
};

class TPlannerForm : public vcl::TForm {
public:
  // Reads the form file; raises its reader's exception when the file is faulty.
  void Create(vcl::TComponent* AOwner) override;

  // Opens the calendar table of the database file and shows its items in every planner.
  // Raises (EGVDBError, EDatabaseError or vcl::Exception) when the file or table cannot be
  // used; only one calendar can be opened.
  void OpenCalendar(const std::string& Database);
  // Shows the week (day and timeline planners), month and year of Date in every planner and in
  // the month beside them; Date() is that day afterwards.
  void ShowDate(vcl::TDateTime Date);
  vcl::TDateTime Date() const { return FDate; }
  // Moves the date by Steps of the shown view's own step: a week in the day and timeline
  // views, a month in the month view, a year in the year view.
  void StepView(int Steps);
  // Makes View the visible planner and gives it the focus when the form is showing.
  void ShowView(TView View);
  TView View() const { return FView; }
  TGVBasePlanner* Planner(TView View) const;
  TGVDayPlanner* DayView() const { return FDayView; }
  TGVMonthPlanner* MonthView() const { return FMonthView; }
  TGVTimelinePlanner* TimelineView() const { return FTimelineView; }
  TGVYearPlanner* YearView() const { return FYearView; }
  TGVMonthPlanner* Navigator() const { return FNavigator; }
  TGVDBSource* Calendar() const { return FCalendar; }

  // Prints every page of the current view into a PDF file (A4 at 150 dots per inch); returns
  // the number of pages. Raises vcl::Exception when the file cannot be written.
  int PrintView(const std::string& FileName);
  // The file the print command writes.
  const std::string& PrintFileName() const { return FPrintFileName; }
  void SetPrintFileName(const std::string& Value) { FPrintFileName = Value; }

  // Event handlers, bound by name from the form file.
  void ViewButtonClick(vcl::TObject* Sender);
  // Previous, Today and Next.
  void StepButtonClick(vcl::TObject* Sender);
  // A day clicked in the month beside the views: the views show it.
  void NavigatorClick(vcl::TObject* Sender);
  // A new appointment without a room gets the first one.
  void PlannerInsertItem(vcl::TObject* Sender, TGVPlanItem* Item);
  void PrintButtonClick(vcl::TObject* Sender);
  void PlannerItemHint(vcl::TObject* Sender, TGVPlanItem* Item, std::string& Hint);
  void FormCloseQuery(vcl::TObject* Sender, bool& CanClose);

private:
  template <class T> T* Stored(const std::string& Name) const;
  // Gives the keyboard to the shown planner when the form is showing.
  void FocusView();
  TGVDBSource* FCalendar = nullptr;
  TGVDayPlanner* FDayView = nullptr;
  TGVMonthPlanner* FMonthView = nullptr;
  TGVTimelinePlanner* FTimelineView = nullptr;
  TGVYearPlanner* FYearView = nullptr;
  TGVMonthPlanner* FNavigator = nullptr;
  vcl::TSQLiteDataSet* FDataSet = nullptr;
  vcl::TDataSource* FCalendarLink = nullptr;
  TView FView = vwDay;
  vcl::TDateTime FDate = 0;
  TViewButton* FViewButtons[4] = {};
  std::string FPrintFileName = "planner_app.pdf";
};

// The frame-time setup: makes the calendar in Database with BusyWeek(week of 4 March 2024,
// 1000), and shows the form on it, on the headless host, with the day view's week at 1920 x
// 1080 (the navigator hidden). Raises as OpenCalendar does.
vcl::TOwned<TPlannerForm> OpenBenchForm(const std::string& Database);

// The form file's text, as built into the program.
extern const char* const PlannerFormText;

}  // namespace planner_app
