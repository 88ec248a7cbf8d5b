// The Outlook server as its clients drive it: logon, folders, items, filters, recurrences
// and item events, over a store folder on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "OutlookFixture.h"
#include "controls/Host.h"
#include "outlook/OutlookStore.h"

using namespace vcl;
using namespace gvoutlook;

namespace gvtest {
namespace {

// Each Logon case runs against the same namespace, so a failed logon must leave it usable for the
// next try. Only the last pair succeeds, which suggests the fixture's profile is Work with that
// password.
TEST_F(OutlookTest, LogonChecksProfileAndPasswordAndGuardsTheNamespace) {
  TComPtr<IDispatch> app = CreateOleObject(CLASS_OutlookApplication);
  EXPECT_TRUE(app.As<_Application>());
  // Only the "MAPI" namespace is handed out; any other type is an invalid argument, not a
  // not-found.
  EXPECT_EQ(CodeOf([&] { Obj(app.Get(), "GetNamespace", {"Other"}); }), E_INVALIDARG);
  TComPtr<IDispatch> ns = Obj(app.Get(), "GetNamespace", {"MAPI"});
  EXPECT_TRUE(ns.As<_NameSpace>());
  // Before Logon even reading Folders fails with OL_E_NOTLOGGEDON, so a client must log on before
  // touching the tree.
  EXPECT_EQ(CodeOf([&] { Obj(ns.Get(), "Folders"); }), OL_E_NOTLOGGEDON);

  struct Case {
    std::string Profile, Password;
    HRESULT Code;
  };
  // The cases cover a wrong profile, a wrong password and an empty password, each refused with the
  // same code so a caller cannot tell which part was wrong.
  const Case cases[] = {
      {"Home", "s3cret", OL_E_LOGONFAILED},
      {"Work", "wrong-pass", OL_E_LOGONFAILED},
      {"Work", "", OL_E_LOGONFAILED},
      {"Work", "s3cret", S_OK},
  };
  for (const Case& c : cases) {
    std::string msg;
    // CodeOf returns the HRESULT raised by the call and fills msg with its error text.
    HRESULT r = CodeOf(
        [&] {
          DispCall(ns.Get(), "Logon", {c.Profile, c.Password, false, TOleVariant::Omitted()});
        },
        &msg);
    EXPECT_EQ(r, c.Code) << c.Profile << "/" << c.Password;
    // An empty password is skipped because find("") returns 0 on any string and would always fail
    // the check.
    if (!c.Password.empty()) {
      // A refused logon must not echo the password it was given in its error text.
      EXPECT_EQ(msg.find(c.Password), std::string::npos) << msg;
    }
  }
  // After the one good logon exactly one store, the fixture's own, is visible.
  EXPECT_EQ(DispGet(Obj(ns.Get(), "Folders").Get(), "Count").AsInteger(), 1);

  // A folder taken while logged on is of no use after the logoff.
  TComPtr<IDispatch> calendar = Calendar(ns.Get());
  // Logoff turns both the namespace and every folder object taken from it into OL_E_NOTLOGGEDON,
  // as the next two checks show.
  DispCall(ns.Get(), "Logoff");
  EXPECT_EQ(CodeOf([&] { Obj(ns.Get(), "GetDefaultFolder", {olFolderCalendar}); }), OL_E_NOTLOGGEDON);
  EXPECT_EQ(CodeOf([&] { DispGet(calendar.Get(), "Name"); }), OL_E_NOTLOGGEDON);
}

TEST_F(OutlookTest, FolderTreeAndDefaultFolders) {
  CreateStore(Dir, "Archive", false);
  CreateFolder(Dir, Store + "\\Calendar\\Team", 1);
  CreateFolder(Dir, Store + "\\Inbox\\Projects", 0);
  TComPtr<IDispatch> ns = LogOn();

  TComPtr<IDispatch> stores = Obj(ns.Get(), "Folders");
  ASSERT_EQ(DispGet(stores.Get(), "Count").AsInteger(), 2);
  // Index 1 is Archive, not the fixture's store, so the fixture's store is looked up by name on
  // the next line.
  EXPECT_EQ(DispGet(Obj(stores.Get(), "Item", {1}).Get(), "Name").AsString(), "Archive");
  // The lowercase name still finds the store, so store names are matched regardless of letter
  // case.
  TComPtr<IDispatch> top = Obj(stores.Get(), "Item", {"personal folders"});
  EXPECT_TRUE(top.As<MAPIFolder>());
  // Above a top folder stands the namespace.
  EXPECT_TRUE(Obj(top.Get(), "Parent").As<_NameSpace>());

  TComPtr<IDispatch> folders = Obj(top.Get(), "Folders");
  std::vector<std::pair<std::string, int>> tree;
  for (int i = 1; i <= DispGet(folders.Get(), "Count").AsInteger(); ++i) {
    TComPtr<IDispatch> f = Obj(folders.Get(), "Item", {i});
    tree.emplace_back(DispGet(f.Get(), "Name").AsString(), DispGet(f.Get(), "DefaultItemType").AsInteger());
    // Every folder below a top folder reports its store's StoreID.
    EXPECT_EQ(DispGet(f.Get(), "StoreID").AsString(), DispGet(top.Get(), "StoreID").AsString());
  }
  // The ten standard folders come in this fixed order; the numbers are OlItemType values: mail 0,
  // appointment 1, contact 2, task 3, journal 4 and note 5. The added subfolders Team and Projects
  // do not appear at this level.
  EXPECT_EQ(tree, (std::vector<std::pair<std::string, int>>{{"Inbox", 0},
                                                            {"Outbox", 0},
                                                            {"Sent Items", 0},
                                                            {"Deleted Items", 0},
                                                            {"Drafts", 0},
                                                            {"Calendar", 1},
                                                            {"Contacts", 2},
                                                            {"Tasks", 3},
                                                            {"Notes", 5},
                                                            {"Journal", 4}}));
  // Team is reached through Calendar's own Folders, and its Parent leads back to Calendar.
  TComPtr<IDispatch> team =
      Obj(Obj(Obj(folders.Get(), "Item", {"Calendar"}).Get(), "Folders").Get(), "Item", {"Team"});
  EXPECT_EQ(DispGet(Obj(team.Get(), "Parent").Get(), "Name").AsString(), "Calendar");

  struct Kind {
    int Kind;
    std::string Name;
  };
  // For each default kind, the folder's name and its parent's EntryID, which must be the top
  // folder of the default store, are checked.
  for (const Kind& k : {Kind{olFolderDeletedItems, "Deleted Items"}, Kind{olFolderOutbox, "Outbox"},
                        Kind{olFolderSentMail, "Sent Items"}, Kind{olFolderInbox, "Inbox"},
                        Kind{olFolderDrafts, "Drafts"}, Kind{olFolderCalendar, "Calendar"}}) {
    TComPtr<IDispatch> f = Obj(ns.Get(), "GetDefaultFolder", {k.Kind});
    EXPECT_EQ(DispGet(f.Get(), "Name").AsString(), k.Name);
    EXPECT_EQ(DispGet(Obj(f.Get(), "Parent").Get(), "EntryID").AsString(),
              DispGet(top.Get(), "EntryID").AsString());
  }
  // A kind that is no default folder, a name not found, and indexes outside 1..10 are told apart:
  // 11 is one past the ten folders and 0 is below the 1-based start, both OL_E_BADINDEX.
  EXPECT_EQ(CodeOf([&] { Obj(ns.Get(), "GetDefaultFolder", {99}); }), OL_E_NOTFOUND);
  EXPECT_EQ(CodeOf([&] { Obj(folders.Get(), "Item", {"Nothing"}); }), OL_E_NOTFOUND);
  EXPECT_EQ(CodeOf([&] { Obj(folders.Get(), "Item", {11}); }), OL_E_BADINDEX);
  EXPECT_EQ(CodeOf([&] { Obj(folders.Get(), "Item", {0}); }), OL_E_BADINDEX);

  // A new default store takes over; the first one keeps its folders.
  CreateStore(Dir, "Shared", true);
  // Once "Shared" is created as default, GetDefaultFolder resolves into it without a new logon,
  // and the store count grows from 2 to 3.
  EXPECT_EQ(DispGet(Obj(Obj(ns.Get(), "GetDefaultFolder", {olFolderInbox}).Get(), "Parent").Get(), "Name")
                .AsString(),
            "Shared");
  EXPECT_EQ(DispGet(Obj(ns.Get(), "Folders").Get(), "Count").AsInteger(), 3);
}

TEST_F(OutlookTest, StoreFixturesRefuseBadPaths) {
  // Store already names the fixture's store, so a second store of that name is refused, as is an
  // empty name.
  EXPECT_THROW(CreateStore(Dir, Store, false), Exception);
  EXPECT_THROW(CreateStore(Dir, "", false), Exception);
  // A folder path needs an existing store and an existing parent, must not exist yet, and takes
  // only the item types the fixture accepts.
  EXPECT_THROW(CreateFolder(Dir, "Nobody\\Calendar", 1), Exception);
  EXPECT_THROW(CreateFolder(Dir, Store + "\\Missing\\Team", 1), Exception);
  EXPECT_THROW(CreateFolder(Dir, Store + "\\Calendar", 1), Exception);
  EXPECT_THROW(CreateFolder(Dir, Store + "\\Odd", 8), Exception);
  // Inbox holds mail, so it has no calendar file to name.
  EXPECT_THROW(CalendarFile(Dir, Store + "\\Inbox"), Exception);
  // A name cannot reach outside the store's directory.
  CreateFolder(Dir, Store + "\\..", 1);
  EXPECT_EQ(std::filesystem::path(CalendarFile(Dir, Store + "\\..")).parent_path(),
            std::filesystem::path(CalendarFile(Dir, Store + "\\Calendar")).parent_path());
}

TEST_F(OutlookTest, AddSaveDeleteAndFindById) {
  TComPtr<IDispatch> ns = LogOn();
  TComPtr<IDispatch> calendar = Calendar(ns.Get());
  // Add creates the item in memory only: its EntryID stays empty and the folder's Count stays 0
  // until Save.
  TComPtr<IDispatch> a = Obj(Items(calendar.Get()).Get(), "Add", {olAppointmentItem});
  EXPECT_TRUE(a.As<_AppointmentItem>());
  EXPECT_EQ(DispGet(a.Get(), "EntryID").AsString(), "");
  EXPECT_EQ(DispGet(Items(calendar.Get()).Get(), "Count").AsInteger(), 0);  // not saved yet
  // A new appointment starts at the next half hour, busy, with its reminder on.
  EXPECT_EQ(DispGet(a.Get(), "Start").AsDate(), StartTime());
  // 2 is olBusy and 0 olNormal in the standard enumerations.
  EXPECT_EQ(DispGet(a.Get(), "BusyStatus").AsInteger(), 2);
  EXPECT_EQ(DispGet(a.Get(), "Sensitivity").AsInteger(), 0);
  EXPECT_TRUE(DispGet(a.Get(), "ReminderSet").AsBoolean());
  DispPut(a.Get(), "Subject", "Review");
  DispPut(a.Get(), "Start", TOleVariant::Date(At(2024, 3, 4, 10)));
  DispPut(a.Get(), "End", TOleVariant::Date(At(2024, 3, 4, 11, 30)));
  DispPut(a.Get(), "BusyStatus", 3);
  DispPut(a.Get(), "Sensitivity", olPrivate);
  DispPut(a.Get(), "ReminderSet", false);
  DispCall(a.Get(), "Save");
  // Save assigns the EntryID; together with the calendar's StoreID it is what GetItemFromID needs.
  std::string id = DispGet(a.Get(), "EntryID").AsString();
  std::string store = DispGet(calendar.Get(), "StoreID").AsString();
  ASSERT_FALSE(id.empty());

  // A second save updates the same appointment.
  DispPut(a.Get(), "Subject", "Review 2");
  DispCall(a.Get(), "Save");
  EXPECT_EQ(DispGet(a.Get(), "EntryID").AsString(), id);
  // The second Save rewrote the one item instead of adding another, so Subjects still lists one
  // entry.
  EXPECT_EQ(Subjects(Items(calendar.Get()).Get()), (std::vector<std::string>{"Review 2"}));

  // Another client finds it by its identifiers, with every field.
  TComPtr<IDispatch> other = LogOn();
  TComPtr<IDispatch> b = Obj(other.Get(), "GetItemFromID", {id, store});
  EXPECT_EQ(DispGet(b.Get(), "Subject").AsString(), "Review 2");
  EXPECT_EQ(DispGet(b.Get(), "Start").AsDate(), At(2024, 3, 4, 10));
  EXPECT_EQ(DispGet(b.Get(), "End").AsDate(), At(2024, 3, 4, 11, 30));
  EXPECT_FALSE(DispGet(b.Get(), "AllDayEvent").AsBoolean());
  EXPECT_EQ(DispGet(b.Get(), "BusyStatus").AsInteger(), 3);
  EXPECT_EQ(DispGet(b.Get(), "Sensitivity").AsInteger(), olPrivate);
  EXPECT_FALSE(DispGet(b.Get(), "ReminderSet").AsBoolean());
  EXPECT_EQ(DispGet(Obj(b.Get(), "Parent").Get(), "EntryID").AsString(),
            DispGet(calendar.Get(), "EntryID").AsString());
  // A right EntryID under a StoreID of no store is not found.
  EXPECT_EQ(CodeOf([&] { Obj(other.Get(), "GetItemFromID", {id, std::string("0123")}); }), OL_E_NOTFOUND);

  // The item is deleted through the second client, and the first client's lookup then fails, so
  // both clients see the same store.
  DispCall(b.Get(), "Delete");
  EXPECT_EQ(CodeOf([&] { Obj(ns.Get(), "GetItemFromID", {id, store}); }), OL_E_NOTFOUND);
  // Deleting again, or through the first client's object, is "not found"; saving it too.
  EXPECT_EQ(CodeOf([&] { DispCall(b.Get(), "Delete"); }), OL_E_NOTFOUND);
  EXPECT_EQ(CodeOf([&] { DispCall(a.Get(), "Delete"); }), OL_E_NOTFOUND);
  EXPECT_EQ(CodeOf([&] { DispCall(a.Get(), "Save"); }), OL_E_NOTFOUND);
  // The refused Save did not bring the deleted appointment back.
  EXPECT_EQ(DispGet(Items(calendar.Get()).Get(), "Count").AsInteger(), 0);
}

TEST_F(OutlookTest, RefusedValuesAndItemTypes) {
  TComPtr<IDispatch> ns = LogOn();
  TComPtr<IDispatch> items = Items(Calendar(ns.Get()).Get());
  TComPtr<IDispatch> a = Obj(items.Get(), "Add", {olAppointmentItem});
  // Out-of-range enums and dates are refused at the property put, so the item never holds them.
  EXPECT_EQ(CodeOf([&] { DispPut(a.Get(), "BusyStatus", 4); }), E_INVALIDARG);
  EXPECT_EQ(CodeOf([&] { DispPut(a.Get(), "Sensitivity", -1); }), E_INVALIDARG);
  EXPECT_EQ(CodeOf([&] { DispPut(a.Get(), "Start", TOleVariant::Date(-700000.0)); }), E_INVALIDARG);
  EXPECT_EQ(CodeOf([&] { DispPut(a.Get(), "End", TOleVariant::Date(3000000.0)); }), E_INVALIDARG);
  // A string is not converted to a date, and EntryID has no setter, so putting it reports a
  // missing member.
  EXPECT_EQ(CodeOf([&] { DispPut(a.Get(), "Start", "tomorrow"); }), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(CodeOf([&] { DispPut(a.Get(), "EntryID", "x"); }), DISP_E_MEMBERNOTFOUND);
  DispPut(a.Get(), "Start", TOleVariant::Date(At(2024, 3, 4, 12)));
  DispPut(a.Get(), "End", TOleVariant::Date(At(2024, 3, 4, 11)));
  // Start and End are each valid alone; the check that End is not before Start waits for Save.
  EXPECT_EQ(CodeOf([&] { DispCall(a.Get(), "Save"); }), E_INVALIDARG);
  // Item type 0 is mail, which a calendar folder does not accept, and the Inbox accepts no
  // appointment; the refused Add leaves its Count at 0.
  EXPECT_EQ(CodeOf([&] { Obj(items.Get(), "Add", {0}); }), OL_E_NOSUPPORT);
  TComPtr<IDispatch> inbox = Obj(ns.Get(), "GetDefaultFolder", {olFolderInbox});
  EXPECT_EQ(CodeOf([&] { Obj(Items(inbox.Get()).Get(), "Add", {olAppointmentItem}); }), OL_E_NOSUPPORT);
  EXPECT_EQ(DispGet(Items(inbox.Get()).Get(), "Count").AsInteger(), 0);
}

TEST_F(OutlookTest, SortAndRestrictOnTheSourcesFilterTexts) {
  TComPtr<IDispatch> ns = LogOn();
  TComPtr<IDispatch> calendar = Calendar(ns.Get());
  AddSaved(calendar.Get(), "late", At(2024, 3, 5, 15), At(2024, 3, 5, 16));
  AddSaved(calendar.Get(), "early", At(2024, 3, 4, 8), At(2024, 3, 4, 9));
  AddSaved(calendar.Get(), "before", At(2024, 3, 1, 8), At(2024, 3, 4, 0));
  AddSaved(calendar.Get(), "noon", At(2024, 3, 4, 12), At(2024, 3, 4, 13));

  TComPtr<IDispatch> items = Items(calendar.Get());
  DispCall(items.Get(), "Sort", {"[Start]"});
  EXPECT_EQ(Subjects(items.Get()), (std::vector<std::string>{"before", "early", "noon", "late"}));
  DispCall(items.Get(), "Sort", {"[Start]", true});
  EXPECT_EQ(Subjects(items.Get()), (std::vector<std::string>{"late", "noon", "early", "before"}));
  // The ascending sort is restored so the Restrict results below come out in start order.
  DispCall(items.Get(), "Sort", {"[Start]"});
  EXPECT_EQ(CodeOf([&] { DispCall(items.Get(), "Sort", {"[Subject]"}); }), E_INVALIDARG);

  // The texts are the source's: DateTimeToStr, so midnight has no time part.
  auto restrict = [&](TDateTime From, TDateTime To) {
    // The filter keeps items that overlap the window: End strictly after From and Start strictly
    // before To.
    std::string filter =
        "[End] > \"" + DateTimeToStr(From) + "\" and [Start] < \"" + DateTimeToStr(To) + "\"";
    return Subjects(Obj(items.Get(), "Restrict", {filter}).Get());
  };
  // For 3/4 to 3/5, "before" ends exactly at 3/4 midnight, which is not strictly after From, so it
  // drops out. "late" starts at 3/5 15:00, not before 3/5 midnight, so it drops out too, leaving
  // early and noon.
  EXPECT_EQ(restrict(At(2024, 3, 4), At(2024, 3, 5)), (std::vector<std::string>{"early", "noon"}));
  // With From at 8:30 "early" still counts, since it ends at 9:00, and the To of 3/6 lets "late"
  // in.
  EXPECT_EQ(restrict(At(2024, 3, 4, 8, 30), At(2024, 3, 6)),
            (std::vector<std::string>{"early", "noon", "late"}));
  EXPECT_EQ(restrict(At(2024, 3, 6), At(2024, 3, 7)), (std::vector<std::string>{}));
  // The same texts under another locale, written the way it writes them.
  TFormatSettings de;
  // With '.' as the separator and day first, DateTimeToStr writes 4 March as 04.03.2024, and
  // Restrict reads that form.
  de.DateSeparator = '.';
  de.ShortDateFormat = "dd/MM/yyyy";
  de.LongTimeFormat = "HH:mm:ss";
  SetFormatSettings(de);
  EXPECT_EQ(restrict(At(2024, 3, 4), At(2024, 3, 5)), (std::vector<std::string>{"early", "noon"}));
  // Under this locale the text in the earlier form is refused, so Restrict parses dates with the
  // current format settings.
  EXPECT_EQ(
      CodeOf([&] { Obj(items.Get(), "Restrict", {"[End] > \"3/4/2024\" and [Start] < \"3/5/2024\""}); }),
      E_INVALIDARG);
}

TEST_F(OutlookTest, RestrictRefusesEveryOtherText) {
  TComPtr<IDispatch> items = Items(Calendar(LogOn().Get()).Get());
  // Each text breaks one rule: the date form (leading zeros, ISO order, day 32, midnight with a
  // time, a time without seconds), the joiner (or, a missing or glued and), the field, the quotes,
  // the operator, the brackets or trailing text.
  const char* refused[] = {
      "",
      "[End] > \"3/4/2024 12:00:00 AM\"",  // midnight is written without a time
      "[End] > \"3/4/2024 9:00 AM\"",      // the long time has seconds
      "[End] > \"03/04/2024\"",
      "[End] > \"2024-03-04\"",
      "[End] > \"3/32/2024\"",
      "[End] > \"3/4/2024\" or [Start] < \"3/5/2024\"",
      "[End] > \"3/4/2024\" and",
      "[End] > \"3/4/2024\"and [Start] < \"3/5/2024\"",
      "[End] > \"3/4/2024\" [Start] < \"3/5/2024\"",
      "[Subject] = \"3/4/2024\"",
      "[End] > '3/4/2024'",
      "[End] >> \"3/4/2024\"",
      "[End] > \"3/4/2024",
      "[End > \"3/4/2024\"",
      "([End] > \"3/4/2024\")",
      "[End] > \"3/4/2024\" garbage",
  };
  for (const char* text : refused)
    EXPECT_EQ(CodeOf([&] { Obj(items.Get(), "Restrict", {std::string(text)}); }), E_INVALIDARG) << text;
  // What the grammar takes besides: other comparisons and letter cases, and blanks.
  EXPECT_EQ(CodeOf([&] {
              // Lowercase and uppercase field names, AND in capitals, >= and <>, extra blanks and
              // a PM time with seconds are all accepted.
              Obj(items.Get(), "Restrict",
                  {"  [start] >= \"3/4/2024\"  AND  [END] <> \"3/4/2024 9:30:15 PM\" "});
            }),
            S_OK);
}

// A daily 9:30 to 9:45 Standup from 1 January with no end and one excluded day, 6 March, plus an
// unknown X- line. Also a weekly all-day Planning of three Mondays from 26 February.
const char* const RecurringCalendar =
    "BEGIN:VCALENDAR\r\nPRODID:-//Another program//EN\r\nVERSION:2.0\r\n"
    "BEGIN:VEVENT\r\nUID:daily-standup\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:Standup\r\n"
    "DTSTART:20240101T093000\r\nDTEND:20240101T094500\r\nRRULE:FREQ=DAILY\r\n"
    "EXDATE:20240306T093000\r\nX-OTHER-PROGRAM:kept\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:three-mondays\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:Planning\r\n"
    "DTSTART;VALUE=DATE:20240226\r\nDTEND;VALUE=DATE:20240227\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\nEND:VEVENT\r\n"
    "END:VCALENDAR\r\n";

TEST_F(OutlookTest, RecurringSeriesExpandWithinTheWindowWithEntryIDsOfTheirOwn) {
  // The file is written before logon, so the first read of Items parses it.
  WriteFile(CalendarFile(Dir, Store + "\\Calendar"), RecurringCalendar);
  TComPtr<IDispatch> ns = LogOn();
  TComPtr<IDispatch> items = Items(Calendar(ns.Get()).Get());
  DispCall(items.Get(), "Sort", {"[Start]"});
  // With IncludeRecurrences on, Restrict expands each series into its occurrences inside the
  // window.
  DispPut(items.Get(), "IncludeRecurrences", true);
  // An endless daily rule over one week: six occurrences (one is excluded), and one Monday.
  TComPtr<IDispatch> week =
      Obj(items.Get(), "Restrict", {"[End] > \"3/4/2024\" and [Start] < \"3/11/2024\""});
  DispCall(week.Get(), "Sort", {"[Start]"});
  std::vector<std::string> starts;
  std::set<std::string> ids;
  for (int i = 1; i <= DispGet(week.Get(), "Count").AsInteger(); ++i) {
    TComPtr<IDispatch> occ = Obj(week.Get(), "Item", {i});
    starts.push_back(DispGet(occ.Get(), "Subject").AsString() + " " +
                     DateTimeToStr(DispGet(occ.Get(), "Start").AsDate()));
    if (DispGet(occ.Get(), "Subject").AsString() == "Standup")
      ids.insert(DispGet(occ.Get(), "EntryID").AsString());
  }
  // The Mondays are 2/26, 3/4 and 3/11. 3/11 starts at midnight, not before the window's end, so
  // only 3/4 is kept, shown without a time. Standup covers 3/4 to 3/10 with 3/6 excluded, which
  // makes six.
  EXPECT_EQ(starts, (std::vector<std::string>{"Planning 3/4/2024", "Standup 3/4/2024 9:30:00 AM",
                                              "Standup 3/5/2024 9:30:00 AM", "Standup 3/7/2024 9:30:00 AM",
                                              "Standup 3/8/2024 9:30:00 AM", "Standup 3/9/2024 9:30:00 AM",
                                              "Standup 3/10/2024 9:30:00 AM"}));
  // Six distinct ids for six Standups means each occurrence has an EntryID of its own.
  ASSERT_EQ(ids.size(), 6u);
  // Each EntryID finds its occurrence; the series' own finds the series.
  const TOleVariant storeID = DispGet(Calendar(ns.Get()).Get(), "StoreID");
  // The set's first id, in string order, is expected to be the 3/4 occurrence, and GetItemFromID
  // returns that occurrence rather than its series.
  TComPtr<IDispatch> occurrence = Obj(ns.Get(), "GetItemFromID", {*ids.begin(), storeID});
  EXPECT_EQ(DispGet(occurrence.Get(), "Start").AsDate(), At(2024, 3, 4, 9, 30));
  DispPut(items.Get(), "IncludeRecurrences", false);
  TComPtr<IDispatch> series =
      Obj(ns.Get(), "GetItemFromID", {DispGet(Obj(items.Get(), "Item", {1}).Get(), "EntryID"), storeID});
  EXPECT_EQ(DispGet(series.Get(), "Start").AsDate(), At(2024, 1, 1, 9, 30));
  DispPut(items.Get(), "IncludeRecurrences", true);
  // Past the COUNT nothing more; without IncludeRecurrences each series shows once if it matches.
  EXPECT_EQ(
      Subjects(Obj(items.Get(), "Restrict", {"[End] > \"3/12/2024\" and [Start] < \"3/13/2024\""}).Get()),
      (std::vector<std::string>{"Standup"}));
  DispPut(items.Get(), "IncludeRecurrences", false);
  // Without expansion each series appears once, in start order, when its own first occurrence
  // overlaps the window.
  EXPECT_EQ(
      Subjects(Obj(items.Get(), "Restrict", {"[End] > \"1/1/2024\" and [Start] < \"3/13/2024\""}).Get()),
      (std::vector<std::string>{"Standup", "Planning"}));
  // An unbounded window does not expand an endless rule.
  DispPut(items.Get(), "IncludeRecurrences", true);
  // Without a [Start] bound the endless daily rule is not expanded, and each series appears once.
  EXPECT_EQ(Subjects(Obj(items.Get(), "Restrict", {"[End] > \"1/1/2024\""}).Get()),
            (std::vector<std::string>{"Standup", "Planning"}));
  // A window of many years stops at the limit.
  TComPtr<IDispatch> ages = Obj(items.Get(), "Restrict", {"[End] > \"1/1/2024\" and [Start] < \"1/1/9999\""});
  // The daily series is cut at MaxOccurrences occurrences, and the weekly series adds its three.
  EXPECT_EQ(DispGet(ages.Get(), "Count").AsInteger(), TStoreSet::MaxOccurrences + 3);
}

TEST_F(OutlookTest, EventsReachASecondClientThroughTheMessageLoop) {
  TComPtr<IDispatch> writer = LogOn();
  TComPtr<IDispatch> reader = LogOn();
  TComPtr<IDispatch> readerItems = Items(Calendar(reader.Get()).Get());
  std::vector<std::string> log, own;
  // Listen connects a sink that appends each item event to the vector, as "add", "change" or
  // "remove" followed by the subject.
  Listen(readerItems.Get(), log);
  TComPtr<IDispatch> writerItems = Items(Calendar(writer.Get()).Get());
  Listen(writerItems.Get(), own);

  TComPtr<IDispatch> a =
      AddSaved(Calendar(writer.Get()).Get(), "Lunch", At(2024, 3, 4, 12), At(2024, 3, 4, 13));
  EXPECT_TRUE(log.empty());  // not inside the writer's Save
  // Events are queued and delivered only when the host's message loop runs.
  HostProcessMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"add Lunch"}));
  EXPECT_EQ(own, log);  // the writer's own collection hears it too
  // The change watch sees the server's own write and finds nothing new in it.
  HeadlessHost()->Advance(OutlookPollInterval + 1);
  HostProcessMessages();
  // The server's own write does not produce a second "add" when the poll sees it.
  EXPECT_EQ(log, (std::vector<std::string>{"add Lunch"}));

