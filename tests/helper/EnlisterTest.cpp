// The registration helper's unit: path lists, registry values, option files, the "unreg"
// list, help contents and commands, the search path, the command line and the product walk.
#include <gtest/gtest.h>

#include <iterator>
#include <random>

#include "GVTestBase.h"

#include "EnlisterMain.h"
#include "FileSizeLimit.h"
#include "HelperPrefix.h"
#include "windows/Registry.h"

using namespace enlister;
using namespace helpertest;

namespace {

// Each test gets a fresh prefix with the products built and a new TMainForm. Hooks record every
// message box and broadcast in Boxes and Broadcasts, so tests can assert on them instead of
// showing anything.
class Helper : public gvtest::TGVTest {
protected:
  void SetUp() override {
    TGVTest::SetUp();
    // Runs after TGVTest::SetUp and before the form is created, so the form starts on the built
    // prefix.
    BuildProducts(Prefix);
    ResetEnvironment();
    Form = New<TMainForm>(nullptr);
    // Each box is stored as "Caption: Text", which is why tests expect "Warning: " plus a resource
    // string. Every box must be a warning with only OK, and IDOK lets the code under test carry
    // on.
    OldBox = SetMessageBoxHook([this](const std::string& Text, const std::string& Caption, UINT Type) {
      Boxes.push_back(Caption + ": " + Text);
      EXPECT_EQ(Type, MB_ICONWARNING | MB_OK);
      return IDOK;
    });
    // Stores the message number in decimal and the text the LPARAM points to, giving entries such
    // as "26 Environment".
    OldCast = SetBroadcastHook([this](UINT Msg, WPARAM, LPARAM Text) {
      Broadcasts.push_back(std::to_string(Msg) + " " + reinterpret_cast<const char*>(Text));
    });
  }
  // Undoes what tests change besides files: the form, both hooks, the platform that
  // AutoexecPathLines switches away from NT, and the environment that the PATH tests set.
  void TearDown() override {
    Form->Free();
    SetMessageBoxHook(OldBox);
    SetBroadcastHook(OldCast);
    SetWin32Platform(VER_PLATFORM_WIN32_NT);
    ResetEnvironment();
    TGVTest::TearDown();
  }
  // The two mode flags are always set opposite here; MergePathItemInBothModes does the same with
  // SetMode(c.install, !c.install).
  void Install() { Form->SetMode(true, false); }
  void Uninstall() { Form->SetMode(false, true); }
  // Opens the key read-only and never creates it. A missing key gives "<no key>", so it cannot be
  // mistaken for an empty value.
  std::string UserValue(const std::string& Key, const std::string& Name) {
    auto reg = MakeOwned<TRegistry>(KEY_READ);
    return reg->OpenKey(Key, false) ? reg->ReadString(Name) : "<no key>";
  }

  TTempPrefix Prefix;
  TMainForm* Form = nullptr;
  std::vector<std::string> Boxes, Broadcasts;
  TMessageBoxHook OldBox;
  TBroadcastHook OldCast;
};

// Prefix-relative host path of the file that kAssembly names; UpdateAssemblySearchPaths resolves
// kAssembly to this file, as AssemblySearchPaths shows.
const std::string kAssemblyFile = "drive_c/users/tester/AppData/Local/Borland/BDS/4.0/ApplicationSettings.xml";
const std::string kAssembly = "Borland\\BDS\\4.0\\ApplicationSettings.xml";
// Name the form resolves to kEnvOptionsFile inside the prefix.
const std::string kEnv = "Borland\\BDS\\5.0\\EnvOptions.proj";

}  // namespace

