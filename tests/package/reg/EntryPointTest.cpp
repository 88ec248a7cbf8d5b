// Every package build is a design package: its library exports the entry point, and the IDE
// running it puts the components on the palette.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "RegFixture.h"

using namespace vcl;

namespace {

class EntryPoint : public gvtest::TGVTest {};

TEST_F(EntryPoint, LibraryExportsRegisterAndFillsThePalette) {
  const std::string file = gvtest::PackageLibrary();
  void* lib = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(lib, nullptr) << file << " is not the library this program runs with";
  EXPECT_NE(dlsym(lib, "vclRegisterPackage"), nullptr);
  dlclose(lib);
  LoadDesignPackageLibrary(file);
  EXPECT_EQ(PaletteClasses("RE Rirozoza").size(), 7u);
  UnloadDesignPackage(file);
  EXPECT_TRUE(PaletteClasses("RE Rirozoza").empty());
}

}  // namespace
