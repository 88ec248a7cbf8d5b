/*
 * Tests the registry class against Wine-format user.reg and system.reg files written into a
 * temporary prefix. Each test writes the file first, then opens keys, reads, writes or deletes
 * values, frees the object and compares the file's bytes with the text it expects. The reading
 * test covers name case, value types, escapes and a hex value continued over two lines. The
 * editing test checks that only the touched lines change. The rest covers access rights, malformed
 * or unopenable files and the 32-bit view of HKEY_LOCAL_MACHINE.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TempPrefix.h"
#include "windows/Registry.h"

using namespace vcl;

namespace {

// A user.reg as Wine writes it: keys without values of their own are left out, values of
// several types, escapes, a hex value over two lines.
const char* const kUserReg =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n"
    "\n"
    "#arch=win32\n"
    "\n"
    "[Software\\\\Borland\\\\Delphi\\\\7.0\\\\Library] 1700000000\n"
    "#time=1da2b3c4d5e6f70\n"
    "\"Search Path\"=\"$(DELPHI)\\\\Lib;C:\\\\A\"\n"
    "\"Quoted\"=\"say \\\"hi\\\"\\tcaf\\xe9 \\x4e2d\"\n"
    "\"Count\"=dword:0000002a\n"
    "\"Expand\"=str(2):\"%SystemRoot%\\\\x\"\n"
    "\"Blob\"=hex:01,02,03,\\\n"
    "  04,05\n"
    "@=\"default\"\n"
    "\n"
    "[Software\\\\Other] 1700000001\n"
    "#time=1da2b3c4d5e6f71\n"
    "\"HexText\"=hex(1):41,00,42,00,00,00\n";

// Opens Key under HKEY_CURRENT_USER with the given rights and without creating it. A failed open
// is recorded as a test failure, but the object is still returned so the caller frees it.
TRegistry* OpenUser(const std::string& Key, REGSAM Access = KEY_ALL_ACCESS) {
  TRegistry* reg = New<TRegistry>(Access);
  reg->SetRootKey(HKEY_CURRENT_USER);
  EXPECT_TRUE(reg->OpenKey(Key, false)) << Key;
  return reg;
}

}  // namespace

TEST(Registry, ReadsWineFilesWithTypesEscapesAndCaseInsensitiveNames) {
  TTempPrefix prefix;
  prefix.Write("user.reg", kUserReg);
  // The key path matches the file's keys without regard to case.
  TRegistry* reg = OpenUser("SOFTWARE\\borland\\DELPHI\\7.0\\library");
  EXPECT_EQ(reg->ReadString("search path"), "$(DELPHI)\\Lib;C:\\A");
  // The \xe9 and \x4e2d escapes in the file are UTF-16 code units and come back as their UTF-8
  // bytes.
  EXPECT_EQ(reg->ReadString("Quoted"), "say \"hi\"\tcaf\xC3\xA9 \xE4\xB8\xAD");
  EXPECT_EQ(reg->ReadString("Expand"), "%SystemRoot%\\x");  // not expanded
  // An empty name reads the @ (default) value.
  EXPECT_EQ(reg->ReadString(""), "default");
  EXPECT_EQ(reg->ReadString("Missing"), "");
  EXPECT_EQ(reg->GetDataType("Search Path"), rdString);
  EXPECT_EQ(reg->GetDataType("Expand"), rdExpandString);
  EXPECT_EQ(reg->GetDataType("Count"), rdInteger);
  EXPECT_EQ(reg->GetDataType("Blob"), rdBinary);
  EXPECT_EQ(reg->GetDataType("Missing"), rdUnknown);
  // A dword or binary value read as a string throws rather than being converted.
  EXPECT_THROW(reg->ReadString("Count"), ERegistryException);
  EXPECT_THROW(reg->ReadString("Blob"), ERegistryException);
  TStringList* names = New<TStringList>();
  reg->GetValueNames(names);
  // The names follow the file's order. The default value's empty name gives the trailing empty
  // entry.
  EXPECT_EQ(names->CommaText(), "\"Search Path\",Quoted,Count,Expand,Blob,");
  names->Free();
  reg->Free();

  reg = OpenUser("Software\\Other");
  // hex(1) is a string stored as UTF-16LE bytes; the terminating zero unit is dropped.
  EXPECT_EQ(reg->ReadString("hextext"), "AB");
  reg->Free();

  // A key that only has subkeys exists; one that is not there is not created.
  reg = New<TRegistry>();
  // Software\Borland has no line of its own in the file, yet it opens because subkeys lie under
  // it.
  EXPECT_TRUE(reg->OpenKey("Software\\Borland", false));
  EXPECT_FALSE(reg->OpenKey("Software\\Nowhere", false));
  reg->Free();
  // Opening and reading alone leave the file byte for byte as it was.
  EXPECT_EQ(prefix.Read("user.reg"), kUserReg);
}

TEST(Registry, EditsChangeOnlyTheirOwnLinesAndKeepNameCase) {
  TTempPrefix prefix;
  prefix.Write("user.reg", kUserReg);
  TRegistry* reg = OpenUser("software\\borland\\delphi\\7.0\\library");
  // Writing back a value equal to the stored one leaves its line, escapes included, untouched.
  reg->WriteString("Quoted", reg->ReadString("quoted"));  // as stored: its line stays
  // The name matches without regard to case, and the stored spelling "Search Path" is kept.
  reg->WriteString("SEARCH PATH", "C:\\Pkg");
  // The new value goes after the key's last line, with its quotes escaped, the accented letter as
  // \x00e9 and the newline as \n.
  reg->WriteString("New \"one\"", "caf\xC3\xA9\n");
  EXPECT_TRUE(reg->DeleteValue("count"));
  // The value is already gone, so the second delete reports false.
  EXPECT_FALSE(reg->DeleteValue("count"));
  reg->Free();

  std::string expected = kUserReg;
  // The assert makes a from-text missing from the expected file fail loudly instead of quietly
  // comparing the wrong text.
  auto replace = [&](const std::string& from, const std::string& to) {
    std::size_t at = expected.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    expected.replace(at, from.size(), to);
  };
  replace("\"Search Path\"=\"$(DELPHI)\\\\Lib;C:\\\\A\"\n", "\"Search Path\"=\"C:\\\\Pkg\"\n");
  replace("\"Count\"=dword:0000002a\n", "");
  replace("@=\"default\"\n", "@=\"default\"\n\"New \\\"one\\\"\"=\"caf\\x00e9\\n\"\n");
  EXPECT_EQ(prefix.Read("user.reg"), expected);

  reg = OpenUser("Software\\Borland\\Delphi\\7.0\\Library");
  EXPECT_EQ(reg->ReadString("New \"one\""), "caf\xC3\xA9\n");
  // Changing a value's type rewrites its line with the str(2) form.
  reg->WriteExpandString("Search Path", "%X%");
  EXPECT_EQ(reg->GetDataType("search path"), rdExpandString);
  reg->Free();
  EXPECT_NE(prefix.Read("user.reg").find("\"Search Path\"=str(2):\"%X%\"\n"), std::string::npos);
}

TEST(Registry, AccessRightsBadFilesAndTheThirtyTwoBitView) {
  TTempPrefix prefix;
  prefix.Write("user.reg", kUserReg);
  TRegistry* reg = OpenUser("Software\\Other", KEY_READ);
  // A KEY_READ handle throws on write and on delete.
  EXPECT_THROW(reg->WriteString("HexText", "x"), ERegistryException);
  EXPECT_THROW(reg->DeleteValue("HexText"), ERegistryException);
  reg->Free();
  reg = OpenUser("Software\\Other", KEY_SET_VALUE);
  // A KEY_SET_VALUE handle throws on read.
  EXPECT_THROW(reg->ReadString("HexText"), ERegistryException);
  reg->Free();
  // A refused write leaves nothing changed in the file.
  EXPECT_EQ(prefix.Read("user.reg"), kUserReg);

  // A REGEDIT4 header is not a Wine registry file, so opening any key throws.
  prefix.Write("user.reg", "REGEDIT4\n[Software]\n");
  reg = New<TRegistry>();
  EXPECT_THROW(reg->OpenKey("Software", false), ERegistryException);
  reg->Free();

  // A file that is there but cannot be opened is not taken for an empty registry (which the
  // next write would save over it).
  std::filesystem::remove(prefix.Path("user.reg"));
  // The link points at itself: the file exists but cannot be opened. Opening with create must
  // throw and leave the link in place.
  std::filesystem::create_symlink("user.reg", prefix.Path("user.reg"));
  reg = New<TRegistry>();
  EXPECT_THROW(reg->OpenKey("Software\\New", true), ERegistryException);
  reg->Free();
  EXPECT_TRUE(std::filesystem::is_symlink(prefix.Path("user.reg")));
  std::filesystem::remove(prefix.Path("user.reg"));

  // A 64-bit prefix shows a 32-bit program HKLM\Software through Wow6432Node.
  prefix.Write("system.reg",
               "WINE REGISTRY Version 2\n#arch=win64\n\n"
               "[Software\\\\Wow6432Node\\\\Borland\\\\Delphi\\\\7.0] 1\n\"RootDir\"=\"C:\\\\D7\"\n\n"
               "[System\\\\CurrentControlSet\\\\Control\\\\Session Manager\\\\Environment] 1\n\"Path\"=\"C:\\\\W\"\n");
  reg = New<TRegistry>(KEY_READ);
  reg->SetRootKey(HKEY_LOCAL_MACHINE);
  // The file is marked win64, so Software under HKEY_LOCAL_MACHINE is read through Wow6432Node by
  // default.
  ASSERT_TRUE(reg->OpenKey("Software\\Borland\\Delphi\\7.0", false));
  EXPECT_EQ(reg->ReadString("RootDir"), "C:\\D7");
  // The leading backslash makes the path start at the root instead of under the key opened before.
  ASSERT_TRUE(reg->OpenKey("\\System\\CurrentControlSet\\Control\\Session Manager\\Environment", false));
  EXPECT_EQ(reg->ReadString("Path"), "C:\\W");
  // KEY_WOW64_64KEY turns the redirection off, and no Software\Borland exists outside Wow6432Node.
  reg->SetAccess(KEY_READ | KEY_WOW64_64KEY);
  EXPECT_FALSE(reg->OpenKey("\\Software\\Borland\\Delphi\\7.0", false));
  reg->Free();
}

TEST(Registry, MalformedValueLinesAndTextsThatLookLikeHex) {
  TTempPrefix prefix;
  // A type that is no number is a bad file, reported as one.
  for (const char* line : {"\"A\"=str():\"x\"", "\"A\"=str(zz):\"x\"", "\"A\"=hex(zz):01",
                           "\"A\"=hex(123456789012345678901):01"}) {
    prefix.Write("user.reg", std::string("WINE REGISTRY Version 2\n\n[Software\\\\T] 1\n") + line + "\n");
    TRegistry* reg = New<TRegistry>();
    EXPECT_THROW(reg->OpenKey("Software\\T", false), ERegistryException) << line;
    reg->Free();
  }
  // A text ending in a backslash that holds "=hex" does not take the next line in.
  const std::string text =
      "WINE REGISTRY Version 2\n\n[Software\\\\T] 1\n\"Dir\"=\"C:\\\\=hex\\\\\"\n\"Next\"=\"kept\"\n";
  prefix.Write("user.reg", text);
  TRegistry* reg = OpenUser("Software\\T");
  EXPECT_EQ(reg->ReadString("Dir"), "C:\\=hex\\");
  EXPECT_EQ(reg->ReadString("Next"), "kept");
  reg->WriteString("Dir", "C:\\=hex\\");
  reg->Free();
  // Rewriting the same value keeps the file identical, so the value was parsed and quoted back the
  // same way.
  EXPECT_EQ(prefix.Read("user.reg"), text);
}