// Later tests index the table by position: 6 is D7, 9 is D2006 and 10 is D2007, so RootDir(6) and
// RootDir(10) rely on this order.
TEST(ProductTable, ElevenRowsInOrder) {
  std::string sections;
  for (const TProductInfo& p : ProductInfos) sections += std::string(p.Section) + " ";
  EXPECT_EQ(sections, "D4 BCB4 D5 BCB5 D6 BCB6 D7 D8NET D2005 D2006 D2007 ");
  const TProductInfo& d2006 = ProductInfos[9];
  EXPECT_STREQ(d2006.LibraryCpp.SubKey, "CppPaths");
  EXPECT_STREQ(d2006.DebugNET.ValueName, "Debug DCUIL Path");
  EXPECT_STREQ(ProductInfos[10].Include.SubKey, "C++\\Paths");
  EXPECT_STREQ(ProductInfos[7].DebugNET.ValueName, "Debug DCU Path");
  EXPECT_STREQ(ProductInfos[1].LibraryCpp.ValueName, "Search Path");
  EXPECT_STREQ(ProductInfos[6].HelpContents, "d7.cnt");
}

TEST_F(Helper, MergePathItemInBothModes) {
  struct Case {
    bool install;
    const char* list;
    const char* item;
    const char* result;
  };
  // Install with the item present in any case returns the list untouched, even with duplicates
  // (last row). Any other merge drops empty and case-equal repeats, keeping first spellings. For
  // example, uninstall of absent C:\X on "C:\A;C:\B;c:\a" still gives "C:\A;C:\B". Install of a
  // new item on "C:\A;;C:\B;" gives "C:\A;C:\B;C:\Pkg".
  const Case cases[] = {
      {true, "C:\\A;c:\\pkg", "C:\\Pkg", "C:\\A;c:\\pkg"},
      {false, "C:\\A;c:\\pkg", "C:\\Pkg", "C:\\A"},
      {true, "", "C:\\Pkg", "C:\\Pkg"},
      {true, "C:\\A;;C:\\B;", "C:\\Pkg", "C:\\A;C:\\B;C:\\Pkg"},
      {false, "C:\\A;C:\\B;c:\\a", "C:\\X", "C:\\A;C:\\B"},
      {false, "C:\\Pkg;C:\\A;C:\\PKG;c:\\pkg", "C:\\Pkg", "C:\\A"},
      {true, " C:\\A;C:\\A", "C:\\A", " C:\\A;C:\\A"},  // blanks are part of an entry
  };
  for (const Case& c : cases) {
    Form->SetMode(c.install, !c.install);
    EXPECT_EQ(Form->MergePathItem(c.list, c.item), c.result) << c.list << " " << c.item;
  }
}

// Merging a whole list gives what merging its entries one by one gives, in both modes: the
// first spelling of an entry stays where it was, later equal ones go, empty ones go.
TEST_F(Helper, MergeAllIsTheMergeOfEachEntryInTurn) {
  // A fixed seed makes every failing round repeat with the same lists.
  std::mt19937 random(7);
  // Case variants, an empty entry, a leading blank and a macro entry are the spellings where
  // merging by equality is easiest to get wrong.
  const char* words[] = {"C:\\A", "c:\\a", "C:\\B", "", " C:\\A", "D:\\\xc3\x84", "D:\\\xc3\xa4", "$(BDS)\\lib"};
  auto list = [&](int Max) {
    std::string r;
    // n runs from 0 to Max, so path has up to six entries and items up to four. A non-empty list
    // gets a trailing ';' one time in four.
    int n = static_cast<int>(random() % static_cast<unsigned>(Max + 1));
    for (int i = 0; i < n; ++i) r += (i ? ";" : "") + std::string(words[random() % std::size(words)]);
    if (n && random() % 4 == 0) r += ";";
    return r;
  };
  // Even rounds install and odd rounds uninstall, 200 of each.
  for (int round = 0; round < 400; ++round) {
    bool install = round % 2 == 0;
    Form->SetMode(install, !install);
    std::string path = list(6), items = list(4);
    std::string expected = path;
    // The expected text folds MergePathItem over the split items, starting from the unmerged path.
    for (const std::string& piece : SplitPathList(items)) expected = Form->MergePathItem(expected, piece);
    EXPECT_EQ(Form->MergeAll(path, items), expected) << (install ? "install " : "uninstall ") << path << " | " << items;
  }
  Form->SetMode(true, false);
  // With no items, even the empty entry and the case-equal repeat survive, unlike any merge of at
  // least one item.
  EXPECT_EQ(Form->MergeAll("C:\\A;;c:\\a", ""), "C:\\A;;c:\\a");  // nothing to merge: left as it is
}

