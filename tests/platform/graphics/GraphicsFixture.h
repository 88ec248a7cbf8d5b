// Shared helpers of the graphics tests: a white raster with the fixed-metric font and a way to
// find what was painted.
#pragma once

#include <gtest/gtest.h>

#include "graphics/Canvases.h"
#include "graphics/WinGdi.h"
#include "GVTestBase.h"

namespace gvtest {

using namespace vcl;

class RasterTest : public gvtest::TGVTest {
protected:
  void SetUp() override {
    TGVTest::SetUp();
    C = New<TRasterCanvas>(200, 120);
    C->SetTextEngine(teFixed);
  }
  void TearDown() override {
    C->Free();
    ResetSysColorTable();
    RestoreDefaultLibraries();
    TGVTest::TearDown();
  }
  COLORREF Px(int X, int Y) { return C->Pixel(X, Y); }
  // Bounding box of every pixel that is not white (empty when none).
  TRect Ink() {
    TRect box;
    for (int y = 0; y < C->Height(); ++y)
      for (int x = 0; x < C->Width(); ++x)
        if (C->Pixel(x, y) != 0xFFFFFF) UnionRect(box, box, {x, y, x + 1, y + 1});
    return box;
  }
  void Clear() {
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(clWhite);
    C->Pen()->SetStyle(psClear);
    C->Rectangle(-1, -1, C->Width() + 1, C->Height() + 1);
    C->Pen()->SetStyle(psSolid);
  }
  TRasterCanvas* C = nullptr;
};

}  // namespace gvtest
