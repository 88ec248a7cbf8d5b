// The calendar files as other programs leave them: unreadable, untitled, odd, linked, or
// written by another process at the same time as the server.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <libical/ical.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "OutlookFixture.h"
#include "controls/Host.h"

using namespace vcl;
using namespace gvoutlook;

namespace gvtest {
namespace {

namespace fs = std::filesystem;

TDateTime At(Word Y, Word M, Word D, Word H = 0, Word N = 0) { return EncodeDateTime(Y, M, D, H, N, 0, 0); }

// Lets the server's change watch see what another program did to the files.
void Poll() {
  HeadlessHost()->Advance(OutlookPollInterval + 1);
  HostProcessMessages();
}

const char* const Header = "BEGIN:VCALENDAR\r\nPRODID:-//Another program//EN\r\nVERSION:2.0\r\n";
const char* const Footer = "END:VCALENDAR\r\n";

// A calendar file that is there but cannot be read is an error naming it, never an empty
// calendar, and no save goes into it.
TEST_F(OutlookTest, AnUnreadableCalendarIsAnErrorAndTakesNoSave) {
  std::string file = CalendarFile(Dir, Store + "\\Calendar");
  struct Case {
    const char* Name;
    std::function<void()> Make, Undo;
  };
  std::vector<Case> cases = {
      {"a folder in its place", [&] { fs::remove(file), fs::create_directory(file); },
       [&] { fs::remove(file); }},
  };
  // Permissions do not hold for the superuser.
  if (geteuid() != 0)
    cases.push_back({"no permission", [&] { chmod(file.c_str(), 0); }, [&] { chmod(file.c_str(), 0644), fs::remove(file); }});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TComPtr<IDispatch> ns = LogOn();
    TComPtr<IDispatch> calendar = Calendar(ns.Get());
    TComPtr<IDispatch> kept = AddSaved(calendar.Get(), "Kept", At(2024, 3, 4, 8), At(2024, 3, 4, 9));
    c.Make();
    Poll();
    std::string msg;
    EXPECT_EQ(CodeOf([&] { Items(calendar.Get()); }, &msg), OL_E_CORRUPTDATA);
    EXPECT_NE(msg.find(file), std::string::npos) << msg;
    TComPtr<IDispatch> fresh = Calendar(LogOn().Get());
    EXPECT_EQ(CodeOf([&] { Items(fresh.Get()); }), OL_E_CORRUPTDATA);
    DispPut(kept.Get(), "Subject", "Changed");
    EXPECT_EQ(CodeOf([&] { DispCall(kept.Get(), "Save"); }, &msg), OL_E_CORRUPTDATA);
    EXPECT_NE(msg.find(file), std::string::npos) << msg;
    c.Undo();
    Poll();
    EXPECT_FALSE(fs::exists(file));
    // Only a missing file is an empty calendar.
    EXPECT_EQ(DispGet(Items(calendar.Get()).Get(), "Count").AsInteger(), 0);
    DispCall(ns.Get(), "Logoff");
  }
}

// An appointment without a title is saved and read back; so is another program's untitled
// event, which writes an empty SUMMARY (or DESCRIPTION).
TEST_F(OutlookTest, UntitledAppointmentsAreSavedAndRead) {
  TComPtr<IDispatch> ns = LogOn();
  TComPtr<IDispatch> calendar = Calendar(ns.Get());
  TComPtr<IDispatch> a = AddSaved(calendar.Get(), "", At(2024, 3, 4, 8), At(2024, 3, 4, 9));
  EXPECT_EQ(Subjects(Items(calendar.Get()).Get()), (std::vector<std::string>{""}));
  std::string file = CalendarFile(Dir, Store + "\\Calendar");
  WriteFile(file, ReadFile(file).substr(0, ReadFile(file).rfind("END:VCALENDAR")) +
                      "BEGIN:VEVENT\r\nUID:theirs\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:\r\n"
                      "DESCRIPTION:\r\nDTSTART:20240304T100000\r\nDTEND:20240304T110000\r\nEND:VEVENT\r\n" +
                      Footer);
  Poll();
  TComPtr<IDispatch> other = LogOn();
  TComPtr<IDispatch> items = Items(Calendar(other.Get()).Get());
  DispCall(items.Get(), "Sort", {"[Start]"});
  EXPECT_EQ(Subjects(items.Get()), (std::vector<std::string>{"", ""}));
  TComPtr<IDispatch> theirs = Obj(items.Get(), "Item", {2});
  EXPECT_EQ(DispGet(theirs.Get(), "Start").AsDate(), At(2024, 3, 4, 10));
  DispPut(theirs.Get(), "BusyStatus", 0);
  DispCall(theirs.Get(), "Save");
  DispPut(a.Get(), "Subject", "Titled");
  DispCall(a.Get(), "Save");
  std::string text = ReadFile(file);
  EXPECT_EQ(text.find("X-LIC-ERROR"), std::string::npos) << text;
  TComPtr<IDispatch> third = Items(Calendar(LogOn().Get()).Get());
  DispCall(third.Get(), "Sort", {"[Start]"});
  EXPECT_EQ(Subjects(third.Get()), (std::vector<std::string>{"Titled", ""}));
  EXPECT_EQ(DispGet(Obj(third.Get(), "Item", {2}).Get(), "BusyStatus").AsInteger(), 0);
}

// A file the store reads but could not read back after a change takes no save: the save
// fails naming the file, which stays as it was.
TEST_F(OutlookTest, ASaveNeverWritesAFileTheStoreCannotRead) {
  std::string file = CalendarFile(Dir, Store + "\\Calendar");
  const std::string text =
      "BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:x\nDTSTART:20240304T090000\nEND:\nEND:VEVENT\nEND:VCALENDAR\n";
  WriteFile(file, text);
  TComPtr<IDispatch> ns = LogOn();
  TComPtr<IDispatch> calendar = Calendar(ns.Get());
  TComPtr<IDispatch> items = Items(calendar.Get());
  ASSERT_EQ(DispGet(items.Get(), "Count").AsInteger(), 1);
  TComPtr<IDispatch> x = Obj(items.Get(), "Item", {1});
  DispPut(x.Get(), "Subject", "Renamed");
  std::string msg;
  HRESULT code = CodeOf([&] { DispCall(x.Get(), "Save"); }, &msg);
  if (code == S_OK) {
    // Saved: then the store reads what it wrote.
    TComPtr<IDispatch> again = Items(Calendar(LogOn().Get()).Get());
    EXPECT_EQ(Subjects(again.Get()), (std::vector<std::string>{"Renamed"}));
  } else {
    EXPECT_EQ(code, OL_E_CORRUPTDATA);
    EXPECT_NE(msg.find(file), std::string::npos) << msg;
    EXPECT_EQ(ReadFile(file), text);
  }
  EXPECT_EQ(CodeOf([&] { AddSaved(calendar.Get(), "New", At(2024, 3, 5, 9), At(2024, 3, 5, 10)); }),
            code == S_OK ? S_OK : OL_E_CORRUPTDATA);
  EXPECT_EQ(CodeOf([&] { Items(Calendar(LogOn().Get()).Get()); }), S_OK);
}

// A calendar file that is a link stays one: a save replaces the file it points to; a link to
// nothing takes no save.
TEST_F(OutlookTest, ASaveKeepsALinkedCalendarLinked) {
  std::string file = CalendarFile(Dir, Store + "\\Calendar");
  fs::create_directory(Dir + "/shared");
  std::string target = Dir + "/shared/team.ics";
  fs::rename(file, target);
  fs::create_symlink(target, file);
  TComPtr<IDispatch> ns = LogOn();
  TComPtr<IDispatch> calendar = Calendar(ns.Get());
  TComPtr<IDispatch> a = AddSaved(calendar.Get(), "Linked", At(2024, 3, 4, 8), At(2024, 3, 4, 9));
  DispPut(a.Get(), "Subject", "Linked twice");
  DispCall(a.Get(), "Save");
  EXPECT_TRUE(fs::is_symlink(file));
  EXPECT_NE(ReadFile(target).find("SUMMARY:Linked twice"), std::string::npos);
  for (const auto& e : fs::directory_iterator(Dir + "/shared"))
    EXPECT_EQ(e.path().filename(), "team.ics");  // no temporary file left behind

  fs::remove(target);
  Poll();
  std::string msg;
  EXPECT_EQ(CodeOf([&] { AddSaved(calendar.Get(), "Lost", At(2024, 3, 4, 8), At(2024, 3, 4, 9)); }, &msg),
            OL_E_CORRUPTDATA);
  EXPECT_NE(msg.find(file), std::string::npos) << msg;
  EXPECT_TRUE(fs::is_symlink(file));
  EXPECT_FALSE(fs::exists(target));
}

// Another program that saves under the calendar file's lock (flock, as the README tells): it
// opens and locks the file, checks the path still names the file it locked, reads it, puts one
// event in and renames a new file over it. Runs in a child process, with no allocation after
// the fork, until Stop closes; writes the number of its saves to Done.
[[noreturn]] void LockingWriter(const char* Path, const char* Temp, int Stop, int Done) {
  static char text[1 << 22], out[(1 << 22) + 512];
  int saves = 0;
  for (;;) {
    pollfd p{Stop, POLLIN, 0};
    if (poll(&p, 1, 0) > 0) break;
    int fd = -1;
    for (;;) {
      fd = open(Path, O_RDONLY);
      if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(2);
      struct stat held, now;
      if (fstat(fd, &held) == 0 && stat(Path, &now) == 0 && held.st_ino == now.st_ino) break;
      close(fd);
    }
    ssize_t n = 0, r;
    while ((r = read(fd, text + n, sizeof text - 1 - static_cast<std::size_t>(n))) > 0) n += r;
    text[n] = 0;
    char* end = std::strstr(text, "END:VCALENDAR");
    if (!end) _exit(3);
    int head = static_cast<int>(end - text);
    int len = std::snprintf(out, sizeof out,
                            "%.*sBEGIN:VEVENT\r\nUID:child-%d\r\nDTSTAMP:20240101T000000Z\r\n"
                            "SUMMARY:child %d\r\nDTSTART:20240305T090000\r\nDTEND:20240305T093000\r\n"
                            "END:VEVENT\r\n%s",
                            head, text, saves, saves, end);
    int tfd = open(Temp, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (tfd < 0 || write(tfd, out, static_cast<std::size_t>(len)) != len || close(tfd) != 0) _exit(4);
    if (rename(Temp, Path) != 0) _exit(5);
    close(fd);
    ++saves;
    usleep(500);
  }
  if (write(Done, &saves, sizeof saves) != static_cast<ssize_t>(sizeof saves)) _exit(6);
  _exit(0);
}

// The server and another program saving into one calendar at the same time lose nothing.
TEST_F(OutlookTest, TwoProgramsSavingIntoOneCalendarLoseNothing) {
  std::string file = CalendarFile(Dir, Store + "\\Calendar");
  std::string temp = Dir + "/child.tmp";
  TComPtr<IDispatch> ns = LogOn();
  TComPtr<IDispatch> calendar = Calendar(ns.Get());
  int stop[2], done[2];
  ASSERT_EQ(pipe(stop), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(stop[1]);
    close(done[0]);
    LockingWriter(file.c_str(), temp.c_str(), stop[0], done[1]);
  }
  close(stop[0]);
  close(done[1]);
  int mine = 0;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::chrono::steady_clock::now() < until) {
    AddSaved(calendar.Get(), "server " + std::to_string(mine), At(2024, 3, 4, 8), At(2024, 3, 4, 9));
    ++mine;
  }
  close(stop[1]);
  int theirs = -1, status = 0;
  EXPECT_EQ(read(done[0], &theirs, sizeof theirs), static_cast<ssize_t>(sizeof theirs));
  close(done[0]);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_GT(theirs, 10);

  icalcomponent* root = icalparser_parse_string(ReadFile(file).c_str());
  ASSERT_TRUE(root);
  int server = 0, other = 0;
  for (icalcomponent* e = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT); e;
       e = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT))
    ++(std::string(icalcomponent_get_summary(e)).rfind("server", 0) == 0 ? server : other);
  icalcomponent_free(root);
  EXPECT_EQ(server, mine);
  EXPECT_EQ(other, theirs);
  Poll();
  EXPECT_EQ(DispGet(Items(calendar.Get()).Get(), "Count").AsInteger(), mine + theirs);
}

}  // namespace
}  // namespace gvtest
