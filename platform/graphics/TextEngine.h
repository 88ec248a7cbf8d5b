// Internal: the text engines behind TCanvas. The fixed-metric engine measures every character
// as one cell of the font's average width; the Pango engine measures and draws with Pango,
// lines the word cache can give from shaped words instead of a layout.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "graphics/Graphics.h"
#include "graphics/WordCache.h"

typedef struct _cairo cairo_t;
typedef struct _PangoContext PangoContext;
typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _PangoLayout PangoLayout;

namespace vcl {

struct TGlyphTarget;

// The metrics the fixed-metric engine gives a logical font.
TFontMetrics FixedMetrics(const LOGFONTA& LogFont);

// The Pango side: one measuring context for every device (font sizes are absolute pixels, so
// the measure does not depend on the surface), layouts cached by font and text; lines the word
// cache can give are measured and drawn from shaped words instead.
class TPangoText {
public:
  TPangoText();
  ~TPangoText();
  TPangoText(const TPangoText&) = delete;
  TPangoText& operator=(const TPangoText&) = delete;

  struct TFontData {
    PangoFontDescription* Desc = nullptr;
    TFontMetrics Metrics;
    std::unordered_map<std::string, PangoLayout*> Layouts;
  };

  // The font's Pango description, metrics and layouts, made on first use and kept in F.
  TFontData& Font(HFONT F);
  // Width in pixels of Text on one line in F; a Candidate line is measured without keeping it
  // in the word cache.
  int Width(HFONT F, const std::string& Text, bool Candidate = false);
  // Draws Text in F with Cr's current source, its left end at X and its baseline at Baseline.
  void Draw(cairo_t* Cr, HFONT F, const std::string& Text, double X, double Baseline);
  // Draws Text from shaped words straight into a raster (see TWordCache::DrawRaster); false
  // when it needs Cairo.
  bool DrawRasterWords(const TGlyphTarget& T, HFONT F, const std::string& Text, double X, double Baseline,
                       TPoint Origin);
  TWordCache& Words() { return *FWords; }
  // Frees the kept layouts.
  void ClearLayouts();

private:
  PangoLayout* Layout(HFONT F, const std::string& Text);
  TFontData MakeFont(const LOGFONTA& lf);
  PangoContext* FContext = nullptr;
  TFontData* FLast = nullptr;  // the font last looked up by key (the map's nodes stay put)
  LOGFONTA FLastFont{};
  std::unordered_map<std::string, TFontData> FFonts;
  std::size_t FLayoutCount = 0;
  std::unique_ptr<TWordCache> FWords;
};

// The process's Pango engine, made on first use.
TPangoText& Pango();

}  // namespace vcl
