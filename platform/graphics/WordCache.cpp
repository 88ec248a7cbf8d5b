#include "graphics/WordCache.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <list>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "graphics/GlyphRaster.h"
#include "graphics/HashIndex.h"
#include "rtl/Lifetime.h"

namespace vcl {

namespace {

// The scripts a line may use; a run of Common characters takes the script of its neighbours.
enum TScriptSlot { ssCommon, ssLatin, ssGreek, ssCyrillic, ssCount };

// A character of each script that every font covering the script has.
const char* const ScriptSample[ssCount] = {"0", "a", "\u03b1", "\u0430"};

// The script slot of a character the cache shapes, or -1 (the line takes the full layout).
// Common characters are limited to punctuation, digits and signs that need no special
// treatment by the itemizer (no spaces other than U+0020, no format or control characters).
int SlotOf(gunichar C) {
  switch (g_unichar_get_script(C)) {
    case G_UNICODE_SCRIPT_LATIN: return ssLatin;
    case G_UNICODE_SCRIPT_GREEK: return ssGreek;
    case G_UNICODE_SCRIPT_CYRILLIC: return ssCyrillic;
    case G_UNICODE_SCRIPT_COMMON: break;
    default: return -1;
  }
  if ((C > 0x20 && C < 0x7F) || (C >= 0xA1 && C <= 0xBF && C != 0xAD) || C == 0xD7 || C == 0xF7 ||
      (C >= 0x2010 && C <= 0x2027) || (C >= 0x2030 && C <= 0x205E) || (C >= 0x20A0 && C <= 0x20C0))
    return ssCommon;
  return -1;
}

// Brackets and quotes, which the itemizer pairs across script runs.
bool IsPaired(gunichar C) {
  switch (g_unichar_type(C)) {
    case G_UNICODE_OPEN_PUNCTUATION:
    case G_UNICODE_CLOSE_PUNCTUATION:
    case G_UNICODE_INITIAL_PUNCTUATION:
    case G_UNICODE_FINAL_PUNCTUATION: return true;
    default: return C == '<' || C == '>';
  }
}

bool SameGlyph(const PangoGlyphInfo& A, const PangoGlyphInfo& B) {
  return A.glyph == B.glyph && A.geometry.width == B.geometry.width && A.geometry.x_offset == B.geometry.x_offset &&
         A.geometry.y_offset == B.geometry.y_offset;
}

}  // namespace

struct TWordCache::TImpl {
  // How a full layout shapes one script in one font: the analysis of its single item.
  struct TTemplate {
    bool Made = false;
    bool Usable = false;
    PangoAnalysis Analysis{};
    PangoFontset* Fontset = nullptr;    // where the itemizer looks up each character's font
    cairo_scaled_font_t* Scaled = nullptr;
    int Baseline = 0;                   // of a line in this font, Pango units
    // Glyphs seen to shape the same as a word's first glyph after a space, and as its last
    // glyph before one.
    std::unordered_set<PangoGlyph> NeutralFirst, NeutralLast;
    std::unique_ptr<TGlyphMasks> Masks;  // made when first drawn on a raster
    std::size_t MaskBytes = 0;           // of Masks, counted in the cache's bytes
    std::size_t MaskCount = 0;           // of Masks, counted in the masks taken
    std::size_t Drawn = 0;               // when Masks last drew (the cache's tick)
  };
  struct TFontSlot {
    TTemplate Scripts[ssCount];
  };
  // A word or a run of spaces shaped alone.
  struct TEntry {
    const TTemplate* Script = nullptr;
    std::string Text;
    std::vector<PangoGlyphInfo> Glyphs;
    int Width = 0;             // Pango units
    bool Usable = false;       // every character in the template's font, no unknown glyph
    bool JoinsLeft = false;    // shapes differently after a space
    bool JoinsRight = false;   // shapes differently before a space
    std::size_t Bytes = 0;
    std::size_t Hash = 0;      // of Script and Text, the word's index key
  };
  // The index key of Text shaped or assembled for Owner (a template or a font).
  static std::size_t KeyHash(const void* Owner, std::string_view Text) {
    return std::hash<std::string_view>()(Text) ^ (reinterpret_cast<std::uintptr_t>(Owner) * 0x9E3779B97F4A7C15ull);
  }
  struct TToken {
    std::size_t Start, Length;
    bool Space;
    int Slot;
  };
  struct TRun {
    TTemplate* Script;
    std::size_t First, Count;
    int X;   // Pango units from the line's start
  };
  // An assembled line (Ok false when it needs the full layout).
  struct TLine {
    const PangoFontDescription* Font = nullptr;
    std::string Text;
    bool Ok = false;
    std::vector<PangoGlyphInfo> Glyphs;
    std::vector<TRun> Runs;
    int Width = 0;
    int Baseline = 0;
    // Each glyph's mask (null for empty glyphs), once drawn on a raster; Raster is 0 until
    // then, -1 when a glyph cannot be composited. The masks hold while MaskEpoch is the
    // cache's: dropping any font's masks moves it on.
    int Raster = 0;
    std::size_t MaskEpoch = 0;
    std::vector<const TGlyphMask*> Masks;
    TRect Ink;  // holds every glyph's pixels, from the line's origin rounded down
    std::size_t Bytes = 0;
    std::size_t Hash = 0;  // of Font and Text, the line's index key
  };
  // The lines DrawText broke a text into, by the key its caller makes.
  struct TKept {
    std::string Key;
    TKeptLines Lines;
    std::size_t Bytes = 0;
    std::size_t Hash = 0;  // of Key
  };