TEST_F(Helper, MergeRegistryPathsMissingKeyMissingValueAndWrongType) {
  Install();
  // Neither a key that is absent nor a value that is absent under an existing key is created,
  // which the unchanged user.reg below confirms.
  Form->MergeRegistryPaths("Software\\Borland\\Delphi\\9.0", "Library", "Search Path", "C:\\Pkg");
  Form->MergeRegistryPaths("Software\\Borland\\Delphi\\7.0", "", "Search Path", "C:\\Pkg");
  EXPECT_EQ(Prefix.Read("user.reg"), kUserReg);
  Form->MergeRegistryPaths("Software\\Borland\\Delphi\\7.0", "Library", "Browsing Path", "C:\\P1;c:\\p1;C:\\P2");
  // The repeat c:\p1 in the items is dropped, so only two entries are written.
  EXPECT_EQ(UserValue("Software\\Borland\\Delphi\\7.0\\Library", "Browsing Path"), "C:\\P1;C:\\P2");
  Form->MergeRegistryPaths("Software\\Borland\\Delphi\\7.0", "Library", "Search Path", "C:\\P1;$(delphi)\\lib");
  // $(delphi)\lib matches the stored $(DELPHI)\Lib in any case, so only C:\P1 is appended and the
  // stored spelling stays.
  EXPECT_EQ(UserValue("Software\\Borland\\Delphi\\7.0\\Library", "Search Path"), "$(DELPHI)\\Lib;$(DELPHI)\\Bin;C:\\P1");

  // A value of binary type makes the merge throw ERegistryException instead of overwriting the
  // value.
  Prefix.Write("user.reg", "WINE REGISTRY Version 2\n\n[Software\\\\X\\\\Library] 1\n\"Search Path\"=hex:01\n");
  EXPECT_THROW(Form->MergeRegistryPaths("Software\\X", "Library", "Search Path", "C:\\Pkg"), ERegistryException);
}

TEST_F(Helper, AssemblySearchPaths) {
  const std::string original =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Data>\n  <AssemblySearchPaths>\n"
      "    <SearchPath>C:\\A</SearchPath>\n    <searchpath>c:\\pkg\\net</searchpath>\n"
      "    <SearchPath>C:\\PKG\\NET</SearchPath>\n    <SearchPath>C:\\B</SearchPath>\n  </AssemblySearchPaths>\n</Data>\n";
  Prefix.Write(kAssemblyFile, original);
  Install();
  // C:\Pkg\NET equals c:\pkg\net in another case, so nothing is added and the file stays byte for
  // byte.
  Form->UpdateAssemblySearchPaths(kAssembly, "C:\\Pkg\\NET");  // present in another case
  EXPECT_EQ(Prefix.Read(kAssemblyFile), original);
  // The whole semicolon list becomes a single SearchPath element after the last one, in the file's
  // own indentation.
  Form->UpdateAssemblySearchPaths(kAssembly, "C:\\Pkg\\X;C:\\Y");  // one single entry
  EXPECT_NE(Prefix.Read(kAssemblyFile).find("<SearchPath>C:\\B</SearchPath>\n    <SearchPath>C:\\Pkg\\X;C:\\Y</SearchPath>\n  </"),
            std::string::npos);
  Uninstall();
  Form->UpdateAssemblySearchPaths(kAssembly, "C:\\Pkg\\X;C:\\Y");
  EXPECT_EQ(Prefix.Read(kAssemblyFile), original);
  // Both case-equal elements are removed, including the one with a lowercase tag, and the layout
  // of the rest is kept exactly.
  Form->UpdateAssemblySearchPaths(kAssembly, "C:\\Pkg\\Net");  // adjacent equal elements both go
  EXPECT_EQ(Prefix.Read(kAssemblyFile),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Data>\n  <AssemblySearchPaths>\n"
            "    <SearchPath>C:\\A</SearchPath>\n    <SearchPath>C:\\B</SearchPath>\n  </AssemblySearchPaths>\n</Data>\n");
  EXPECT_TRUE(Boxes.empty());

  Install();
  // A well-formed file without an AssemblySearchPaths element is left alone and raises no warning.
  const std::string noPaths = "<?xml version=\"1.0\"?>\n<Data><Other/></Data>\n";
  Prefix.Write(kAssemblyFile, noPaths);
  Form->UpdateAssemblySearchPaths(kAssembly, "C:\\Pkg");
  EXPECT_EQ(Prefix.Read(kAssemblyFile), noPaths);
  EXPECT_TRUE(Boxes.empty());
  // An unclosed document leaves the file unchanged, raises exactly one warning box and leaves the
  // form's XML document inactive.
  Prefix.Write(kAssemblyFile, "<Data><AssemblySearchPaths>");
  Form->UpdateAssemblySearchPaths(kAssembly, "C:\\Pkg");
  EXPECT_EQ(Prefix.Read(kAssemblyFile), "<Data><AssemblySearchPaths>");
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0], "Warning: " + LoadResString(SAssemblySearchPathsWarning));
  EXPECT_FALSE(Form->XMLDocument()->Active());
}

