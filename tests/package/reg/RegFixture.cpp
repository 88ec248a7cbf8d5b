/*
 * Loads the package library at the start of each test and unloads it at the end. Between the two
 * it provides a form named Form1 that owns two open in-memory tables with their data sources, a
 * TGVDBSource and an inspector. The helpers select one object in that inspector.
 */
#include "RegFixture.h"

#include <cstdlib>

#include "rtl/SysUtils.h"

using namespace vcl;

namespace gvtest {

// The directory comes from GV_BINARY_DIR, or . when that is unset; a version of 12 gives
// ./package/libTembrel1230.so.
std::string PackageLibrary() {
  const char* dir = std::getenv("GV_BINARY_DIR");
  return std::string(dir ? dir : ".") + "/package/libTembrel" + IntToStr(GV_PACKAGE_VERSION) + "30.so";
}

void RegTest::SetUp() {
  TGVTest::SetUp();
  LoadDesignPackageLibrary(PackageLibrary());
  Form = Own(New<TComponent>(nullptr));
  Form->SetName("Form1");
  Appts = New<TMemDataSet>(Form);
  Appts->FieldDefs().Add("Title", ftString);
  Appts->FieldDefs().Add("Starts", ftDateTime);
  Appts->FieldDefs().Add("Id", ftInteger);
  Rooms = New<TMemDataSet>(Form);
  Rooms->FieldDefs().Add("RoomName", ftString);
  Rooms->FieldDefs().Add("RoomId", ftInteger);
  Appts->Open();
  Rooms->Open();
  ApptSource = New<TDataSource>(Form);
  ApptSource->SetDataSet(Appts);
  RoomSource = New<TDataSource>(Form);
  RoomSource->SetDataSet(Rooms);
  Src = New<TGVDBSource>(Form);
  Src->SetName("DBSource1");
  Inspector = Own(New<TInspector>(Form));
}

void RegTest::TearDown() {
  // The owned objects are freed first, so none of them outlives the library that is unloaded next.
  FreeOwned();
  UnloadDesignPackage(PackageLibrary());
  TGVTest::TearDown();
}

std::vector<std::string> RegTest::ValuesOf(TPersistent* Obj, const std::string& Path) {
  Inspector->Select({Obj});
  std::vector<std::string> values = Inspector->Values(Path);
  EXPECT_EQ(Inspector->LastError(), "") << Path;
  return values;
}

std::string RegTest::EditorOf(TPersistent* Obj, const std::string& Path) {
  Inspector->Select({Obj});
  TPropertyEditor* e = Inspector->Editor(Path);
  return e ? e->ClassName() : "none: " + Inspector->LastError();
}

}  // namespace gvtest