  explicit TImpl(PangoContext* Context)
      : FContext(Context), FGlyphs(pango_glyph_string_new()),
        FFlags(pango_context_get_round_glyph_positions(Context) ? PANGO_SHAPE_ROUND_POSITIONS : PANGO_SHAPE_NONE) {}
  ~TImpl() {
    Clear();
    pango_glyph_string_free(FGlyphs);
  }
  TImpl(const TImpl&) = delete;
  TImpl& operator=(const TImpl&) = delete;

  void Clear() {
    FIndex.Clear();
    FLru.clear();
    FLines.Clear();
    FLineAge.clear();
    FLast = nullptr;
    FSpare = TLine();
    FSpareMade = false;
    FKept.Clear();
    FKeptAge.clear();
    FBytes = 0;
    FMaskBytes = 0;
    for (auto& [desc, slot] : FFonts)
      for (TTemplate& t : slot->Scripts) {
        if (t.Analysis.font) g_object_unref(t.Analysis.font);
        if (t.Fontset) g_object_unref(t.Fontset);
      }
    FFonts.clear();
  }

  // The template of Slot in Font; made on first use, Usable false when a full layout of the
  // script's sample is not one item in the font the itemizer picks for it.
  TTemplate& Template(const PangoFontDescription* Font, int Slot) {
    std::unique_ptr<TFontSlot>& fs = FFonts[Font];
    if (!fs) fs = std::make_unique<TFontSlot>();
    TTemplate& t = fs->Scripts[Slot];
    if (t.Made) return t;
    t.Made = true;
    PangoLayout* layout = pango_layout_new(FContext);
    auto unref = ScopeExit([layout] { g_object_unref(layout); });
    pango_layout_set_font_description(layout, Font);
    pango_layout_set_text(layout, ScriptSample[Slot], -1);
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
    if (!line || !line->runs || line->runs->next) return t;
    const PangoAnalysis& a = static_cast<PangoGlyphItem*>(line->runs->data)->item->analysis;
    if (!a.font || a.level != 0 || a.extra_attrs) return t;
    t.Analysis = a;
    g_object_ref(t.Analysis.font);
    t.Baseline = pango_layout_get_baseline(layout);
    PangoFontDescription* desc = pango_font_description_copy(pango_context_get_font_description(FContext));
    pango_font_description_merge(desc, Font, TRUE);
    t.Fontset = pango_font_map_load_fontset(pango_context_get_font_map(FContext), FContext, desc, a.language);
    pango_font_description_free(desc);
    t.Scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(t.Analysis.font));
    t.Usable = t.Fontset && t.Scaled && InFont(t, ScriptSample[Slot]);
    return t;
  }

