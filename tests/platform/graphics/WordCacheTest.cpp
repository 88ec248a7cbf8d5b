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
    // Each test counts the cache's bytes from empty, whatever ran before it in this process.
    ClearTextCaches();
    FLimit = WordCacheStats().Limit;
    Full = Own(New<TRasterCanvas>(640, 64));
    Fast = Own(New<TRasterCanvas>(640, 64));
  }
  void TearDown() override {
    SetWordCacheEnabled(true);
    SetGlyphRasterEnabled(true);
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

// Wrapped texts, each new, drawn from shaped words where wrapping measured their lines just
// before: the layout's breaks and pixels at every width, also for lines that were measured
// as a candidate and then not taken.
TEST_F(WordCacheTest, WrappedNewTextsDrawTheLayoutsLines) {
  const char* const texts[] = {"Quarterly budget review", "Sprint demo with the client team 10:30",
                               "Lunch", "Board meeting about the regional roadmap and hiring"};
  int round = 0;
  for (int width : {40, 90, 150, 400})
    for (const char* text : texts) {
      // A prefix of its own each round, so that no line of it is kept from before.
      const std::string t = std::to_string(++round) + "x " + text;
      for (TRasterCanvas* c : {Full, Fast}) {
        SetWordCacheEnabled(c == Fast);
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(clWhite);
        c->FillRect({0, 0, c->Width(), c->Height()});
        c->Brush()->SetStyle(bsClear);
        TRect r{2, 0, 2 + width, 64};
        DrawTextA(c->Handle(), t, r, DT_WORDBREAK | DT_NOPREFIX);
      }
      EXPECT_EQ(Difference(), "") << width << " " << t;
    }
  // The newest line stays at any limit; its buffers, a long line's, would go on to the lines
  // the tests after it count.
  ClearTextCaches();
}

}  // namespace

namespace {

// Texts of a few dozen words, each new: their lines, not their words, fill the cache.
std::string NewText(int I) {
  static const char* const words[] = {"Review", "Planning", "Weekly", "Sprint", "Budget", "Design", "Retro",
                                      "Demo", "Lunch", "Audit", "Launch", "Visit", "Board", "Client",
                                      "Vendor", "Team", "Call", "Yoga", "Exam", "Trip"};
  return std::string(words[I % 20]) + " " + words[I / 20 % 20] + " " + words[I / 400 % 20];
}

}  // namespace

// Past its limit the cache drops its least recently used lines, only as many as it must: the
// bytes stay near the limit from one new line to the next.
TEST_F(WordCacheTest, PastItsLimitDropsOnlyTheOldestLines) {
  const std::size_t limit = 64 * 1024;
  SetWordCacheLimit(0);
  SetWordCacheLimit(limit);
  bool full = false;
  for (int i = 0; i < 3000; ++i) {
    Fast->TextOut(0, 20, NewText(i));
    const std::size_t bytes = WordCacheStats().Bytes;
    ASSERT_LE(bytes, limit) << i;
    if (full) {
      ASSERT_GE(bytes, limit - 2048) << i;
    }
    full = full || bytes > limit - 1024;
  }
  EXPECT_TRUE(full);
  // The lines drawn last are still there, and draw the layout's pixels.
  const std::size_t shaped = WordCacheStats().Shaped;
  Paint(Full, NewText(2999), false);
  Paint(Fast, NewText(2999), true);
  EXPECT_EQ(Difference(), "");
  EXPECT_EQ(WordCacheStats().Shaped, shaped);
}

// The lines DrawText breaks a text into are kept with the cache and counted in its bytes,
// within its limit, for either text engine.
TEST_F(WordCacheTest, DrawTextsKeptLinesAreCountedWithinTheLimit) {
  const std::size_t limit = 32 * 1024;
  for (TTextEngine engine : {teFixed, tePango}) {
    SetWordCacheLimit(0);
    SetWordCacheLimit(limit);
    Fast->SetTextEngine(engine);
    const std::size_t before = WordCacheStats().Bytes;
    TRect r{0, 0, 300, 40};
    DrawTextA(Fast->Handle(), "Kept " + NewText(1), r, DT_WORDBREAK);
    EXPECT_GT(WordCacheStats().Bytes, before) << engine;
    for (int i = 0; i < 2000; ++i) {
      r = {0, 0, 60, 40};
      DrawTextA(Fast->Handle(), NewText(i), r, DT_WORDBREAK);
      ASSERT_LE(WordCacheStats().Bytes, limit) << engine << " " << i;
    }
  }
}

// The glyph masks taken for drawing on rasters are counted in the cache's bytes, and past the
// limit the masks of the font drawn least recently go first; lines drawn again after their
// masks went draw the same pixels.
TEST_F(WordCacheTest, GlyphMasksAreCountedAndTheLeastRecentlyDrawnFontsGo) {
  const std::string text = "Quarterly budget review 10:30";
  SetWordCacheLimit(0);   // nothing kept from before
  SetWordCacheLimit(FLimit);
  Fast->Brush()->SetStyle(bsClear);  // transparent text goes straight into the raster
  SetGlyphRasterEnabled(false);
  Fast->TextOut(0, 0, text);
  const std::size_t cairo = WordCacheStats().Bytes;
  SetGlyphRasterEnabled(true);
  Fast->TextOut(0, 0, text);
  EXPECT_GT(WordCacheStats().Bytes, cairo);

  SetWordCacheLimit(0);
  SetWordCacheLimit(24 * 1024);
  for (int round = 0; round < 3; ++round)
    for (int height : {-11, -13, -15, -17, -19, -21}) {
      Fast->Font()->SetHeight(height);
      Fast->TextOut(0, 0, text);
      ASSERT_LE(WordCacheStats().Bytes, 24u * 1024u) << height;
      ASSERT_GT(WordCacheStats().MaskBytes, 0u) << height;
    }
  // The font drawn last keeps its masks; the one drawn longest ago takes them anew.
  std::size_t taken = WordCacheStats().MasksTaken;
  Fast->TextOut(0, 30, text);
  EXPECT_EQ(WordCacheStats().MasksTaken, taken);
  Fast->Font()->SetHeight(-11);
  Fast->TextOut(0, 0, text);
  EXPECT_GT(WordCacheStats().MasksTaken, taken);
  Full->Font()->SetHeight(-11);
  Fast->Font()->SetHeight(-11);
  SetGlyphRasterEnabled(false);
  Paint(Full, text, true);
  SetGlyphRasterEnabled(true);
  Paint(Fast, text, true);
  EXPECT_EQ(Difference(), "");
  // Emptied, the caches hold nothing, and draw the same pixels again.
  ClearTextCaches();
  EXPECT_EQ(WordCacheStats().Bytes, 0u);
  EXPECT_EQ(WordCacheStats().Words, 0u);
  Paint(Fast, text, true);
  EXPECT_EQ(Difference(), "");
}
