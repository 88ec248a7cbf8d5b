// Paths on the prefix, INI files, XML documents.
#include <gtest/gtest.h>
#include <unistd.h>

#include "TempPrefix.h"
#include "windows/IniFiles.h"
#include "windows/WinPaths.h"
#include "windows/XMLDoc.h"

using namespace vcl;

// ExpandFileName resolves "." and "..", folds doubled and forward slashes, and upper-cases the
// drive letter. For example, "C:\A\..\B\.\c.txt" drops "A\.." and ".\" to give "C:\B\c.txt". Names
// without a drive, or relative names, take their drive or directory from the current directory.
TEST(WinPaths, ExpandAndSplitWindowsNames) {
  TTempPrefix prefix;
  std::string cwd = win::GetCurrentDir();
  struct Case {
    const char* in;
    std::string out;
  };
  const Case cases[] = {
      {"C:\\A\\..\\B\\.\\c.txt", "C:\\B\\c.txt"},
      {"c:/x//y/", "C:\\x\\y\\"},
      {"C:", cwd.substr(0, 2) == "C:" ? cwd : "C:\\"},
      {"C:\\..", "C:\\"},
      {"\\Top\\f", cwd.substr(0, 2) + "\\Top\\f"},
      {"rel\\f", win::IncludeTrailingPathDelimiter(cwd) + "rel\\f"},
      {"\\\\server\\share\\a\\..\\b", "\\\\server\\share\\b"},
  };
  for (const Case& c : cases) EXPECT_EQ(win::ExpandFileName(c.in), c.out) << c.in;
  EXPECT_EQ(win::ExtractFilePath("C:\\A\\b.exe"), "C:\\A\\");
  // A drive-relative name such as "C:b.exe" keeps "C:" as its path, with no delimiter added.
  EXPECT_EQ(win::ExtractFilePath("C:b.exe"), "C:");
  EXPECT_EQ(win::ExtractFileName("C:\\A\\b.exe"), "b.exe");
  EXPECT_EQ(win::IncludeTrailingPathDelimiter("C:\\A"), "C:\\A\\");
  // The delimiter is added only when the name does not already end in one.
  EXPECT_EQ(win::IncludeTrailingPathDelimiter("C:\\A\\"), "C:\\A\\");
  EXPECT_EQ(win::ExtractFileDrive("d:\\x"), "d:");
}

// HostPath maps C: to drive_c under the prefix. Each component that exists is matched without
// regard to case and takes its spelling on disk, so "d7.CNT" becomes "D7.cnt".
TEST(WinPaths, MapDrivesOntoThePrefixIgnoringCase) {
  TTempPrefix prefix;
  prefix.Write("drive_c/Program Files/Borland/D7.cnt", "x");
  EXPECT_EQ(win::HostPath("c:\\PROGRAM FILES\\borland\\d7.CNT"), prefix.Path("drive_c/Program Files/Borland/D7.cnt"));
  // Components that do not exist yet keep their spelling.
  EXPECT_EQ(win::HostPath("C:\\program files\\New\\f.txt"), prefix.Path("drive_c/Program Files/New/f.txt"));
  EXPECT_TRUE(win::FileExists("C:\\Program Files\\BORLAND\\d7.cnt"));
  // FileExists is false for a directory, while DirectoryExists is true for it.
  EXPECT_FALSE(win::FileExists("C:\\Program Files\\Borland"));
  EXPECT_TRUE(win::DirectoryExists("C:\\Program Files\\Borland"));
  // Z: is the Unix root, so native absolute names work as file names too.
  EXPECT_EQ(win::HostPath(prefix.Path("drive_c")), prefix.Path("drive_c"));
  EXPECT_EQ(win::WindowsPath(prefix.Path("drive_c/x/y")), "C:\\x\\y");
  // A drive with no mapping and a UNC name both give an empty string rather than a host path.
  EXPECT_EQ(win::HostPath("Q:\\x"), "");
  EXPECT_EQ(win::HostPath("\\\\server\\share\\x"), "");
}