  // Whether the itemizer takes every character of Text from the template's font.
  bool InFont(const TTemplate& T, std::string_view Text) {
    for (const char* p = Text.data(); p < Text.data() + Text.size(); p = g_utf8_next_char(p)) {
      if (*p == ' ') continue;
      PangoFont* f = pango_fontset_get_font(T.Fontset, g_utf8_get_char(p));
      bool same = f == T.Analysis.font;
      if (f) g_object_unref(f);
      if (!same) return false;
    }
    return true;
  }

  // Shapes Text alone as the template's item; returns the width in Pango units.
  int Shape(const TTemplate& T, std::string_view Text, std::vector<PangoGlyphInfo>& Out) {
    pango_shape_with_flags(Text.data(), static_cast<int>(Text.size()), Text.data(), static_cast<int>(Text.size()),
                           &T.Analysis, FGlyphs, FFlags);
    Out.assign(FGlyphs->glyphs, FGlyphs->glyphs + FGlyphs->num_glyphs);
    int w = 0;
    for (const PangoGlyphInfo& g : Out) w += g.geometry.width;
    return w;
  }

  // Whether Whole is the glyphs of the parts one after another.
  static bool Concatenates(const std::vector<PangoGlyphInfo>& Whole,
                           std::initializer_list<const std::vector<PangoGlyphInfo>*> Parts) {
    std::size_t i = 0;
    for (const auto* part : Parts)
      for (const PangoGlyphInfo& g : *part)
        if (i >= Whole.size() || !SameGlyph(Whole[i++], g)) return false;
    return i == Whole.size();
  }

  // The entry of Text in T, shaped on first use and made most recently used. The pointer holds
  // until the next entry is made.
  const TEntry& Find(TTemplate& T, std::string_view Text, bool Space) {
    const std::size_t hash = KeyHash(&T, Text);
    if (const auto* it = FIndex.Find(hash, [&](const TEntry& E) { return E.Script == &T && E.Text == Text; })) {
      FLru.splice(FLru.begin(), FLru, *it);
      return **it;
    }
    ++FShaped;
    TEntry e;
    e.Script = &T;
    e.Text = Text;
    e.Hash = hash;
    e.Usable = InFont(T, Text);
    if (e.Usable) {
      e.Width = Shape(T, Text, e.Glyphs);
      e.Usable = !e.Glyphs.empty();
      for (const PangoGlyphInfo& g : e.Glyphs)
        if (g.glyph & PANGO_GLYPH_UNKNOWN_FLAG) e.Usable = false;
    }
    // A word that kerns or forms a ligature with a space next to it cannot be drawn from its
    // own shape there. That depends on the glyph next to the space, so a word whose first and
    // last glyphs were already seen there unchanged needs no check of its own.
    if (e.Usable && !Space &&
        !(T.NeutralFirst.contains(e.Glyphs.front().glyph) && T.NeutralLast.contains(e.Glyphs.back().glyph))) {
      std::vector<PangoGlyphInfo> space = Find(T, " ", true).Glyphs, both;
      std::string s = " " + e.Text + " ";
      Shape(T, s, both);
      if (!Concatenates(both, {&space, &e.Glyphs, &space})) {
        Shape(T, std::string_view(s).substr(0, s.size() - 1), both);
        e.JoinsLeft = !Concatenates(both, {&space, &e.Glyphs});
        Shape(T, std::string_view(s).substr(1), both);
        e.JoinsRight = !Concatenates(both, {&e.Glyphs, &space});
        if (!e.JoinsLeft && !e.JoinsRight) e.JoinsLeft = e.JoinsRight = true;   // joins only on both sides
      }
      if (!e.JoinsLeft) T.NeutralFirst.insert(e.Glyphs.front().glyph);
      if (!e.JoinsRight) T.NeutralLast.insert(e.Glyphs.back().glyph);
    }
    e.Bytes = sizeof(TEntry) + 64 + e.Text.capacity() + e.Glyphs.capacity() * sizeof(PangoGlyphInfo);
    FLru.push_front(std::move(e));
    TEntry& entry = FLru.front();
    FIndex.Insert(hash, FLru.begin());
    FBytes += entry.Bytes;
    Trim();
    return entry;
  }

