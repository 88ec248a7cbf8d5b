// Internal: the restriction filters of an item collection.
//
// The grammar is small and strict: conditions joined by "and" (any letter case), each one a
// field in brackets, a comparison and a date-time in double quotes:
//
//   [End] > "3/4/2024 9:00:00 AM" and [Start] < "3/5/2024"
//
// Fields: Start and End (any letter case). Comparisons: < <= > >= = <>. The date-time is the
// text DateTimeToStr gives under the format settings passed (the short date, a blank and the
// long time, the time left out at midnight); a text that this conversion would not produce
// for any value is refused. Blanks may stand between the tokens. Anything else is refused.
#pragma once

#include <string>
#include <vector>

#include "rtl/DateUtils.h"

namespace gvoutlook {

enum class TFilterField { Start, End };
enum class TFilterOp { Less, LessEqual, Greater, GreaterEqual, Equal, NotEqual };

struct TFilterCondition {
  TFilterField Field;
  TFilterOp Op;
  vcl::TDateTime Value;
};

struct TFilter {
  std::vector<TFilterCondition> Conditions;  // all must hold; never empty once parsed

  // Whether an item from Start to End passes every condition.
  bool Matches(vcl::TDateTime Start, vcl::TDateTime End) const;
  // The window the filter confines items to: an item that passes ends at or after Low and
  // starts at or before High. False when the filter leaves either side open (no lower bound
  // or no upper bound on Start or End).
  bool Window(vcl::TDateTime& Low, vcl::TDateTime& High) const;
};

// Parses Text. True with the filter in Filter; false with the reason in Error otherwise
// (Filter is then left as it was).
bool ParseFilter(const std::string& Text, const vcl::TFormatSettings& Settings, TFilter& Filter,
                 std::string& Error);

// Reads a date-time written by FormatDateTime("c", Value, Settings). True with the value;
// false for any text that conversion would not give.
bool ParseDateTimeText(const std::string& Text, const vcl::TFormatSettings& Settings, vcl::TDateTime& Value);

}  // namespace gvoutlook
