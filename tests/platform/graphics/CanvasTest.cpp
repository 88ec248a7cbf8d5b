/*
 * Smoke test: a recording canvas logs a rectangle and centred text, printing its log, and a raster
 * canvas draws text through Pango.
 */
#include <gtest/gtest.h>

#include "graphics/Canvases.h"
#include "graphics/WinGdi.h"

using namespace vcl;

TEST(Smoke, RecordAndRaster) {
  auto* c = New<TRecordingCanvas>(200, 100, 96, true);
  c->Rectangle(10, 10, 20, 20);
  TRect r{0, 0, 100, 20};
  DrawTextA(c->Handle(), "Hello", r, DT_CENTER | DT_SINGLELINE);
  for (auto& l : c->Log()) std::printf("%s\n", l.c_str());
  c->Free();
  auto* rc = New<TRasterCanvas>(100, 100);
  rc->SetTextEngine(tePango);
  rc->TextOut(0, 0, "Hello");
  rc->Free();
}