// A value with a character that XML cannot carry is refused with the warning, and both option
// files stay byte for byte as they were; the registry lists still take the value.
TEST_F(Helper, OptionFilesRefuseTextXMLCannotCarry) {
  const std::string settings =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Data>\n  <AssemblySearchPaths>\n"
      "    <SearchPath>C:\\A</SearchPath>\n  </AssemblySearchPaths>\n</Data>\n";
  Prefix.Write(kAssemblyFile, settings);
  Install();
  Form->UpdateAssemblySearchPaths(kAssembly, "C:\\Pkg\x01NET");
  Form->UpdateEnvOptions(kEnv, "Win32LibraryPath", "C:\\Pkg\x01Lib");
  EXPECT_EQ(Prefix.Read(kAssemblyFile), settings);
  EXPECT_EQ(Prefix.Read(kEnvOptionsFile), kEnvOptions);
  EXPECT_EQ(Boxes, (std::vector<std::string>{"Warning: " + LoadResString(SAssemblySearchPathsWarning),
                                             "Warning: " + LoadResString(SEnvOptionsWarning)}));
  EXPECT_FALSE(Form->XMLDocument()->Active());
  // An uninstall of the same value finds nothing to remove and leaves the files alone.
  Uninstall();
  Form->UpdateAssemblySearchPaths(kAssembly, "C:\\Pkg\x01NET");
  Form->UpdateEnvOptions(kEnv, "Win32LibraryPath", "C:\\Pkg\x01Lib");
  EXPECT_EQ(Prefix.Read(kAssemblyFile), settings);
  EXPECT_EQ(Prefix.Read(kEnvOptionsFile), kEnvOptions);
}

TEST_F(Helper, EnvironmentOptions) {
  Install();
  // A property element that is absent is not created, so the file stays equal to kEnvOptions.
  Form->UpdateEnvOptions(kEnv, "CBuilderLibraryPath", "C:\\Pkg");  // missing: not created
  EXPECT_EQ(Prefix.Read(kEnvOptionsFile), kEnvOptions);
  Form->UpdateEnvOptions(kEnv, "Win32LibraryPath", "C:\\P1;$(bds)\\LIB;C:\\P2");
  // $(bds)\LIB matches the stored $(BDS)\lib, which keeps its place and spelling; the new entries
  // follow in order, and the CRLF after the element survives.
  EXPECT_NE(Prefix.Read(kEnvOptionsFile).find("<Win32LibraryPath>$(BDS)\\lib;C:\\P1;C:\\P2</Win32LibraryPath>\r\n"),
            std::string::npos);
  const std::string nested =
      "<Project><PropertyGroup><Win32LibraryPath><X/></Win32LibraryPath></PropertyGroup>"
      "<PropertyGroup><Win32DebugDCUPath>C:\\A</Win32DebugDCUPath></PropertyGroup></Project>";
  Prefix.Write(kEnvOptionsFile, nested);
  Form->UpdateEnvOptions(kEnv, "Win32LibraryPath", "C:\\Pkg");   // has child elements: left alone
  Form->UpdateEnvOptions(kEnv, "Win32DebugDCUPath", "C:\\Pkg");  // only the first group counts
  EXPECT_NE(Prefix.Read(kEnvOptionsFile).find(nested), std::string::npos);
  EXPECT_TRUE(Boxes.empty());
  // An undefined entity makes the file unreadable as XML: it stays unchanged and one
  // SEnvOptionsWarning box is shown.
  Prefix.Write(kEnvOptionsFile, "<Project>&bad;</Project>");
  Form->UpdateEnvOptions(kEnv, "Win32LibraryPath", "C:\\Pkg");
  EXPECT_EQ(Prefix.Read(kEnvOptionsFile), "<Project>&bad;</Project>");
  EXPECT_EQ(Boxes, std::vector<std::string>{"Warning: " + LoadResString(SEnvOptionsWarning)});
}

