// Helpers shared by the tests of unit GVPlanners.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GVTestBase.h"
#include "GVPlanners.h"

// A time of day in days.
inline vcl::TDateTime At(int Hour, int Minute = 0) { return (Hour * 60 + Minute) / 1440.0; }

// Counts what a source tells: its changes and item events, in order.
struct TSourceLog {
  int Changes = 0;
  int ItemChanges = 0;
  std::vector<std::string> Events;

  void Attach(TGVCustomSource* Source) {
    Source->OnChange = [this](vcl::TObject*) {
      ++Changes;
      Events.push_back("change");
    };
    Source->OnItemChange = [this](vcl::TObject*, TGVPlanItem* Item) {
      ++ItemChanges;
      Events.push_back("itemchange " + Item->Title());
    };
    Source->OnItemDelete = [this](vcl::TObject*, TGVPlanItem* Item) { Events.push_back("delete " + Item->Title()); };
  }
};

// A planner source of its own for every test, freed afterwards.
class SourceTest : public gvtest::TGVTest {
protected:
  void SetUp() override {
    TGVTest::SetUp();
    Src = vcl::New<TGVPlannerSource>(nullptr);
    Log.Attach(Src);
  }
  void TearDown() override {
    vcl::FreeAndNil(Src);
    TGVTest::TearDown();
  }

  TGVPlanItem* AddTimed(const std::string& Title, vcl::TDateTime Start, vcl::TDateTime End, bool AllDay = false) {
    return Src->AddItem("", Title, Start, End, AllDay, false, vcl::clNone, bsBusy);
  }
  // The titles in the source's order.
  std::vector<std::string> Titles() const {
    std::vector<std::string> t;
    for (int i = 0; i < Src->Count(); ++i) t.push_back(Src->Items(i)->Title());
    return t;
  }

  TGVPlannerSource* Src = nullptr;
  TSourceLog Log;
};
