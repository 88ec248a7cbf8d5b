/*
 * Emulates TRegistry over Wine's text registry files: HKEY_LOCAL_MACHINE uses system.reg and
 * HKEY_CURRENT_USER uses user.reg under the Wine prefix. OpenKey reads the whole file into a
 * THiveFile, which keeps every line as read, grouped into key blocks. Reads look up that copy.
 * Each write or delete changes the copy and then saves the whole file at once. On a save,
 * untouched lines are written back exactly as read, and only changed values are reformatted by
 * FormatValue. Text goes through UTF-16 in both directions because the file's \x escapes name
 * UTF-16 units.
 */
#include "windows/Registry.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <vector>

#include "rtl/FileIO.h"
#include "rtl/Utf.h"
#include "windows/WinPaths.h"

namespace vcl {

namespace regconsts {
const TResourceString SRegCreateFailed{"SRegCreateFailed", "Failed to create key %s"};
const TResourceString SRegGetDataFailed{"SRegGetDataFailed", "Failed to get data for '%s'"};
const TResourceString SRegSetDataFailed{"SRegSetDataFailed", "Failed to set data for '%s'"};
const TResourceString SInvalidRegType{"SInvalidRegType", "Invalid data type for '%s'"};
const TResourceString SRegFileError{"SRegFileError", "Registry file %s is not valid: %s"};
}  // namespace regconsts

namespace {

// Load requires this as the first line, with any CR removed, and a new hive starts with it.
const char* const kHeader = "WINE REGISTRY Version 2";

// ---- Escapes of the file format ---------------------------------------------------------------

bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
uint32_t HexValue(char c) {
  // Only called after IsHex. c | 0x20 lowercases the letters, so 'B' gives 11.
  return static_cast<uint32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
}
bool IsOctal(char c) { return c >= '0' && c <= '7'; }

// Reads an escaped text from S[i] up to the unescaped Close character; i ends after it.
bool ParseEscaped(const std::string& S, std::size_t& i, char Close, std::string& Out) {
  // Collects UTF-16 units because each \x escape gives one unit. The text becomes UTF-8 only at
  // the end, so a surrogate pair written as two \x escapes turns into one character.
  std::u16string units;
  const std::string stops{'\\', Close};
  while (i < S.size() && S[i] != Close) {
    if (S[i] != '\\') {
      // Plain text up to the next escape or the closing character (neither is part of any UTF-8
      // sequence).
      const std::size_t end = std::min(S.find_first_of(stops, i), S.size());
      units += Utf8ToUtf16(std::string_view(S).substr(i, end - i));
      i = end;
      continue;
    }
    // A backslash with nothing after it leaves the escape unfinished, so parsing fails.
    if (++i >= S.size()) return false;
    char c = S[i++];
    switch (c) {
      case 'a': units.push_back('\a'); break;
      case 'b': units.push_back('\b'); break;
      case 'e': units.push_back(27); break;
      case 'f': units.push_back('\f'); break;
      case 'n': units.push_back('\n'); break;
      case 'r': units.push_back('\r'); break;
      case 't': units.push_back('\t'); break;
      case 'v': units.push_back('\v'); break;
      case 'x': {
        uint32_t v = 0;
        int n = 0;
        // \x takes at most 4 hex digits: "\x00e9" gives U+00E9, and "\xe9g" gives U+00E9 then 'g'.
        // A \x followed by no hex digit stands for 'x' itself.
        while (n < 4 && i < S.size() && IsHex(S[i])) {
          v = v * 16 + HexValue(S[i++]);
          ++n;
        }
        if (n == 0) units.push_back('x');
        else units.push_back(static_cast<char16_t>(v));
        break;
      }
      default:
        // An octal escape takes at most 3 digits, so "\101" gives 'A' (65).
        if (IsOctal(c)) {
          uint32_t v = static_cast<uint32_t>(c - '0');
          for (int n = 1; n < 3 && i < S.size() && IsOctal(S[i]); ++n) v = v * 8 + static_cast<uint32_t>(S[i++] - '0');
          units.push_back(static_cast<char16_t>(v));
        } else {
          // Any other escaped character stands for itself, as in \\, \" or \].
          units.push_back(static_cast<unsigned char>(c));
        }
    }
  }
  // Running out of text before Close is a failure. On success, i points past Close and Out holds
  // the decoded text.
  if (i >= S.size()) return false;
  ++i;
  Out = Utf16ToUtf8(units);
  return true;
}

// Reverses ParseEscaped. Units above 127 become \x with 4 hex digits, control units become a
// letter escape when kC has one and octal otherwise, and a backslash or any character in Special
// gets a backslash in front.
std::string Escape(const std::string& S, const char* Special) {
  static const char kC[32] = {0, 0, 0, 0, 0, 0, 0, 'a', 'b', 't', 'n', 'v', 'f', 'r', 0, 0,
                              0, 0, 0, 0, 0, 0, 0, 0,   0,   0,   0,   'e', 0,   0,   0, 0};
  const std::u16string units = Utf8ToUtf16(S);
  std::string r;
  char buf[16];
  for (std::size_t k = 0; k < units.size(); ++k) {
    uint16_t u = units[k];
    if (u > 127) {
      std::snprintf(buf, sizeof buf, "\\x%04x", u);
      r += buf;
    } else if (u < 32) {
      // Octal is padded to 3 digits only when an octal digit follows, since ParseEscaped would
      // otherwise read that digit into the number. For example, unit 1 followed by '5' becomes
      // "\0015", not "\15".
      bool octalNext = k + 1 < units.size() && units[k + 1] >= '0' && units[k + 1] <= '7';
      if (kC[u]) {
        r += '\\';
        r += kC[u];
      } else {
        std::snprintf(buf, sizeof buf, octalNext ? "\\%03o" : "\\%o", u);
        r += buf;
      }
    } else {
      char c = static_cast<char>(u);
      if (c == '\\' || std::strchr(Special, c)) r += '\\';
      r += c;
    }
  }
  return r;
}

}  // namespace

// ---- The hive file ------------------------------------------------------------------------------

struct TRegValueEntry {
  // An empty Name is the key's default value, read and written as '@'.
  std::string Name;
  DWORD Type = REG_NONE;
  std::string Text;            // string types
  std::vector<uint8_t> Bytes;  // everything else (dword: 4 bytes little endian)
  // When HexText is set, Text holds the decoded UTF-16 bytes so that ReadString works on the value
  // too.
  bool HexText = false;        // a string type stored as hex(N): UTF-16 bytes
  // Save reformats only values with Changed set; every other value is written from its raw lines.
  bool Changed = false;
};

struct TRegLine {
  std::vector<std::string> Raw;  // the lines as read (a value may span several)
  int Value = -1;                // index into TRegKeyBlock::Values, or -1 for other lines
};

struct TRegKeyBlock {
  std::string Path;
  std::vector<TRegLine> Lines;  // header, meta lines, values, blank lines
  std::vector<TRegValueEntry> Values;
  // Deleted runs in parallel with Values. A deleted value stays in Values so the indexes held in
  // Lines stay valid, and Save leaves it out.
  std::vector<bool> Deleted;
};

class THiveFile {
public:
  std::string FileName;
  // Preamble holds the lines before the first key header. Win64 is set when one of them is
  // "#arch=win64". FinalNewline is cleared when the last line read had no '\n', so Save drops the
  // final one as well.
  std::vector<std::string> Preamble;
  std::vector<TRegKeyBlock> Keys;
  bool Win64 = false;
  bool FinalNewline = true;

