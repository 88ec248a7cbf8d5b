// The platform's date and time settings read from the C library's locales.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "rtl/CLocale.h"
#include "rtl/DateUtils.h"

using namespace vcl;

TEST(CLocale, StrftimePatternsBecomeFormats) {
  struct Case {
    const char* Pattern;
    const char* Format;
  } cases[] = {
      {"%m/%d/%y", "mm/dd/yy"},
      {"%d.%m.%Y", "dd\".\"mm\".\"yyyy"},
      {"%Y-%m-%d", "yyyy\"-\"mm\"-\"dd"},
      {"%e %B %Y", "d\" \"mmmm\" \"yyyy"},
      {"%-d/%-m/%Y", "d/m/yyyy"},
      {"%a %d %b", "ddd\" \"dd\" \"mmm"},
      {"%H:%M:%S", "hh:nn:ss"},
      {"%T", "hh:nn:ss"},
      {"%I:%M:%S %p", "hh:nn:ss\" \"ampm"},
      {"%r", "hh:nn:ss\" \"ampm"},
      {"%l:%M %P", "h:nn\" \"ampm"},
      // Text with letters that are directives of the format is quoted; "%" is kept as text.
      {"%Y년 %m월 %d일", "yyyy\"년 \"mm\"월 \"dd\"일\""},
      {"day %j of %Y, 100%%", "\"day  of \"yyyy\", 100%\""},
      {"%H:%M %Z", "hh:nn\" \""},
  };
  for (const Case& c : cases) EXPECT_EQ(StrftimeToFormat(c.Pattern), c.Format) << c.Pattern;
}

// Whether the formats read from a locale give the texts the locale itself gives.
struct Expected {
  const char* Locale;
  const char* ShortDate;
  const char* LongDate;
  const char* LongTime;
  const char* ShortTime;
  const char* Monday;
  const char* ShortMarch;
  const char* ITime;
  int FirstDayOfWeek;
};

void CheckLocale(const Expected& E) {
  SCOPED_TRACE(E.Locale);
  TFormatSettings s;
  ASSERT_TRUE(ReadCLocaleFormats(E.Locale, s));
  const TDateTime at = EncodeDate(2024, 3, 4) + (14 * 3600 + 5 * 60 + 9) / 86400.0;
  EXPECT_EQ(FormatDateTime(s.ShortDateFormat, at, s), E.ShortDate);
  EXPECT_EQ(FormatDateTime(s.LongDateFormat, at, s), E.LongDate);
  EXPECT_EQ(FormatDateTime(s.LongTimeFormat, at, s), E.LongTime);
  EXPECT_EQ(FormatDateTime(s.ShortTimeFormat, at, s), E.ShortTime);
  EXPECT_EQ(s.LongDayNames[1], E.Monday);
  EXPECT_EQ(s.ShortMonthNames[2], E.ShortMarch);
  EXPECT_EQ(s.ITime, E.ITime);
  EXPECT_EQ(s.FirstDayOfWeek, E.FirstDayOfWeek);
}

TEST(CLocale, TheCLocaleAndAMissingOne) {
  CheckLocale({"C", "03/04/24", "Monday, March 4, 2024", "14:05:09", "14:05", "Monday", "Mar", "1", 6});
  TFormatSettings s;
  s.ShortDateFormat = "untouched";
  EXPECT_FALSE(ReadCLocaleFormats("xx_NOWHERE.UTF-8", s));
  EXPECT_EQ(s.ShortDateFormat, "untouched");
}

// Locales made from the C library's sources into a folder of the test (LOCPATH), where the
// tools and sources are there.
TEST(CLocale, InstalledLocalesOfOtherRegions) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "gv_clocale_test";
  std::filesystem::create_directories(folder);
  struct Made {
    const char* Source;
    Expected Want;
  } locales[] = {
      {"de_DE",
       {"de_DE.UTF-8", "04.03.2024", "Montag 4 März 2024", "14:05:09", "14:05", "Montag", "Mär", "1", 0}},
      {"en_US",
       {"en_US.UTF-8", "03/04/2024", "Monday, March 4, 2024", "02:05:09 PM", "02:05 PM", "Monday", "Mar", "0",
        6}},
  };
  setenv("LOCPATH", folder.c_str(), 1);
  int made = 0;
  for (const Made& m : locales) {
    const std::string cmd = std::string("localedef -i ") + m.Source + " -f UTF-8 '" +
                            (folder / m.Want.Locale).string() + "' >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    // localedef answers 1 for warnings only; the locale is made then too.
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1 || !std::filesystem::exists(folder / m.Want.Locale))
      continue;
    ++made;
    CheckLocale(m.Want);
  }
  unsetenv("LOCPATH");
  std::filesystem::remove_all(folder);
  if (made == 0) GTEST_SKIP() << "localedef or the locale sources are missing";
}
