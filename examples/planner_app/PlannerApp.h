// The planner application: one form, read from its form file, with a day, month, timeline and
// year planner on one SQLite calendar (through the dataset source), a month planner beside them
// to drop items on other days, view buttons and a print-to-PDF command. Every edit made in a
// planner is posted to the database at once; Delete deletes the selected appointments. The
// window title names the view and the range it shows.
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
// The first and the last day the application shows (1 January 1900 and 31 December 2100, the
// years the year view takes): every
// view of a day between them, and the sample week around it, lies inside the calendar.
vcl::TDateTime FirstDate();
vcl::TDateTime LastDate();

// Shows a message box of the platform as a modal dialog over the active form: Caption as its
// title, Text on one line (line breaks become spaces) and an OK button; returns IDOK (1). A
// message raised while one shows goes to standard error only. The text goes to standard error
// too, prefixed "planner_app: ".
int ShowMessageDialog(const std::string& Text, const std::string& Caption);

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
  // Shows the week (day and timeline planners), month and year of Date (kept between FirstDate
  // and LastDate) in every planner and in the month beside them; Date() is that day afterwards,
  // and the month and year views have it selected, so that typing there makes an item on it.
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
  // Whether the calendar cannot be written (a write-protected file or folder); the title says so.
  bool ReadOnly() const;
  // The range the shown view covers: "Week of 4 March 2024", "March 2024" or "2024", with the
  // locale's month names.
  std::string RangeTitle() const;
  // Prints every page of the current view into a PDF file (A4 at 150 dots per inch); returns
  // the number of pages. Raises vcl::Exception when the file cannot be written.
  int PrintView(const std::string& FileName);
  // Prints page Number of the current view inside Page on Paper: RangeTitle in the bold print
  // font on the first line, the planner's page below it. Raises as the planner's Print does.
  void PrintPage(vcl::TCanvas* Paper, const vcl::TRect& Page, int Number);
  // The name the print command writes to: PrintFileName, or the first of "name-2.pdf",
  // "name-3.pdf", ... that does not exist yet.
  std::string NextPrintFileName() const;
  // The file the print command writes (the first time).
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
  // Prints to NextPrintFileName and says in the title where; a failure goes to the message box.
  void PrintButtonClick(vcl::TObject* Sender);
  // The item's title, its date and times on the day planner's clock, and its room.
  void PlannerItemHint(vcl::TObject* Sender, TGVPlanItem* Item, std::string& Hint);
  // Delete: deletes the planner's selected appointments (see DeleteSelected).
  void PlannerKeyDown(vcl::TObject* Sender, vcl::Word& Key, vcl::TShiftState Shift);
  void FormCloseQuery(vcl::TObject* Sender, bool& CanClose);
  // Hides the month beside the views in a window too narrow for both; fits the timeline's rows.
  void FormResize(vcl::TObject* Sender);

  // Deletes the selected appointments of Planner through the calendar, after an open title edit
  // ends (accepted); a failure raises the source's exception (the items not yet deleted stay).
  void DeleteSelected(TGVBasePlanner* Planner);

private:
  template <class T> T* Stored(const std::string& Name) const;
  // The title: the application, the view, its range, "(read-only)" when so, and Status.
  void UpdateCaption(const std::string& Status = std::string());
  // The timeline's rows share its height among the rooms, but grow no taller than a few lanes.
  void FitTimelineRows();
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