  DispPut(a.Get(), "Subject", "Long lunch");
  DispCall(a.Get(), "Save");
  // Three changes before the loop runs still arrive in order, each once.
  DispCall(a.Get(), "Delete");
  // A sink that connects after the change does not hear of it.
  std::vector<std::string> late;
  // This sink connects after the changes are queued and receives none of them, so queued events go
  // only to sinks already connected.
  Listen(Items(Calendar(reader.Get()).Get()).Get(), late);
  HostProcessMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"add Lunch", "change Long lunch", "remove"}));
  EXPECT_TRUE(late.empty());
  // A logged-off client hears nothing.
  DispCall(reader.Get(), "Logoff");
  AddSaved(Calendar(writer.Get()).Get(), "Tea", At(2024, 3, 4, 16), At(2024, 3, 4, 17));
  HostProcessMessages();
  // The log stays at three entries: after Logoff the reader's sink gets nothing.
  EXPECT_EQ(log.size(), 3u);
}

TEST_F(OutlookTest, EventsFollowAnotherProgramsEditsOfTheFile) {
  TComPtr<IDispatch> ns = LogOn();
  TComPtr<IDispatch> calendar = Calendar(ns.Get());
  AddSaved(calendar.Get(), "Mine", At(2024, 3, 4, 8), At(2024, 3, 4, 9));
  std::vector<std::string> log;
  Listen(Items(calendar.Get()).Get(), log);
  HostProcessMessages();
  std::string file = CalendarFile(Dir, Store + "\\Calendar");
  std::string mine = ReadFile(file);

  auto withEvent = [&](const std::string& Text, const std::string& Event) {
    // withEvent inserts the event text before the last END:VCALENDAR, keeping everything else as
    // written.
    std::size_t end = Text.rfind("END:VCALENDAR");
    return Text.substr(0, end) + Event + Text.substr(end);
  };
  const std::string theirs =
      "BEGIN:VEVENT\r\nUID:their-1\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:Theirs\r\n"
      "DTSTART:20240304T140000\r\nDTEND:20240304T150000\r\nEND:VEVENT\r\n";
  // The file is changed behind the server's back; only the poll can notice.
  WriteFile(file, withEvent(mine, theirs));
  HostProcessMessages();
  EXPECT_TRUE(log.empty());  // seen at the next poll
  HeadlessHost()->Advance(OutlookPollInterval + 1);
  HostProcessMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"add Theirs"}));

  std::string renamed = theirs;
  // 6 is the length of "Theirs".
  renamed.replace(renamed.find("Theirs"), 6, "Renamed");
  WriteFile(file, withEvent(mine, renamed));
  HeadlessHost()->Advance(OutlookPollInterval + 1);
  HostProcessMessages();
  // Writing back the file without their event makes the next poll report its removal, with no
  // subject.
  WriteFile(file, mine);
  HeadlessHost()->Advance(OutlookPollInterval + 1);
  HostProcessMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"add Theirs", "change Renamed", "remove"}));

  // A save made after another program's edit keeps that edit.
  WriteFile(file, withEvent(mine, theirs));
  // No poll runs between the write and this save, yet the result keeps Theirs, so a save reads the
  // file again before writing it.
  AddSaved(calendar.Get(), "Second", At(2024, 3, 4, 10), At(2024, 3, 4, 11));
  TComPtr<IDispatch> all = Items(calendar.Get());
  DispCall(all.Get(), "Sort", {"[Start]"});
  // Sorted by start: Mine at 8, Second at 10, Theirs at 14.
  EXPECT_EQ(Subjects(all.Get()), (std::vector<std::string>{"Mine", "Second", "Theirs"}));
}

