// The built Enlister program, run on a throw-away prefix in all three modes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "HelperPrefix.h"

using namespace helpertest;

namespace {

int Enlister(const std::string& Args) {
  std::string cmd = std::string("'") + ENLISTER_PATH + "' " + Args + " 2>/dev/null";
  int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Replaced(std::string Text, const std::vector<std::pair<std::string, std::string>>& Edits) {
  for (const auto& [from, to] : Edits) {
    std::size_t at = Text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) Text.replace(at, from.size(), to);
  }
  return Text;
}

}  // namespace

TEST(EnlisterProgram, InstallReinstallUninstallAndUnregOnAPrefix) {
  TTempPrefix prefix;
  BuildProducts(prefix);

  const std::string systemInstalled = Replaced(
      kSystemReg, {{"%SystemRoot%\\\\system32;%SystemRoot%\"", "%SystemRoot%\\\\system32;%SystemRoot%;C:\\\\Pkg\\\\Bin;C:\\\\Pkg\\\\Bin2\""}});
  const std::string userInstalled = Replaced(
      kUserReg, {{"\"$(BDS)\\\\include\"", "\"$(BDS)\\\\include;C:\\\\Pkg\\\\Cpp\\\\Include\""},
                 {"\"LibraryPath\"=\"$(BDS)\\\\lib\"", "\"LibraryPath\"=\"$(BDS)\\\\lib;C:\\\\Pkg\\\\Cpp\\\\Lib\""},
                 {"\"$(BDS)\\\\lib\\\\debug\"", "\"$(BDS)\\\\lib\\\\debug;C:\\\\Pkg\\\\D2007\\\\Debug\""},
                 {"\"Search Path\"=\"$(BDS)\\\\lib\"", "\"Search Path\"=\"$(BDS)\\\\lib;C:\\\\Pkg\\\\D2007\\\\Lib;C:\\\\Pkg\\\\Common\""},
                 {"\"$(DELPHI)\\\\Lib\\\\Debug\"", "\"$(DELPHI)\\\\Lib\\\\Debug;C:\\\\Pkg\\\\D7\\\\Debug\""},
                 {"$(DELPHI)\\\\Bin\"", "$(DELPHI)\\\\Bin;C:\\\\Pkg\\\\D7\\\\Lib\""}});
  const std::string envInstalled =
      Replaced(kEnvOptions, {{"$(BDS)\\lib</", "$(BDS)\\lib;C:\\Pkg\\D2007\\Lib;C:\\Pkg\\Common</"},
                             {"$(BDS)\\lib\\debug</", "$(BDS)\\lib\\debug;C:\\Pkg\\D2007\\Debug</"},
                             {"$(BDS)\\include</", "$(BDS)\\include;C:\\Pkg\\Cpp\\Include</"}});
  const std::string helpInstalled = kHelp + "\r\n:Include planners.cnt\r\n:Link planners.hlp\r\n\r\n";

  // Mode words in any letter case; the INI file by its Windows name.
  ASSERT_EQ(Enlister("INSTALL 'C:\\setup\\SETUP.INI'"), 0);
  EXPECT_EQ(prefix.Read("system.reg"), systemInstalled);
  EXPECT_EQ(prefix.Read("user.reg"), userInstalled);
  EXPECT_EQ(prefix.Read(kEnvOptionsFile), envInstalled);
  EXPECT_EQ(prefix.Read(kHelpFile), helpInstalled);
  EXPECT_EQ(prefix.Read(kHelpLog), "D7 on drive_c/setup/help tools\nD2007 on drive_c/setup/help tools\n");

  // A second install changes nothing but runs the help tools again.
  ASSERT_EQ(Enlister("Install '" + prefix.Path(kIniFile) + "'"), 0);
  EXPECT_EQ(prefix.Read("system.reg"), systemInstalled);
  EXPECT_EQ(prefix.Read("user.reg"), userInstalled);
  EXPECT_EQ(prefix.Read(kEnvOptionsFile), envInstalled);
  EXPECT_EQ(prefix.Read(kHelpFile), helpInstalled);

  // Uninstall brings every file back byte for byte; the contents file keeps one empty line.
  ASSERT_EQ(Enlister("uninstall '" + prefix.Path(kIniFile) + "' ignored"), 0);
  EXPECT_EQ(prefix.Read("system.reg"), kSystemReg);
  EXPECT_EQ(prefix.Read("user.reg"), kUserReg);
  EXPECT_EQ(prefix.Read(kEnvOptionsFile), kEnvOptions);
  EXPECT_EQ(prefix.Read(kHelpFile), kHelp + "\r\n");
  EXPECT_EQ(prefix.Read(kHelpLog),
            "D7 on drive_c/setup/help tools\nD2007 on drive_c/setup/help tools\n"
            "D7 on drive_c/setup/help tools\nD2007 on drive_c/setup/help tools\n"
            "D7 off drive_c/setup/help tools\nD2007 off drive_c/setup/help tools\n");

  // unreg deletes only the value whose file name is the package's.
  ASSERT_EQ(Enlister("unreg 'C:\\setup\\packages.xml'"), 0);
  EXPECT_EQ(prefix.Read("user.reg"), Replaced(kUserReg, {{"\"C:\\\\Pkg\\\\Bin\\\\PKG100.BPL\"=\"Planners\"\n", ""}}));
  EXPECT_EQ(prefix.Read("system.reg"), kSystemReg);
}

