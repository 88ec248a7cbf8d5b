// Option files in UTF-16 come back in their own byte order, byte-order mark and line ends, byte
// for byte, also when a character's bytes read 0D 0A.
#include <gtest/gtest.h>

#include <string>

#include "EnlisterMain.h"
#include "GVTestBase.h"
#include "HelperPrefix.h"

using namespace enlister;
using namespace helpertest;

namespace {

class OptionFileEncoding : public gvtest::TGVTest {
protected:
  void SetUp() override {
    TGVTest::SetUp();
    BuildProducts(Prefix);
    ResetEnvironment();
    Form = Own(New<TMainForm>(nullptr));
    Form->SetMode(true, false);
  }
  void TearDown() override {
    FreeOwned();
    ResetEnvironment();
    TGVTest::TearDown();
  }

  TTempPrefix Prefix;
  TMainForm* Form = nullptr;
};

// UTF-8 text (code points below U+10000) as UTF-16 bytes.
std::string Utf16(const std::string& Text, bool BigEndian, bool Bom) {
  std::string out = Bom ? (BigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
  for (std::size_t i = 0; i < Text.size();) {
    auto c = static_cast<unsigned char>(Text[i]);
    unsigned cp = c;
    std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : 3;
    if (n > 1) cp = c & (n == 2 ? 0x1F : 0x0F);
    for (std::size_t k = 1; k < n; ++k) cp = cp << 6 | (static_cast<unsigned char>(Text[i + k]) & 0x3F);
    i += n;
    char hi = static_cast<char>(cp >> 8), lo = static_cast<char>(cp & 0xFF);
    out += BigEndian ? std::string{hi, lo} : std::string{lo, hi};
  }
  return out;
}

std::string Options(const char* Encoding, const std::string& Path, const std::string& Eol) {
  // U+0D15 before a line break gives the bytes 0D 0A in little-endian order, U+0D0A in big-endian.
  return std::string("<?xml version=\"1.0\" encoding=\"") + Encoding + "\"?>" + Eol +
         "<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">" + Eol +
         "  <!-- \xE0\xB4\x95\xE0\xB4\x8A -->" + Eol +
         "  <PropertyGroup>" + Eol +
         "    <Win32LibraryPath>" + Path + "</Win32LibraryPath>" + Eol +
         "  </PropertyGroup>" + Eol + "</Project>" + Eol;
}

TEST_F(OptionFileEncoding, Utf16FilesKeepTheirBytes) {
  const std::string env = "Borland\\BDS\\5.0\\EnvOptions.proj";
  struct {
    const char* Encoding;
    bool BigEndian, Bom;
  } forms[] = {{"utf-16", false, true}, {"utf-16", true, true}, {"UTF-16LE", false, false}, {"UTF-16BE", true, false}};
  for (auto& f : forms) {
    for (const char* eol : {"\n", "\r\n"}) {
      SCOPED_TRACE(std::string(f.Encoding) + (f.BigEndian ? " BE" : " LE") + (f.Bom ? " BOM" : "") +
                   (eol[1] ? " CRLF" : " LF"));
      const std::string before = Utf16(Options(f.Encoding, "$(BDS)\\lib", eol), f.BigEndian, f.Bom);
      Prefix.Write(kEnvOptionsFile, before);
      Form->UpdateEnvOptions(env, "CBuilderLibraryPath", "C:\\Pkg");  // missing: saved unchanged
      EXPECT_EQ(Prefix.Read(kEnvOptionsFile), before);
      Form->UpdateEnvOptions(env, "Win32LibraryPath", "C:\\Pkg");
      EXPECT_EQ(Prefix.Read(kEnvOptionsFile), Utf16(Options(f.Encoding, "$(BDS)\\lib;C:\\Pkg", eol), f.BigEndian, f.Bom));
    }
  }
}

}  // namespace
