// The restriction filters of an item collection: parsing and matching.
#include "outlook/OutlookFilter.h"

#include <cctype>

namespace gvoutlook {

using namespace vcl;

namespace {

// True when S from Pos begins with Prefix, ignoring the letter case of S only. Prefix must
// therefore be lower case: "AM/PM" matches "am/pm", but no text matches "AM". False when S ends
// first.
bool StartsNoCase(const std::string& S, std::size_t Pos, const char* Prefix) {
  for (std::size_t i = 0; Prefix[i]; ++i)
    if (Pos + i >= S.size() || std::tolower(static_cast<unsigned char>(S[Pos + i])) != Prefix[i])
      return false;
  return true;
}

// The parts of a date-time read from a text, before they are checked and encoded.
struct TParts {
  // The date parts start at -1 so ParseDateTimeText can refuse a text that never gave them. The
  // time parts start at 0, so a text with the time left out reads as midnight.
  int Year = -1, Month = -1, Day = -1;
  int Hour = 0, Minute = 0, Second = 0, MSec = 0;
  // ReadFormat also sets -2: an hour was read under a format with a marker, but no marker yet.
  // ParseDateTimeText refuses -2.
  int Pm = -1;  // 1 pm, 0 am, -1 no marker read
};

// Reads a date-time text against a format, token by token as FormatDateTime writes it. The
// result is only a candidate: ParseDateTimeText formats it again and compares.
class TTextReader {
public:
  TTextReader(const std::string& Text, const TFormatSettings& Settings) : FText(Text), FSettings(Settings) {}

  // Mirrors "c": the short date, then, unless the text ends there, one blank and the long time. A
  // text ending after the date is midnight. Depth 1 lets a nested "c", "ddddd" or "t" expand
  // exactly one level deeper.
  bool ReadC(TParts& P) {
    if (!ReadFormat(FSettings.ShortDateFormat, P, 1)) return false;
    if (FPos == FText.size()) return true;
    if (FText[FPos] != ' ') return false;
    ++FPos;
    return ReadFormat(FSettings.LongTimeFormat, P, 1);
  }
  bool AtEnd() const { return FPos == FText.size(); }

private:
  // Consumes S only where it stands in full at FPos. At the end of the text only an empty S
  // matches, and it moves nothing.
  bool Literal(const std::string& S) {
    if (FText.compare(FPos, S.size(), S) != 0) return false;
    FPos += S.size();
    return true;
  }
  bool Char(char C) { return Literal(std::string(1, C)); }
  // MinDigits to MaxDigits decimal digits, as many as stand there.
  bool Number(int MinDigits, int MaxDigits, int& Value) {
    int n = 0;
    Value = 0;
    while (n < MaxDigits && FPos < FText.size() && std::isdigit(static_cast<unsigned char>(FText[FPos]))) {
      Value = Value * 10 + (FText[FPos] - '0');
      ++FPos;
      ++n;
    }
    return n >= MinDigits;
  }
  // One of Names (the longest that stands there); its index in Index.
  template <std::size_t N> bool Name(const std::array<std::string, N>& Names, int& Index) {
    // Empty names are skipped. FPos moves only by the longest match, and stays put when none
    // matches (Index -1).
    std::size_t best = 0;
    Index = -1;
    for (std::size_t i = 0; i < N; ++i)
      if (!Names[i].empty() && Names[i].size() > best &&
          FText.compare(FPos, Names[i].size(), Names[i]) == 0) {
        best = Names[i].size();
        Index = static_cast<int>(i);
      }
    FPos += best;
    return Index >= 0;
  }
  bool Marker(const std::string& Am, const std::string& Pm, TParts& P) {
    // The longer first, so "PM" is not cut short by a marker that begins it.
    const std::string* first = Am.size() >= Pm.size() ? &Am : &Pm;
    const std::string* second = first == &Am ? &Pm : &Am;
    // Pm is 1 only when the Pm string matched. With both strings empty, no marker can be read.
    if (!first->empty() && Literal(*first)) P.Pm = first == &Pm;
    else if (!second->empty() && Literal(*second)) P.Pm = second == &Pm;
    else return false;
    return true;
  }

