// A prefix with two installed IDE products (Delphi 7 and RAD Studio 2007), one registered with
// an empty root, their registry values, option files and help contents, and a setup folder
// with an INI description, a help tool that logs its calls, and an "unreg" package list.
#pragma once

#include <string>

#include "TempPrefix.h"

namespace helpertest {

// Machine hive text, written as system.reg by BuildProducts. Backslashes are doubled inside the
// registry text, so each one takes four characters in this C++ literal. Of the three product keys,
// the 5.0 RootDir ends in a backslash, the 7.0 one does not, and the 6.0 one is empty. The
// Environment values are typed str(2) and hold unexpanded %SystemRoot% references.
inline const std::string kSystemReg =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to \\\\Machine\n"
    "\n"
    "#arch=win32\n"
    "\n"
    "[Software\\\\Borland\\\\BDS\\\\5.0] 1700000000\n"
    "#time=1da2b3c4d5e6f70\n"
    "\"RootDir\"=\"C:\\\\Program Files\\\\CodeGear\\\\RAD Studio\\\\5.0\\\\\"\n"
    "\n"
    "[Software\\\\Borland\\\\C++Builder\\\\6.0] 1700000000\n"
    "\"RootDir\"=\"\"\n"
    "\n"
    "[Software\\\\Borland\\\\Delphi\\\\7.0] 1700000000\n"
    "#time=1da2b3c4d5e6f70\n"
    "\"RootDir\"=\"C:\\\\Program Files\\\\Borland\\\\Delphi7\"\n"
    "\n"
    "[System\\\\CurrentControlSet\\\\Control\\\\Session Manager\\\\Environment] 1700000000\n"
    "#time=1da2b3c4d5e6f70\n"
    "\"Path\"=str(2):\"%SystemRoot%\\\\system32;%SystemRoot%\"\n"
    "\"windir\"=str(2):\"%SystemRoot%\"\n";

inline const std::string kUserReg =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n"
    "\n"
    "#arch=win32\n"
    "\n"
    "[Software\\\\Borland\\\\BDS\\\\5.0\\\\C++\\\\Paths] 1700000000\n"
    "\"IncludePath\"=\"$(BDS)\\\\include\"\n"
    "\"LibraryPath\"=\"$(BDS)\\\\lib\"\n"
    "\n"
    "[Software\\\\Borland\\\\BDS\\\\5.0\\\\Known Packages] 1700000000\n"
    "\"C:\\\\Pkg\\\\Bin\\\\PKG100.BPL\"=\"Planners\"\n"
    "\"$(BDS)\\\\bin\\\\MYPKG100.BPL\"=\"Other\"\n"
    "\"C:\\\\Pkg\\\\Bin\\\\pkg100.bpl.old\"=\"Old\"\n"
    "\n"
    "[Software\\\\Borland\\\\BDS\\\\5.0\\\\Library] 1700000000\n"
    "\"Debug DCU Path\"=\"$(BDS)\\\\lib\\\\debug\"\n"
    "\"Search Path\"=\"$(BDS)\\\\lib\"\n"
    "\n"
    "[Software\\\\Borland\\\\Delphi\\\\7.0\\\\Debugging] 1700000000\n"
    "\"Debug DCUs Path\"=\"$(DELPHI)\\\\Lib\\\\Debug\"\n"
    "\n"
    "[Software\\\\Borland\\\\Delphi\\\\7.0\\\\Library] 1700000000\n"
    "\"Search Path\"=\"$(DELPHI)\\\\Lib;$(DELPHI)\\\\Bin\"\n"
    "\n"
    "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\Shell Folders] 1700000000\n"
    "\"AppData\"=\"C:\\\\users\\\\tester\\\\AppData\\\\Roaming\"\n"
    "\"Local AppData\"=\"C:\\\\users\\\\tester\\\\AppData\\\\Local\"\n";

// A path relative to the prefix root. OptionFileEncodingTest names the same file by its part below
// the AppData folder.
inline const std::string kEnvOptionsFile = "drive_c/users/tester/AppData/Roaming/Borland/BDS/5.0/EnvOptions.proj";
// Its three paths equal the 5.0 registry values for the library, debug and include paths, and it
// uses CRLF line ends.
inline const std::string kEnvOptions =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">\r\n"
    "  <PropertyGroup>\r\n"
    "    <Win32LibraryPath>$(BDS)\\lib</Win32LibraryPath>\r\n"
    "    <Win32DebugDCUPath>$(BDS)\\lib\\debug</Win32DebugDCUPath>\r\n"
    "    <CBuilderIncludePath>$(BDS)\\include</CBuilderIncludePath>\r\n"
    "  </PropertyGroup>\r\n"
    "</Project>\r\n";

// Lies in the Help folder under the 7.0 RootDir from kSystemReg.
inline const std::string kHelpFile = "drive_c/Program Files/Borland/Delphi7/Help/d7.cnt";
inline const std::string kHelp = ":Base d7.hlp\r\n:Title Delphi 7\r\n";

inline const std::string kIniFile = "drive_c/setup/setup.ini";
// The tool paths in RegHelp and RemHelp are quoted because they contain a space. Each command
// passes the product name and on or off, the two arguments the script logs. Path lists join
// folders with semicolons, and C:\Pkg\Bin appears in both the D7 and the D2007 lists.
inline const std::string kIni =
    "[HELP]\r\n"
    "Include=planners.cnt\r\n"
    "Link=planners.hlp\r\n"
    "[D6]\r\n"
    "Library=C:\\Pkg\\D6\r\n"
    "[BCB6]\r\n"
    "LibraryCpp=C:\\Pkg\\BCB6\r\n"
    "[D7]\r\n"
    "RegHelp=\"C:\\setup\\help tools\\reghelp.sh\" D7 on\r\n"
    "RemHelp=\"C:\\setup\\help tools\\reghelp.sh\" D7 off\r\n"
    "Library=C:\\Pkg\\D7\\Lib\r\n"
    "Debug=C:\\Pkg\\D7\\Debug\r\n"
    "Path=C:\\Pkg\\Bin\r\n"
    "[D2007]\r\n"
    "RegHelp=\"C:\\setup\\help tools\\reghelp.sh\" D2007 on\r\n"
    "RemHelp=\"C:\\setup\\help tools\\reghelp.sh\" D2007 off\r\n"
    "Library=C:\\Pkg\\D2007\\Lib;C:\\Pkg\\Common\r\n"
    "Debug=C:\\Pkg\\D2007\\Debug\r\n"
    "LibraryCpp=C:\\Pkg\\Cpp\\Lib\r\n"
    "Include=C:\\Pkg\\Cpp\\Include\r\n"
    "Path=C:\\Pkg\\Bin2;C:\\Pkg\\Bin\r\n";

// Written by the script beside itself, one line per call: the two arguments and the working
// folder. FormTest expects the D7 line before the D2007 line, each run from the tools folder.
inline const std::string kHelpLog = "drive_c/setup/help tools/help.log";

inline const std::string kUnregFile = "drive_c/setup/packages.xml";
// The second entry is spelled file in lower case, and the 9.9 key does not exist in kUserReg.
inline const std::string kUnreg =
    "<Packages>\n"
    "  <File Name=\"pkg100.bpl\">\n"
    "    <Key Name=\"Software\\Borland\\BDS\\5.0\\Known Packages\"/>\n"
    "    <Key Name=\"Software\\Borland\\BDS\\9.9\\Missing\"/>\n"
    "  </File>\n"
    "  <file Name=\"mypkg100.bpl\"><Key Name=\"Software\\Borland\\BDS\\5.0\\Known Packages\"/></file>\n"
    "</Packages>\n";

inline void BuildProducts(const TTempPrefix& Prefix) {
  Prefix.Write("system.reg", kSystemReg);
  Prefix.Write("user.reg", kUserReg);
  Prefix.Write(kEnvOptionsFile, kEnvOptions);
  Prefix.Write(kHelpFile, kHelp);
  // An empty file, so that the Local AppData folder named in kUserReg exists.
  Prefix.Write("drive_c/users/tester/AppData/Local/.keep", "");
  Prefix.Write(kIniFile, kIni);
  Prefix.Write(kUnregFile, kUnreg);
  // Logs its arguments and its working directory (relative to the prefix).
  Prefix.Script("drive_c/setup/help tools/reghelp.sh",
                "echo \"$1 $2 ${PWD#" + Prefix.Root() + "/}\" >> \"$(dirname \"$0\")/help.log\"\n");
}

}  // namespace helpertest