  void Load(const std::string& Name, bool Machine);
  void Save() const;
  TRegKeyBlock* Find(const std::string& Path);
  bool Exists(const std::string& Path) const;
  TRegKeyBlock& Add(const std::string& Path);

private:
  bool ParseValue(const std::string& Line, TRegValueEntry& V) const;
  [[noreturn]] void Fail(const std::string& Why) const {
    throw ERegistryException(Format(regconsts::SRegFileError, {FileName, Why}));
  }
};

namespace {

// Reads comma-separated two-digit hex bytes, allowing blanks around them: "01, 2a" gives {0x01,
// 0x2a}. A trailing comma is accepted, but a single digit fails.
bool ParseHexBytes(const std::string& S, std::size_t i, std::vector<uint8_t>& Out) {
  Out.clear();
  while (i < S.size()) {
    while (i < S.size() && (S[i] == ' ' || S[i] == '\t' || S[i] == '\r')) ++i;
    if (i >= S.size()) break;
    if (i + 1 >= S.size() || !IsHex(S[i]) || !IsHex(S[i + 1])) return false;
    Out.push_back(static_cast<uint8_t>(std::stoi(S.substr(i, 2), nullptr, 16)));
    i += 2;
    while (i < S.size() && (S[i] == ' ' || S[i] == '\t' || S[i] == '\r')) ++i;
    if (i < S.size()) {
      if (S[i] != ',') return false;
      ++i;
    }
  }
  return true;
}

std::string Utf16BytesToText(const std::vector<uint8_t>& Bytes) {
  std::u16string units;
  // Pairs the bytes little endian and ignores an odd last byte. Trailing zero units are removed so
  // a stored terminator does not show in the text.
  for (std::size_t k = 0; k + 1 < Bytes.size(); k += 2) units.push_back(static_cast<char16_t>(Bytes[k] | (Bytes[k + 1] << 8)));
  while (!units.empty() && units.back() == 0) units.pop_back();
  return Utf16ToUtf8(units);
}

std::string StripCR(const std::string& S) { return !S.empty() && S.back() == '\r' ? S.substr(0, S.size() - 1) : S; }

// Whether a value line holds hex data (which may go on over further lines): the data after
// the name, not a "=hex" inside a quoted name or text.
bool IsHexValueLine(const std::string& Line) {
  std::size_t i = 1;
  std::string name;
  // A quoted name is skipped by the escape rules, so "=hex" inside the name does not count.
  // Afterwards, i is just past the closing quote, or just past '@'.
  if (Line[0] == '"' && !ParseEscaped(Line, i, '"', name)) return false;
  return Line.compare(i, 4, "=hex") == 0;
}

}  // namespace

// Accepts the forms "text", str(N):"text", dword:hex, hex:bytes and hex(N):bytes. Any type number
// is hex, and std::stoul may throw on it; Load catches that.
bool THiveFile::ParseValue(const std::string& Text, TRegValueEntry& V) const {
  std::string line = StripCR(Text);
  std::size_t i = 0;
  if (line[0] == '@') {
    V.Name.clear();
    i = 1;
  } else {
    i = 1;
    if (!ParseEscaped(line, i, '"', V.Name)) return false;
  }
  if (i >= line.size() || line[i] != '=') return false;
  ++i;
  std::string data = line.substr(i);
  if (!data.empty() && data[0] == '"') {
    std::size_t k = 1;
    V.Type = REG_SZ;
    // The text must end with a closing quote, and anything after that quote is ignored.
    return ParseEscaped(data, k, '"', V.Text);
  }
  if (StartsText("str(", data)) {
    std::size_t close = data.find("):\"");
    if (close == std::string::npos) return false;
    V.Type = static_cast<DWORD>(std::stoul(data.substr(4, close - 4), nullptr, 16));
    std::size_t k = close + 3;
    return ParseEscaped(data, k, '"', V.Text);
  }
  if (StartsText("dword:", data)) {
    std::string hex = data.substr(6);
    // A dword takes 1 to 8 hex digits and is stored as 4 little-endian bytes, so dword:0000012c
    // gives {2c, 01, 00, 00}.
    if (hex.empty() || hex.size() > 8) return false;
    for (char c : hex)
      if (!IsHex(c)) return false;
    uint32_t d = static_cast<uint32_t>(std::stoul(hex, nullptr, 16));
    V.Type = REG_DWORD;
    V.Bytes = {static_cast<uint8_t>(d), static_cast<uint8_t>(d >> 8), static_cast<uint8_t>(d >> 16),
               static_cast<uint8_t>(d >> 24)};
    return true;
  }
  if (StartsText("hex", data)) {
    std::size_t colon = data.find(':');
    if (colon == std::string::npos) return false;
    // "hex:" gives REG_BINARY, and "hex(7):" gives type 7.
    std::string type = data.substr(3, colon - 3);
    V.Type = REG_BINARY;
    if (!type.empty()) {
      if (type.size() < 3 || type.front() != '(' || type.back() != ')') return false;
      V.Type = static_cast<DWORD>(std::stoul(type.substr(1, type.size() - 2), nullptr, 16));
    }
    if (!ParseHexBytes(data, colon + 1, V.Bytes)) return false;
    if (V.Type == REG_SZ || V.Type == REG_EXPAND_SZ) {
      V.HexText = true;
      V.Text = Utf16BytesToText(V.Bytes);
    }
    return true;
  }
  return false;
}

void THiveFile::Load(const std::string& Name, bool Machine) {
  FileName = Name;
  Preamble.clear();
  Keys.clear();
  std::ifstream in(Name, std::ios::binary);
  if (!in) {
    // A file that is there but cannot be read is an error: taking it for empty would let the
    // next save replace it.
    if (errno != ENOENT && errno != ENOTDIR) Fail(std::string("the file cannot be read: ") + std::strerror(errno));
    // No file yet: an empty hive with Wine's header.
    Preamble = {kHeader, Machine ? ";; All keys relative to \\\\Machine" : ";; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000", ""};
    return;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  std::vector<std::string> lines;
  std::size_t pos = 0;
  // Splits only on '\n'. CRs stay in the raw lines and are removed just for parsing, so Save
  // writes them back unchanged.
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) {
      lines.push_back(text.substr(pos));
      FinalNewline = false;
      break;
    }
    lines.push_back(text.substr(pos, nl - pos));
    pos = nl + 1;
  }
  if (lines.empty() || StripCR(lines[0]) != kHeader) Fail("the first line is not \"" + std::string(kHeader) + "\"");
  TRegKeyBlock* key = nullptr;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string& raw = lines[n];
    std::string line = StripCR(raw);
    // The key path runs up to the first unescaped ']'. What follows it on the line stays only in
    // the raw line.
    if (!line.empty() && line[0] == '[') {
      std::size_t i = 1;
      std::string path;
      if (!ParseEscaped(line, i, ']', path)) Fail("bad key line " + std::to_string(n + 1));
      Keys.push_back(TRegKeyBlock{path, {TRegLine{{raw}, -1}}, {}, {}});
      key = &Keys.back();
      continue;
    }
    if (!key) {
      if (SameText(line, "#arch=win64")) Win64 = true;
      Preamble.push_back(raw);
      continue;
    }
    if (!line.empty() && (line[0] == '"' || line[0] == '@')) {
      TRegLine entry{{raw}, -1};
      std::string joined = line;
      // hex data goes on over lines that end with a backslash
      bool hex = IsHexValueLine(line);
      // Only hex values continue onto further lines. The trailing backslash and the next line's
      // leading blanks are dropped, so "hex:01,\" followed by "  02" joins into "hex:01,02".
      while (hex && !joined.empty() && joined.back() == '\\' && n + 1 < lines.size()) {
        joined.pop_back();
        ++n;
        entry.Raw.push_back(lines[n]);
        std::string next = StripCR(lines[n]);
        joined += next.substr(next.find_first_not_of(" \t") == std::string::npos ? next.size() : next.find_first_not_of(" \t"));
      }
      TRegValueEntry v;
      bool parsed = false;
      try {
        parsed = ParseValue(joined, v);
      } catch (const std::exception&) {
        // a type number that is no hex number, or too large
      }
      // For a joined value, the line number reported is that of its last line.
      if (!parsed) Fail("bad value line " + std::to_string(n + 1));
      entry.Value = static_cast<int>(key->Values.size());
      key->Values.push_back(v);
      key->Deleted.push_back(false);
      key->Lines.push_back(entry);
      continue;
    }
    // Other lines inside a key, such as meta lines and blank lines, are kept raw and never parsed.
    key->Lines.push_back(TRegLine{{raw}, -1});
  }
}

