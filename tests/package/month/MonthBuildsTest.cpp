// What differs between the package builds: the month planner publishes the three mouse
// events from package version 100 on.
#include "MonthFixture.h"

namespace gvtest {
namespace {

TEST_F(MonthTest, MouseEventsPublishedPerBuild) {
  const TClassInfo* info = ClassInfo<TGVMonthPlanner>();
  const auto& props = info->Properties();
  auto published = [&](const std::string& Name) {
    return std::any_of(props.begin(), props.end(), [&](const TPropInfo* p) { return p->Name == Name; });
  };
  for (const char* name : {"OnMouseActivate", "OnMouseEnter", "OnMouseLeave"})
    EXPECT_EQ(published(name), GV_PACKAGE_VERSION >= 100) << name;
  EXPECT_TRUE(published("OnMouseMove"));
  // The view still shows and reads a month in every build.
  TMonthView* v = View(2021, 2, wsMonday);
  Add("x", D(2, 3), D(2, 4), true);
  EXPECT_EQ(v->GetItemLists(0)->Count(), 1);
}

}  // namespace
}  // namespace gvtest
