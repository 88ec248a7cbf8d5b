/*
 * Loads an INI file into a list of sections, each holding its key/value entries in file order, and
 * then answers every query from memory. Create parses the file once, and later reads never touch
 * it again. Every lookup goes through FindSection, which returns the first section whose name
 * matches while ignoring case. Key lookups likewise return the first matching entry in that
 * section.
 */
#include "windows/IniFiles.h"

#include <sys/stat.h>

#include "rtl/Lifetime.h"
#include "windows/WinPaths.h"

namespace vcl {

void TMemIniFile::Create(const std::string& FileName) {
  FFileName = FileName;
  std::string host = win::HostPath(FileName);
  struct stat st;
  // A name with no host path, or a file that stat cannot see, leaves the object empty with
  // FileName still set, so every read then returns its default.
  if (host.empty() || stat(host.c_str(), &st) != 0) return;
  auto lines = MakeOwned<TStringList>();
  lines->LoadFromFile(host);
  TSection* current = nullptr;
  for (int i = 0; i < lines->Count(); ++i) {
    std::string line = Trim((*lines)[i]);
    // A UTF-8 byte order mark on the first line is removed before the line is tested for a section
    // header or a comment.
    if (i == 0 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line = Trim(line.substr(3));
    // Blank lines and lines beginning with ';' are skipped.
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[' && line.back() == ']') {
      std::string name = Trim(line.substr(1, line.size() - 2));
      // A repeated section header reopens the existing section, so its later entries are appended
      // to the first one. current is set again after every push_back, so a reallocation of
      // FSections never leaves it pointing at moved storage.
      current = const_cast<TSection*>(FindSection(name));
      if (!current) {
        FSections.push_back(TSection{name, {}});
        current = &FSections.back();
      }
      continue;
    }
    // Entries that come before the first section header are dropped.
    if (!current) continue;
    std::size_t eq = line.find('=');
    // A line without '=' becomes a key with an empty value. Duplicate keys are all kept, but
    // ReadString and ValueExists only ever find the first of them.
    std::string key = Trim(eq == std::string::npos ? line : line.substr(0, eq));
    std::string value = eq == std::string::npos ? std::string() : Trim(line.substr(eq + 1));
    current->Entries.push_back(TEntry{key, value});
  }
}

void TMemIniFile::Destroy() noexcept {
  FSections.clear();
  TObject::Destroy();
}

const TMemIniFile::TSection* TMemIniFile::FindSection(const std::string& Name) const {
  for (const TSection& s : FSections)
    if (SameText(s.Name, Name)) return &s;
  return nullptr;
}

bool TMemIniFile::SectionExists(const std::string& Section) const { return FindSection(Section) != nullptr; }

bool TMemIniFile::ValueExists(const std::string& Section, const std::string& Ident) const {
  const TSection* s = FindSection(Section);
  if (!s) return false;
  for (const TEntry& e : s->Entries)
    if (SameText(e.Key, Ident)) return true;
  return false;
}

std::string TMemIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                    const std::string& Default) const {
  const TSection* s = FindSection(Section);
  if (s)
    for (const TEntry& e : s->Entries)
      if (SameText(e.Key, Ident)) return e.Value;
  return Default;
}

void TMemIniFile::ReadSections(TStringList* Strings) const {
  Strings->Clear();
  for (const TSection& s : FSections) Strings->Add(s.Name);
}

void TMemIniFile::ReadSection(const std::string& Section, TStringList* Strings) const {
  Strings->Clear();
  if (const TSection* s = FindSection(Section))
    for (const TEntry& e : s->Entries) Strings->Add(e.Key);
}

}  // namespace vcl
