// The shared test base: what the message loop reports fails the test unless the test expects it.
#include <gtest/gtest-spi.h>

#include "ControlsFixture.h"
#include "windows/Windows.h"

namespace gvtest {

namespace {

class TRaisingPainter : public TProbe {
protected:
  void Paint() override { throw EInvalidOperation("cannot paint"); }
};

}  // namespace

TEST_F(ControlsTest, APaintThatRaisesFailsTheTestUnlessTheTestExpectsIt) {
  auto* p = New<TRaisingPainter>(Form);
  p->SetBounds(10, 10, 50, 40);
  p->SetParent(Form);
  EXPECT_NONFATAL_FAILURE(ShowForm(), "reported during the test: exception: cannot paint");

  AllowReports();
  ClearReports();
  p->Invalidate();
  Host->ProcessMessages();
  EXPECT_EQ(Reports(), (Lines{"exception: cannot paint"}));
}

TEST_F(ControlsTest, AMessageBoxFailsTheTestUnlessTheTestExpectsIt) {
  EXPECT_NONFATAL_FAILURE(MessageBoxA(0, "Text", "Caption", MB_OK), "message box: Caption: Text");
  AllowReports();
  ClearReports();
  EXPECT_EQ(MessageBoxA(0, "Text", "Caption", MB_OK), IDOK);
  EXPECT_EQ(Reports(), (Lines{"message box: Caption: Text"}));
}

}  // namespace gvtest
