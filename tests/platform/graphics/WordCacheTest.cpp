// Lines drawn from shaped words against the same lines through a full layout: same pixels,
// same extents, and the lines the word cache must leave to the layout.
#include <cairo.h>

#include <cstring>

#include "../../support/GVTestBase.h"
#include "graphics/Canvases.h"
#include "graphics/WinGdi.h"
#include "graphics/WordCache.h"

using namespace vcl;

namespace {

enum TPath { Words, Layout, Either };  // Either: the line may take either path, pixels equal

class WordCacheTest : public gvtest::TGVTest {
protected:
  void SetUp() override {
    TGVTest::SetUp();
    FLimit = WordCacheStats().Limit;
    Full = Own(New<TRasterCanvas>(640, 64));
    Fast = Own(New<TRasterCanvas>(640, 64));
  }
  void TearDown() override {
    SetWordCacheEnabled(true);
    SetWordCacheLimit(FLimit);
    TGVTest::TearDown();
  }
  static void SetFont(TCanvas* C, const char* Name, int Height, TFontStyles Style) {
    C->Font()->SetName(Name);
    C->Font()->SetHeight(Height);
    C->Font()->SetStyle(Style);
  }
  // Paints Text on a white C, transparent at the top and opaque below, through DrawTextA.
  static void Paint(TRasterCanvas* C, const std::string& Text, bool UseWords) {
    SetWordCacheEnabled(UseWords);
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(clWhite);
    C->FillRect({0, 0, C->Width(), C->Height()});
    C->Brush()->SetStyle(bsClear);
    TRect top{3, 0, 637, 30};
    DrawTextA(C->Handle(), Text, top, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    C->Brush()->SetColor(clYellow);
    C->TextOut(5, 33, Text);
  }
  // Empty when both rasters hold the same pixels, else the first pixel that differs.
  std::string Difference() {
    cairo_surface_t* a = Full->Surface();
    cairo_surface_t* b = Fast->Surface();
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    int stride = cairo_image_surface_get_stride(a);
    for (int y = 0; y < Full->Height(); ++y) {
      if (std::memcmp(cairo_image_surface_get_data(a) + y * stride, cairo_image_surface_get_data(b) + y * stride,
                      static_cast<std::size_t>(stride)) == 0)
        continue;
      for (int x = 0; x < Full->Width(); ++x)
        if (Full->Pixel(x, y) != Fast->Pixel(x, y)) return "pixel " + std::to_string(x) + "," + std::to_string(y);
    }
    return {};
  }
  TRasterCanvas* Full = nullptr;
  TRasterCanvas* Fast = nullptr;
  std::size_t FLimit = 0;
};

TEST_F(WordCacheTest, DrawsTheLayoutsPixelsAndExtents) {
  struct TFontCase {
    const char* Name;
    int Height;
    TFontStyles Style;
  };
  const TFontCase fonts[] = {
      {"MS Sans Serif", -11, {}},          {"Tahoma", -13, {}},
      {"DejaVu Sans", -16, {fsBold}},      {"DejaVu Serif", -15, {fsItalic}},
      {"DejaVu Sans Mono", -12, {}},       {"Arial", -23, {fsBold, fsItalic}},
      {"DejaVu Serif", -9, {}},            {"Tahoma", -13, {fsUnderline}},
      {"Tahoma", -13, {fsStrikeOut}},
  };
  struct TTextCase {
    const char* Text;
    TPath Path;
  };
  const TTextCase texts[] = {
      {"Item 12 meeting", Words},
      {"Weekly planning review 10:30", Words},
      {"Ελληνικά γράμματα", Words},
      {"Привет, мир!", Words},
      {"Hello Мир 12 κόσμε", Words},             // three script runs
      {"12:30 - 14:00", Words},                  // no script at all
      {"  two  spaces  ", Words},
      {"Café naïve façade € 12,50 × 3", Words},
      {"(Team) [sync] \"quoted\"", Words},       // brackets in one script
      {"AVA To Wa Yo LT", Either},               // kerning pairs
      {"office ffi flow fjord", Either},         // ligature candidates
      {"A V T o Y ,", Either},                   // kerning across spaces
      {"Ты Мы AV", Either},
      {"שלום עולם", Layout},                     // right to left
      {"abc שלום def", Layout},                  // mixed directions
      {"e\u0301te\u0301", Layout},               // combining marks
      {"日本語のテキスト", Layout},
      {"tab\there", Layout},
      {"Мир (Hello)", Layout},                   // brackets across script runs
      {"AБ word", Layout},                       // a word of two scripts
      {"no\u00a0break", Layout},
  };
  for (const TFontCase& f : fonts) {
    SetFont(Full, f.Name, f.Height, f.Style);
    SetFont(Fast, f.Name, f.Height, f.Style);
    bool plain = !f.Style.Contains(fsUnderline) && !f.Style.Contains(fsStrikeOut);
    for (const TTextCase& t : texts) {
      std::string where = std::string(f.Name) + " " + std::to_string(f.Height) + ": " + t.Text;
      Paint(Full, t.Text, false);
      std::size_t before = WordCacheStats().FastLines;
      Paint(Fast, t.Text, true);
      std::size_t drawn = WordCacheStats().FastLines - before;
      if (t.Path == Words && plain) {
        EXPECT_EQ(drawn, 2u) << where;
      } else if (t.Path == Layout || !plain) {
        EXPECT_EQ(drawn, 0u) << where;
      }
      EXPECT_EQ(Difference(), "") << where;

      SetWordCacheEnabled(false);
      int width = Full->TextWidth(t.Text);
      TRect calc{0, 0, 10, 10};
      DrawTextA(Full->Handle(), t.Text, calc, DT_SINGLELINE | DT_CALCRECT);
      SIZE extent{};
      GetTextExtentPoint32A(Full->Handle(), t.Text, -1, extent);
      SetWordCacheEnabled(true);
      EXPECT_EQ(Fast->TextWidth(t.Text), width) << where;
      TRect calcFast{0, 0, 10, 10};
      DrawTextA(Fast->Handle(), t.Text, calcFast, DT_SINGLELINE | DT_CALCRECT);
      EXPECT_EQ(calcFast, calc) << where;
      SIZE extentFast{};
      GetTextExtentPoint32A(Fast->Handle(), t.Text, -1, extentFast);
      EXPECT_EQ(extentFast.cx, extent.cx) << where;
    }
  }
}

TEST_F(WordCacheTest, LeavesTextKeptWithItsGlyphsToTheLayout) {
  std::string file = testing::TempDir() + "words.pdf";
  TPdfCanvas* pdf = Own(New<TPdfCanvas>(file, 400, 300, 96));
  std::size_t before = WordCacheStats().FastLines;
  pdf->TextOut(10, 10, "Item 12 meeting");
  EXPECT_EQ(WordCacheStats().FastLines, before);
  Fast->TextOut(10, 10, "Item 12 meeting");
  EXPECT_EQ(WordCacheStats().FastLines, before + 1);
}

TEST_F(WordCacheTest, StaysWithinItsLimitDroppingTheLeastRecentlyUsed) {
  const std::size_t limit = 16 * 1024;
  SetWordCacheLimit(0);
  SetWordCacheLimit(limit);
  auto word = [](int N) {
    std::string w = "w";
    for (int n = N + 1; n; n /= 26) w += static_cast<char>('a' + n % 26);
    return w;
  };
  const std::string kept = "Anniversary";
  Fast->TextOut(0, 0, kept);
  for (int i = 0; i < 400; ++i) {
    Fast->TextOut(0, 20, word(i));
    if (i % 8 == 0) Fast->TextOut(0, 0, kept);
    ASSERT_LE(WordCacheStats().Bytes, limit) << i;
  }
  EXPECT_LT(WordCacheStats().Words, 400u);
  std::size_t shaped = WordCacheStats().Shaped;
  Fast->TextOut(0, 0, kept);   // used recently: still there
  EXPECT_EQ(WordCacheStats().Shaped, shaped);
  Fast->TextOut(0, 0, word(0));   // the least recently used: shaped again
  EXPECT_GT(WordCacheStats().Shaped, shaped);
  // Lines of dropped and kept words still draw the layout's pixels.
  for (const std::string& t : {word(1) + " " + kept, word(399) + " " + word(2)}) {
    Paint(Full, t, false);
    Paint(Fast, t, true);
    EXPECT_EQ(Difference(), "") << t;
  }
}

}  // namespace
