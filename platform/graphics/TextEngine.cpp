/*
 * Measures and draws text for TCanvas through Pango, with fixed metrics available for the other
 * engine. Each logical font becomes a Pango description and metrics once, kept in FFonts under a
 * key of the fields that matter, and the handle remembers its entry through EngineData. Width and
 * Draw try the word cache first, which was made on the same Pango context; when it declines, they
 * use a PangoLayout cached per font and text. The layout cache is emptied wholesale once more than
 * 8192 have been made since the last clear.
 */
#include "graphics/TextEngine.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstring>

#include "graphics/GlyphRaster.h"

namespace vcl {

namespace {

TTextEngine& DefaultEngineRef() {
  static TTextEngine engine = tePango;
  return engine;
}

// Character height in pixels of a logical font (a positive height is the cell height).
int CharPixels(const LOGFONTA& lf) {
  // Negative heights are the character height itself, positive ones a cell height scaled by 11/13
  // (13 gives 11 pixels), and zero falls back to 11 pixels.
  if (lf.lfHeight < 0) return -lf.lfHeight;
  if (lf.lfHeight > 0) return static_cast<int>(Round(lf.lfHeight * 11.0 / 13.0));
  return 11;
}

std::string FontKey(const LOGFONTA& lf) {
  // The key holds the face, the pixel size rather than lfHeight, the weight and the three style
  // flags, so heights 13 and -11 of face Sans at weight 400 both give "Sans|11|400|000" and share
  // one entry.
  std::string k(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
  k += '|' + std::to_string(CharPixels(lf)) + '|' + std::to_string(lf.lfWeight) + '|' +
       std::to_string(lf.lfItalic) + std::to_string(lf.lfUnderline) + std::to_string(lf.lfStrikeOut);
  return k;
}

// What FontKey reads of two fonts is the same.
bool SameFont(const LOGFONTA& A, const LOGFONTA& B) {
  // Must compare exactly the fields FontKey uses, or Font's shortcut could reuse an entry that a
  // key lookup would not pick.
  return CharPixels(A) == CharPixels(B) && A.lfWeight == B.lfWeight && A.lfItalic == B.lfItalic &&
         A.lfUnderline == B.lfUnderline && A.lfStrikeOut == B.lfStrikeOut &&
         std::strncmp(A.lfFaceName, B.lfFaceName, LF_FACESIZE) == 0;
}

// Underlined and struck-out text keeps its layout.
bool WordsFit(HFONT F) { return WordCacheEnabled() && !F->LogFont.lfUnderline && !F->LogFont.lfStrikeOut; }

}  // namespace

// Everything scales from the pixel size on an 11-pixel base: px 11 gives Height 13, Descent 3,
// Ascent 10, InternalLeading 2 and AveCharWidth 6, and the width never drops below 1.
TFontMetrics FixedMetrics(const LOGFONTA& lf) {
  int px = CharPixels(lf);
  TFontMetrics m;
  m.Height = static_cast<int>(Round(13.0 * px / 11.0));
  m.Descent = static_cast<int>(Round(3.0 * px / 11.0));
  m.Ascent = m.Height - m.Descent;
  m.InternalLeading = m.Height - px;
  m.AveCharWidth = std::max(1, static_cast<int>(Round(6.0 * px / 11.0)));
  m.MaxCharWidth = m.AveCharWidth;
  return m;
}

TPangoText::TPangoText() {
  FContext = pango_font_map_create_context(pango_cairo_font_map_get_default());
  cairo_font_options_t* fo = cairo_font_options_create();
  // Metric and glyph hinting are off so measured widths do not snap to the device grid;
  // antialiasing is grayscale.
  cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(FContext, fo);
  cairo_font_options_destroy(fo);
  FWords = std::make_unique<TWordCache>(FContext);
}

TPangoText::~TPangoText() {
  // The word cache goes first, while the context it was made with is still held; layouts are
  // released before the descriptions and the context.
  FWords.reset();
  ClearLayouts();
  for (auto& [k, d] : FFonts) pango_font_description_free(d.Desc);
  g_object_unref(FContext);
  // Hand back the font map. Fontconfig's own caches stay: tearing them down at exit races
  // with the font machinery's worker thread (the leak check is told to pass over them).
  pango_cairo_font_map_set_default(nullptr);
}

TPangoText::TFontData& TPangoText::Font(HFONT F) {
  // EngineData points into FFonts; its nodes do not move on insertion and this code only adds
  // entries, so the pointer stays valid.
  if (F->EngineData) return *static_cast<TFontData*>(F->EngineData);
  const LOGFONTA& lf = F->LogFont;
  // A painter that assigns its font before every item makes a new handle each time, mostly
  // of the font before: that one is found without building its key.
  if (FLast && SameFont(FLastFont, lf)) {
    F->EngineData = FLast;
    return *FLast;
  }
  std::string key = FontKey(lf);
  auto it = FFonts.find(key);
  if (it == FFonts.end()) it = FFonts.emplace(key, MakeFont(lf)).first;
  F->EngineData = &it->second;
  FLast = &it->second;
  FLastFont = lf;
  return it->second;
}

PangoLayout* TPangoText::Layout(HFONT F, const std::string& Text) {
  TFontData& f = Font(F);
  auto it = f.Layouts.find(Text);
  if (it != f.Layouts.end()) return it->second;
  // Past 8192 layouts made since the last clear, every font's layouts are dropped at once, then
  // this one is made and kept in the freshly emptied map.
  if (++FLayoutCount > 8192) ClearLayouts();
  const LOGFONTA& lf = F->LogFont;
  PangoLayout* layout = pango_layout_new(FContext);
  pango_layout_set_font_description(layout, f.Desc);
  if (lf.lfUnderline || lf.lfStrikeOut) {
    PangoAttrList* attrs = pango_attr_list_new();
    if (lf.lfUnderline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (lf.lfStrikeOut) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  }
  pango_layout_set_text(layout, Text.c_str(), static_cast<int>(Text.size()));
  f.Layouts.emplace(Text, layout);
  return layout;
}

int TPangoText::Width(HFONT F, const std::string& Text, bool Candidate) {
  if (Text.empty()) return 0;
  // A negative width from the word cache means it could not give this text, and the layout path
  // measures it instead.
  if (WordsFit(F)) {
    int w = Candidate ? FWords->Measure(Font(F).Desc, Text) : FWords->Width(Font(F).Desc, Text);
    if (w >= 0) return w;
  }
  PangoRectangle logical;
  pango_layout_get_extents(Layout(F, Text), nullptr, &logical);
  return PANGO_PIXELS(logical.width);
}

void TPangoText::Draw(cairo_t* Cr, HFONT F, const std::string& Text, double X, double Baseline) {
  if (WordsFit(F) && F->LogFont.lfEscapement == 0 && FWords->Draw(Cr, Font(F).Desc, Text, X, Baseline)) return;
  PangoLayout* layout = Layout(F, Text);
  // Cairo places a layout by its top-left, so the top is the baseline less the layout's baseline
  // offset: an offset of 10 pixels with Baseline 50 moves to y 40.
  cairo_move_to(Cr, X, Baseline - pango_layout_get_baseline(layout) / double(PANGO_SCALE));
  pango_cairo_show_layout(Cr, layout);
}

bool TPangoText::DrawRasterWords(const TGlyphTarget& T, HFONT F, const std::string& Text, double X,
                                 double Baseline, TPoint Origin) {
  return WordsFit(F) && GlyphRasterEnabled() && F->LogFont.lfEscapement == 0 &&
         FWords->DrawRaster(T, Font(F).Desc, Text, X, Baseline, Origin.X, Origin.Y);
}

TPangoText::TFontData TPangoText::MakeFont(const LOGFONTA& lf) {
  TFontData d;
  d.Desc = pango_font_description_new();
  std::string face(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
  std::string family = face.empty() ? "Sans" : face + ",Sans";
  pango_font_description_set_family(d.Desc, family.c_str());
  pango_font_description_set_absolute_size(d.Desc, CharPixels(lf) * PANGO_SCALE);
  pango_font_description_set_weight(d.Desc, lf.lfWeight >= 600 ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(d.Desc, lf.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  PangoFontMetrics* fm = pango_context_get_metrics(FContext, d.Desc, nullptr);
  // Ascent and descent round up; InternalLeading is clamped at 0 when Pango's height is below the
  // character size, and MaxCharWidth is taken as twice the average.
  d.Metrics.Ascent = PANGO_PIXELS_CEIL(pango_font_metrics_get_ascent(fm));
  d.Metrics.Descent = PANGO_PIXELS_CEIL(pango_font_metrics_get_descent(fm));
  d.Metrics.Height = d.Metrics.Ascent + d.Metrics.Descent;
  d.Metrics.InternalLeading = std::max(0, d.Metrics.Height - CharPixels(lf));
  d.Metrics.AveCharWidth = std::max(1, PANGO_PIXELS(pango_font_metrics_get_approximate_char_width(fm)));
  d.Metrics.MaxCharWidth = d.Metrics.AveCharWidth * 2;
  pango_font_metrics_unref(fm);
  return d;
}

void TPangoText::ClearLayouts() {
  for (auto& [k, f] : FFonts) {
    for (auto& [t, l] : f.Layouts) g_object_unref(l);
    f.Layouts.clear();
  }
  FLayoutCount = 0;
}

TPangoText& Pango() {
  static TPangoText pango;
  return pango;
}

TWordCacheStats WordCacheStats() { return Pango().Words().Stats(); }
void SetWordCacheLimit(std::size_t Bytes) { Pango().Words().SetLimit(Bytes); }
void ClearTextCaches() {
  Pango().Words().Clear();
  Pango().ClearLayouts();
}

TTextEngine DefaultTextEngine() { return DefaultEngineRef(); }
void SetDefaultTextEngine(TTextEngine Value) { DefaultEngineRef() = Value; }

}  // namespace vcl