TRegKeyBlock* THiveFile::Find(const std::string& Path) {
  for (TRegKeyBlock& k : Keys)
    if (SameText(k.Path, Path)) return &k;
  return nullptr;
}

bool THiveFile::Exists(const std::string& Path) const {
  // The root path always exists. A key also exists when a block exists for one of its subkeys: "A"
  // exists if only "A\\B" has a block.
  if (Path.empty()) return true;
  for (const TRegKeyBlock& k : Keys)
    if (SameText(k.Path, Path) || StartsText(Path + "\\", k.Path)) return true;
  return false;
}

TRegKeyBlock& THiveFile::Add(const std::string& Path) {
  std::time_t now = std::time(nullptr);
  char header[64];
  std::snprintf(header, sizeof header, "] %lld", static_cast<long long>(now));
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "#time=%llx",
                (static_cast<unsigned long long>(now) + 11644473600ULL) * 10000000ULL);
  TRegKeyBlock k{Path, {}, {}, {}};
  // A blank line goes in front of the new block unless the last line before it is already blank or
  // there is nothing before it.
  bool blank = Keys.empty() ? (Preamble.empty() || StripCR(Preamble.back()).empty())
                            : (!Keys.back().Lines.empty() && Keys.back().Lines.back().Value < 0 &&
                               StripCR(Keys.back().Lines.back().Raw.back()).empty());
  if (!blank) k.Lines.push_back(TRegLine{{""}, -1});
  // The path is escaped with '[' and ']' as special characters so that Load can read it back with
  // ']' as the closing character.
  k.Lines.push_back(TRegLine{{"[" + Escape(Path, "[]") + header}, -1});
  k.Lines.push_back(TRegLine{{stamp}, -1});
  Keys.push_back(k);
  return Keys.back();
}