TEST_F(Helper, UnregisterPackagesMatchesElementsExactlyAndFileNamesWhole) {
  const std::string key = "Software\\Borland\\BDS\\5.0\\Known Packages";
  Form->UnregisterPackages("C:\\setup\\packages.xml");
  auto reg = MakeOwned<TRegistry>();
  ASSERT_TRUE(reg->OpenKey(key, false));
  auto names = MakeOwned<TStringList>();
  reg->GetValueNames(names.Get());
  // Only a value whose file name equals the package's file name is deleted; MYPKG100.BPL and
  // pkg100.bpl.old keep their values.
  EXPECT_EQ(names->CommaText(), "$(BDS)\\bin\\MYPKG100.BPL,C:\\Pkg\\Bin\\pkg100.bpl.old");
  reg->CloseKey();

  // A list that cannot be read or parsed changes nothing and ends the run with its error.
  Prefix.Write("user.reg", kUserReg);
  // An unclosed list, text that is not XML and an empty file each throw, and no value is deleted
  // before the throw.
  for (const char* xml : {"<Packages><File Name=\"pkg100.bpl\"><Key Name=\"x\"/>", "not xml", ""}) {
    Prefix.Write(kUnregFile, xml);
    EXPECT_THROW(Form->UnregisterPackages("C:\\setup\\packages.xml"), Exception) << xml;
  }
  EXPECT_THROW(Form->UnregisterPackages("C:\\setup\\missing.xml"), Exception);
  EXPECT_EQ(Prefix.Read("user.reg"), kUserReg);
  EXPECT_TRUE(Boxes.empty());
}

TEST_F(Helper, HelpContentsOverInstallReinstallAndUninstall) {
  const std::string file = "C:\\Program Files\\Borland\\Delphi7\\Help\\d7.cnt";
  Prefix.Write(kHelpFile, ":Base d7.hlp\r\n\r\n");
  Install();
  Form->UpdateHelpContents(file, "planners.cnt", "planners.hlp");
  // Install appends an empty line, then the :Include and :Link lines, then one more empty line.
  const std::string installed = ":Base d7.hlp\r\n\r\n\r\n:Include planners.cnt\r\n:Link planners.hlp\r\n\r\n";
  EXPECT_EQ(Prefix.Read(kHelpFile), installed);
  // Extra empty lines at the end are trimmed on a reinstall, and the entry is not doubled even
  // when named in another case.
  Prefix.Write(kHelpFile, installed + "\r\n\n");
  Form->UpdateHelpContents(file, "PLANNERS.CNT", "planners.hlp");  // found in any case
  EXPECT_EQ(Prefix.Read(kHelpFile), installed);
  Uninstall();
  Form->UpdateHelpContents(file, "planners.cnt", "planners.hlp");
  // Uninstall takes out both lines and the empty lines that came with them, restoring the original
  // text.
  EXPECT_EQ(Prefix.Read(kHelpFile), ":Base d7.hlp\r\n\r\n");

  Install();
  // With no help file name, only the :Include line is written.
  Form->UpdateHelpContents(file, "planners.cnt", "");
  EXPECT_EQ(Prefix.Read(kHelpFile), ":Base d7.hlp\r\n\r\n\r\n:Include planners.cnt\r\n\r\n");
  // A contents file that does not exist is not created.
  Form->UpdateHelpContents("C:\\Program Files\\Borland\\Delphi7\\Help\\none.cnt", "planners.cnt", "");
  EXPECT_FALSE(Prefix.Exists("drive_c/Program Files/Borland/Delphi7/Help/none.cnt"));
}