TEST_F(OutlookTest, AMalformedCalendarIsAClearErrorAndStaysUntouched) {
  std::string file = CalendarFile(Dir, Store + "\\Calendar");
  // (An event without UID, or with a start that cannot be read, is no reason: see the tolerant
  // reading of other programs' files.)
  const char* texts[] = {
      "this is not a calendar\r\n",
      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Jane Doe\r\nEND:VCARD\r\n",
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:x\r\nDTSTART:20240304T090000\r\n",
  };
  for (const char* text : texts) {
    WriteFile(file, text);
    TComPtr<IDispatch> ns = LogOn();
    TComPtr<IDispatch> calendar = Calendar(ns.Get());
    std::string msg;
    // The error comes when Items reads the file, not at logon, and its message names the file's
    // path.
    EXPECT_EQ(CodeOf([&] { Items(calendar.Get()); }, &msg), OL_E_CORRUPTDATA) << text;
    EXPECT_NE(msg.find(file), std::string::npos) << msg;
    DispCall(ns.Get(), "Logoff");
    // The unreadable file is left byte for byte as it was.
    EXPECT_EQ(ReadFile(file), text);
  }
}

TEST_F(OutlookTest, ACalendarThatTurnsMalformedRefusesSavesUntilMended) {
  TComPtr<IDispatch> ns = LogOn();
  TComPtr<IDispatch> calendar = Calendar(ns.Get());
  TComPtr<IDispatch> a = AddSaved(calendar.Get(), "Kept", At(2024, 3, 4, 8), At(2024, 3, 4, 9));
  std::vector<std::string> log;
  Listen(Items(calendar.Get()).Get(), log);
  std::string file = CalendarFile(Dir, Store + "\\Calendar");
  std::string good = ReadFile(file);
  // The poll sees the now unreadable file but reports no events for it.
  WriteFile(file, "BEGIN:VCALENDAR\r\ngarbage");
  HeadlessHost()->Advance(OutlookPollInterval + 1);
  HostProcessMessages();
  EXPECT_TRUE(log.empty());
  DispPut(a.Get(), "Subject", "Changed");
  // Save and Delete both refuse with OL_E_CORRUPTDATA and leave the broken file as it is.
  EXPECT_EQ(CodeOf([&] { DispCall(a.Get(), "Save"); }), OL_E_CORRUPTDATA);
  EXPECT_EQ(CodeOf([&] { DispCall(a.Get(), "Delete"); }), OL_E_CORRUPTDATA);
  EXPECT_EQ(ReadFile(file), "BEGIN:VCALENDAR\r\ngarbage");
  WriteFile(file, good);
  // Once the good text is back, the same item saves without a poll, keeping the subject set while
  // the file was broken.
  DispCall(a.Get(), "Save");
  EXPECT_EQ(Subjects(Items(calendar.Get()).Get()), (std::vector<std::string>{"Changed"}));
}

}  // namespace
}  // namespace gvtest