namespace {

// Writes a changed value in the file's syntax. String types always come out quoted, even when they
// were read as hex, and a DWORD with fewer than 4 bytes is written as 0.
std::string FormatValue(const TRegValueEntry& V) {
  std::string r = V.Name.empty() ? "@=" : "\"" + Escape(V.Name, "\"") + "\"=";
  char buf[32];
  switch (V.Type) {
    case REG_SZ:
      return r + "\"" + Escape(V.Text, "\"") + "\"";
    case REG_EXPAND_SZ:
      return r + "str(2):\"" + Escape(V.Text, "\"") + "\"";
    case REG_DWORD: {
      uint32_t d = V.Bytes.size() >= 4 ? (V.Bytes[0] | (V.Bytes[1] << 8) | (V.Bytes[2] << 16) |
                                          (static_cast<uint32_t>(V.Bytes[3]) << 24))
                                       : 0;
      std::snprintf(buf, sizeof buf, "dword:%08x", d);
      return r + buf;
    }
    default:
      if (V.Type == REG_BINARY) {
        r += "hex:";
      } else {
        std::snprintf(buf, sizeof buf, "hex(%x):", V.Type);
        r += buf;
      }
      for (std::size_t k = 0; k < V.Bytes.size(); ++k) {
        std::snprintf(buf, sizeof buf, k ? ",%02x" : "%02x", V.Bytes[k]);
        r += buf;
      }
      return r;
  }
}

}  // namespace