  bool ReadFormat(const std::string& F, TParts& P, int Depth) {
    // Marks whether an hour must wait for an am/pm marker; see case 'h'.
    bool ampm = vcl::FormatHasAmPm(F);
    // Set by an hour and kept across ':' and other literal characters (those cases continue past
    // the reset), so in "h:mm" the "mm" reads as minutes.
    bool lastWasHour = false;
    for (std::size_t i = 0; i < F.size();) {
      char c = F[i];
      char lc = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // Length of the run of letter ch, in either case, starting at i.
      auto run = [&](char ch) {
        std::size_t k = i;
        while (k < F.size() && std::tolower(static_cast<unsigned char>(F[k])) == ch) ++k;
        return k - i;
      };
      if (c == '"' || c == '\'') {
        // An unclosed quote makes the rest of the format literal.
        std::size_t e = F.find(c, i + 1);
        if (e == std::string::npos) e = F.size();
        if (!Literal(F.substr(i + 1, e - i - 1))) return false;
        i = e + 1;
        continue;
      }
      // Checked longest first: "am/pm", then "a/p", then "ampm", which takes the locale's strings.
      // Only the first letter's case picks upper- or lower-case markers. Any other 'a' is a
      // literal.
      if (lc == 'a') {
        bool upper = c == 'A';
        if (StartsNoCase(F, i, "am/pm")) {
          if (!Marker(upper ? "AM" : "am", upper ? "PM" : "pm", P)) return false;
          i += 5;
        } else if (StartsNoCase(F, i, "a/p")) {
          if (!Marker(upper ? "A" : "a", upper ? "P" : "p", P)) return false;
          i += 3;
        } else if (StartsNoCase(F, i, "ampm")) {
          if (!Marker(FSettings.TimeAMString, FSettings.TimePMString, P)) return false;
          i += 4;
        } else {
          if (!Char(c)) return false;
          ++i;
        }
        continue;
      }
      switch (lc) {
        case 'c':
          // Only the outermost conversion of a format writes "c" out; deeper ones write nothing.
          if (Depth < 2) {
            if (!ReadFormat(FSettings.ShortDateFormat, P, Depth + 1)) return false;
            if (FPos < FText.size() && FText[FPos] == ' ') {
              ++FPos;
              if (!ReadFormat(FSettings.LongTimeFormat, P, Depth + 1)) return false;
            }
          }
          ++i;
          break;
        case 'y': {
          std::size_t k = run('y');
          int y;
          if (k <= 2) {
            if (!Number(2, 2, y)) return false;
            // The year of the century nearest to the clock's.
            int now = YearOf(Now());
            // Window of now-49 to now+50. With the clock in 2024 the base is 2000: "74" gives 2074
            // and stays; "75" gives 2075 > 2074, so it becomes 1975.
            int base = now - now % 100;
            y += base;
            if (y > now + 50) y -= 100;
            else if (y <= now - 50) y += 100;
          } else if (!Number(4, 4, y)) {
            return false;
          }
          P.Year = y;
          i += k;
          break;
        }
        case 'm': {
          std::size_t k = run('m');
          // Minutes right after an hour, or when the next token past blanks, colons and the time
          // separator is 's' ("mm:ss"). Otherwise a month, and three or more m's read a month
          // name.
          bool minutes = lastWasHour && k <= 2;
          if (!minutes && k <= 2) {
            std::size_t j = i + k;
            while (j < F.size() && (F[j] == ' ' || F[j] == ':' || F[j] == FSettings.TimeSeparator)) ++j;
            if (j < F.size() && (F[j] | 0x20) == 's') minutes = true;
          }
          int v;
          if (minutes) {
            if (!Number(k == 1 ? 1 : 2, 2, v)) return false;
            P.Minute = v;
          } else if (k <= 2) {
            if (!Number(k == 1 ? 1 : 2, 2, v)) return false;
            P.Month = v;
          } else {
            if (!Name(k == 3 ? FSettings.ShortMonthNames : FSettings.LongMonthNames, v)) return false;
            // Name gives a 0-based index; months count from 1.
            P.Month = v + 1;
          }
          i += k;
          lastWasHour = false;
          continue;
        }
        case 'd': {
          std::size_t k = run('d');
          int v;
          if (k <= 2) {
            if (!Number(k == 1 ? 1 : 2, 2, v)) return false;
            P.Day = v;
          } else if (k <= 4) {
            // The weekday follows from the date; formatting again checks it.
            if (!Name(k == 3 ? FSettings.ShortDayNames : FSettings.LongDayNames, v)) return false;
          } else if (Depth < 2 && !ReadFormat(k == 5 ? FSettings.ShortDateFormat : FSettings.LongDateFormat,
                                              P, Depth + 1)) {
            return false;
          }
          i += k;
          break;
        }
        case 'h': {
          std::size_t k = run('h');
          int v;
          if (!Number(k == 1 ? 1 : 2, 2, v)) return false;
          P.Hour = v;
          // With a marker already read (a marker before the hour), Pm keeps it.
          if (ampm && P.Pm < 0) P.Pm = -2;  // a 12-hour clock: the marker decides
          i += k;
          lastWasHour = true;
          // Continues past the reset so the next "m" can read as minutes.
          continue;
        }
        case 'n':
        case 's': {
          std::size_t k = run(lc);
          int v;
          if (!Number(k == 1 ? 1 : 2, 2, v)) return false;
          (lc == 'n' ? P.Minute : P.Second) = v;
          i += k;
          break;
        }
        case 'z': {
          std::size_t k = run('z');
          // "zzz" needs exactly three digits; "z" takes one to three.
          if (!Number(k >= 3 ? 3 : 1, 3, P.MSec)) return false;
          i += k;
          break;
        }
        case 't': {
          std::size_t k = run('t');
          // "t" reads the short time; a longer run reads the long time.
          if (Depth < 2 &&
              !ReadFormat(k == 1 ? FSettings.ShortTimeFormat : FSettings.LongTimeFormat, P, Depth + 1))
            return false;
          i += k;
          break;
        }
        case '/':
          // '/' stands for the locale's date separator, and ':' for its time separator. The time
          // separator continues so an hour before it still marks the next "m" as minutes.
          if (!Char(FSettings.DateSeparator)) return false;
          ++i;
          break;
        case ':':
          if (!Char(FSettings.TimeSeparator)) return false;
          ++i;
          continue;
        default:
          if (!Char(c)) return false;
          ++i;
          continue;
      }
      lastWasHour = false;
    }
    return true;
  }