TEST_F(Helper, AFailedSaveLeavesTheOldFileWhole) {
  const std::string autoexec = "@ECHO OFF\r\nSET PATH=C:\\DOS\r\n";
  Prefix.Write("drive_c/AUTOEXEC.BAT", autoexec);
  Install();
  {
    // While the limit is alive, saving the help contents and AUTOEXEC.BAT throws EFCreateError.
    // Afterwards both files still hold their old text, so a failed save does not cut short the
    // original.
    TFileSizeLimit limit(24);
    EXPECT_THROW(Form->UpdateHelpContents("C:\\Program Files\\Borland\\Delphi7\\Help\\d7.cnt", "planners.cnt",
                                          "planners.hlp"),
                 EFCreateError);
    EXPECT_THROW(Form->UpdateAutoexecPath("C:\\WIN;C:\\Pkg;C:\\More"), EFCreateError);
  }
  EXPECT_EQ(Prefix.Read(kHelpFile), kHelp);
  EXPECT_EQ(Prefix.Read("drive_c/AUTOEXEC.BAT"), autoexec);
}

TEST_F(Helper, HelpCommandsRunInTheProgramsFolder) {
  // Each script logs its first argument and the folder it ran in, relative to the prefix root.
  Prefix.Script("drive_c/tool.sh", "echo \"$1 ${PWD#" + Prefix.Root() + "/}\" >> " + Prefix.Path("log") + "\n");
  Prefix.Script("drive_c/My Tools/tool.sh", "echo \"$1 ${PWD#" + Prefix.Root() + "/}\" >> " + Prefix.Path("log") + "\nexit 5\n");
  Install();
  // Install runs only the first command and uninstall only the second, as the log lines "root" and
  // "uninstalled" show.
  Form->RunHelpTool("C:\\tool.sh root", "C:\\tool.sh removed");
  // The quoted program with spaces is found in another case and runs in its own folder, drive_c/My
  // Tools.
  Form->RunHelpTool("\"C:\\my tools\\TOOL.SH\" spaced", "");
  Form->RunHelpTool("", "C:\\tool.sh removed");
  // An empty command and a missing program log nothing and do not throw.
  Form->RunHelpTool("C:\\missing.exe x", "");
  Uninstall();
  Form->RunHelpTool("C:\\tool.sh installed", "C:\\tool.sh uninstalled");
  EXPECT_EQ(Prefix.Read("log"), "root drive_c\nspaced drive_c/My Tools\nuninstalled drive_c\n");
  // RunAndWait returns the program's own exit code, here the script's 5.
  EXPECT_EQ(Form->RunAndWait("\"C:\\My Tools\\tool.sh\" direct", "C:\\", SW_MINIMIZE), 5);
  // "C:\tool.sh " is 11 characters, so with 510 more the line is 521, over the 512 limit. The call
  // returns -1 without running anything, as the final log shows.
  EXPECT_EQ(Form->RunAndWait("C:\\tool.sh " + std::string(510, 'x'), "", SW_MINIMIZE), -1);  // longer than 512
  EXPECT_EQ(Form->RunAndWait("C:\\missing.exe", "", SW_MINIMIZE), -1);
  EXPECT_EQ(Prefix.Read("log"), "root drive_c\nspaced drive_c/My Tools\nuninstalled drive_c\ndirect drive_c\n");
}

