// The built Enlister program, run on a throw-away prefix in all three modes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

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

TEST(EnlisterProgram, ExitCodes) {
  TTempPrefix prefix;
  BuildProducts(prefix);
  struct Case {
    const char* args;
    int code;
  };
  const Case nothingToDo[] = {{"", 0}, {"install", 0}, {"register 'C:\\setup\\setup.ini'", 0},
                              {"install 'C:\\setup\\none.ini'", 0}, {"unreg 'C:\\setup\\none.xml'", 0}};
  for (const Case& c : nothingToDo) EXPECT_EQ(Enlister(c.args), c.code) << c.args;
  EXPECT_EQ(prefix.Read("system.reg"), kSystemReg);
  EXPECT_EQ(prefix.Read("user.reg"), kUserReg);
  EXPECT_FALSE(prefix.Exists(kHelpLog));

  // A registry value of another type ends the run: exit code 1, later products untouched.
  std::string broken = kUserReg;
  broken.replace(broken.find("\"Search Path\"=\"$(DELPHI)"), std::string("\"Search Path\"=\"$(DELPHI)\\\\Lib;$(DELPHI)\\\\Bin\"").size(),
                 "\"Search Path\"=dword:00000001");
  prefix.Write("user.reg", broken);
  EXPECT_EQ(Enlister("install 'C:\\setup\\setup.ini'"), 1);
  EXPECT_EQ(prefix.Read("user.reg"), broken);
  EXPECT_EQ(prefix.Read("system.reg"), kSystemReg);
  EXPECT_EQ(prefix.Read(kHelpLog), "D7 on drive_c/setup/help tools\n");
}