TEST(IniFile, SectionsAndKeysIgnoreCaseAndValuesKeepQuotes) {
  TTempPrefix prefix;
  // The content mixes a byte order mark, a comment line, and CR LF, LF and CR-only line ends, and
  // it has spaces around the brackets and after values. All of these must be tolerated.
  prefix.Write("drive_c/setup.ini",
               "\xEF\xBB\xBF; comment\r\n[HELP]\r\nInclude = pkg.cnt \r\n[d7]\nRegHelp=\"C:\\My Tools\\reg.exe\" /s\n"
               "Empty=\n  [ D2007 ]  \rLibrary=C:\\A;C:\\B\r");
  TMemIniFile* ini = New<TMemIniFile>("C:\\SETUP.INI");
  EXPECT_TRUE(ini->SectionExists("help"));
  EXPECT_TRUE(ini->SectionExists("D7"));
  EXPECT_TRUE(ini->SectionExists("d2007"));
  EXPECT_FALSE(ini->SectionExists("D6"));
  // Trailing spaces are trimmed, so "Include = pkg.cnt " reads as "pkg.cnt".
  EXPECT_EQ(ini->ReadString("Help", "INCLUDE", "?"), "pkg.cnt");
  EXPECT_EQ(ini->ReadString("D7", "reghelp", ""), "\"C:\\My Tools\\reg.exe\" /s");
  // A key that is present but empty gives "" rather than the default. Only a missing key gives the
  // default.
  EXPECT_EQ(ini->ReadString("D7", "Empty", "?"), "");
  EXPECT_EQ(ini->ReadString("D7", "Missing", "dflt"), "dflt");
  EXPECT_EQ(ini->ReadString("D2007", "Library", ""), "C:\\A;C:\\B");
  ini->Free();
  // A file that does not exist loads as an empty INI with no sections; it is not an error.
  ini = New<TMemIniFile>("C:\\none.ini");
  EXPECT_FALSE(ini->SectionExists("HELP"));
  ini->Free();
}

namespace {
// Owns a document and frees it at scope exit. It turns on auto-indent and whitespace-preserving
// parsing, which the byte-for-byte round trips below depend on.
struct TDoc {
  TDoc() : Doc(New<TXMLDocument>(nullptr)) {
    Doc->SetOptions({doNodeAutoIndent});
    Doc->SetParseOptions({poPreserveWhiteSpace});
  }
  ~TDoc() { Doc->Free(); }
  TXMLDocument* Doc;
};
}  // namespace

TEST(XMLDocument, KeepsWhitespaceFindsWithoutCreatingAndIndentsEdits) {
  TTempPrefix prefix;
  const std::string original =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Data xmlns=\"urn:x\">\n  <Paths>\n    <P>C:\\A</P>\n  </Paths>\n"
      "  <!-- note -->\n</Data>\n";
  prefix.Write("drive_c/a.xml", original);
  TDoc d;
  d.Doc->LoadFromFile("C:\\A.XML");
  IXMLNode data = d.Doc->ChildNodes().FindNode("Data");
  ASSERT_TRUE(data);
  EXPECT_FALSE(data.ChildNodes().FindNode("paths"));  // names match exactly
  EXPECT_FALSE(data.ChildNodes().FindNode("Missing"));
  IXMLNode paths = data.ChildNodes().FindNode("Paths");
  ASSERT_TRUE(paths);
  // The count is 3 only because whitespace is preserved: "\n    ", P, and "\n  ".
  EXPECT_EQ(paths.ChildNodes().Count(), 3);  // whitespace, P, whitespace
  EXPECT_FALSE(paths.IsTextElement());
  EXPECT_THROW(paths.Text(), EXMLDocError);
  // The new element is indented to match its sibling, and "&", "<" and ">" are written as
  // entities.
  paths.AddChild("P").SetText("C:\\B & <C>");
  d.Doc->SaveToFile();
  EXPECT_EQ(prefix.Read("drive_c/a.xml"),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Data xmlns=\"urn:x\">\n  <Paths>\n    <P>C:\\A</P>\n"
            "    <P>C:\\B &amp; &lt;C&gt;</P>\n  </Paths>\n  <!-- note -->\n</Data>\n");
  // Removing the added element brings the file back as it was.
  EXPECT_EQ(paths.ChildNodes().Remove(paths.ChildNodes()[3]), 3);
  d.Doc->SaveToFile();
  EXPECT_EQ(prefix.Read("drive_c/a.xml"), original);
}