TEST_F(Helper, SystemPathStartsFromTheMachinesValueAndKeepsItsType) {
  SetEnvironmentVariableA("PATH", "C:\\User;C:\\Windows");
  Install();
  // Nothing to merge leaves system.reg unwritten, but the change is still broadcast, as the two
  // entries below show.
  Form->UpdateSystemPath("");
  EXPECT_EQ(Prefix.Read("system.reg"), kSystemReg);  // nothing merged: nothing written
  // The machine's registry value is the starting point, not the process PATH. %SystemRoot% is
  // already present there, so only C:\Pkg is appended and the str(2) type is kept.
  Form->UpdateSystemPath("C:\\Pkg;%SystemRoot%");
  EXPECT_NE(Prefix.Read("system.reg").find("\"Path\"=str(2):\"%SystemRoot%\\\\system32;%SystemRoot%;C:\\\\Pkg\"\n"),
            std::string::npos);
  // The process PATH is merged separately and lacked both entries, so both are appended.
  EXPECT_EQ(GetEnvironmentVariable("PATH"), "C:\\User;C:\\Windows;C:\\Pkg;%SystemRoot%");
  EXPECT_EQ(Broadcasts, (std::vector<std::string>{"26 Environment", "26 Environment"}));
  Uninstall();
  Form->UpdateSystemPath("C:\\Pkg");
  EXPECT_EQ(Prefix.Read("system.reg"), kSystemReg);
  // Uninstall removes only C:\Pkg, so the %SystemRoot% added to the process PATH at install stays.
  EXPECT_EQ(GetEnvironmentVariable("PATH"), "C:\\User;C:\\Windows;%SystemRoot%");
}

TEST_F(Helper, AutoexecPathLines) {
  // On this platform the path goes to AUTOEXEC.BAT and not to the registry.
  SetWin32Platform(VER_PLATFORM_WIN32_WINDOWS);
  Prefix.Write("drive_c/AUTOEXEC.BAT", "@ECHO OFF\r\nSET PATH=C:\\DOS\r\nSET TEMP=C:\\TMP\r\n@path = C:\\WIN\r\nLH MOUSE\r\n");
  Form->UpdateAutoexecPath("C:\\WIN;C:\\Pkg");
  // The first PATH line, "SET PATH" or the bare command, becomes "@PATH=" with the new list, and
  // later PATH lines such as "@path = C:\WIN" are removed.
  EXPECT_EQ(Prefix.Read("drive_c/AUTOEXEC.BAT"), "@ECHO OFF\r\n@PATH=C:\\WIN;C:\\Pkg\r\nSET TEMP=C:\\TMP\r\nLH MOUSE\r\n");
  std::remove(Prefix.Path("drive_c/AUTOEXEC.BAT").c_str());
  Prefix.Write("drive_c/autoexec.bat", "ECHO A=B\r\n");
  SetEnvironmentVariableA("PATH", "C:\\WIN");
  Install();
  Form->UpdateSystemPath("C:\\Pkg");
  // A lowercase file name is found. With no PATH line present, one built from the process PATH is
  // inserted first, and system.reg is not touched.
  EXPECT_EQ(Prefix.Read("drive_c/autoexec.bat"), "@PATH=C:\\WIN;C:\\Pkg\r\nECHO A=B\r\n");
  EXPECT_EQ(Prefix.Read("system.reg"), kSystemReg);
  std::remove(Prefix.Path("drive_c/autoexec.bat").c_str());
  // With no AUTOEXEC file at all, UpdateSystemPath throws EFOpenError.
  EXPECT_THROW(Form->UpdateSystemPath("C:\\Other"), EFOpenError);
}

TEST_F(Helper, RootDirsAndTheProductWalk) {
  Form->ReadRootDirs();
  // A root directory keeps its trailing backslash.
  EXPECT_EQ(Form->RootDir(6), "C:\\Program Files\\Borland\\Delphi7\\");
  EXPECT_EQ(Form->RootDir(10), "C:\\Program Files\\CodeGear\\RAD Studio\\5.0\\");
  EXPECT_EQ(Form->RootDir(5), "");  // empty root: not installed
  EXPECT_EQ(Form->RootDir(4), "");

  // Only a D7 section on a machine without D7: nothing is served, the search path is still
  // looked at and broadcast.
  Prefix.Write("drive_c/d7.ini", "[D7]\r\nLibrary=C:\\Pkg\r\nPath=C:\\Pkg\\Bin\r\n");
  // A system registry with no values: the search path is still looked at and still broadcast once.
  Prefix.Write("system.reg", "WINE REGISTRY Version 2\n");
  Form->SetParameters({"install", "C:\\d7.ini"});
  // StarterTimer runs the whole job and closes the form, as Closed and ExitCode show.
  Form->StarterTimer(Form);
  EXPECT_TRUE(Form->Closed());
  EXPECT_EQ(Form->ExitCode(), 0);
  EXPECT_EQ(Prefix.Read("user.reg"), kUserReg);
  EXPECT_EQ(Broadcasts.size(), 1u);
}