  // References: the reader must not outlive the text or the settings it was built with.
  const std::string& FText;
  const TFormatSettings& FSettings;
  std::size_t FPos = 0;
};

// Blanks are spaces and tabs only.
bool IsBlank(char C) { return C == ' ' || C == '\t'; }

class TFilterParser {
public:
  TFilterParser(const std::string& Text, const TFormatSettings& Settings)
      : FText(Text), FSettings(Settings) {}

  bool Parse(TFilter& Filter, std::string& Error) {
    // Built aside so Filter stays as it was on any error. The do-loop requires at least one
    // condition.
    TFilter result;
    SkipBlanks();
    do {
      TFilterCondition cond{};
      if (!Condition(cond)) {
        // FPos is 0-based, while the message counts from 1.
        Error = FError + " at position " + std::to_string(FPos + 1);
        return false;
      }
      result.Conditions.push_back(cond);
    } while (And());
    SkipBlanks();
    if (FPos != FText.size()) {
      Error = "Unexpected text at position " + std::to_string(FPos + 1);
      return false;
    }
    Filter = std::move(result);
    return true;
  }

private:
  void SkipBlanks() {
    while (FPos < FText.size() && IsBlank(FText[FPos])) ++FPos;
  }
  bool Fail(const std::string& Why) {
    FError = Why;
    return false;
  }
  // " and " between two conditions: blanks, the word, at least one blank.
  bool And() {
    // Needs a blank before "and" and one after. `"x"and [End]` fails here, and Parse then reports
    // unexpected text. FPos goes back on failure so Parse sees the blanks.
    std::size_t save = FPos;
    SkipBlanks();
    if (FPos > save && StartsNoCase(FText, FPos, "and") && FPos + 3 < FText.size() &&
        IsBlank(FText[FPos + 3])) {
      FPos += 3;
      SkipBlanks();
      return true;
    }
    FPos = save;
    return false;
  }
  bool Condition(TFilterCondition& Cond) {
    if (FPos >= FText.size() || FText[FPos] != '[') return Fail("A field in brackets expected");
    std::size_t close = FText.find(']', FPos);
    if (close == std::string::npos) return Fail("Unclosed field name");
    // The name runs to the first ']'. Only Start and End are known, in any letter case.
    std::string field = FText.substr(FPos + 1, close - FPos - 1);
    if (SameText(field, "Start")) Cond.Field = TFilterField::Start;
    else if (SameText(field, "End")) Cond.Field = TFilterField::End;
    else return Fail("Unknown field");
    FPos = close + 1;
    SkipBlanks();
    static const struct {
      const char* Text;
      TFilterOp Op;
    } ops[] = {{"<=", TFilterOp::LessEqual}, {">=", TFilterOp::GreaterEqual}, {"<>", TFilterOp::NotEqual},
               {"<", TFilterOp::Less},       {">", TFilterOp::Greater},       {"=", TFilterOp::Equal}};
    bool found = false;
    for (const auto& op : ops)
      if (FText.compare(FPos, std::char_traits<char>::length(op.Text), op.Text) == 0) {
        Cond.Op = op.Op;
        FPos += std::char_traits<char>::length(op.Text);
        found = true;
        break;
      }
    if (!found) return Fail("A comparison expected");
    SkipBlanks();
    if (FPos >= FText.size() || FText[FPos] != '"') return Fail("A date-time in double quotes expected");
    // Everything up to the next double quote is the date-time; there is no escape for a quote.
    std::size_t end = FText.find('"', FPos + 1);
    if (end == std::string::npos) return Fail("Unclosed date-time");
    if (!ParseDateTimeText(FText.substr(FPos + 1, end - FPos - 1), FSettings, Cond.Value))
      return Fail("Not a date-time of this locale");
    FPos = end + 1;
    return true;
  }

