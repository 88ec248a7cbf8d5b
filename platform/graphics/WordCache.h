// Internal: shaped words for single-line Pango text: a cache below the whole-text layout cache.
//
// A line of Latin, Greek or Cyrillic text (letters of those scripts, digits, common
// punctuation, spaces) is split into words and runs of spaces, each shaped once per font and
// script and kept with its glyphs and advance; a new line made of known words is measured and
// drawn from them without a layout. The glyphs, their positions and the width are the ones a
// full layout of the line gives. Lines the cache cannot give exactly (other scripts or
// directions, characters from a fallback font, a word that kerns or joins with a neighbouring
// space, words mixing scripts, brackets in a line mixing scripts, unknown glyphs, invalid
// UTF-8) are refused and take the full layout.
//
// The cache also keeps the lines DrawText breaks a text into (see Kept), and the glyph masks
// taken for drawing straight into rasters.
//
// Memory is bounded: the words, assembled lines, kept texts and glyph masks are counted in
// the bytes, and past the byte limit the least recently used lines and texts are dropped,
// then the masks of the font drawn least recently, then the least recently used words. Not
// counted and kept for the life of the process: each font's shaping templates (one per
// script, with Pango's font and fontset, a few hundred bytes each) and Pango's own fonts. The
// full layouts of the lines the cache refuses are the text engine's, bounded by their number.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _PangoContext PangoContext;
typedef struct _PangoFontDescription PangoFontDescription;

namespace vcl {

struct TWordCacheStats {
  std::size_t Words = 0;      // words and space runs held
  std::size_t Bytes = 0;      // their estimated memory
  std::size_t Limit = 0;      // byte limit
  std::size_t Shaped = 0;     // words and space runs shaped since the start
  std::size_t FastLines = 0;  // lines drawn from the cache since the start
  std::size_t RasterLines = 0;  // of those, composited straight into raster pixels
  std::size_t MaskBytes = 0;    // of Bytes, the glyph masks'
  std::size_t MasksTaken = 0;   // glyph masks taken since the start
};

// The lines a text breaks into, with their widths in pixels.
struct TKeptLines {
  std::vector<std::string> Lines;
  std::vector<int> Widths;
};

struct TGlyphTarget;

class TWordCache {
public:
  // Shapes with Context's font map and options; Context must outlive the cache.
  explicit TWordCache(PangoContext* Context);
  ~TWordCache();
  TWordCache(const TWordCache&) = delete;
  TWordCache& operator=(const TWordCache&) = delete;

  // Width in pixels of Text laid out on one line in Font, or -1 when the line needs the full
  // layout.
  int Width(const PangoFontDescription* Font, const std::string& Text);
  // The same for a line that may never be drawn: a line not kept yet is measured without
  // keeping it.
  int Measure(const PangoFontDescription* Font, const std::string& Text);
  // Draws Text in Font with Cr's current source where a full layout whose top-left is at
  // (X, Baseline - its baseline) would draw it. Returns false, drawing nothing, when the line
  // needs the full layout (and on surfaces that keep the text with the glyphs, like PDF).
  bool Draw(cairo_t* Cr, const PangoFontDescription* Font, const std::string& Text, double X, double Baseline);
  // Draws Text as Draw does on a raster context whose user space is the device space moved by
  // (OriginX, OriginY), straight into Target's pixels with its colour; the pixels are Cairo's.
  // Returns false, drawing nothing, when the line needs the full layout or a glyph cannot be
  // composited exactly (the caller then draws through Cairo).
  bool DrawRaster(const TGlyphTarget& Target, const PangoFontDescription* Font, const std::string& Text,
                  double X, double Baseline, int OriginX, int OriginY);

  // The lines kept under Key (made by the caller from everything the breaking reads), or
  // null; Keep keeps them (Key must not be kept yet). The reference holds until the next call
  // of either.
  const TKeptLines* Kept(std::string_view Key);
  const TKeptLines& Keep(std::string_view Key, TKeptLines Lines);

  TWordCacheStats Stats() const;
  // Sets the byte limit, dropping least recently used words down to it.
  void SetLimit(std::size_t Bytes);
  void Clear();

private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

// The cache of the Pango text engine (see TextEngine.cpp).
TWordCacheStats WordCacheStats();
void SetWordCacheLimit(std::size_t Bytes);
// Empties every text cache of the process: the word cache (words, lines, kept texts, glyph
// masks, shaping templates) and the Pango engine's layouts, as a new process has them.
void ClearTextCaches();
// Off: every line takes the full layout, as before the cache (for comparing the two).
void SetWordCacheEnabled(bool Value);
bool WordCacheEnabled();
// Off: lines from the cache on rasters are drawn through Cairo too (for comparing the two).
void SetGlyphRasterEnabled(bool Value);
bool GlyphRasterEnabled();

}  // namespace vcl
