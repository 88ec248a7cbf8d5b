// Text composited straight into raster pixels against the same text drawn through Cairo: the
// same bytes on RGB24 and ARGB32 targets (opaque, partly transparent, never painted), in
// several fonts and sizes, at whole-pixel and odd positions, under clips that cut glyphs.
#include <cairo.h>

#include <cstring>

#include "../../support/GVTestBase.h"
#include "graphics/Canvases.h"
#include "graphics/WinGdi.h"
#include "graphics/WordCache.h"

using namespace vcl;

namespace {

// A canvas drawing on a surface of the test's own.
class TSurfaceBackend : public TCanvasBackend {
public:
  explicit TSurfaceBackend(cairo_surface_t* S) : FContext(cairo_create(S)), FSurface(S) {}
  ~TSurfaceBackend() override { cairo_destroy(FContext); }
  cairo_t* Context() override { return FContext; }
  int PixelsPerInch() const override { return 96; }
  TRect Bounds() const override {
    return {0, 0, cairo_image_surface_get_width(FSurface), cairo_image_surface_get_height(FSurface)};
  }
  cairo_surface_t* ImageSurface() override { return FSurface; }
  TTextEngine InitialTextEngine() const override { return tePango; }

private:
  cairo_t* FContext;
  cairo_surface_t* FSurface;
};

struct TTarget {
  const char* Name;
  cairo_format_t Format;
  double Alpha;  // of the background; below zero: left as created (all bytes zero)
};

// A background of changing colours, so that blending meets many destination values.
void PaintBackground(cairo_surface_t* S, double Alpha) {
  if (Alpha < 0) return;
  cairo_t* cr = cairo_create(S);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, cairo_image_surface_get_width(S), 40);
  cairo_pattern_add_color_stop_rgba(p, 0, 0.95, 0.9, 0.2, Alpha);
  cairo_pattern_add_color_stop_rgba(p, 1, 0.1, 0.3, 0.8, Alpha * 0.5);
  cairo_pattern_set_extend(p, CAIRO_EXTEND_REFLECT);
  cairo_set_source(cr, p);
  cairo_paint(cr);
  cairo_pattern_destroy(p);
  cairo_destroy(cr);
  cairo_surface_flush(S);
}

struct TFontCase {
  const char* Name;
  int Height;
  TFontStyles Style;
};

// Draws the texts of the test on C: single lines at whole and shifted origins (some partly off
// the raster), wrapped lines in rectangles that cut through glyphs, and lines under a clip of
// two rectangles and moved by the window origin.
void DrawTexts(TCanvas* C) {
  static const char* const texts[] = {
      "Weekly planning review 10:30",     "AVA To Wa fi ffl jg", "Ελληνικά Привет Hello",
      "Café naïve 12,50 € (team) [sync]", "ÀÉÎ õü ąę ŁŻ",
  };
  static const TColor colors[] = {clBlack, clWhite, static_cast<TColor>(0x2080F0),
                                  static_cast<TColor>(0x10C040)};
  HDC dc = C->Handle();
  C->Brush()->SetStyle(bsClear);
  int i = 0;
  for (const char* t : texts) {
    C->Font()->SetColor(colors[i % 4]);
    C->TextOut(-3 + 7 * i, 2 + 23 * i, t);
    C->TextOut(150 + i, 318 - i, t);  // cut by the raster's bottom edge
    TRect cut{5 + 3 * i, 130 + 11 * i, 83 + 5 * i, 150 + 13 * i};
    DrawTextA(dc, std::string(t) + " " + t, cut, DT_WORDBREAK | DT_NOPREFIX);
    TRect centred{200, 20 + 25 * i, 397, 41 + 25 * i};
    DrawTextA(dc, t, centred, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    ++i;
  }
  SaveDC(dc);
  IntersectClipRect(dc, 10, 200, 300, 260);
  ExcludeClipRect(dc, 60, 210, 140, 225);
  SetWindowOrgEx(dc, -5, 3, nullptr);
  i = 0;
  for (const char* t : texts) {
    C->Font()->SetColor(colors[(i + 1) % 4]);
    C->TextOut(2 + 9 * i, 195 + 9 * i, t);
    ++i;
  }
  RestoreDC(dc, -1);
}

class GlyphRasterTest : public gvtest::TGVTest {
protected:
  void TearDown() override {
    SetGlyphRasterEnabled(true);
    TGVTest::TearDown();
  }
  // The target's bytes after drawing the texts in Font, straight into the raster or not.
  static std::vector<unsigned char> Draw(const TTarget& T, const TFontCase& Font, bool Straight) {
    SetGlyphRasterEnabled(Straight);
    cairo_surface_t* s = cairo_image_surface_create(T.Format, 400, 320);
    PaintBackground(s, T.Alpha);
    TCanvas* c = New<TCanvas>(static_cast<TCanvasBackend*>(new TSurfaceBackend(s)));
    c->Font()->SetName(Font.Name);
    c->Font()->SetHeight(Font.Height);
    c->Font()->SetStyle(Font.Style);
    DrawTexts(c);
    c->Free();
    cairo_surface_flush(s);
    const unsigned char* d = cairo_image_surface_get_data(s);
    std::vector<unsigned char> bytes(d,
                                     d + static_cast<std::size_t>(cairo_image_surface_get_stride(s)) * 320);
    cairo_surface_destroy(s);
    return bytes;
  }
};

TEST_F(GlyphRasterTest, GivesCairosPixelsOnEveryRaster) {
  const TTarget targets[] = {
      {"RGB24", CAIRO_FORMAT_RGB24, 1},          {"RGB24 never painted", CAIRO_FORMAT_RGB24, -1},
      {"ARGB32", CAIRO_FORMAT_ARGB32, 1},        {"ARGB32 partly transparent", CAIRO_FORMAT_ARGB32, 0.6},
      {"ARGB32 clear", CAIRO_FORMAT_ARGB32, -1},
  };
  const TFontCase fonts[] = {
      {"Tahoma", -11, {}},          {"DejaVu Sans", -13, {fsBold}},     {"DejaVu Serif", -17, {fsItalic}},
      {"DejaVu Sans Mono", -9, {}}, {"Arial", -24, {fsBold, fsItalic}},
  };
  for (const TTarget& t : targets)
    for (const TFontCase& f : fonts) {
      const std::string where = std::string(t.Name) + ", " + f.Name + " " + std::to_string(f.Height);
      const std::size_t before = WordCacheStats().RasterLines;
      const std::vector<unsigned char> straight = Draw(t, f, true);
      EXPECT_GT(WordCacheStats().RasterLines, before + 20) << where;
      const std::vector<unsigned char> cairo = Draw(t, f, false);
      ASSERT_EQ(straight.size(), cairo.size());
      std::size_t first = 0;
      while (first < straight.size() && straight[first] == cairo[first]) ++first;
      EXPECT_EQ(first, straight.size())
          << where << ": first difference at byte " << first << " (row "
          << first / static_cast<std::size_t>(cairo_format_stride_for_width(t.Format, 400)) << ")";
    }
}

}  // namespace