// Text that XML cannot carry (control characters, broken UTF-8, lone surrogates) is refused
// before the element changes, so a document saved afterwards stays well-formed.
TEST(XMLDocument, SetTextRefusesWhatXMLCannotCarry) {
  TTempPrefix prefix;
  const std::string original = "<?xml version=\"1.0\"?>\n<Data><P>C:\\A</P><Q/></Data>\n";
  prefix.Write("drive_c/t.xml", original);
  TDoc d;
  d.Doc->LoadFromFile("C:\\T.XML");
  IXMLNode data = d.Doc->ChildNodes().FindNode("Data");
  ASSERT_TRUE(data);
  IXMLNode p = data.ChildNodes().FindNode("P");
  // Each value holds something that SetText must refuse. The refusal is checked on an element with
  // text (P) and on an empty one (Q), and P's text must stay unchanged after every attempt.
  const std::string bad[] = {"C:\\Pkg\x01NET", "\x1f", std::string("a\0b", 3), "\xff", "\xc3", "\xed\xa0\x80",
                             "\xef\xbf\xbe", "\xc0\xaf"};
  for (const std::string& value : bad) {
    EXPECT_THROW(p.SetText(value), EXMLDocError) << value;
    EXPECT_THROW(data.ChildNodes().FindNode("Q").SetText(value), EXMLDocError) << value;
    EXPECT_EQ(p.Text(), "C:\\A");
  }
  // The saved file equals the original, which shows that no refused text reached the document.
  d.Doc->SaveToFile();
  EXPECT_EQ(prefix.Read("drive_c/t.xml"), original);
  // Tabs, line breaks, DEL and characters beyond the basic plane are text like any other.
  p.SetText("Gr\xc3\xbc\xc3\x9f" "e\t\r\n\x7f\xf0\x9f\x93\x85");
  EXPECT_EQ(p.Text(), "Gr\xc3\xbc\xc3\x9f" "e\t\r\n\x7f\xf0\x9f\x93\x85");
}

// The inputs are an internal entity, an external parameter entity, an external DTD, mismatched
// tags and an empty file. Each one gets a fresh document, must throw EDOMParseError on activation,
// and must leave the document inactive.
TEST(XMLDocument, RefusesEntitiesNetworkAndMalformedInput) {
  TTempPrefix prefix;
  const char* bad[] = {
      "<!DOCTYPE d [<!ENTITY e \"boom\">]><d>&e;</d>",
      "<!DOCTYPE d [<!ENTITY % p SYSTEM \"http://example.invalid/x\"> %p;]><d/>",
      "<!DOCTYPE d SYSTEM \"http://example.invalid/d.dtd\"><d>&ext;</d>",
      "<d><e></d>",
      "",
  };
  for (const char* xml : bad) {
    prefix.Write("drive_c/b.xml", xml);
    TDoc d;
    d.Doc->SetFileName("C:\\b.xml");
    EXPECT_THROW(d.Doc->SetActive(true), EDOMParseError) << xml;
    EXPECT_FALSE(d.Doc->Active());
  }
  TDoc d;
  d.Doc->SetFileName("C:\\missing.xml");
  EXPECT_THROW(d.Doc->SetActive(true), EDOMParseError);
  // A byte order mark and CR LF line ends stay as they were.
  prefix.Write("drive_c/c.xml", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<a>\r\n  <b/>\r\n</a>\r\n");
  // The same document is reused after its failed activation, and a load followed by a save must
  // keep the byte order mark and the CR LF line ends.
  d.Doc->LoadFromFile("C:\\c.xml");
  d.Doc->SaveToFile();
  EXPECT_EQ(prefix.Read("drive_c/c.xml"), "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<a>\r\n  <b/>\r\n</a>\r\n");
}