void THiveFile::Save() const {
  std::string out;
  auto emit = [&](const std::string& L) {
    out += L;
    out += '\n';
  };
  for (const std::string& l : Preamble) emit(l);
  for (const TRegKeyBlock& k : Keys) {
    for (const TRegLine& l : k.Lines) {
      if (l.Value < 0) {
        for (const std::string& r : l.Raw) emit(r);
        continue;
      }
      std::size_t v = static_cast<std::size_t>(l.Value);
      // A deleted value drops all of its raw lines, including continuation lines.
      if (k.Deleted[v]) continue;
      if (!k.Values[v].Changed) {
        for (const std::string& r : l.Raw) emit(r);
      } else {
        emit(FormatValue(k.Values[v]));
      }
    }
  }
  // Restores a missing final newline only in the sense of omitting it again, so a file read
  // without one is saved without one.
  if (!FinalNewline && !out.empty()) out.pop_back();

  std::string error;
  // Any failure to write raises ERegistryException with the file name and the error text.
  if (!TryAtomicWriteFile(FileName, out, error))
    throw ERegistryException(Format(rtlconsts::SFileCreateError, {FileName, error}));
}

// ---- TRegistry ------------------------------------------------------------------------------------

TRegistry::TRegistry() = default;
TRegistry::~TRegistry() = default;

void TRegistry::Create() { Create(KEY_ALL_ACCESS); }

void TRegistry::Create(REGSAM AAccess) {
  // Create always starts at HKEY_CURRENT_USER.
  FRootKey = HKEY_CURRENT_USER;
  FAccess = AAccess;
}

void TRegistry::Destroy() noexcept {
  CloseKey();
  TObject::Destroy();
}

void TRegistry::SetRootKey(HKEY Value) {
  if (Value == FRootKey) return;
  // Changing the root closes the key, because the loaded hive belongs to the old root.
  CloseKey();
  FRootKey = Value;
}

