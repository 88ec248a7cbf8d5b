// Internal: the text of an iCalendar file as it stands, with the byte span of each component,
// and the pieces a save needs to change one component and leave every other byte as it was.
//
// Nothing here interprets values beyond what a save must write: content lines are split into
// name, parameters and value; TEXT values are escaped and unescaped; long lines are folded.
// The scan walks the file once, line by line, with an explicit stack, so no depth of nesting
// can exhaust the call stack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gvoutlook {

// One component of the file: [Begin, End) holds its BEGIN line to its END line's line break.
struct TIcsComponent {
  std::string Name;         // upper case, as after "BEGIN:"
  std::size_t Begin = 0;    // the first byte of its BEGIN line
  std::size_t End = 0;      // past its END line (or where it was cut off)
  std::size_t EndLine = 0;  // the first byte of its END line (End when it has none)
  bool Closed = false;      // it has its own END line
  int Depth = 0;            // how deep components nest inside it (0: none)
  int Parent = -1;          // its calendar in TIcsScan::Tops; -1 for a top-level component
};

// The components of a file, in file order: those at the top (the VCALENDARs of a stream, and
// whatever else stands there), and those a calendar holds: the components directly inside each
// top-level VCALENDAR (looking through a VCALENDAR inside one) and each top-level component
// that is no VCALENDAR (a bare VEVENT stands for itself, as readers take it).
struct TIcsScan {
  std::vector<TIcsComponent> Tops;
  std::vector<TIcsComponent> Children;
};

// Finds the components of Text. Text that is no component at all gives empty lists; a BEGIN
// without END ends where its parent ends (or at the end of Text), with Closed false.
TIcsScan ScanIcs(std::string_view Text);

// A 64-bit hash of Bytes (FNV-1a): equal texts give equal hashes.
std::uint64_t IcsHash(std::string_view Bytes);

// The line break a component's text uses: "\r\n", or "\n" when its first line ends so.
const char* IcsLineBreak(std::string_view Text);

// One content line unfolded (its continuation lines joined, no line break) split at its first
// ':' outside a quoted parameter value. Name is upper-cased; Params keeps the ";..." text as
// written. False when the line has no ':'.
struct TIcsLine {
  std::string Name;
  std::string Params;
  std::string Value;
};
bool SplitIcsLine(std::string_view Unfolded, TIcsLine& Line);
// The first property of Name (upper case) of the component whose text is Component (its own
// lines, not those of a nested component); false when it has none.
bool FindIcsProperty(std::string_view Component, std::string_view Name, TIcsLine& Line);

// A TEXT value decoded (\n \N \\ \; \,) and encoded.
std::string UnescapeIcsText(std::string_view Value);
std::string EscapeIcsText(std::string_view Text);

// A content line (without line break) folded at 75 octets, never inside a UTF-8 sequence,
// each line ended by Eol.
std::string FoldIcsLine(std::string_view Line, const char* Eol);

// A replacement of Text's bytes [Begin, End) by Text (an insertion when Begin == End).
struct TIcsEdit {
  std::size_t Begin = 0;
  std::size_t End = 0;
  std::string Text;
};
// Text with the edits made; they must not overlap. Bytes outside them stay as they were.
std::string SpliceIcs(std::string_view Text, std::vector<TIcsEdit> Edits);

// One component's text as its own content lines and the components nested in it, each kept
// as written, for a change of some lines that leaves the others byte for byte.
class TIcsComponentText {
public:
  // Text is one component, from its BEGIN line to its END line's line break.
  explicit TIcsComponentText(std::string_view Text);

  const char* Eol() const { return FEol; }
  // The first property of Name (upper case), unfolded; false when there is none.
  bool Get(const std::string& Name, TIcsLine& Line) const;
  bool Has(const std::string& Name) const;
  // Puts Lines (content lines, unfolded, no line break) in the place of every property of
  // Name: where the first of them stood, else before the first nested component. No lines
  // removes the property.
  void Set(const std::string& Name, const std::vector<std::string>& Lines);
  // Puts Line (a property of Name; unfolded, no line break) after the last property of Name,
  // else where Set would put it; the others stay (one more EXDATE, say).
  void Add(const std::string& Name, const std::string& Line);
  // Puts Line (unfolded, no line break) first, right after the BEGIN line.
  void Prepend(const std::string& Line);
  // Nested components of Name: whether there is one, removing all, adding one (its text,
  // with line breaks) at the end.
  bool HasComponent(const std::string& Name) const;
  void RemoveComponents(const std::string& Name);
  void AddComponent(const std::string& Text);
  // The component's text now.
  std::string Text() const;

private:
  struct TEntry {
    std::string Name;  // the property's name, or the nested component's
    bool Component = false;
    std::string Raw;  // as written, with its line breaks
  };
  std::string FHead, FTail;  // the BEGIN and END lines
  std::vector<TEntry> FEntries;
  const char* FEol = "\r\n";
};

}  // namespace gvoutlook
