/*
 * Tests the class-library helpers: Format directives, number parsing and rounding, ASCII-only text
 * comparison, date encoding, decoding and formatting, the replaceable clock, and the lists. The
 * list tests check index errors, when TObjectList frees its objects, and how TStringList parses,
 * saves and loads text.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "rtl/DateUtils.h"
#include "rtl/Lifetime.h"
#include "rtl/Lists.h"
#include "rtl/SysUtils.h"

using namespace vcl;

TEST(Format, ClassLibraryDirectives) {
  struct Case {
    const char* fmt;
    std::vector<TVarRec> args;
    const char* expected;
  };
  // "%1:s %0:s" picks arguments by index, giving "y x"; "%*d" takes its width from the arguments,
  // so {4, 1} prints 1 in four columns; "%n" groups thousands and keeps two decimals.
  std::vector<Case> cases = {
      {"%d items", {42}, "42 items"},
      {"%5d|%-5d|", {7, 7}, "    7|7    |"},
      {"%.3d", {7}, "007"},
      {"%x", {255}, "FF"},
      {"%s and %s", {"a", std::string("b")}, "a and b"},
      {"%1:s %0:s", {"x", "y"}, "y x"},
      {"%.2f", {3.14159}, "3.14"},
      {"%n", {1234567.5}, "1,234,567.50"},
      {"100%%", {}, "100%"},
      {"%*d", {4, 1}, "   1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Format(c.fmt, c.args), c.expected) << c.fmt;
  // A wrong argument type or too few arguments throws EConvertError.
  EXPECT_THROW(Format("%d", {"text"}), EConvertError);
  EXPECT_THROW(Format("%s %s", {"one"}), EConvertError);
}

TEST(Numbers, ConversionsAndRounding) {
  EXPECT_EQ(StrToInt(" 12 "), 12);
  EXPECT_EQ(StrToInt("$FF"), 255);
  EXPECT_THROW(StrToInt("12a"), EConvertError);
  EXPECT_EQ(StrToIntDef("", -1), -1);
  // Round sends halves to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
  EXPECT_EQ(Round(2.5), 2);
  EXPECT_EQ(Round(3.5), 4);
  EXPECT_EQ(Round(-2.5), -2);
  EXPECT_EQ(Trunc(-2.7), -2);
  EXPECT_EQ(Floor(-2.2), -3);
  // 10*3/4 is 7.5, which rounds to 8; a zero divisor returns -1 instead of throwing.
  EXPECT_EQ(MulDiv(10, 3, 4), 8);  // 7.5 goes away from zero
  EXPECT_EQ(MulDiv(1, 1, 0), -1);
  EXPECT_EQ(FloatToStr(0.1), "0.1");
  // FloatToStr writes enough digits for 1/3 to parse back to the same double.
  EXPECT_EQ(StrToFloat(FloatToStr(1.0 / 3.0)), 1.0 / 3.0);
}

TEST(Strings, CaseFoldingIsAscii) {
  EXPECT_TRUE(SameText("Hello", "hELLO"));
  EXPECT_FALSE(SameText("\xC3\xA9", "\xC3\x89"));  // é and É differ beyond ASCII
  EXPECT_LT(CompareText("apple", "Banana"), 0);
  EXPECT_GT(CompareStr("apple", "Banana"), 0);
  // Counts code points, not bytes: 'a', the two-byte é and 'z' make 3.
  EXPECT_EQ(Utf8Length("a\xC3\xA9z"), 3u);
  // With both flags set, the X and the x are both replaced, so every match is replaced regardless
  // of case.
  EXPECT_EQ(StringReplace("aXbxc", "x", "-", true, true), "a-b-c");
  EXPECT_EQ(QuotedStr("It's"), "'It''s'");
}

TEST(DateTime, EncodeDecodeRoundTrip) {
  // Day 0 is 1899-12-30, so 1900-01-01 is day 2 and 2000-01-01 is day 36526.
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
  EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
  EXPECT_EQ(EncodeDate(2000, 1, 1), 36526.0);
  EXPECT_THROW(EncodeDate(2001, 2, 29), EConvertError);
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
  Word y, m, d, h, n, s, z;
  DecodeDateTime(EncodeDate(2024, 2, 29) + EncodeTime(23, 59, 59, 999), y, m, d, h, n, s, z);
  EXPECT_EQ((std::vector<int>{y, m, d, h, n, s, z}), (std::vector<int>{2024, 2, 29, 23, 59, 59, 999}));
  // Half a millisecond before midnight rounds into the next day, date and time together.
  DecodeDateTime(EncodeDate(2024, 2, 29) + 1.0 - 0.4 / MSecsPerDay, y, m, d, h, n, s, z);
  EXPECT_EQ((std::vector<int>{y, m, d, h, n, s, z}), (std::vector<int>{2024, 3, 1, 0, 0, 0, 0}));
  // Before 1899: the day counts toward zero, the time is the fraction's magnitude.
  DecodeDateTime(-1.25, y, m, d, h, n, s, z);
  // For -1.25 the whole part -1 is 1899-12-29 and the fraction's magnitude 0.25 is 6 hours.
  EXPECT_EQ((std::vector<int>{y, m, d, h}), (std::vector<int>{1899, 12, 29, 6}));
}

TEST(DateTime, WeekdaysLeapYearsAndMonths) {
  EXPECT_EQ(DayOfWeek(0), 7);                          // 30 Dec 1899 was a Saturday
  EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 16)), 4);  // a Wednesday
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(1900));
  // Jan 31 plus one month is clamped to Feb 29 in the leap year 2024; going back 14 months from
  // March 2024 gives January 2023.
  EXPECT_EQ(IncMonth(EncodeDate(2024, 1, 31), 1), EncodeDate(2024, 2, 29));
  EXPECT_EQ(IncMonth(EncodeDate(2024, 3, 15), -14), EncodeDate(2023, 1, 15));
}

TEST(DateTime, ClockIsInjectable) {
  SetClock([] { return EncodeDate(2020, 5, 6) + 0.5; });
  EXPECT_EQ(Now(), EncodeDate(2020, 5, 6) + 0.5);
  EXPECT_EQ(Date(), EncodeDate(2020, 5, 6));
  // Passing nullptr restores the real clock, which the next check expects to be later than 2020.
  SetClock(nullptr);
  EXPECT_GT(Now(), EncodeDate(2020, 1, 1));
}

// The 45 ms print as "045" under zzz; "mm" after an hour token means minutes; quoted text is
// copied literally; "ddddd" gives the short date.
TEST(DateTime, FormatDateTimeTokens) {
  TDateTime v = EncodeDateTime(2026, 3, 5, 14, 7, 9, 45);
  struct Case {
    const char* fmt;
    const char* expected;
  } cases[] = {
      {"yyyy-mm-dd hh:nn:ss.zzz", "2026-03-05 14:07:09.045"},
      {"d/m/yy", "5/3/26"},
      {"dddd, mmmm d", "Thursday, March 5"},
      {"ddd mmm", "Thu Mar"},
      {"h:mm am/pm", "2:07 pm"},
      {"hh:mm", "14:07"},
      {"h AMPM", "2 PM"},
      {"'at' h", "at 14"},
      {"ddddd", "3/5/2026"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDateTime(c.fmt, v), c.expected) << c.fmt;
  TDateTime iso;
  ASSERT_TRUE(TryISOToDateTime(DateTimeToISO(v), iso));
  EXPECT_NEAR(iso, v, OneMillisecond / 2);
  EXPECT_FALSE(TryISOToDateTime("2026-13-01", iso));
  EXPECT_FALSE(TryISOToDateTime("2026-01-01 25:00", iso));
}

TEST(Lists, IndexErrorsChangeNothing) {
  auto list = MakeOwned<TList<int>>();
  int a = 1, b = 2;
  list->Add(&a);
  list->Add(&b);
  // Index 2 is past the end of a two-item list, and the failed calls leave Count at 2.
  EXPECT_THROW(list->Delete(2), EListError);
  EXPECT_THROW(list->Get(-1), EListError);
  EXPECT_EQ(list->Count(), 2);
  // Remove returns the index the item had, which is 0, and b then moves up to index 0.
  EXPECT_EQ(list->Remove(&a), 0);
  EXPECT_EQ(list->IndexOf(&b), 0);
}

namespace {
int FreedCount = 0;
struct TCounted : TObject {
  void Create() {}
  void Destroy() noexcept override {
    ++FreedCount;
    TObject::Destroy();
  }
};
}  // namespace

// The list is used only through a TList pointer, yet the drops below still free their objects, so
// freeing must not depend on the static type.
TEST(Lists, ObjectListFreesWhatItDropsAlsoThroughATListPointer) {
  FreedCount = 0;
  auto owned = MakeOwned<TObjectList<TCounted>>();
  TList<TCounted>* list = owned.Get();
  for (int i = 0; i < 5; ++i) list->Add(New<TCounted>());
  list->Delete(0);
  EXPECT_EQ(FreedCount, 1);
  TCounted* kept = list->First();
  // Extract removes the object without freeing it, so FreedCount stays at 1.
  EXPECT_EQ(list->Extract(kept), kept);
  EXPECT_EQ(FreedCount, 1);
  list->Put(0, kept);  // the object it replaces goes
  EXPECT_EQ(FreedCount, 2);
  list->Remove(kept);
  EXPECT_EQ(FreedCount, 3);
  list->Clear();
  // Five were added: Delete, Put and Remove each freed one and Extract freed none, so two are left
  // and Clear frees both.
  EXPECT_EQ(FreedCount, 5);
  list->Add(New<TCounted>());
  // Freeing the list frees the one object added after Clear.
  owned.Reset();
  EXPECT_EQ(FreedCount, 6);
}

TEST(Lists, StringListSaveReplacesTheFileInsteadOfWritingThroughIt) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("gv-lists-" + std::to_string(getpid()));
  fs::create_directories(dir);
  auto cleanup = ScopeExit([&] { fs::remove_all(dir); });
  std::string file = (dir / "list.txt").string();
  std::ofstream(file) << "old";
  // The hard link shares the file's data, so writing into the file would change "other-name" too;
  // the test expects "old" there, so the save has to replace the file.
  fs::create_hard_link(file, dir / "other-name");
  auto lines = MakeOwned<TStringList>();
  lines->SetText("new");
  lines->SaveToFile(file);
  std::ifstream in(dir / "other-name");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
  lines->Clear();
  lines->LoadFromFile(file);
  // Text ends every line with CRLF, including the last one.
  EXPECT_EQ(lines->Text(), "new\r\n");
  try {
    lines->SaveToFile((dir / "missing" / "x").string());
    ADD_FAILURE() << "no error";
  } catch (const EFCreateError& E) {
    // Checks only that the message starts with this prefix; rfind at position 0 returns 0 only on
    // a prefix match.
    EXPECT_EQ(E.Message().rfind("Cannot create file \"" + (dir / "missing" / "x").string() + "\". ", 0), 0u)
        << E.Message();
  }
}

TEST(Lists, StringListFoldsCaseAndSplitsLines) {
  TStringList* s = New<TStringList>();
  // CRLF, LF and a lone CR all split lines, so this text makes four lines.
  s->SetText("one\r\nTwo\nthree\rfour");
  EXPECT_EQ(s->Count(), 4);
  // Matching ignores case by default, so "TWO" finds "Two" at index 1.
  EXPECT_EQ(s->IndexOf("TWO"), 1);
  s->SetCaseSensitive(true);
  EXPECT_EQ(s->IndexOf("TWO"), -1);
  EXPECT_EQ(s->Text(), "one\r\nTwo\r\nthree\r\nfour\r\n");
  // The quoted item keeps its space, and CommaText puts the quotes back.
  s->SetCommaText("a,\"b c\",d");
  EXPECT_EQ(s->Count(), 3);
  EXPECT_EQ(s->Get(1), "b c");
  EXPECT_EQ(s->CommaText(), "a,\"b c\",d");
  s->SetSorted(true);
  s->SetDuplicates(dupIgnore);
  s->Add("a");
  // A sorted list with dupIgnore drops the second "a", so Count stays at 3.
  EXPECT_EQ(s->Count(), 3);
  s->Free();
}