  // Drops what was used least recently until the bytes fit the limit: assembled lines and kept
  // texts by age, then the glyph masks of the font drawn least recently, then words; the
  // newest line, kept text and word stay. Masks go only where none is being composited.
  void Trim(bool MasksMayGo = false) {
    GV_ASSERT(FIndex.Size() == FLru.size() && FLines.Size() == FLineAge.size() && FKept.Size() == FKeptAge.size());
    while (FBytes > FLimit && FLineAge.size() > 1) DropOldestLine();
    while (FBytes > FLimit && FKeptAge.size() > 1) {
      const TKept& k = FKeptAge.back();
      FKept.Erase(k.Hash, &k);
      FBytes -= k.Bytes;
      FKeptAge.pop_back();
    }
    while (MasksMayGo && FBytes > FLimit && DropOldestMasks()) {
    }
    while (FBytes > FLimit && FLru.size() > 1) {
      TEntry& last = FLru.back();
      FIndex.Erase(last.Hash, &last);
      FBytes -= last.Bytes;
      FLru.pop_back();
    }
  }

  // The glyph runs of Text in Font, or null when the line needs the full layout. Assembled
  // lines are kept (a title is drawn in every frame) by age and counted in the bytes, so a
  // line that comes or goes costs one entry of the table. The pointer holds until the next
  // line is looked up.
  TLine* Line(const PangoFontDescription* Font, const std::string& Text) {
    std::size_t hash = 0;
    if (TLine* kept = KeptLine(Font, Text, hash)) return kept->Ok ? kept : nullptr;
    TLine& b = AssembleSpare(Font, Text);
    // At the limit the oldest line makes room: its buffers serve the new line.
    if (FLineAge.size() > 1 && FBytes + LineBytes(b) > FLimit) {
      TLine& old = FLineAge.back();
      FLines.Erase(old.Hash, &old);
      FBytes -= old.Bytes;
      if (FLast == &old) FLast = nullptr;
      FLineAge.splice(FLineAge.begin(), FLineAge, std::prev(FLineAge.end()));
    } else {
      FLineAge.emplace_front();
    }
    TLine& l = FLineAge.front();
    std::swap(l, b);
    FSpareMade = false;
    l.Bytes = LineBytes(l);
    l.Hash = hash;
    FLines.Insert(hash, FLineAge.begin());
    FBytes += l.Bytes;
    FLast = &l;
    Trim();
    return l.Ok ? &l : nullptr;
  }
  // The kept line of Text in Font, made most recently used, or null; Hash is set to the
  // line's index key when it is not kept.
  TLine* KeptLine(const PangoFontDescription* Font, const std::string& Text, std::size_t& Hash) {
    if (FLast && FLast->Font == Font && FLast->Text == Text) return FLast;
    Hash = KeyHash(Font, Text);
    const auto* it = FLines.Find(Hash, [&](const TLine& L) { return L.Font == Font && L.Text == Text; });
    if (!it) return nullptr;
    FLineAge.splice(FLineAge.begin(), FLineAge, *it);
    FLast = &**it;
    return FLast;
  }
  // Text in Font assembled into the spare line, whose buffers are those of a line dropped
  // before; it holds until the next line is assembled. A line measured last (wrapping
  // measures the line it then keeps) is not assembled again.
  TLine& AssembleSpare(const PangoFontDescription* Font, const std::string& Text) {
    TLine& b = FSpare;
    if (FSpareMade && b.Font == Font && b.Text == Text) return b;
    FSpareMade = true;
    b.Font = Font;
    b.Text.assign(Text);
    b.Raster = 0;
    b.MaskEpoch = 0;
    b.Masks.clear();
    b.Ok = Assemble(b);
    return b;
  }
  // The width of a line that may never be drawn, in Pango units, or -1: assembled without
  // keeping it when it is not kept yet.
  int Measure(const PangoFontDescription* Font, const std::string& Text) {
    std::size_t hash = 0;
    const TLine* l = KeptLine(Font, Text, hash);
    if (!l) l = &AssembleSpare(Font, Text);
    return l->Ok ? l->Width : -1;
  }
  static std::size_t LineBytes(const TLine& L) {
    return sizeof(TLine) + 96 + L.Text.capacity() + L.Glyphs.capacity() * sizeof(PangoGlyphInfo) +
           L.Runs.capacity() * sizeof(TRun) + L.Masks.capacity() * sizeof(const TGlyphMask*);
  }
  void DropOldestLine() {
    TLine& l = FLineAge.back();
    if (FLast == &l) FLast = nullptr;
    FLines.Erase(l.Hash, &l);
    FBytes -= l.Bytes;
    FLineAge.pop_back();
  }
  // Drops the masks of the font that drew least recently; false when no font holds masks.
  bool DropOldestMasks() {
    TTemplate* oldest = nullptr;
    for (auto& [desc, slot] : FFonts)
      for (TTemplate& t : slot->Scripts)
        if (t.Masks && (!oldest || t.Drawn < oldest->Drawn)) oldest = &t;
    if (!oldest) return false;
    FBytes -= oldest->MaskBytes;
    FMaskBytes -= oldest->MaskBytes;
    oldest->MaskBytes = 0;
    oldest->MaskCount = 0;
    oldest->Masks.reset();
    ++FMaskEpoch;
    return true;
  }

