// A unidirectional dataset is refused from package version 60 on and read in 40 and 50.
#include <gtest/gtest.h>

#include "GVDBSrc.h"
#include "GVVersion.h"
#include "db/MemDataSet.h"

using namespace vcl;

// The #if picks the expected behaviour from the compiled package version, and the ASSERT makes
// sure the package actually loaded matches it.
TEST(DBSourceUniDirectional, FollowsThePackageVersion) {
  ASSERT_EQ(gv::LoadedPackageVersion(), GV_PACKAGE_VERSION);
  TMemDataSet* ds = New<TMemDataSet>(nullptr);
  ds->FieldDefs().Add("Title", ftString);
  ds->FieldDefs().Add("Starts", ftDateTime);
  ds->AddRow({"One", VarFromDateTime(1.5)});
  // Items(0) being "Two", although it is the second row, shows the items are not kept in row
  // order.
  ds->AddRow({"Two", VarFromDateTime(0.5)});
  ds->SetUniDirectional(true);
  TDataSource* dsrc = New<TDataSource>(nullptr);
  dsrc->SetDataSet(ds);
  TGVDBSource* src = New<TGVDBSource>(nullptr);
#if GV_REFUSES_UNIDIRECTIONAL
  // Both setters must throw and leave their references null.
  for (auto set : {&TGVDBSource::SetDataSource, &TGVDBSource::SetResourcesSource}) {
    try {
      (src->*set)(dsrc);
      ADD_FAILURE() << "accepted";
    } catch (EDatabaseError& e) {
      EXPECT_EQ(e.Message(), "Operation not allowed on a unidirectional dataset");
    }
  }
  EXPECT_EQ(src->DataSource(), nullptr);
  EXPECT_EQ(src->ResourcesSource(), nullptr);
#else
  src->SetDataSource(dsrc);
  src->FieldMappings()->SetTitleField("Title");
  src->FieldMappings()->SetStartTimeField("Starts");
  // End is mapped to the same field as start, so each item has zero length, and the read accepts
  // that.
  src->FieldMappings()->SetEndTimeField("Starts");
  src->SetActive(true);
  ASSERT_EQ(src->Count(), 2);
  EXPECT_EQ(src->Items(0)->Title(), "Two");
#endif
  src->Free();
  dsrc->Free();
  ds->Free();
}
