// libFuzzer target: the Outlook server's restriction filter must refuse any text it does not
// take cleanly, never crash, leak or run into undefined behaviour; what it takes must name
// date-times that write back to the very texts it read. Built and run by scripts/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "outlook/OutlookFilter.h"

using namespace vcl;
using namespace gvoutlook;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static const TFormatSettings locales[] = {TFormatSettings(), [] {
                                              TFormatSettings s;
                                              s.DateSeparator = '.';
                                              s.ShortDateFormat = "dd/MM/yyyy";
                                              s.LongTimeFormat = "HH:mm:ss";
                                              return s;
                                            }()};
  std::string text(reinterpret_cast<const char*>(Data), Size);
  for (const TFormatSettings& l : locales) {
    TFilter filter;
    std::string why;
    if (!ParseFilter(text, l, filter, why)) {
      if (why.empty()) std::abort();
      continue;
    }
    if (filter.Conditions.empty()) std::abort();
    for (const TFilterCondition& c : filter.Conditions) {
      if (!IsValidDateTime(c.Value)) std::abort();
      std::string written = FormatDateTime("c", c.Value, l);
      if (text.find("\"" + written + "\"") == std::string::npos) std::abort();
    }
    TDateTime low = 0, high = 0;
    if (filter.Window(low, high)) filter.Matches(low, high);
  }
  return 0;
}