  // The lines kept under Key, or null; the pointer holds until the next text is kept.
  const TKeptLines* Kept(std::string_view Key) {
    const auto* it = FindKept(Key, std::hash<std::string_view>()(Key));
    if (!it) return nullptr;
    FKeptAge.splice(FKeptAge.begin(), FKeptAge, *it);
    return &(*it)->Lines;
  }
  const std::list<TKept>::iterator* FindKept(std::string_view Key, std::size_t Hash) const {
    return FKept.Find(Hash, [Key](const TKept& K) { return K.Key == Key; });
  }
  const TKeptLines& Keep(std::string_view Key, TKeptLines Lines) {
    const std::size_t hash = std::hash<std::string_view>()(Key);
    GV_ASSERT(!FindKept(Key, hash));
    TKept k{std::string(Key), std::move(Lines)};
    k.Hash = hash;
    k.Bytes = sizeof(TKept) + 96 + k.Key.capacity() + k.Lines.Widths.capacity() * sizeof(int) +
              k.Lines.Lines.capacity() * sizeof(std::string);
    for (const std::string& l : k.Lines.Lines) k.Bytes += l.capacity() > 15 ? l.capacity() + 1 : 0;
    FKeptAge.push_front(std::move(k));
    TKept& kept = FKeptAge.front();
    FKept.Insert(hash, FKeptAge.begin());
    FBytes += kept.Bytes;
    Trim();
    return kept.Lines;
  }

