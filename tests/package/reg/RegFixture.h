// The package loaded as the IDE loads it (its library's Register), an inspector on a form, and
// a dataset source with an appointments table and a rooms table to edit.
#pragma once

#include <string>

#include "GVDBSrc.h"
#include "GVTestBase.h"
#include "db/MemDataSet.h"
#include "ide/Inspector.h"

namespace gvtest {

// The file of the package library this program links.
std::string PackageLibrary();

class RegTest : public TGVTest {
protected:
  void SetUp() override;
  void TearDown() override;
  // The inspector's value list of Path for Obj alone.
  std::vector<std::string> ValuesOf(vcl::TPersistent* Obj, const std::string& Path);
  // The class name of the editor the inspector takes for Path of Obj.
  std::string EditorOf(vcl::TPersistent* Obj, const std::string& Path);

  vcl::TComponent* Form = nullptr;
  vcl::TInspector* Inspector = nullptr;
  vcl::TMemDataSet* Appts = nullptr;
  vcl::TMemDataSet* Rooms = nullptr;
  vcl::TDataSource* ApptSource = nullptr;
  vcl::TDataSource* RoomSource = nullptr;
  TGVDBSource* Src = nullptr;
};

}  // namespace gvtest