std::string TRegistry::HiveFileName() const {
  if (FRootKey == HKEY_LOCAL_MACHINE) return win::WinePrefix() + "/system.reg";
  if (FRootKey == HKEY_CURRENT_USER) return win::WinePrefix() + "/user.reg";
  // Other roots have no file, so OpenKey returns false for them.
  return std::string();
}

std::string TRegistry::ViewPath(const std::string& Path, const THiveFile& Hive) const {
  // On a machine hive marked win64 and without KEY_WOW64_64KEY, Software paths are moved under
  // Wow6432Node: "Software\\Foo" becomes "Software\\Wow6432Node\\Foo". Paths already under
  // Wow6432Node or Classes are left alone.
  if (FRootKey != HKEY_LOCAL_MACHINE || !Hive.Win64 || (FAccess & KEY_WOW64_64KEY)) return Path;
  if (!SameText(Path, "Software") && !StartsText("Software\\", Path)) return Path;
  std::string rest = Path.size() > 8 ? Path.substr(9) : std::string();
  // The length and '\\' checks make sure a name such as "Wow6432NodeX" is not taken for
  // Wow6432Node.
  if (StartsText("Wow6432Node", rest) && (rest.size() == 11 || rest[11] == '\\')) return Path;
  if (StartsText("Classes", rest) && (rest.size() == 7 || rest[7] == '\\')) return Path;
  return Path.substr(0, 8) + "\\Wow6432Node" + (rest.empty() ? "" : "\\" + rest);
}

bool TRegistry::OpenKey(const std::string& Key, bool CanCreate) {
  std::string path = Key;
  bool absolute = !path.empty() && path[0] == '\\';
  // A key not starting with '\\' is taken relative to the open key.
  if (!absolute && HasCurrentKey() && !FCurrentPath.empty()) path = FCurrentPath + "\\" + path;
  // Normalise: no leading, trailing or doubled delimiters.
  std::string norm;
  for (std::size_t i = 0; i < path.size(); ++i) {
    // Skipping a delimiter at the start or after another one, together with the pop_back below,
    // turns "\\A\\\\B\\" into "A\\B".
    if (path[i] == '\\' && (norm.empty() || norm.back() == '\\')) continue;
    norm += path[i];
  }
  if (!norm.empty() && norm.back() == '\\') norm.pop_back();
  std::string file = HiveFileName();
  if (file.empty()) return false;
  auto hive = std::make_unique<THiveFile>();
  // The hive is read again on every OpenKey. The current key is dropped only after the new key is
  // found or created, so a throw or a false return leaves the old key open.
  hive->Load(file, FRootKey == HKEY_LOCAL_MACHINE);
  std::string inHive = ViewPath(norm, *hive);
  if (!hive->Exists(inHive)) {
    if (!CanCreate) return false;
    // Creating a key needs KEY_CREATE_SUB_KEY, and the error names the key exactly as it was
    // passed in.
    if (!(FAccess & KEY_CREATE_SUB_KEY)) throw ERegistryException(Format(regconsts::SRegCreateFailed, {Key}));
    hive->Add(inHive);
    hive->Save();
  }
  CloseKey();
  FHive = std::move(hive);
  // FCurrentPath is the normalised path without view redirection and is used for relative opens.
  // FKeyPath is the path inside the hive and is used for every value lookup.
  FCurrentPath = norm;
  FKeyPath = inHive;
  return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& Key) {
  SetAccess(KEY_READ);
  return OpenKey(Key, false);
}

void TRegistry::CloseKey() {
  FHive.reset();
  FCurrentPath.clear();
  FKeyPath.clear();
}

void TRegistry::CheckOpen(const std::string& Name) const {
  // Raises an exception naming the value when no key is open.
  if (!FHive) throw ERegistryException(Format(regconsts::SRegGetDataFailed, {Name}));
}

namespace {
const TRegValueEntry* FindValue(THiveFile* Hive, const std::string& Key, const std::string& Name) {
  TRegKeyBlock* k = Hive ? Hive->Find(Key) : nullptr;
  if (!k) return nullptr;
  for (std::size_t i = 0; i < k->Values.size(); ++i)
    if (!k->Deleted[i] && SameText(k->Values[i].Name, Name)) return &k->Values[i];
  return nullptr;
}
}  // namespace