  bool Assemble(TLine& Line) {
    const std::string& text = Line.Text;
    if (text.empty() || !g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return false;
    // Words and runs of spaces, each word of one script (or Common only).
    FTokens.clear();
    unsigned scripts = 0;
    bool paired = false;
    for (std::size_t i = 0; i < text.size();) {
      std::size_t start = i;
      if (text[i] == ' ') {
        while (i < text.size() && text[i] == ' ') ++i;
        FTokens.push_back({start, i - start, true, ssCommon});
        continue;
      }
      int slot = ssCommon;
      while (i < text.size() && text[i] != ' ') {
        gunichar c = g_utf8_get_char(text.data() + i);
        int s = SlotOf(c);
        if (s < 0) return false;
        if (s != ssCommon) {
          if (slot != ssCommon && slot != s) return false;
          slot = s;
          scripts |= 1u << s;
        } else if (IsPaired(c)) {
          paired = true;
        }
        i = static_cast<std::size_t>(g_utf8_next_char(text.data() + i) - text.data());
      }
      FTokens.push_back({start, i - start, false, slot});
    }
    if (paired && std::popcount(scripts) > 1) return false;
    // Script runs as the itemizer makes them: Common tokens join the run they are in, and
    // leading ones the first script that follows.
    int current = ssCommon;
    for (std::size_t i = 0; i < FTokens.size(); ++i) {
      TToken& t = FTokens[i];
      if (t.Slot == ssCommon) {
        t.Slot = current;
      } else {
        if (current == ssCommon)
          for (std::size_t j = 0; j < i; ++j) FTokens[j].Slot = t.Slot;
        current = t.Slot;
      }
    }
    Line.Glyphs.clear();
    Line.Runs.clear();
    Line.Width = 0;
    Line.Baseline = 0;
    for (std::size_t i = 0; i < FTokens.size(); ++i) {
      const TToken& t = FTokens[i];
      TTemplate& tpl = Template(Line.Font, t.Slot);
      if (!tpl.Usable) return false;
      const TEntry& e = Find(tpl, std::string_view(text).substr(t.Start, t.Length), t.Space);
      if (!e.Usable) return false;
      if (!t.Space) {
        bool spaceBefore = i > 0 && FTokens[i - 1].Space && FTokens[i - 1].Slot == t.Slot;
        bool spaceAfter = i + 1 < FTokens.size() && FTokens[i + 1].Space && FTokens[i + 1].Slot == t.Slot;
        if ((e.JoinsLeft && spaceBefore) || (e.JoinsRight && spaceAfter)) return false;
      }
      if (Line.Runs.empty() || Line.Runs.back().Script != &tpl) {
        Line.Runs.push_back({&tpl, Line.Glyphs.size(), 0, Line.Width});
        Line.Baseline = std::max(Line.Baseline, tpl.Baseline);
      }
      Line.Glyphs.insert(Line.Glyphs.end(), e.Glyphs.begin(), e.Glyphs.end());
      Line.Runs.back().Count += e.Glyphs.size();
      Line.Width += e.Width;
    }
    return true;
  }

  // Calls Fn(I, X, Y) for each glyph of Run that is not empty, at its position as the Cairo
  // renderer places a layout's glyphs from the line's origin X0 and baseline BaseY.
  template <class F> static void Positions(const TLine& L, const TRun& Run, double X0, double BaseY, F Fn) {
    GV_ASSERT(Run.First + Run.Count <= L.Glyphs.size());
    const double baseX = X0 + Run.X / double(PANGO_SCALE);
    int pos = 0;
    for (std::size_t i = Run.First; i < Run.First + Run.Count; ++i) {
      const PangoGlyphInfo& g = L.Glyphs[i];
      if (g.glyph != PANGO_GLYPH_EMPTY)
        Fn(i, baseX + double(pos + g.geometry.x_offset) / PANGO_SCALE,
           g.geometry.y_offset ? BaseY + double(g.geometry.y_offset) / PANGO_SCALE : BaseY);
      pos += g.geometry.width;
    }
  }

  // Draws the line as the Cairo renderer draws a layout's runs: the layout's origin at the
  // current point, one glyph call per run, positions in the same arithmetic.
  void Draw(cairo_t* Cr, const TLine& L, double X, double Baseline) {
    cairo_move_to(Cr, X, Baseline - L.Baseline / double(PANGO_SCALE));
    double x0 = 0, y0 = 0;
    cairo_get_current_point(Cr, &x0, &y0);
    double baseY = y0 + L.Baseline / double(PANGO_SCALE);
    for (const TRun& run : L.Runs) {
      FCairoGlyphs.clear();
      Positions(L, run, x0, baseY, [&](std::size_t I, double X, double Y) {
        FCairoGlyphs.push_back({L.Glyphs[I].glyph, X, Y});
      });
      cairo_save(Cr);
      cairo_set_scaled_font(Cr, run.Script->Scaled);
      cairo_show_glyphs(Cr, FCairoGlyphs.data(), static_cast<int>(FCairoGlyphs.size()));
      cairo_restore(Cr);
    }
    ++FFastLines;
  }

  // Finds the mask of each glyph of L and the rectangle their pixels lie in (with a pixel to
  // spare for the rounding of positions); false when a glyph or its font cannot be composited.
  bool TakeMasks(TLine& L) {
    L.Masks.assign(L.Glyphs.size(), nullptr);
    L.Ink = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const TRun& run : L.Runs) {
      TTemplate& t = *run.Script;
      if (!t.Masks) t.Masks = std::make_unique<TGlyphMasks>(t.Scaled);
      if (!t.Masks->Usable()) return false;
      int pos = run.X;
      for (std::size_t i = run.First; i < run.First + run.Count; ++i) {
        const PangoGlyphInfo& g = L.Glyphs[i];
        const int x = pos + g.geometry.x_offset, y = g.geometry.y_offset;
        pos += g.geometry.width;
        if (g.glyph == PANGO_GLYPH_EMPTY) continue;
        const TGlyphMask& m = t.Masks->Mask(g.glyph);
        if (!m.Usable) return false;
        L.Masks[i] = &m;
        L.Ink.Left = std::min(L.Ink.Left, PANGO_PIXELS_FLOOR(x) + m.Left - 2);
        L.Ink.Top = std::min(L.Ink.Top, PANGO_PIXELS_FLOOR(y) + m.Top - 2);
        L.Ink.Right = std::max(L.Ink.Right, PANGO_PIXELS_CEIL(x) + m.Left + m.Width + 2);
        L.Ink.Bottom = std::max(L.Ink.Bottom, PANGO_PIXELS_CEIL(y) + m.Top + m.Height + 2);
      }
    }
    return true;
  }

