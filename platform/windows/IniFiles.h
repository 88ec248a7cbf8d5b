// TMemIniFile: an INI file read whole into memory. Section and key names ignore ASCII case;
// values are what follows the first '=' with quotes kept, and keys, section names and values
// lose their surrounding blanks. The file is a Windows file name.
#pragma once

#include <string>
#include <vector>

#include <tembrel/platform/rtl/Lists.h>
#include <tembrel/platform/rtl/SysUtils.h>

namespace vcl {

class TMemIniFile : public TObject {
public:
  // Reads the file; a missing file gives an empty INI file. EFOpenError when it cannot be read.
  void Create(const std::string& FileName);
  void Destroy() noexcept override;

  const std::string& FileName() const { return FFileName; }
  bool SectionExists(const std::string& Section) const;
  bool ValueExists(const std::string& Section, const std::string& Ident) const;
  std::string ReadString(const std::string& Section, const std::string& Ident, const std::string& Default) const;
  void ReadSections(TStringList* Strings) const;
  void ReadSection(const std::string& Section, TStringList* Strings) const;

private:
  struct TEntry {
    std::string Key, Value;
  };
  struct TSection {
    std::string Name;
    std::vector<TEntry> Entries;
  };
  const TSection* FindSection(const std::string& Name) const;
  std::string FFileName;
  std::vector<TSection> FSections;
};

}  // namespace vcl
