// A dataset source over an in-memory appointments table and a rooms table, for the tests of
// unit GVDBSrc.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "db/MemDataSet.h"
#include "GVDBSrc.h"
#include "GVTestBase.h"

// 1 May 2024 at the given hour.
inline vcl::TDateTime On(double Hour) { return vcl::EncodeDate(2024, 5, 1) + Hour / 24.0; }

class DBSourceTest : public gvtest::TGVTest {
protected:
  void SetUp() override {
    TGVTest::SetUp();
    using namespace vcl;
    Appts = New<TMemDataSet>(nullptr);
    TFieldDefs& d = Appts->FieldDefs();
    d.Add("Id", ftInteger);
    d.Add("Title", ftString);
    d.Add("Starts", ftDateTime);
    d.Add("Ends", ftDateTime);
    d.Add("Room", ftInteger);
    Appts->AddRow({1, "Dentist", VarFromDateTime(On(9)), VarFromDateTime(On(10)), 2});
    Appts->AddRow({2, "Standup", VarFromDateTime(On(8)), VarFromDateTime(On(8.25)), Null()});
    Rooms = New<TMemDataSet>(nullptr);
    Rooms->FieldDefs().Add("RoomId", ftInteger);
    Rooms->FieldDefs().Add("RoomName", ftString);
    Rooms->AddRow({1, "Room A"});
    Rooms->AddRow({2, "Room B"});
    ApptSource = New<TDataSource>(nullptr);
    ApptSource->SetDataSet(Appts);
    RoomSource = New<TDataSource>(nullptr);
    RoomSource->SetDataSet(Rooms);
    Src = New<TGVDBSource>(nullptr);
    Src->OnChange = [this](TObject*) { ++Changes; };
    Src->SetDataSource(ApptSource);
    TGVFieldMappings* m = Src->FieldMappings();
    m->SetKeyField("Id");
    m->SetTitleField("Title");
    m->SetStartTimeField("Starts");
    m->SetEndTimeField("Ends");
  }
  void TearDown() override {
    vcl::FreeAndNil(Src);
    vcl::FreeAndNil(RoomSource);
    vcl::FreeAndNil(ApptSource);
    vcl::FreeAndNil(Rooms);
    vcl::FreeAndNil(Appts);
    TGVTest::TearDown();
  }

  // Maps the room field through the rooms table.
  void UseRooms() {
    Src->FieldMappings()->SetResourceField("Room");
    Src->SetResourcesSource(RoomSource);
    Src->ResourceFields()->SetIDField("RoomId");
    Src->ResourceFields()->SetNameField("RoomName");
  }
  // How often the source has walked the appointments (it calls First once per read).
  int Reads() const { return Appts->CallCount(vcl::doFirst); }
  std::vector<std::string> Titles() const {
    std::vector<std::string> t;
    for (int i = 0; i < Src->Count(); ++i) t.push_back(Src->Items(i)->Title());
    return t;
  }
  TGVDBPlanItem* Item(const std::string& Title) const {
    for (int i = 0; i < Src->Count(); ++i)
      if (Src->Items(i)->Title() == Title) return static_cast<TGVDBPlanItem*>(Src->Items(i));
    return nullptr;
  }
  // The stored value of a field of the record with the given Id.
  vcl::Variant Stored(int Id, const std::string& Field) {
    EXPECT_TRUE(Appts->Locate("Id", Id, {}));
    return Appts->FieldByName(Field)->AsVariant();
  }
  static std::string ErrorOf(const std::function<void()>& Action) {
    try {
      Action();
    } catch (vcl::Exception& e) {
      return e.ClassName() + ": " + e.Message();
    }
    return "no error";
  }

  vcl::TMemDataSet* Appts = nullptr;
  vcl::TMemDataSet* Rooms = nullptr;
  vcl::TDataSource* ApptSource = nullptr;
  vcl::TDataSource* RoomSource = nullptr;
  TGVDBSource* Src = nullptr;
  int Changes = 0;
};
