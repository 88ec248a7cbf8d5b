// The shared UTF-8 and UTF-16 conversions: which bytes make a character, and what the lenient
// conversions make of the rest.
#include <gtest/gtest.h>

#include <string>

#include "rtl/Utf.h"

namespace {

using namespace vcl;

TEST(UtfTest, DecodeUtf8TakesOnlyWellFormedSequences) {
  struct Case {
    const char* Bytes;
    std::size_t Length;  // 0: none there
    char32_t Cp;
  } cases[] = {
      {"A", 1, U'A'},
      {"\xC3\xA9", 2, U'\u00E9'},
      {"\xE4\xB8\xAD", 3, U'\u4E2D'},
      {"\xF0\x9F\x8E\x89", 4, U'\U0001F389'},
      {"\xF4\x8F\xBF\xBF", 4, U'\U0010FFFF'},
      {"\xC3", 0, 0},              // cut short
      {"\xC3(", 0, 0},             // not a continuation
      {"\xA9", 0, 0},              // a continuation on its own
      {"\xC0\x80", 0, 0},          // overlong
      {"\xE0\x80\x80", 0, 0},      // overlong
      {"\xF0\x80\x80\x80", 0, 0},  // overlong
      {"\xED\xA0\x80", 0, 0},      // a surrogate
      {"\xF4\x90\x80\x80", 0, 0},  // above U+10FFFF
      {"\xFF", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.Bytes)));
    char32_t cp = 7;
    EXPECT_EQ(DecodeUtf8(c.Bytes, 0, cp), c.Length);
    EXPECT_EQ(cp, c.Length ? c.Cp : 7);
  }
  char32_t cp = 0;
  EXPECT_EQ(DecodeUtf8("ab", 2, cp), 0u);
}

TEST(UtfTest, ConversionsBothWays) {
  // Well-formed text round-trips; a byte outside any sequence stands for itself, and an
  // unpaired surrogate becomes U+FFFD.
  EXPECT_EQ(Utf8ToUtf16("caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x8E\x89"), u"caf\u00E9 \u4E2D \U0001F389");
  EXPECT_EQ(Utf16ToUtf8(u"caf\u00E9 \u4E2D \U0001F389"), "caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x8E\x89");
  EXPECT_EQ(Utf8ToUtf16("a\xE4\xB8(b\xFF"), u"a\u00E4\u00B8(b\u00FF");
  const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC00};
  EXPECT_EQ(Utf16ToUtf8(std::u16string_view(lone, 4)), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
  char32_t cp = 0;
  EXPECT_EQ(DecodeUtf16(std::u16string_view(lone, 4), 1, cp), 1u);
  EXPECT_TRUE(IsSurrogate(cp));
  EXPECT_EQ(DecodeUtf16(u"\U0001F389", 0, cp), 2u);
  EXPECT_EQ(cp, U'\U0001F389');
}

}  // namespace