TEST_F(Helper, CommandLineAndTheAbortAfterAFailingProduct) {
  struct Case {
    std::vector<std::string> params;
    bool works;
    int exitCode;
  };
  // Command lines that name no work (no arguments, no file, an unknown mode word) close with code
  // 0 and do nothing. The mode word matches in any case, and extra arguments are ignored.
  const Case cases[] = {
      {{}, false, 0},
      {{"install"}, false, 0},
      {{"setup", "C:\\setup\\setup.ini"}, false, 0},
      {{"install", "C:\\setup\\missing.ini"}, false, 1},  // a missing description file is a failure
      {{"iNsTaLl", "C:\\setup\\setup.ini", "more"}, true, 0},
  };
  for (const Case& c : cases) {
    TMainForm* form = New<TMainForm>(nullptr);
    form->SetParameters(c.params);
    bool canClose = false;
    // Closing is allowed before the job has run.
    form->FormCloseQuery(form, canClose);
    EXPECT_TRUE(canClose);
    form->StarterTimer(form);
    // The timer switches itself off, so the job runs only once per form.
    EXPECT_FALSE(form->StarterEnabled());
    EXPECT_TRUE(form->Closed());
    EXPECT_EQ(form->ExitCode(), c.exitCode);
    EXPECT_EQ(form->ErrorMessage().find("missing.ini") != std::string::npos, c.exitCode == 1) << form->ErrorMessage();
    form->Free();
    // The help log is written only by the one case that works, and it accumulates across the loop.
    EXPECT_EQ(Prefix.Exists(kHelpLog), c.works) << (c.params.empty() ? "" : c.params[0]);
  }
  EXPECT_EQ(Prefix.Read(kHelpLog), "D7 on drive_c/setup/help tools\nD2007 on drive_c/setup/help tools\n");
  // The five forms broadcast once in all, from the one run that did work.
  EXPECT_EQ(Broadcasts.size(), 1u);

  // D7's Debug list is of another type: D7's help steps are done, then the run ends.
  BuildProducts(Prefix);
  std::remove(Prefix.Path(kHelpLog).c_str());
  std::string broken = kUserReg;
  const std::string debug = "\"Debug DCUs Path\"=\"$(DELPHI)\\\\Lib\\\\Debug\"";
  broken.replace(broken.find(debug), debug.size(), "\"Debug DCUs Path\"=dword:00000000");
  Prefix.Write("user.reg", broken);
  // The failing product ends the run with exit code 1.
  EXPECT_EQ(RunEnlister({"install", "C:\\setup\\setup.ini"}), 1);
  EXPECT_EQ(Prefix.Read(kHelpLog), "D7 on drive_c/setup/help tools\n");
  EXPECT_EQ(Prefix.Read(kHelpFile), kHelp + "\r\n:Include planners.cnt\r\n:Link planners.hlp\r\n\r\n");
  // Steps that D7 finished before the failing list stay done, while D2007 (BDS 5.0), which comes
  // later, is left untouched.
  EXPECT_EQ(UserValue("Software\\Borland\\Delphi\\7.0\\Library", "Search Path"), "$(DELPHI)\\Lib;$(DELPHI)\\Bin;C:\\Pkg\\D7\\Lib");
  EXPECT_EQ(UserValue("Software\\Borland\\BDS\\5.0\\Library", "Search Path"), "$(BDS)\\lib");
  EXPECT_EQ(Prefix.Read(kEnvOptionsFile), kEnvOptions);
  EXPECT_EQ(Prefix.Read("system.reg"), kSystemReg);
  // The count is still one from the loop above, so the failed run broadcast nothing.
  EXPECT_EQ(Broadcasts.size(), 1u);
}
