/*
 * Shows how the sink's nil-argument guards differ by build. When GV_PACKAGE_VERSION is 101, a nil
 * source becomes an ordinary Exception and a nil map returns E_POINTER. Otherwise both raise
 * EAssertionFailed.
 */
#include <gtest/gtest.h>

#include "GVVersion.h"
#include "SinkFixture.h"

using namespace vcl;
using gvtest::SinkTest;

namespace {

// Makes BuildDispArgMap public so the test can call it directly.
struct TOpenSink : TGVOulookItemsEvents {
  using TGVOulookItemsEvents::BuildDispArgMap;
};

// Every build refuses a nil source and keeps its connection; the assertion builds by their
// assertion error.
TEST_F(SinkTest, ConnectRefusesNil) {
  TComPtr<gvtest::TFakeItems> items(new gvtest::TFakeItems);
  Sink->Connect(items.Get());
  if (GV_PACKAGE_VERSION == 101) {
    try {
      Sink->Connect(nullptr);
      ADD_FAILURE();
    } catch (const EAssertionFailed&) {
      ADD_FAILURE() << "build 101 has no assertions";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Unable to connect .\rNo event source was given");
    }
  } else {
    EXPECT_THROW(Sink->Connect(nullptr), EAssertionFailed);
  }
  EXPECT_TRUE(Sink->Connected());
  EXPECT_EQ(items->Point()->ConnectionCount(), 1);
}

TEST(OutlookEventSinkBuild, ArgumentMapMustBeGiven) {
  // One positional argument and no named ones, so only the null map can be refused.
  DISPPARAMS params{nullptr, nullptr, 1, 0};
  if (GV_PACKAGE_VERSION == 101) {
    EXPECT_EQ(TOpenSink::BuildDispArgMap(nullptr, params, nullptr), E_POINTER);
  } else {
    EXPECT_THROW(TOpenSink::BuildDispArgMap(nullptr, params, nullptr), EAssertionFailed);
  }
}

}  // namespace