  const std::string& FText;
  const TFormatSettings& FSettings;
  std::size_t FPos = 0;
  std::string FError;
};

bool Compare(TDateTime A, TFilterOp Op, TDateTime B) {
  switch (Op) {
    case TFilterOp::Less: return A < B;
    case TFilterOp::LessEqual: return A <= B;
    case TFilterOp::Greater: return A > B;
    case TFilterOp::GreaterEqual: return A >= B;
    // Exact comparison of the values, to the fraction of a day.
    case TFilterOp::Equal: return A == B;
    case TFilterOp::NotEqual: return A != B;
  }
  // Reached only for an Op outside the six listed.
  return false;
}

}  // namespace

bool ParseDateTimeText(const std::string& Text, const TFormatSettings& Settings, TDateTime& Value) {
  TParts p;
  TTextReader reader(Text, Settings);
  // ReadC may succeed with text left over, for example after the long time, so AtEnd is checked as
  // well.
  if (!reader.ReadC(p) || !reader.AtEnd()) return false;
  // A date part still at -1 was never read.
  if (p.Year < 1 || p.Month < 1 || p.Day < 1) return false;
  int hour = p.Hour;
  if (p.Pm != -1) {
    // A 12-hour clock: 12 am is midnight, 12 pm noon.
    if (p.Pm == -2 || hour < 1 || hour > 12) return false;
    // 12 am gives 12 % 12 + 0 = 0, 12 pm gives 12, and 9 pm gives 9 + 12 = 21.
    hour = hour % 12 + (p.Pm == 1 ? 12 : 0);
  }
  TDateTime date, time;
  // Refuses impossible dates such as a 30th of February.
  if (!TryEncodeDate(static_cast<Word>(p.Year), static_cast<Word>(p.Month), static_cast<Word>(p.Day), date))
    return false;
  if (!TryEncodeTime(static_cast<Word>(hour), static_cast<Word>(p.Minute), static_cast<Word>(p.Second),
                     static_cast<Word>(p.MSec), time))
    return false;
  TDateTime v = date + time;
  if (!IsValidDateTime(v)) return false;
  // Strict: the text must be exactly what the conversion writes for the value.
  if (FormatDateTime("c", v, Settings) != Text) return false;
  Value = v;
  return true;
}

bool ParseFilter(const std::string& Text, const TFormatSettings& Settings, TFilter& Filter,
                 std::string& Error) {
  // A parser lives for this one call; it holds references to Text and Settings.
  return TFilterParser(Text, Settings).Parse(Filter, Error);
}

bool TFilter::Matches(TDateTime Start, TDateTime End) const {
  for (const TFilterCondition& c : Conditions)
    if (!Compare(c.Field == TFilterField::Start ? Start : End, c.Op, c.Value)) return false;
  // A filter with no conditions matches nothing.
  return !Conditions.empty();
}

bool TFilter::Window(TDateTime& Low, TDateTime& High) const {
  bool low = false, high = false;
  for (const TFilterCondition& c : Conditions) {
    // An item never ends before it starts, so a bound on either field bounds both.
    if (c.Op == TFilterOp::Greater || c.Op == TFilterOp::GreaterEqual) {
      // Greater and GreaterEqual both give their value as the lower bound, and the tightest bound
      // wins. For `[End] > "3/4/2024" and [Start] < "3/5/2024"`, Low is 3/4 and High is 3/5. Equal
      // and NotEqual bound nothing. Low or High may be written even when the result is false.
      if (!low || c.Value > Low) Low = c.Value;
      low = true;
    } else if (c.Op == TFilterOp::Less || c.Op == TFilterOp::LessEqual) {
      if (!high || c.Value < High) High = c.Value;
      high = true;
    }
  }
  return low && high;
}

}  // namespace gvoutlook