  // Whether any of L's pixels may fall within T's visible part when the line is drawn at
  // (X, Baseline) in device space.
  static bool Touches(const TGlyphTarget& T, const TLine& L, double X, double Baseline) {
    const int x = static_cast<int>(std::floor(X)), y = static_cast<int>(std::floor(Baseline));
    const TRect ink{L.Ink.Left + x, L.Ink.Top + y, L.Ink.Right + x, L.Ink.Bottom + y};
    for (const TRect& v : T.Visible)
      if (TRect r; IntersectRect(r, v, ink)) return true;
    return false;
  }

  // Draws the line as Draw does through a context translated by (OX, OY): the same positions
  // in the same arithmetic, the current point kept in Cairo's fixed point, then each run
  // composited as its glyph call would be.
  bool DrawRaster(const TGlyphTarget& T, TLine& L, double X, double Baseline, int OX, int OY) {
    if (L.MaskEpoch != FMaskEpoch) L.Raster = 0;
    if (L.Raster == 0) {
      L.Raster = TakeMasks(L) ? 1 : -1;
      L.MaskEpoch = FMaskEpoch;
      CountMasks(L);
      FBytes += LineBytes(L) - L.Bytes;
      L.Bytes = LineBytes(L);
    }
    if (L.Raster < 0) return false;
    ++FFastLines;
    ++FRasterLines;
    const double tx = OX, ty = OY;
    // Lines that miss the clip are left out whole; Cairo draws nothing of them either.
    if (!Touches(T, L, X + tx, Baseline + ty)) return true;
    const double x0 = CairoFixed(X + tx) / 256.0 - tx;
    const double y0 = CairoFixed(Baseline - L.Baseline / double(PANGO_SCALE) + ty) / 256.0 - ty;
    const double baseY = y0 + L.Baseline / double(PANGO_SCALE);
    for (const TRun& run : L.Runs) {
      FRasterGlyphs.clear();
      Positions(L, run, x0, baseY, [&](std::size_t I, double X, double Y) {
        FRasterGlyphs.push_back({L.Masks[I], X + tx, Y + ty});
      });
      CompositeGlyphs(T, run.Script->Masks->MaxScale(), FRasterGlyphs);
      run.Script->Drawn = ++FTick;
    }
    Trim(true);
    return true;
  }

  // Counts the masks L's fonts took in the bytes.
  void CountMasks(const TLine& L) {
    for (const TRun& run : L.Runs) {
      TTemplate& t = *run.Script;
      if (!t.Masks) continue;
      const std::size_t bytes = sizeof(TGlyphMasks) + t.Masks->Bytes();
      FBytes += bytes - t.MaskBytes;
      FMaskBytes += bytes - t.MaskBytes;
      t.MaskBytes = bytes;
      FMasksTaken += t.Masks->Count() - t.MaskCount;
      t.MaskCount = t.Masks->Count();
    }
  }

