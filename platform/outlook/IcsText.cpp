// The text of an iCalendar file: component spans, content lines, the splice of a save.
#include "outlook/IcsText.h"

#include <algorithm>
#include <cassert>

namespace gvoutlook {

namespace {

// Upper folds ASCII only, so bytes of UTF-8 sequences pass unchanged and the result does not
// depend on the C locale.
char Upper(char C) { return C >= 'a' && C <= 'z' ? static_cast<char>(C - 'a' + 'A') : C; }

// Only S is folded, so Prefix must already be upper case. For example, "begin:VEVENT" matches
// "BEGIN:".
bool StartsWithText(std::string_view S, std::string_view Prefix) {
  if (S.size() < Prefix.size()) return false;
  for (std::size_t i = 0; i < Prefix.size(); ++i)
    if (Upper(S[i]) != Prefix[i]) return false;
  return true;
}

// The end of the logical line that starts at Pos: past its line break and every continuation
// line (one that starts with a blank or a tab).
std::size_t LineEnd(std::string_view T, std::size_t Pos) {
  // For "A:1\r\n 2\r\nB:3" from 0, the first break is followed by a blank, so the scan goes on and
  // returns the offset of "B" (9). Text with no final break runs to the end of T.
  for (;;) {
    std::size_t eol = T.find('\n', Pos);
    if (eol == std::string_view::npos) return T.size();
    Pos = eol + 1;
    if (Pos >= T.size() || (T[Pos] != ' ' && T[Pos] != '\t')) return Pos;
  }
}

// A logical line without its line breaks and fold points.
std::string Unfold(std::string_view Raw) {
  // The \r of a CRLF is skipped, and a break followed by a blank or tab drops that fold character
  // too. So "SUM\r\n MARY\r\n" becomes "SUMMARY". A trailing lone \r is cut at the end.
  std::string out;
  out.reserve(Raw.size());
  for (std::size_t i = 0; i < Raw.size(); ++i) {
    char c = Raw[i];
    if (c == '\r' && i + 1 < Raw.size() && Raw[i + 1] == '\n') continue;
    if (c == '\n') {
      if (i + 1 < Raw.size() && (Raw[i + 1] == ' ' || Raw[i + 1] == '\t')) ++i;
      continue;
    }
    out += c;
  }
  if (!out.empty() && out.back() == '\r') out.pop_back();
  return out;
}

// The component name of a BEGIN or END line (upper case, blanks cut), "" for another line.
std::string ComponentName(std::string_view Raw, bool& Begin) {
  Begin = StartsWithText(Raw, "BEGIN:");
  if (!Begin && !StartsWithText(Raw, "END:")) return "";
  std::size_t eol = Raw.find('\n');
  // The line is unfolded only when text follows its first break. A plain line is simply cut at
  // that break, which saves a copy.
  bool folded = eol != std::string_view::npos && eol + 1 < Raw.size();
  std::string line;
  if (folded) line = Unfold(Raw);
  std::string_view text = folded ? std::string_view(line) : Raw.substr(0, eol);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  // The offsets 6 and 4 are the lengths of "BEGIN:" and "END:".
  std::string name(text.substr(Begin ? 6 : 4));
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
  std::transform(name.begin(), name.end(), name.begin(), Upper);
  return name;
}

// The name of a content line, upper case: the text before its first ';' or ':'.
std::string PropertyName(std::string_view Raw) {
  std::string name;
  for (char c : Raw) {
    // Stopping at a line break means a line with no ';' or ':' yields its whole first line as the
    // name.
    if (c == ';' || c == ':' || c == '\r' || c == '\n') break;
    name += Upper(c);
  }
  return name;
}

}  // namespace

TIcsScan ScanIcs(std::string_view T) {
  TIcsScan scan;
  std::vector<std::string> open;  // the names of the open components, outermost first
  std::size_t calendars = 0;      // how many of them, outermost first, are VCALENDARs
  int top = -1, child = -1;       // the open records in Tops and Children
  std::size_t childLevel = 0;     // the open child's place in open
  // close records where the component open at Level ends: in Tops when Level is 0, and in Children
  // when Level is the open child's level. A component closed by its own END ends past that line,
  // while one cut off ends where that line starts. calendars shrinks so that a later BEGIN at this
  // depth is judged afresh.
  auto close = [&](std::size_t Level, std::size_t LineBegin, std::size_t End, bool Closed) {
    for (TIcsComponent* c :
         {Level == 0 && top >= 0 ? &scan.Tops[static_cast<std::size_t>(top)] : nullptr,
          child >= 0 && Level == childLevel ? &scan.Children[static_cast<std::size_t>(child)] : nullptr}) {
      if (!c) continue;
      c->End = Closed ? End : LineBegin;
      c->EndLine = LineBegin;
      c->Closed = Closed;
    }
    if (Level == 0) top = -1;
    if (Level == childLevel) child = -1;
    calendars = std::min(calendars, Level);
  };
  std::size_t pos = 0;
  while (pos < T.size()) {
    std::size_t begin = pos;
    pos = LineEnd(T, pos);
    // Continuation lines are consumed by LineEnd, and only a line starting with B or E can be
    // BEGIN or END. Other lines therefore skip ComponentName.
    char first = Upper(T[begin]);
    if (first != 'B' && first != 'E') continue;
    bool isBegin = false;
    std::string name = ComponentName(T.substr(begin, pos - begin), isBegin);
    if (name.empty()) continue;
    if (isBegin) {
      const std::size_t depth = open.size();
      open.push_back(name);
      TIcsComponent c;
      c.Name = name;
      c.Begin = begin;
      if (depth == 0) {
        top = static_cast<int>(scan.Tops.size());
        scan.Tops.push_back(c);
      } else {
        // top is valid whenever depth > 0, because the depth-0 BEGIN that opened this nesting set
        // it and only closing level 0 resets it.
        TIcsComponent& t = scan.Tops[static_cast<std::size_t>(top)];
        t.Depth = std::max(t.Depth, static_cast<int>(depth));
      }
      // Take VCALENDAR, then VEVENT, then VALARM. VCALENDAR at depth 0 raises calendars to 1.
      // VEVENT at depth 1 becomes a child whose Parent is the top. VALARM at depth 2 only raises
      // that child's Depth to 1.
      if (depth == calendars && name == "VCALENDAR") {
        ++calendars;  // a calendar, or one inside a calendar: its components are looked at
      } else if (depth == calendars) {
        // A calendar's component, or one at the top that stands for itself.
        c.Parent = depth == 0 ? -1 : top;
        child = static_cast<int>(scan.Children.size());
        childLevel = depth;
        scan.Children.push_back(std::move(c));
      } else if (child >= 0) {
        TIcsComponent& o = scan.Children[static_cast<std::size_t>(child)];
        o.Depth = std::max(o.Depth, static_cast<int>(depth - childLevel));
      }
      continue;
    }
    // An END closes the innermost open component of its name, and what is still open in it;
    // an END that matches nothing open is no component line.
    std::size_t level = open.size();
    while (level > 0 && open[level - 1] != name) --level;
    if (level == 0) continue;
    // With VCALENDAR, VEVENT and VALARM open, "END:VEVENT" gives level 2. VALARM (index 2) is
    // closed as cut off and VEVENT (index 1) as closed by this line, while VCALENDAR stays open.
    for (std::size_t l = open.size(); l-- > level - 1;) close(l, begin, pos, l == level - 1);
    open.resize(level - 1);
  }
  // Whatever is still open is cut off at the end of the text.
  for (std::size_t l = open.size(); l-- > 0;) close(l, T.size(), T.size(), false);
  return scan;
}

std::uint64_t IcsHash(std::string_view Bytes) {
  // These are the standard FNV-1a 64-bit offset basis and prime.
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : Bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

const char* IcsLineBreak(std::string_view Text) {
  std::size_t eol = Text.find('\n');
  // Only the first line break is looked at. Text with no break at all gets "\r\n".
  return eol != std::string_view::npos && eol > 0 && Text[eol - 1] == '\r' ? "\r\n"
         : eol != std::string_view::npos                                   ? "\n"
                                                                           : "\r\n";
}

bool SplitIcsLine(std::string_view Unfolded, TIcsLine& Line) {
  Line = TIcsLine();
  std::size_t i = 0;
  while (i < Unfolded.size() && Unfolded[i] != ';' && Unfolded[i] != ':') Line.Name += Upper(Unfolded[i++]);
  std::size_t params = i;
  bool quoted = false;
  // Quotes toggle, so a ':' inside a quoted parameter does not end the parameters. For example,
  // ATTENDEE;CN="A:B":v gives Params ;CN="A:B" and Value v.
  for (; i < Unfolded.size(); ++i) {
    if (Unfolded[i] == '"') quoted = !quoted;
    else if (Unfolded[i] == ':' && !quoted) break;
  }
  // An unclosed quote or a missing ':' answers false.
  if (i >= Unfolded.size()) return false;
  Line.Params = std::string(Unfolded.substr(params, i - params));
  Line.Value = std::string(Unfolded.substr(i + 1));
  return true;
}

bool FindIcsProperty(std::string_view Component, std::string_view Name, TIcsLine& Line) {
  // The component's own BEGIN line takes depth to 1, and each nested BEGIN raises it further.
  int depth = 0;  // 1 on the component's own lines
  for (std::size_t pos = 0; pos < Component.size();) {
    std::size_t begin = pos;
    pos = LineEnd(Component, pos);
    std::string_view raw = Component.substr(begin, pos - begin);
    if (StartsWithText(raw, "BEGIN:")) {
      ++depth;
    } else if (StartsWithText(raw, "END:")) {
      --depth;
    } else if (depth == 1 && StartsWithText(raw, Name) && raw.size() > Name.size() &&
               (raw[Name.size()] == ':' || raw[Name.size()] == ';')) {
      return SplitIcsLine(Unfold(raw), Line);
    }
  }
  return false;
}

std::string UnescapeIcsText(std::string_view Value) {
  std::string out;
  out.reserve(Value.size());
  for (std::size_t i = 0; i < Value.size(); ++i) {
    // A trailing lone backslash is kept as written. Any other escaped character stands for itself,
    // so "\;" gives ";" and "\\" gives "\".
    if (Value[i] != '\\' || i + 1 == Value.size()) {
      out += Value[i];
      continue;
    }
    char c = Value[++i];
    out += c == 'n' || c == 'N' ? '\n' : c;
  }
  return out;
}

std::string EscapeIcsText(std::string_view Text) {
  std::string out;
  out.reserve(Text.size());
  for (char c : Text) {
    if (c == '\\' || c == ';' || c == ',') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c != '\r') {
      out += c;
    }
  }
  return out;
}

std::string FoldIcsLine(std::string_view Line, const char* Eol) {
  std::string out;
  // The first line holds 75 octets and later ones 74 after their leading blank, so every physical
  // line is 75 octets before its break.
  std::size_t room = 75;
  while (Line.size() > room) {
    std::size_t cut = room;
    while (cut > 1 && (static_cast<unsigned char>(Line[cut]) & 0xC0) == 0x80) --cut;
    out.append(Line.substr(0, cut));
    out += Eol;
    out += ' ';
    Line.remove_prefix(cut);
    room = 74;
  }
  out.append(Line);
  out += Eol;
  return out;
}

std::string SpliceIcs(std::string_view Text, std::vector<TIcsEdit> Edits) {
  // stable_sort keeps several insertions at the same Begin in the order given.
  std::stable_sort(Edits.begin(), Edits.end(),
                   [](const TIcsEdit& A, const TIcsEdit& B) { return A.Begin < B.Begin; });
  std::size_t size = Text.size();
  // Shrinking edits wrap the unsigned sum, and modular arithmetic brings it back to the exact
  // total.
  for (const TIcsEdit& e : Edits) size += e.Text.size() - (e.End - e.Begin);
  std::string out;
  out.reserve(size);
  std::size_t at = 0;
  for (const TIcsEdit& e : Edits) {
    // Begin >= at is what rules out overlapping or out-of-order edits.
    assert(e.Begin >= at && e.End >= e.Begin && e.End <= Text.size());
    out.append(Text.substr(at, e.Begin - at));
    out += e.Text;
    at = e.End;
  }
  out.append(Text.substr(at));
  return out;
}

// ---- one component's lines ------------------------------------------------------------------

TIcsComponentText::TIcsComponentText(std::string_view Text) {
  // The line break is taken from the first line, and FHead is that whole logical BEGIN line.
  FEol = IcsLineBreak(Text);
  std::size_t pos = LineEnd(Text, 0);
  FHead = std::string(Text.substr(0, pos));
  while (pos < Text.size()) {
    std::size_t begin = pos;
    pos = LineEnd(Text, pos);
    std::string_view raw = Text.substr(begin, pos - begin);
    bool isBegin = false;
    std::string name = ComponentName(raw, isBegin);
    // Nested components are consumed whole below, so the first END reached here is taken as the
    // component's own, whatever its name.
    if (!name.empty() && !isBegin) {
      // The component's own END line: the rest.
      FTail = std::string(Text.substr(begin));
      return;
    }
    if (name.empty()) {
      FEntries.push_back({PropertyName(raw), false, std::string(raw)});
      continue;
    }
    // A nested component, up to its END (nested ones of the same name counted).
    int depth = 1;
    // Only BEGIN and END lines of the same name are counted, so a VALARM inside a VALARM nests
    // correctly. An unmatched BEGIN runs to the end of the text.
    while (pos < Text.size() && depth > 0) {
      std::size_t b = pos;
      pos = LineEnd(Text, pos);
      bool innerBegin = false;
      if (ComponentName(Text.substr(b, pos - b), innerBegin) == name) depth += innerBegin ? 1 : -1;
    }
    FEntries.push_back({name, true, std::string(Text.substr(begin, pos - begin))});
  }
}

bool TIcsComponentText::Get(const std::string& Name, TIcsLine& Line) const {
  for (const TEntry& e : FEntries)
    if (!e.Component && e.Name == Name) return SplitIcsLine(Unfold(e.Raw), Line);
  return false;
}

bool TIcsComponentText::Has(const std::string& Name) const {
  return std::any_of(FEntries.begin(), FEntries.end(),
                     [&](const TEntry& e) { return !e.Component && e.Name == Name; });
}

// Place is the first existing line of Name, else the first nested component, else the end. For
// entries [A, X, B, X, VALARM], Set X gives place 1. Erasing both X entries leaves place at 1, so
// the new lines go between A and B.
void TIcsComponentText::Set(const std::string& Name, const std::vector<std::string>& Lines) {
  auto at = std::find_if(FEntries.begin(), FEntries.end(),
                         [&](const TEntry& e) { return !e.Component && e.Name == Name; });
  if (at == FEntries.end())
    at = std::find_if(FEntries.begin(), FEntries.end(), [](const TEntry& e) { return e.Component; });
  std::size_t place = static_cast<std::size_t>(at - FEntries.begin());
  for (std::size_t i = FEntries.size(); i-- > 0;)
    if (!FEntries[i].Component && FEntries[i].Name == Name) {
      FEntries.erase(FEntries.begin() + static_cast<std::ptrdiff_t>(i));
      if (i < place) --place;
    }
  std::vector<TEntry> added;
  for (const std::string& l : Lines) added.push_back({Name, false, FoldIcsLine(l, FEol)});
  FEntries.insert(FEntries.begin() + static_cast<std::ptrdiff_t>(place), added.begin(), added.end());
}

void TIcsComponentText::Add(const std::string& Name, const std::string& Line) {
  auto last = std::find_if(FEntries.rbegin(), FEntries.rend(),
                           [&](const TEntry& e) { return !e.Component && e.Name == Name; });
  if (last == FEntries.rend()) return Set(Name, {Line});
  // last.base() points just past the last match, so Line goes right after it.
  FEntries.insert(last.base(), {Name, false, FoldIcsLine(Line, FEol)});
}

void TIcsComponentText::Prepend(const std::string& Line) {
  // Line goes before every entry, so it follows FHead directly.
  FEntries.insert(FEntries.begin(), {PropertyName(Line), false, FoldIcsLine(Line, FEol)});
}

bool TIcsComponentText::HasComponent(const std::string& Name) const {
  return std::any_of(FEntries.begin(), FEntries.end(),
                     [&](const TEntry& e) { return e.Component && e.Name == Name; });
}

void TIcsComponentText::RemoveComponents(const std::string& Name) {
  std::erase_if(FEntries, [&](const TEntry& e) { return e.Component && e.Name == Name; });
}

void TIcsComponentText::AddComponent(const std::string& Text) {
  bool begin = false;
  // Text is stored as given, named from its first line.
  FEntries.push_back({ComponentName(Text, begin), true, Text});
}

std::string TIcsComponentText::Text() const {
  std::string out = FHead;
  // Entries that were never changed contribute their original bytes.
  for (const TEntry& e : FEntries) out += e.Raw;
  out += FTail;
  return out;
}

}  // namespace gvoutlook
