// What the server writes, read back with libical directly, as another calendar program would.
#include <gtest/gtest.h>
#include <libical/ical.h>

#include "OutlookFixture.h"

using namespace vcl;
using namespace gvoutlook;

namespace gvtest {
namespace {

// The parsed file; freed by the test.
struct TParsed {
  // Root is null when libical cannot parse the text; the destructor frees it only when it is set.
  icalcomponent* Root;
  explicit TParsed(const std::string& Text) : Root(icalparser_parse_string(Text.c_str())) {}
  ~TParsed() {
    if (Root) icalcomponent_free(Root);
  }
  // Returns the first top-level VEVENT whose SUMMARY equals Summary, or nullptr. It uses the
  // root's own component iterator, so each call starts over from the first event.
  icalcomponent* Event(const std::string& Summary) const {
    for (icalcomponent* e = icalcomponent_get_first_component(Root, ICAL_VEVENT_COMPONENT); e;
         e = icalcomponent_get_next_component(Root, ICAL_VEVENT_COMPONENT))
      if (Summary == icalcomponent_get_summary(e)) return e;
    return nullptr;
  }
};

std::string Prop(icalcomponent* E, icalproperty_kind Kind) {
  icalproperty* p = icalcomponent_get_first_property(E, Kind);
  return p ? icalproperty_get_value_as_string(p) : "<none>";
}

// Every X- property has the kind ICAL_X_PROPERTY, so each one's name is compared until one matches
// Name.
std::string XProp(icalcomponent* E, const char* Name) {
  for (icalproperty* p = icalcomponent_get_first_property(E, ICAL_X_PROPERTY); p;
       p = icalcomponent_get_next_property(E, ICAL_X_PROPERTY))
    if (std::string(icalproperty_get_x_name(p)) == Name) return icalproperty_get_x(p);
  return "<none>";
}

// Two appointments set through the object model must reach the file as valid iCalendar that
// carries each field libical can read back.
TEST_F(OutlookTest, TheCalendarFileCarriesEveryField) {
  TComPtr<IDispatch> ns = LogOn();
  TComPtr<IDispatch> calendar = Calendar(ns.Get());
  TComPtr<IDispatch> offsite = Obj(Items(calendar.Get()).Get(), "Add", {olAppointmentItem});
  DispPut(offsite.Get(), "Subject", "Offsite");
  DispPut(offsite.Get(), "Start", TOleVariant::Date(EncodeDate(2024, 3, 4)));
  DispPut(offsite.Get(), "End", TOleVariant::Date(EncodeDate(2024, 3, 6)));
  DispPut(offsite.Get(), "AllDayEvent", true);
  // BusyStatus 3 is expected in the file as X-MICROSOFT-CDO-BUSYSTATUS OOF with TRANSP OPAQUE,
  // while the call's 0 is expected as FREE and TRANSPARENT.
  DispPut(offsite.Get(), "BusyStatus", 3);
  DispPut(offsite.Get(), "Sensitivity", olPrivate);
  DispPut(offsite.Get(), "ReminderSet", false);
  DispCall(offsite.Get(), "Save");
  TComPtr<IDispatch> call = AddSaved(calendar.Get(), "Call", EncodeDateTime(2024, 3, 4, 14, 0, 0, 0),
                                     EncodeDateTime(2024, 3, 4, 14, 30, 0, 0));
  DispPut(call.Get(), "BusyStatus", 0);
  DispCall(call.Get(), "Save");

  TParsed file(ReadFile(CalendarFile(Dir, Store + "\\Calendar")));
  ASSERT_TRUE(file.Root);
  // libical records each line it cannot parse as an X-LIC-ERROR property, so 0 means it understood
  // the whole file.
  EXPECT_EQ(icalcomponent_count_errors(file.Root), 0);
  EXPECT_NE(Prop(file.Root, ICAL_PRODID_PROPERTY), "<none>");
  EXPECT_EQ(Prop(file.Root, ICAL_VERSION_PROPERTY), "2.0");

  icalcomponent* a = file.Event("Offsite");
  icalcomponent* b = file.Event("Call");
  ASSERT_TRUE(a && b);
  for (icalcomponent* e : {a, b}) {
    EXPECT_NE(Prop(e, ICAL_DTSTAMP_PROPERTY), "<none>");
    EXPECT_FALSE(std::string(icalcomponent_get_uid(e)).empty());
  }
  EXPECT_NE(std::string(icalcomponent_get_uid(a)), icalcomponent_get_uid(b));
  // The EntryID is the UID's, and stays with the appointment.
  EXPECT_NE(DispGet(offsite.Get(), "EntryID").AsString(), DispGet(call.Get(), "EntryID").AsString());

  struct Row {
    icalcomponent* Event;
    std::string Start, End, Transp, Busy, Class;
    bool IsDate, Alarm;
  };
  // The all-day event from 4 to 6 March is written as plain dates, with DTEND the End that was
  // given (20240306). Only the call, whose reminder was left as AddSaved made it, expects a
  // VALARM.
  const Row rows[] = {
      {a, "20240304", "20240306", "OPAQUE", "OOF", "PRIVATE", true, false},
      {b, "20240304T140000", "20240304T143000", "TRANSPARENT", "FREE", "PUBLIC", false, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(icalcomponent_get_summary(r.Event));
    icaltimetype start = icalcomponent_get_dtstart(r.Event);
    EXPECT_EQ(Prop(r.Event, ICAL_DTSTART_PROPERTY), r.Start);
    EXPECT_EQ(Prop(r.Event, ICAL_DTEND_PROPERTY), r.End);
    EXPECT_EQ(start.is_date != 0, r.IsDate);
    EXPECT_FALSE(icaltime_is_utc(start));  // floating local time
    EXPECT_EQ(Prop(r.Event, ICAL_TRANSP_PROPERTY), r.Transp);
    EXPECT_EQ(XProp(r.Event, "X-MICROSOFT-CDO-BUSYSTATUS"), r.Busy);
    EXPECT_EQ(Prop(r.Event, ICAL_CLASS_PROPERTY), r.Class);
    EXPECT_EQ(icalcomponent_get_first_component(r.Event, ICAL_VALARM_COMPONENT) != nullptr, r.Alarm);
  }
}

// After one edit made through the server, every property and component the server does not model
// must still be in the file. That includes RRULE, EXDATE, LOCATION, an X- property, the VALARM, a
// VTODO and a calendar-level X-WR-CALNAME.
TEST_F(OutlookTest, ASaveKeepsWhatAnotherProgramWrote) {
  std::string path = CalendarFile(Dir, Store + "\\Calendar");
  WriteFile(
      path,
      "BEGIN:VCALENDAR\r\nPRODID:-//Another program//EN\r\nVERSION:2.0\r\nX-WR-CALNAME:Team\r\n"
      "BEGIN:VEVENT\r\nUID:series-1\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:Standup\r\n"
      "DTSTART:20240101T093000\r\nDTEND:20240101T094500\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,WE\r\n"
      "EXDATE:20240306T093000\r\nLOCATION:Room 4\r\nX-OTHER-PROGRAM:kept\r\n"
      "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Standup\r\nTRIGGER:-PT5M\r\nEND:VALARM\r\nEND:VEVENT\r\n"
      "BEGIN:VTODO\r\nUID:todo-1\r\nSUMMARY:Not an appointment\r\nEND:VTODO\r\n"
      "END:VCALENDAR\r\n");
  TComPtr<IDispatch> ns = LogOn();
  TComPtr<IDispatch> items = Items(Calendar(ns.Get()).Get());
  // The VTODO does not become an appointment item, so the count is 1.
  ASSERT_EQ(DispGet(items.Get(), "Count").AsInteger(), 1);
  TComPtr<IDispatch> series = Obj(items.Get(), "Item", {1});
  // The file has no reminder property, only a VALARM, and the item must show it as ReminderSet.
  EXPECT_TRUE(DispGet(series.Get(), "ReminderSet").AsBoolean());
  DispPut(series.Get(), "Subject", "Daily standup");
  DispCall(series.Get(), "Save");

  TParsed file(ReadFile(path));
  ASSERT_TRUE(file.Root);
  icalcomponent* e = file.Event("Daily standup");
  ASSERT_TRUE(e);
  EXPECT_EQ(Prop(e, ICAL_RRULE_PROPERTY), "FREQ=WEEKLY;BYDAY=MO,WE");
  EXPECT_EQ(Prop(e, ICAL_EXDATE_PROPERTY), "20240306T093000");
  EXPECT_EQ(Prop(e, ICAL_LOCATION_PROPERTY), "Room 4");
  EXPECT_EQ(XProp(e, "X-OTHER-PROGRAM"), "kept");
  // DTSTART must keep its floating form after the save.
  EXPECT_EQ(Prop(e, ICAL_DTSTART_PROPERTY), "20240101T093000");
  EXPECT_TRUE(icalcomponent_get_first_component(e, ICAL_VALARM_COMPONENT));
  EXPECT_TRUE(icalcomponent_get_first_component(file.Root, ICAL_VTODO_COMPONENT));
  EXPECT_EQ(XProp(file.Root, "X-WR-CALNAME"), "Team");
}

// Every save of an event that was there already counts its SEQUENCE up and sets LAST-MODIFIED
// and DTSTAMP, so other calendar programs see that it changed.
TEST_F(OutlookTest, ASaveMarksTheEventChanged) {
  std::string path = CalendarFile(Dir, Store + "\\Calendar");
  WriteFile(
      path,
      "BEGIN:VCALENDAR\r\nPRODID:-//Another program//EN\r\nVERSION:2.0\r\n"
      "BEGIN:VEVENT\r\nUID:theirs\r\nDTSTAMP:20200101T000000Z\r\nLAST-MODIFIED:20200101T000000Z\r\n"
      "SEQUENCE:3\r\nSUMMARY:Theirs\r\nDTSTART:20240304T090000\r\nDTEND:20240304T100000\r\nEND:VEVENT\r\n"
      "END:VCALENDAR\r\n");
  TComPtr<IDispatch> ns = LogOn();
  TComPtr<IDispatch> calendar = Calendar(ns.Get());
  TComPtr<IDispatch> theirs = Obj(Items(calendar.Get()).Get(), "Item", {1});
  // Mine is first saved by AddSaved, which counts as its creation.
  TComPtr<IDispatch> mine = AddSaved(calendar.Get(), "Mine", EncodeDateTime(2024, 3, 4, 14, 0, 0, 0),
                                     EncodeDateTime(2024, 3, 4, 15, 0, 0, 0));
  DispPut(theirs.Get(), "Subject", "Theirs 2");
  DispCall(theirs.Get(), "Save");
  {
    TParsed file(ReadFile(path));
    EXPECT_EQ(Prop(file.Event("Mine"), ICAL_SEQUENCE_PROPERTY), "<none>");  // new: nothing to count yet
  }
  // Two more saves of Mine must give SEQUENCE 2.
  DispCall(mine.Get(), "Save");
  DispCall(mine.Get(), "Save");

  TParsed file(ReadFile(path));
  ASSERT_TRUE(file.Root);
  struct Row {
    const char* Summary;
    int Sequence;
  };
  // Theirs had SEQUENCE 3 and one save makes it 4. Mine had no SEQUENCE after its creation, and
  // two saves make it 2.
  for (const Row& r : {Row{"Theirs 2", 4}, Row{"Mine", 2}}) {
    SCOPED_TRACE(r.Summary);
    icalcomponent* e = file.Event(r.Summary);
    ASSERT_TRUE(e);
    EXPECT_EQ(icalcomponent_get_sequence(e), r.Sequence);
    for (icalproperty_kind k : {ICAL_LASTMODIFIED_PROPERTY, ICAL_DTSTAMP_PROPERTY}) {
      std::string v = Prop(e, k);
      EXPECT_EQ(v.size(), 16u) << v;  // yyyymmddThhmmssZ
      EXPECT_EQ(v.back(), 'Z') << v;
      // The fixed-width yyyymmddThhmmssZ form sorts as text in date order. Being later than the
      // 2020 stamps in the starting file shows both values were rewritten.
      EXPECT_GT(v, "20200101T000000Z");
    }
  }
}

}  // namespace
}  // namespace gvtest