bool TRegistry::ValueExists(const std::string& Name) const { return FindValue(FHive.get(), FKeyPath, Name) != nullptr; }

TRegDataType TRegistry::GetDataType(const std::string& Name) const {
  const TRegValueEntry* v = FindValue(FHive.get(), FKeyPath, Name);
  if (!v) return rdUnknown;
  switch (v->Type) {
    case REG_SZ: return rdString;
    case REG_EXPAND_SZ: return rdExpandString;
    case REG_DWORD: return rdInteger;
    case REG_BINARY: return rdBinary;
    // Types other than the four listed give rdUnknown, as does a missing value.
    default: return rdUnknown;
  }
}

std::string TRegistry::ReadString(const std::string& Name) const {
  CheckOpen(Name);
  if (!(FAccess & KEY_QUERY_VALUE)) throw ERegistryException(Format(regconsts::SRegGetDataFailed, {Name}));
  const TRegValueEntry* v = FindValue(FHive.get(), FKeyPath, Name);
  // A missing value reads as an empty string, but an existing value that is not a string type
  // throws.
  if (!v) return std::string();
  if (v->Type != REG_SZ && v->Type != REG_EXPAND_SZ) throw ERegistryException(Format(regconsts::SInvalidRegType, {Name}));
  return v->Text;
}

void TRegistry::WriteText(const std::string& Name, const std::string& Value, DWORD Type) {
  if (!FHive || !(FAccess & KEY_SET_VALUE)) throw ERegistryException(Format(regconsts::SRegSetDataFailed, {Name}));
  TRegKeyBlock* k = FHive->Find(FKeyPath);
  // A key that exists only through its subkeys has no block yet, so a block is added for it here.
  if (!k) k = &FHive->Add(FKeyPath);
  TRegValueEntry* v = const_cast<TRegValueEntry*>(FindValue(FHive.get(), FKeyPath, Name));
  if (!v) {
    // A new value goes after the last value of the key (or its header lines).
    std::size_t at = k->Lines.size();
    while (at > 0 && k->Lines[at - 1].Value < 0 && StripCR(k->Lines[at - 1].Raw.back()).empty()) --at;
    // Changed is set and the line has no raw text, so Save formats the value with FormatValue.
    k->Values.push_back(TRegValueEntry{Name, Type, Value, {}, false, true});
    k->Deleted.push_back(false);
    k->Lines.insert(k->Lines.begin() + static_cast<std::ptrdiff_t>(at), TRegLine{{}, static_cast<int>(k->Values.size() - 1)});
  } else {
    if (v->Type == Type && v->Text == Value) return;  // as stored: the file stays as it is
    v->Type = Type;
    v->Text = Value;
    v->Bytes.clear();
    v->HexText = false;
    v->Changed = true;
  }
  // Every write that changes something saves the whole file at once.
  FHive->Save();
}

void TRegistry::WriteString(const std::string& Name, const std::string& Value) { WriteText(Name, Value, REG_SZ); }

void TRegistry::WriteExpandString(const std::string& Name, const std::string& Value) {
  WriteText(Name, Value, REG_EXPAND_SZ);
}

void TRegistry::GetValueNames(TStringList* Strings) const {
  Strings->Clear();
  TRegKeyBlock* k = FHive ? FHive->Find(FKeyPath) : nullptr;
  if (!k) return;
  for (std::size_t i = 0; i < k->Values.size(); ++i)
    if (!k->Deleted[i]) Strings->Add(k->Values[i].Name);
}

bool TRegistry::DeleteValue(const std::string& Name) {
  if (!FHive || !(FAccess & KEY_SET_VALUE)) throw ERegistryException(Format(regconsts::SRegSetDataFailed, {Name}));
  TRegKeyBlock* k = FHive->Find(FKeyPath);
  if (!k) return false;
  for (std::size_t i = 0; i < k->Values.size(); ++i) {
    // Only the first value with a matching name is marked. The file is saved only when a value was
    // deleted, and false means none matched.
    if (!k->Deleted[i] && SameText(k->Values[i].Name, Name)) {
      k->Deleted[i] = true;
      FHive->Save();
      return true;
    }
  }
  return false;
}

}  // namespace vcl
