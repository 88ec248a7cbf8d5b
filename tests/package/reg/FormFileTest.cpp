// Every published class of the package is read from a form file and written back the same.
#include <gtest/gtest.h>

#include "GVDBSrc.h"
#include "GVDay.h"
#include "GVMonth.h"
#include "GVOutSrc.h"
#include "GVTmline.h"
#include "GVYear.h"
#include "GVTestBase.h"
#include "classes/Streaming.h"
#include "rtl/Lifetime.h"

using namespace vcl;

namespace {

// Takes the base fixture alone, not RegTest, so these round trips run with no design package
// loaded and no inspector built.
class FormFile : public gvtest::TGVTest {};

// Each text is what the writer gives back for it: anything a property lost on the way, or
// wrote differently from how it reads, shows as a difference.
TEST_F(FormFile, EveryPublishedClassRoundTrips) {
  // The print font as the planners store it by default.
  const std::string PrintFont =
      "    PrintFont.Charset = DEFAULT_CHARSET\n"
      "    PrintFont.Color = clWindowText\n"
      "    PrintFont.Height = -11\n"
      "    PrintFont.Name = 'MS Sans Serif'\n"
      "    PrintFont.Style = []\n";
  // Each text must already be in the writer's own form, because output is compared with input
  // character for character: two spaces per level, properties in write order, collections as <...>
  // blocks of item ... end, and an empty collection as <>. The planner texts splice PrintFont in
  // right after Top, so the writer must put the print font there. The timeline text has no print
  // font lines, so its writer must write none. Adjacent literals join at compile time, and each +
  // works because PrintFont is a std::string.
  const std::string texts[] = {
      "object Form1: TComponent\n"
      "  object PlannerSource1: TGVPlannerSource\n"
      "    ReadOnly = True\n"
      "  end\n"
      "end\n",
      "object Form1: TComponent\n"
      "  object DBSource1: TGVDBSource\n"
      "    Active = False\n"
      "    FieldMappings.KeyField = 'Id'\n"
      "    FieldMappings.TitleField = 'Title'\n"
      "    ResourceFields.IDField = 'RoomId'\n"
      "  end\n"
      "end\n",
      "object Form1: TComponent\n"
      "  object OutlookSource1: TGVOutlookSource\n"
      "    Active = False\n"
      "    LogonPrompt = True\n"
      "    Profile = 'Work'\n"
      "    Calendars = <\n"
      "      item\n"
      "        DefaultCalendar = False\n"
      "        FolderPath = 'Mailbox\\Calendar'\n"
      "        ResourceName = 'Me'\n"
      "      end\n"
      "      item\n"
      "        DefaultCalendar = False\n"
      "        FolderPath = 'Public\\Team'\n"
      "      end>\n"
      "    RefreshOnDelete = False\n"
      "  end\n"
      "end\n",
      "object Form1: TComponent\n"
      "  object DayPlanner1: TGVDayPlanner\n"
      "    Left = 8\n"
      "    Top = 16\n" +
          PrintFont +
          "    Resources = <\n"
          "      item\n"
          "        Name = 'Ann'\n"
          "      end>\n"
          "    ViewMode = vmDays\n"
          "    DayCount = 3\n"
          "    Date = 45355.375\n"
          "    ActiveDayStart = 0.33333333333333331\n"
          "    ActiveDayEnd = 0.70833333333333326\n"
          "    ShowActiveTimeOnly = True\n"
          "  end\n"
          "end\n",
      "object Form1: TComponent\n"
      "  object MonthPlanner1: TGVMonthPlanner\n"
      "    Left = 24\n"
      "    Top = 40\n" +
          PrintFont +
          "    Resources = <\n"
          "      item\n"
          "        Name = 'Bob'\n"
          "      end>\n"
          "    Month = 7\n"
          "    Year = 2024\n"
          "  end\n"
          "end\n",
      "object Form1: TComponent\n"
      "  object YearPlanner1: TGVYearPlanner\n"
      "    Left = 0\n"
      "    Top = 0\n" +
          PrintFont +
          "    Resources = <>\n"
          "    Year = 2025\n"
          "    FirstMonth = 4\n"
          "  end\n"
          "end\n",
      "object Form1: TComponent\n"
      "  object TimelinePlanner1: TGVTimelinePlanner\n"
      "    Left = 0\n"
      "    Top = 0\n"
      "    ColCount = 12\n"
      "    Resources = <\n"
      "      item\n"
      "        Name = 'Cy'\n"
      "      end>\n"
      "    StartTime = 45355.375\n"
      "  end\n"
      "end\n",
  };
  for (const std::string& text : texts) {
    // TOwned frees the read form at the end of each pass, also when an assertion leaves the loop
    // early.
    TOwned<TComponent> form(ReadComponentText(text));
    // A text that fails to read stops the test at once and prints that text, since there would be
    // nothing to write back.
    ASSERT_TRUE(form) << text;
    // The whole output is compared, so a single changed space or line break also fails, and the
    // failure message shows both texts.
    EXPECT_EQ(WriteComponentText(form.Get()), text);
  }
}

}  // namespace