  PangoContext* FContext;
  PangoGlyphString* FGlyphs;
  PangoShapeFlags FFlags;
  std::unordered_map<const PangoFontDescription*, std::unique_ptr<TFontSlot>> FFonts;
  std::list<TEntry> FLru;   // most recently used first
  THashIndex<TEntry> FIndex;
  std::size_t FBytes = 0;
  std::size_t FLimit = 32u << 20;
  std::size_t FShaped = 0;
  std::size_t FFastLines = 0;
  std::vector<TToken> FTokens;
  std::vector<cairo_glyph_t> FCairoGlyphs;
  std::vector<TRasterGlyph> FRasterGlyphs;
  std::size_t FRasterLines = 0;
  std::list<TLine> FLineAge;  // most recently used first
  THashIndex<TLine> FLines;
  TLine* FLast = nullptr;  // the line looked up last: DrawText measures a line, then draws it
  TLine FSpare;            // where a new line is assembled
  bool FSpareMade = false;  // FSpare holds its text assembled, not a line dropped before
  std::list<TKept> FKeptAge;  // most recently used first
  THashIndex<TKept> FKept;
  std::size_t FMaskBytes = 0;
  std::size_t FMaskEpoch = 0;
  std::size_t FMasksTaken = 0;
  std::size_t FTick = 0;
};

TWordCache::TWordCache(PangoContext* Context) : FImpl(std::make_unique<TImpl>(Context)) {}

TWordCache::~TWordCache() = default;

int TWordCache::Width(const PangoFontDescription* Font, const std::string& Text) {
  const TImpl::TLine* l = FImpl->Line(Font, Text);
  return l ? PANGO_PIXELS(l->Width) : -1;
}

int TWordCache::Measure(const PangoFontDescription* Font, const std::string& Text) {
  const int w = FImpl->Measure(Font, Text);
  return w >= 0 ? PANGO_PIXELS(w) : -1;
}

bool TWordCache::Draw(cairo_t* Cr, const PangoFontDescription* Font, const std::string& Text, double X,
                      double Baseline) {
  if (cairo_surface_has_show_text_glyphs(cairo_get_target(Cr))) return false;
  const TImpl::TLine* l = FImpl->Line(Font, Text);
  if (!l) return false;
  FImpl->Draw(Cr, *l, X, Baseline);
  return true;
}

bool TWordCache::DrawRaster(const TGlyphTarget& Target, const PangoFontDescription* Font,
                            const std::string& Text, double X, double Baseline, int OriginX, int OriginY) {
  TImpl::TLine* l = FImpl->Line(Font, Text);
  return l && FImpl->DrawRaster(Target, *l, X, Baseline, OriginX, OriginY);
}

TWordCacheStats TWordCache::Stats() const {
  TWordCacheStats s;
  s.Words = FImpl->FLru.size();
  s.Bytes = FImpl->FBytes;
  s.Limit = FImpl->FLimit;
  s.Shaped = FImpl->FShaped;
  s.FastLines = FImpl->FFastLines;
  s.RasterLines = FImpl->FRasterLines;
  s.MaskBytes = FImpl->FMaskBytes;
  s.MasksTaken = FImpl->FMasksTaken;
  return s;
}

void TWordCache::SetLimit(std::size_t Bytes) {
  FImpl->FLimit = Bytes;
  FImpl->Trim(true);
}

void TWordCache::Clear() { FImpl->Clear(); }

const TKeptLines* TWordCache::Kept(std::string_view Key) { return FImpl->Kept(Key); }

const TKeptLines& TWordCache::Keep(std::string_view Key, TKeptLines Lines) {
  return FImpl->Keep(Key, std::move(Lines));
}

namespace {
bool& EnabledRef() {
  static bool enabled = true;
  return enabled;
}
bool& RasterRef() {
  static bool enabled = true;
  return enabled;
}
}  // namespace

void SetWordCacheEnabled(bool Value) { EnabledRef() = Value; }
bool WordCacheEnabled() { return EnabledRef(); }
void SetGlyphRasterEnabled(bool Value) { RasterRef() = Value; }
bool GlyphRasterEnabled() { return RasterRef(); }

}  // namespace vcl
