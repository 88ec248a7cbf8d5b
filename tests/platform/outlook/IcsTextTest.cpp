// The text model of a calendar file: which bytes each component has, and a change of some
// lines of one component that leaves the others byte for byte.
#include <gtest/gtest.h>

#include "outlook/IcsText.h"

using namespace gvoutlook;

namespace {

// "NAME begin-end" of each component a calendar holds, "?" after one without its END line.
std::vector<std::string> Children(const std::string& Text) {
  std::vector<std::string> out;
  for (const TIcsComponent& c : ScanIcs(Text).Children)
    out.push_back(c.Name + " " + std::to_string(c.Begin) + "-" + std::to_string(c.End) +
                  (c.Closed ? "" : "?"));
  return out;
}

TEST(IcsTextTest, ComponentsAreFoundAsReadersFindThem) {
  struct Case {
    const char* Name;
    std::string Text;
    std::vector<std::string> Children;
  };
  const Case cases[] = {
      {"names in any case, blanks after",
       "begin:vcalendar\nBEGIN:vevent \nEND:VEVENT\nend:vcalendar\n",
       {"VEVENT 16-41"}},
      {"a folded BEGIN line",
       "BEGIN:VCALENDAR\r\nBEGIN:VEV\r\n ENT\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
       {"VEVENT 17-46"}},
      {"an END of nothing open",
       "BEGIN:VCALENDAR\nEND:VTODO\nBEGIN:VEVENT\nEND:VEVENT\nEND:VCALENDAR\n",
       {"VEVENT 26-50"}},
      {"a nested component without END",
       "BEGIN:VCALENDAR\nBEGIN:VEVENT\nBEGIN:VALARM\nEND:VEVENT\nEND:VCALENDAR\n",
       {"VEVENT 16-53"}},
      {"an event cut off by its calendar's END",
       "BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:x\nEND:VCALENDAR\n",
       {"VEVENT 16-35?"}},
      {"an END of another name",
       "BEGIN:VCALENDAR\nBEGIN:VEVENT\nEND:VEVENTS\nEND:VEVENT\nEND:VCALENDAR\n",
       {"VEVENT 16-52"}},
      {"a value that reads like a line",
       "BEGIN:VCALENDAR\nBEGIN:VEVENT\nDESCRIPTION:x\n END:VEVENT\nEND:VEVENT\n",
       {"VEVENT 16-66"}},
      {"a calendar inside a calendar, bare events",
       "BEGIN:VEVENT\nEND:VEVENT\nBEGIN:VCALENDAR\nBEGIN:VCALENDAR\nBEGIN:VTODO\nEND:VTODO\nEND:"
       "VCALENDAR\nEND:"
       "VCALENDAR\n",
       {"VEVENT 0-24", "VTODO 56-78"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Children(c.Text), c.Children);
  }
}

TEST(IcsTextTest, AChangeOfSomeLinesKeepsEveryOtherByte) {
  for (const char* eol : {"\r\n", "\n"}) {
    SCOPED_TRACE(eol[0] == '\r' ? "CRLF" : "LF");
    auto lines = [&](std::initializer_list<const char*> Lines) {
      std::string text;
      for (const char* l : Lines) text += std::string(l) + eol;
      return text;
    };
    const std::string event =
        lines({"BEGIN:VEVENT", "SUMMARY:Old", "ATTENDEE;CN=\"A, B\":mailto:a@example.com", " continued",
               "summary:Twice", "BEGIN:VALARM", "SUMMARY:Alarm", "END:VALARM", "END:VEVENT"});
    TIcsComponentText unchanged(event);
    EXPECT_EQ(unchanged.Text(), event);

    TIcsComponentText ev(event);
    TIcsLine line;
    ASSERT_TRUE(ev.Get("ATTENDEE", line));
    EXPECT_EQ(line.Params, ";CN=\"A, B\"");
    EXPECT_EQ(line.Value, "mailto:a@example.comcontinued");
    // The first SUMMARY takes the new line, the second goes; the alarm's stays.
    ev.Set("SUMMARY", {"SUMMARY:New"});
    // A new property goes before the nested components, folded at 75 octets, never inside
    // a character.
    const std::string longText = "DESCRIPTION:" + std::string(62, 'x') + "\xC3\xA4" + std::string(80, 'y');
    ev.Set("DESCRIPTION", {longText});
    std::string folded = "DESCRIPTION:" + std::string(62, 'x') + eol + " \xC3\xA4" + std::string(72, 'y') +
                         eol + " " + std::string(8, 'y') + eol;
    // One more of a property goes after the last of them.
    ev.Add("ATTENDEE", "ATTENDEE:mailto:c@example.com");
    ev.Add("EXDATE", "EXDATE:20240304T090000");
    EXPECT_EQ(ev.Text(), lines({"BEGIN:VEVENT", "SUMMARY:New", "ATTENDEE;CN=\"A, B\":mailto:a@example.com",
                                " continued", "ATTENDEE:mailto:c@example.com"}) +
                             folded +
                             lines({"EXDATE:20240304T090000", "BEGIN:VALARM", "SUMMARY:Alarm", "END:VALARM",
                                    "END:VEVENT"}));
  }
  for (const char* text : {"plain", "a;b,c\\d", "two\nlines", ""}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(UnescapeIcsText(EscapeIcsText(text)), text);
  }
  EXPECT_EQ(UnescapeIcsText("a\\Nb\\,c\\;d\\\\"), "a\nb,c;d\\");
}

}  // namespace