// What a run printed and how it ended.
struct TRun {
  int Code = -1;
  std::string Out, Err;
};

TRun EnlisterRun(const TTempPrefix& Prefix, const std::string& Args) {
  // The leak checker's summary of used suppressions would add lines of its own.
  std::string cmd = std::string("LSAN_OPTIONS=\"$LSAN_OPTIONS:print_suppressions=0\" '") + ENLISTER_PATH + "' " + Args + " >'" + Prefix.Path("out") + "' 2>'" +
                    Prefix.Path("err") + "' </dev/null";
  int status = std::system(cmd.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Prefix.Read("out"), Prefix.Read("err")};
}

std::size_t Lines(const std::string& Text) { return static_cast<std::size_t>(std::count(Text.begin(), Text.end(), '\n')); }

TEST(EnlisterProgram, ExitCodes) {
  TTempPrefix prefix;
  BuildProducts(prefix);
  const char binary[] = "\x7f" "ELF\x02\x01\x01\0\0\0[D7]\nLibrary=C:\\X\n";
  prefix.Write("drive_c/setup/binary.ini", std::string(binary, sizeof binary - 1));
  prefix.Write("drive_c/setup/bad.xml", "<Packages><File Name=\"pkg100.bpl\">");
  std::filesystem::create_directories(prefix.Path("drive_c/setup/folder.ini"));

  // Asked for the usage: on standard output, success.
  TRun help = EnlisterRun(prefix, "--help");
  EXPECT_EQ(help.Code, 0);
  EXPECT_NE(help.Out.find("Usage: Enlister install <ini file>"), std::string::npos) << help.Out;
  EXPECT_EQ(help.Err, "");

  // A command line that names no work: the usage on standard error, exit code 2.
  for (const char* args : {"", "install", "register 'C:\\setup\\setup.ini'", "-h"}) {
    TRun r = EnlisterRun(prefix, args);
    EXPECT_EQ(r.Code, 2) << args;
    EXPECT_EQ(r.Out, "") << args;
    EXPECT_EQ(r.Err, help.Out) << args;
  }

  // A file that is missing, unreadable, not text or not well-formed ends the run: one line on
  // standard error naming it, exit code 1, and nothing changed.
  struct Case {
    const char* args;
    const char* named;
  };
  const Case failures[] = {{"install 'C:\\setup\\none.ini'", "none.ini"},
                           {"uninstall 'C:\\setup\\folder.ini'", "folder.ini"},
                           {"install 'C:\\setup\\binary.ini'", "binary.ini"},
                           {"unreg 'C:\\setup\\none.xml'", "none.xml"},
                           {"unreg 'C:\\setup\\bad.xml'", "bad.xml"}};
  for (const Case& c : failures) {
    TRun r = EnlisterRun(prefix, c.args);
    EXPECT_EQ(r.Code, 1) << c.args;
    EXPECT_EQ(r.Out, "") << c.args;
    EXPECT_EQ(Lines(r.Err), 1u) << c.args << ": " << r.Err;
    EXPECT_EQ(r.Err.rfind("Enlister: ", 0), 0u) << r.Err;
    EXPECT_NE(r.Err.find(c.named), std::string::npos) << r.Err;
  }
  EXPECT_EQ(prefix.Read("system.reg"), kSystemReg);
  EXPECT_EQ(prefix.Read("user.reg"), kUserReg);
  EXPECT_FALSE(prefix.Exists(kHelpLog));

  // A run that does its work says nothing.
  TRun ok = EnlisterRun(prefix, "install 'C:\\setup\\setup.ini'");
  EXPECT_EQ(ok.Code, 0);
  EXPECT_EQ(ok.Out + ok.Err, "");
  BuildProducts(prefix);
  std::remove(prefix.Path(kHelpLog).c_str());

  // A registry value of another type ends the run: exit code 1, later products untouched.
  std::string broken = kUserReg;
  broken.replace(broken.find("\"Search Path\"=\"$(DELPHI)"), std::string("\"Search Path\"=\"$(DELPHI)\\\\Lib;$(DELPHI)\\\\Bin\"").size(),
                 "\"Search Path\"=dword:00000001");
  prefix.Write("user.reg", broken);
  TRun failed = EnlisterRun(prefix, "install 'C:\\setup\\setup.ini'");
  EXPECT_EQ(failed.Code, 1);
  EXPECT_EQ(Lines(failed.Err), 1u) << failed.Err;
  EXPECT_EQ(prefix.Read("user.reg"), broken);
  EXPECT_EQ(prefix.Read("system.reg"), kSystemReg);
  EXPECT_EQ(prefix.Read(kHelpLog), "D7 on drive_c/setup/help tools\n");
}
