/*
 * Provides GDI-style text, shape, object, clipping, device-context and module calls on top of
 * TCanvas and its backend. Most drawing calls return 0 for a null DC, then call
 * RequiredState(AllTools). When the DC is recording, they write one record of their own and open a
 * TRecordScope so that the canvas calls they make are not recorded again. DrawTextA gets its lines
 * from LinesOf, which keeps broken and measured text in the word cache. Stock objects and
 * system-colour brushes live in process-wide maps and are never freed by DeleteObject. A small
 * in-process library table lets LoadLibraryA and GetProcAddress hand out the gradient and
 * alpha-blend functions defined here.
 */
#include "graphics/WinGdi.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>

#include "graphics/TextEngine.h"
#include "graphics/WordCache.h"

namespace vcl {

namespace {

// The state each drawing call demands before it measures or paints: a valid handle, font, pen and
// brush.
const TCanvasState AllTools{csHandleValid, csFontValid, csPenValid, csBrushValid};

// Hex text used in record extras, padded to eight digits by IntToHex.
std::string Hex(uint32_t v) { return "$" + IntToHex(v, 8); }

// A negative Count means Text ends at its NUL; otherwise exactly Count bytes are taken. A null
// Text gives an empty string whatever the count.
std::string TextOf(const char* Text, int Count) {
  if (!Text) return {};
  if (Count < 0) return std::string(Text);
  return std::string(Text, static_cast<std::size_t>(Count));
}

// Removes the prefix marks: "&&" gives "&", "&x" gives "x".
std::string StripPrefix(const std::string& S) {
  std::string out;
  for (std::size_t i = 0; i < S.size(); ++i) {
    // Worked case: "a&&b" reaches the first '&' at i=1, steps to i=2 and keeps that '&', giving
    // "a&b". A lone '&' at the very end is dropped.
    if (S[i] == '&' && i + 1 < S.size()) ++i;
    else if (S[i] == '&') continue;
    out += S[i];
  }
  return out;
}

// Breaks one paragraph into lines no wider than MaxWidth, between words; a word wider than
// the line stays whole on a line of its own.
void WrapParagraph(TCanvas* C, const std::string& P, int MaxWidth, std::vector<std::string>& Lines) {
  // Each round takes the run of spaces before a word plus the word itself; the first piece goes on
  // the line unmeasured, so an over-wide first word still appears.
  std::string line;
  std::size_t i = 0;
  bool any = false;
  while (i < P.size()) {
    std::size_t sp = i;
    while (sp < P.size() && P[sp] == ' ') ++sp;
    std::size_t we = sp;
    while (we < P.size() && P[we] != ' ') ++we;
    std::string spaces = P.substr(i, sp - i), word = P.substr(sp, we - sp);
    if (!any) {
      line = spaces + word;
      any = true;
    } else if (word.empty() || C->MeasureText(line + spaces + word, true) <= MaxWidth) {
      line += spaces + word;
    } else {
      Lines.push_back(line);
      // The spaces in front of a word that starts a new line are dropped, so a wrapped line never
      // begins with them.
      line = word;
    }
    i = we;
  }
  // An empty paragraph still yields one empty line, so blank lines keep their height in DrawTextA.
  Lines.push_back(line);
}

// Breaks S (prefix marks already taken out) into lines as Format says, Width wide, and
// measures them with DC's font.
TKeptLines BreakLines(HDC DC, const std::string& S, int Width, UINT Format) {
  TKeptLines t;
  std::vector<std::string>& lines = t.Lines;
  if (!S.empty()) {
    // In single-line mode CR and LF are removed rather than replaced, so "a\nb" draws as "ab";
    // this mode wins over DT_WORDBREAK.
    if (Format & DT_SINGLELINE) {
      std::string one;
      for (char ch : S)
        if (ch != '\r' && ch != '\n') one += ch;
      lines.push_back(one);
    } else {
      std::size_t start = 0;
      // Running i up to S.size() emits the last paragraph. "a\r\nb" gives "a" and "b", and "a\n"
      // gives "a" plus an empty line.
      for (std::size_t i = 0; i <= S.size(); ++i) {
        if (i == S.size() || S[i] == '\r' || S[i] == '\n') {
          const std::string p = S.substr(start, i - start);
          if (Format & DT_WORDBREAK)
            WrapParagraph(DC, p, Width, lines);
          else
            lines.push_back(p);
          // CR followed by LF counts as one break; a lone CR or LF each break on their own.
          if (i < S.size() && S[i] == '\r' && i + 1 < S.size() && S[i + 1] == '\n') ++i;
          start = i + 1;
        }
      }
    }
  }
  // Widths run parallel to Lines, one entry per line, measured without the extra flag used while
  // wrapping.
  for (const std::string& l : lines) t.Widths.push_back(DC->MeasureText(l));
  return t;
}

// The lines of a text on DC, kept from call to call with the word cache: a title painted in
// every frame is broken and measured once. Keyed by everything the breaking reads (the text
// engine, the font, the width, the format and the text). A text that is one line as it stands
// is not kept: its line is measured as the text engine keeps it. The reference holds until the
// next call.
const TKeptLines& LinesOf(HDC DC, const std::string& S, int Width, UINT Format) {
  const UINT breaking = Format & (DT_SINGLELINE | DT_WORDBREAK);
  // Text with no CR or LF is one line unless plain word-breaking is asked for; DT_SINGLELINE
  // together with DT_WORDBREAK also lands here, matching BreakLines.
  if (breaking != DT_WORDBREAK && S.find_first_of("\r\n") == std::string::npos) {
    static TKeptLines one;  // reused: a line allocates nothing once its text fits
    // Empty text gives zero lines and zero widths, which DrawTextA turns into a result of 0.
    one.Lines.resize(S.empty() ? 0 : 1);
    one.Widths.resize(one.Lines.size());
    if (!S.empty()) {
      one.Lines[0].assign(S);
      one.Widths[0] = DC->MeasureText(S);
    }
    return one;
  }
  static std::string key;  // reused: a hit allocates nothing
  const LOGFONTA& lf = DC->SelectedFont()->LogFont;
  key.clear();
  key += static_cast<char>(DC->TextEngine());
  // The cache flag is part of the key so lines kept under one setting are not reused under the
  // other.
  key += WordCacheEnabled() ? '1' : '0';
  // What the text engines measure by: the height, weight, style and face (not the whole
  // logical font, most of which is padding of the face name).
  const int32_t font[3] = {lf.lfHeight, lf.lfWeight, lf.lfItalic | (lf.lfUnderline << 8) | (lf.lfStrikeOut << 16)};
  // The three ints go in as raw bytes; the italic, underline and strike-out flags share one int,
  // one per byte position.
  key.append(reinterpret_cast<const char*>(font), sizeof font);
  key.append(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
  // The terminator ends the variable-length face name, so the fixed-size fields after it cannot be
  // read as part of a longer name.
  key += '\0';
  key.append(reinterpret_cast<const char*>(&breaking), sizeof breaking);
  // Width only matters when wrapping, so unwrapped texts in rectangles of different widths share
  // one entry.
  const int width = breaking & DT_WORDBREAK ? Width : 0;
  key.append(reinterpret_cast<const char*>(&width), sizeof width);
  // The text comes last, so everything before it has a fixed or terminated length and no two
  // different inputs give the same key.
  key += S;
  TWordCache& cache = Pango().Words();
  if (const TKeptLines* kept = cache.Kept(key)) return *kept;
  // On a miss the lines are broken and measured once and handed to the cache, and the kept copy is
  // returned.
  return cache.Keep(key, BreakLines(DC, S, Width, Format));
}

// The screen: measures at 96 dpi, paints nothing.
class TScreenBackend : public TCanvasBackend {
public:
  cairo_t* Context() override { return nullptr; }
  int PixelsPerInch() const override { return 96; }
  // These fixed bounds are what GetDeviceCaps reports as the screen's resolution and physical
  // size.
  TRect Bounds() const override { return {0, 0, 1920, 1080}; }
};

TWindowDCHook& WindowDCHook() {
  // Function-local statics, empty until SetWindowDCHooks sets them; GetDC and ReleaseDC test them
  // before calling.
  static TWindowDCHook hook;
  return hook;
}
TReleaseDCHook& ReleaseDCHook() {
  static TReleaseDCHook hook;
  return hook;
}

}  // namespace

// --- text ------------------------------------------------------------------------------------

int DrawTextA(HDC DC, const std::string& Text, RECT& Rect, UINT Format) {
  if (!DC) return 0;
  DC->RequiredState(AllTools);
  // Prefix marks are stripped unless DT_NOPREFIX is set, while the record below keeps the text as
  // passed.
  std::string s = Format & DT_NOPREFIX ? Text : StripPrefix(Text);
  bool record = DC->Recording();
  TCanvasRecord rec;
  // Captured before DT_CALCRECT can change Rect, so the record shows the rectangle the caller
  // gave.
  if (record) rec = {"DrawText", {Rect.Left, Rect.Top, Rect.Right, Rect.Bottom}, Text, Format, "", "", DC->FontState(), DC->BkState()};
  TCanvas::TRecordScope scope(DC);
  int result = 0;
  const TKeptLines& text = LinesOf(DC, s, Rect.Width(), Format);
  const std::vector<std::string>& lines = text.Lines;
  TFontMetrics m = DC->FontMetrics();
  int lh = m.Height;
  int total = lh * static_cast<int>(lines.size());
  bool single = (Format & DT_SINGLELINE) != 0;
  int y = Rect.Top;
  // Vertical placement applies only with DT_SINGLELINE: with Top 0, height 20 and line height 13,
  // DT_VCENTER gives y = (20 - 13) / 2 = 3.
  if (single && (Format & DT_VCENTER)) y = Rect.Top + (Rect.Height() - lh) / 2;
  else if (single && (Format & DT_BOTTOM)) y = Rect.Bottom - lh;
  // The result is the total height for normal text, but for a centred or bottom single line it is
  // the text's bottom measured from Rect.Top: 3 + 13 - 0 = 16 in the case above.
  result = lines.empty() ? 0 : (single && (Format & (DT_VCENTER | DT_BOTTOM)) ? y + lh - Rect.Top : total);
  // DT_CALCRECT paints nothing and sets Right to the widest line and Bottom to the total height;
  // empty text leaves Rect as it was.
  if (Format & DT_CALCRECT) {
    int maxw = 0;
    for (int w : text.Widths) maxw = std::max(maxw, w);
    if (!lines.empty()) {
      Rect.Right = Rect.Left + maxw;
      Rect.Bottom = Rect.Top + total;
    }
    if (record) {
      rec.Extra += " result=" + std::to_string(result) + " calc=" + std::to_string(Rect.Left) + "," +
                   std::to_string(Rect.Top) + "," + std::to_string(Rect.Right) + "," + std::to_string(Rect.Bottom);
    }
  } else {
    if (record) rec.Extra += " result=" + std::to_string(result);
    // Lines are clipped to Rect unless DT_NOCLIP is given.
    const TRect* clip = Format & DT_NOCLIP ? nullptr : &Rect;
    bool opaque = DC->BkMode() == OPAQUE;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string& l = lines[i];
      const int w = text.Widths[i];
      int x = Rect.Left;
      if (Format & DT_CENTER) x = Rect.Left + (Rect.Width() - w) / 2;
      else if (Format & DT_RIGHT) x = Rect.Right - w;
      // The width measured during breaking is passed along with the line.
      DC->DrawTextLine(x, y, l, TA_LEFT | TA_TOP, clip, opaque, w);
      y += lh;
    }
  }
  if (record) {
    // Recorded after the nested calls are done, so it is not suppressed by the scope.
    DC->Backend()->Record(std::move(rec));
  }
  return result;
}

int DrawTextA(HDC DC, const char* Text, int Count, RECT& Rect, UINT Format) {
  return DrawTextA(DC, TextOf(Text, Count), Rect, Format);
}

BOOL ExtTextOutA(HDC DC, int X, int Y, UINT Options, const RECT* Rect, const char* Text, UINT Count, const int* Dx) {
  if (!DC) return 0;
  DC->RequiredState(AllTools);
  // A null Text makes Count irrelevant, giving an empty string.
  std::string s = TextOf(Text, Text ? static_cast<int>(Count) : 0);
  if (DC->Recording()) {
    // With no Rect the record holds zeros for the rectangle.
    TRect r = Rect ? *Rect : TRect{};
    DC->Record({"ExtTextOut", {X, Y, r.Left, r.Top, r.Right, r.Bottom}, s, Options, "", "", DC->FontState(),
                DC->BkState() + " align=" + Hex(DC->TextAlign())});
  }
  TCanvas::TRecordScope scope(DC);
  // ETO_OPAQUE fills Rect with the background colour through a temporary brush before any text is
  // drawn.
  if ((Options & ETO_OPAQUE) && Rect) {
    TGdiBrush bk;
    bk.Color = DC->BkColor();
    DC->FillRectWith(*Rect, &bk);
  }
  const TRect* clip = (Options & ETO_CLIPPED) && Rect ? Rect : nullptr;
  // The line paints its own background only when the mode is OPAQUE and ETO_OPAQUE has not already
  // filled the rectangle.
  DC->DrawTextLine(X, Y, s, DC->TextAlign(), clip, DC->BkMode() == OPAQUE && !(Options & ETO_OPAQUE));
  return 1;
}

BOOL TextOutA(HDC DC, int X, int Y, const char* Text, int Count) {
  if (!DC) return 0;
  // Goes straight to the canvas, so no record or required-state call is made here.
  DC->TextOut(X, Y, TextOf(Text, Count));
  return 1;
}

BOOL GetTextExtentPoint32A(HDC DC, const char* Text, int Count, SIZE& Size) {
  if (!DC) return 0;
  DC->RequiredState(AllTools);
  std::string s = TextOf(Text, Count);
  // The height is the font's line height, not one taken from this particular string.
  Size = {DC->MeasureText(s), DC->FontMetrics().Height};
  return 1;
}

BOOL GetTextMetricsA(HDC DC, TEXTMETRICA& Metrics) {
  if (!DC) return 0;
  DC->RequiredState(AllTools);
  TFontMetrics m = DC->FontMetrics();
  const LOGFONTA& lf = DC->SelectedFont()->LogFont;
  // The struct is zeroed first, so every metric not set below reads as 0.
  Metrics = TEXTMETRICA{};
  Metrics.tmHeight = m.Height;
  Metrics.tmAscent = m.Ascent;
  Metrics.tmDescent = m.Descent;
  Metrics.tmInternalLeading = m.InternalLeading;
  Metrics.tmAveCharWidth = m.AveCharWidth;
  Metrics.tmMaxCharWidth = m.MaxCharWidth;
  Metrics.tmWeight = lf.lfWeight;
  Metrics.tmItalic = lf.lfItalic;
  Metrics.tmUnderlined = lf.lfUnderline;
  Metrics.tmStruckOut = lf.lfStrikeOut;
  Metrics.tmCharSet = lf.lfCharSet;
  Metrics.tmDigitizedAspectX = DC->PixelsPerInch();
  Metrics.tmDigitizedAspectY = DC->PixelsPerInch();
  // The reported character range is printable ASCII, space through tilde.
  Metrics.tmFirstChar = 0x20;
  Metrics.tmLastChar = static_cast<char>(0x7E);
  Metrics.tmDefaultChar = '?';
  Metrics.tmBreakChar = ' ';
  return 1;
}

UINT SetTextAlign(HDC DC, UINT Align) {
  if (!DC) return GDI_ERROR;
  if (DC->Recording()) DC->Record({"SetTextAlign", {}, "", Align});
  return DC->SetTextAlign(Align);
}
// A null DC gives GDI_ERROR, the same value the setter returns for one.
UINT GetTextAlign(HDC DC) { return DC ? DC->TextAlign() : GDI_ERROR; }

COLORREF SetTextColor(HDC DC, COLORREF Color) {
  if (!DC) return CLR_INVALID;
  DC->RequiredState(AllTools);
  if (DC->Recording()) DC->Record({"SetTextColor", {}, "", Color});
  return DC->SetTextColor(Color);
}
COLORREF GetTextColor(HDC DC) { return DC ? DC->TextColor() : CLR_INVALID; }

COLORREF SetBkColor(HDC DC, COLORREF Color) {
  if (!DC) return CLR_INVALID;
  DC->RequiredState(AllTools);
  if (DC->Recording()) DC->Record({"SetBkColor", {}, "", Color});
  return DC->SetBkColor(Color);
}
COLORREF GetBkColor(HDC DC) { return DC ? DC->BkColor() : CLR_INVALID; }

int SetBkMode(HDC DC, int Mode) {
  if (!DC) return 0;
  DC->RequiredState(AllTools);
  if (DC->Recording()) DC->Record({"SetBkMode", {Mode}});
  return DC->SetBkMode(Mode);
}
int GetBkMode(HDC DC) { return DC ? DC->BkMode() : 0; }

// --- shapes ----------------------------------------------------------------------------------

BOOL DrawEdge(HDC DC, RECT& Rect, UINT Edge, UINT Flags) {
  if (!DC) return 0;
  DC->RequiredState(AllTools);
  if (DC->Recording()) DC->Record({"DrawEdge", {Rect.Left, Rect.Top, Rect.Right, Rect.Bottom, static_cast<int>(Edge)}, "", Flags});
  TCanvas::TRecordScope scope(DC);
  // Diagonal borders are refused with 0, after the call has already been recorded.
  if (Flags & BF_DIAGONAL) return 0;
  struct TRing {
    COLORREF LT, RB;
  };
  // At most two one-pixel rings are built, outer first, each with a left/top and a right/bottom
  // colour.
  std::vector<TRing> rings;
  bool soft = Flags & BF_SOFT;
  auto sys = [](int i) { return GetSysColor(i); };
  if (Edge & BDR_OUTER) {
    if (Flags & BF_MONO) rings.push_back({sys(COLOR_WINDOWFRAME), sys(COLOR_WINDOWFRAME)});
    else if (Flags & BF_FLAT) rings.push_back({sys(COLOR_BTNSHADOW), sys(COLOR_BTNSHADOW)});
    else if (Edge & BDR_RAISEDOUTER)
      rings.push_back({sys(soft ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT), sys(COLOR_3DDKSHADOW)});
    else
      rings.push_back({sys(soft ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW), sys(COLOR_BTNHIGHLIGHT)});
  }
  if (Edge & BDR_INNER) {
    if (Flags & BF_MONO) rings.push_back({sys(COLOR_WINDOW), sys(COLOR_WINDOW)});
    else if (Flags & BF_FLAT) rings.push_back({sys(COLOR_BTNFACE), sys(COLOR_BTNFACE)});
    else if (Edge & BDR_RAISEDINNER)
      rings.push_back({sys(soft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT), sys(COLOR_BTNSHADOW)});
    else
      rings.push_back({sys(soft ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW), sys(COLOR_3DLIGHT)});
  }
  TRect r = Rect;
  TGdiBrush b;
  // Left and top edges are painted before right and bottom, so the top-right and bottom-left
  // corner pixels end up in the right/bottom colour.
  for (const TRing& ring : rings) {
    if (IsRectEmpty(r)) break;
    b.Color = ring.LT;
    if (Flags & BF_LEFT) DC->FillRectWith({r.Left, r.Top, r.Left + 1, r.Bottom}, &b);
    if (Flags & BF_TOP) DC->FillRectWith({r.Left, r.Top, r.Right, r.Top + 1}, &b);
    b.Color = ring.RB;
    if (Flags & BF_RIGHT) DC->FillRectWith({r.Right - 1, r.Top, r.Right, r.Bottom}, &b);
    if (Flags & BF_BOTTOM) DC->FillRectWith({r.Left, r.Bottom - 1, r.Right, r.Bottom}, &b);
    // The rectangle shrinks by one on each painted side so the next ring sits inside: (0,0,10,10)
    // with two rings on all sides ends as (2,2,8,8).
    if (Flags & BF_LEFT) ++r.Left;
    if (Flags & BF_TOP) ++r.Top;
    if (Flags & BF_RIGHT) --r.Right;
    if (Flags & BF_BOTTOM) --r.Bottom;
  }
  // The middle fill covers whatever is left inside the rings.
  if (Flags & BF_MIDDLE) {
    b.Color = sys(Flags & BF_MONO ? COLOR_WINDOW : COLOR_BTNFACE);
    DC->FillRectWith(r, &b);
  }
  // With BF_ADJUST the caller receives the interior left after the rings.
  if (Flags & BF_ADJUST) Rect = r;
  return 1;
}

int FillRect(HDC DC, const RECT& Rect, HBRUSH Brush) {
  // A null brush is refused before anything is recorded or drawn.
  if (!DC || !Brush) return 0;
  DC->RequiredState(AllTools);
  if (DC->Recording()) DC->Record({"FillRect", {Rect.Left, Rect.Top, Rect.Right, Rect.Bottom}, "", 0, "", DC->BrushState(Brush)});
  DC->FillRectWith(Rect, Brush);
  return 1;
}

int FrameRect(HDC DC, const RECT& Rect, HBRUSH Brush) {
  if (!DC || !Brush) return 0;
  DC->RequiredState(AllTools);
  if (DC->Recording()) DC->Record({"FrameRect", {Rect.Left, Rect.Top, Rect.Right, Rect.Bottom}, "", 0, "", DC->BrushState(Brush)});
  DC->FrameRectWith(Rect, Brush);
  return 1;
}

BOOL Rectangle(HDC DC, int Left, int Top, int Right, int Bottom) {
  if (!DC) return 0;
  DC->Rectangle(Left, Top, Right, Bottom);
  return 1;
}

BOOL MoveToEx(HDC DC, int X, int Y, POINT* Old) {
  if (!DC) return 0;
  // The old pen position is read before moving, so it is the position from before this call.
  if (Old) *Old = DC->PenPos();
  DC->MoveTo(X, Y);
  return 1;
}

BOOL LineTo(HDC DC, int X, int Y) {
  if (!DC) return 0;
  DC->LineTo(X, Y);
  return 1;
}

BOOL Polyline(HDC DC, const POINT* Points, int Count) {
  // A count of zero passes an empty list; a negative count is refused.
  if (!DC || !Points || Count < 0) return 0;
  DC->Polyline(std::vector<TPoint>(Points, Points + Count));
  return 1;
}

COLORREF SetPixel(HDC DC, int X, int Y, COLORREF Color) {
  if (!DC) return CLR_INVALID;
  // The high byte of the colour is dropped, and the masked value is what is returned.
  DC->SetPixels(X, Y, static_cast<TColor>(Color & 0xFFFFFF));
  return Color & 0xFFFFFF;
}

COLORREF GetPixel(HDC DC, int X, int Y) {
  return DC ? static_cast<COLORREF>(DC->Pixels(X, Y)) : CLR_INVALID;
}

BOOL StretchBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Source, int SX, int SY, int SW, int SH, DWORD Rop) {
  // Only SRCCOPY is carried out; any other raster operation returns 0.
  if (!Dest || !Source || Rop != SRCCOPY) return 0;
  Dest->CopyRect(Bounds(X, Y, Width, Height), Source, Bounds(SX, SY, SW, SH));
  return 1;
}

BOOL BitBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Source, int SX, int SY, DWORD Rop) {
  // A plain blit is a stretch whose source and destination are the same size.
  return StretchBlt(Dest, X, Y, Width, Height, Source, SX, SY, Width, Height, Rop);
}

BOOL GdiGradientFill(HDC DC, PTRIVERTEX Vertices, ULONG VertexCount, void* Mesh, ULONG MeshCount, ULONG Mode) {
  // Only the horizontal and vertical rectangle modes are handled.
  if (!DC || !Vertices || !Mesh || (Mode != GRADIENT_FILL_RECT_H && Mode != GRADIENT_FILL_RECT_V)) return 0;
  DC->RequiredState(AllTools);
  auto* rects = static_cast<GRADIENT_RECT*>(Mesh);
  // Each 16-bit channel keeps its top byte: 0xFF00 becomes 0xFF.
  auto colour = [](const TRIVERTEX& v) { return RGB(v.Red >> 8, v.Green >> 8, v.Blue >> 8); };
  for (ULONG i = 0; i < MeshCount; ++i) {
    // An out-of-range vertex index stops with 0, but rectangles earlier in the mesh have already
    // been painted.
    if (rects[i].UpperLeft >= VertexCount || rects[i].LowerRight >= VertexCount) return 0;
    const TRIVERTEX& a = Vertices[rects[i].UpperLeft];
    const TRIVERTEX& b = Vertices[rects[i].LowerRight];
    // The rectangle is normalised, so the two vertices may be given in either order.
    TRect r{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    // The colours follow the vertices: the vertex further left (or up) gives the first one.
    bool h = Mode == GRADIENT_FILL_RECT_H;
    // In horizontal mode with a.x = 50 and b.x = 10, aFirst is false, so the gradient starts with
    // b's colour.
    bool aFirst = h ? a.x <= b.x : a.y <= b.y;
    COLORREF from = colour(aFirst ? a : b), to = colour(aFirst ? b : a);
    if (DC->Recording()) DC->Record({"GradientFill", {r.Left, r.Top, r.Right, r.Bottom}, "", Mode, "", "", "",
                "from=" + Hex(from) + " to=" + Hex(to)});
    DC->GradientRect(r, from, to, h);
  }
  return 1;
}

BOOL GdiAlphaBlend(HDC Dest, int X, int Y, int Width, int Height, HDC Source, int SX, int SY, int SW, int SH,
                   BLENDFUNCTION Blend) {
  if (!Dest || !Source) return 0;
  // Packs the blend function into one word for the record: the operation in the low byte, then
  // flags, constant alpha and format.
  uint32_t bf = Blend.BlendOp | (Blend.BlendFlags << 8) | (uint32_t(Blend.SourceConstantAlpha) << 16) |
                (uint32_t(Blend.AlphaFormat) << 24);
  Source->Backend()->BeforeDraw();
  cairo_surface_t* src = Source->Backend()->ImageSurface();
  if (Dest->Recording()) {
    std::string size = src ? std::to_string(cairo_image_surface_get_width(src)) + "x" +
                                 std::to_string(cairo_image_surface_get_height(src))
                           : "0x0";
    Dest->Record({"AlphaBlend", {X, Y, Width, Height, SX, SY, SW, SH}, "", bf, "", "", "", "src=" + size});
  }
  // These checks come after the record, so refused calls still show up in a recording.
  if (Width < 0 || Height < 0 || SW < 0 || SH < 0 || Blend.BlendOp != AC_SRC_OVER || !src) return 0;
  // A zero-sized destination succeeds without drawing.
  if (Width == 0 || Height == 0) return 1;
  // Cairo requires a flush before surface pixels are read directly.
  cairo_surface_flush(src);
  // With AC_SRC_ALPHA the source's own per-pixel alpha is combined with the constant alpha.
  if (Blend.AlphaFormat & AC_SRC_ALPHA) {
    Dest->DrawSurface(Bounds(X, Y, Width, Height), src, Bounds(SX, SY, SW, SH), TCanvas::imAlpha,
                      Blend.SourceConstantAlpha);
  } else {
    // The source counts as opaque: only the constant alpha blends.
    cairo_surface_t* v = cairo_image_surface_create_for_data(
        cairo_image_surface_get_data(src), CAIRO_FORMAT_RGB24, cairo_image_surface_get_width(src),
        cairo_image_surface_get_height(src), cairo_image_surface_get_stride(src));
    Dest->DrawSurface(Bounds(X, Y, Width, Height), v, Bounds(SX, SY, SW, SH), TCanvas::imAlpha,
                      Blend.SourceConstantAlpha);
    // The RGB24 view shares the source's pixels and stride without owning them, so destroying it
    // leaves the source intact.
    cairo_surface_destroy(v);
  }
  return 1;
}

// --- objects ---------------------------------------------------------------------------------

HBRUSH CreateSolidBrush(COLORREF Color) {
  auto* b = new TGdiBrush();
  // The high byte is dropped so only the RGB part is kept.
  b->Color = Color & 0xFFFFFF;
  return b;
}

HBRUSH CreatePatternBrush(HBITMAP Bitmap) {
  // A null or empty bitmap gives no brush.
  if (!Bitmap || Bitmap->Empty()) return nullptr;
  auto* b = new TGdiBrush();
  b->Style = gbsPattern;
  b->Pattern = Bitmap->MakePattern();
  return b;
}

HPEN CreatePen(int Style, int Width, COLORREF Color) {
  auto* p = new TGdiPen();
  p->Style = Style;
  // A negative width is clamped to 0.
  p->Width = std::max(0, Width);
  p->Color = Color & 0xFFFFFF;
  return p;
}

HFONT CreateFontIndirectA(const LOGFONTA& LogFont) {
  auto* f = new TGdiFont();
  f->LogFont = LogFont;
  // Forces the face name to end within the array whatever the caller passed.
  f->LogFont.lfFaceName[LF_FACESIZE - 1] = 0;
  return f;
}

int GetObjectA(HGDIOBJ Obj, int Size, void* Buffer) {
  // Only fonts are answered; any other kind gives 0.
  if (!Obj || Obj->Kind != gokFont) return 0;
  int n = static_cast<int>(sizeof(LOGFONTA));
  // A null buffer asks for the size, which is one LOGFONTA.
  if (!Buffer) return n;
  // A buffer smaller than a LOGFONTA gets nothing copied and 0.
  if (Size < n) return 0;
  std::memcpy(Buffer, &static_cast<HFONT>(Obj)->LogFont, sizeof(LOGFONTA));
  return n;
}

namespace {
struct TStockObjects {
  // The maps own the stock objects for the life of the process; the handles given out are raw
  // pointers into them.
  std::map<int, std::unique_ptr<TGdiObject>> Stock;
  std::map<int, std::unique_ptr<TGdiBrush>> SysBrushes;
};
TStockObjects& Stocks() {
  static TStockObjects s;
  return s;
}
}  // namespace

HGDIOBJ GetStockObject(int Index) {
  auto& stock = Stocks().Stock;
  auto it = stock.find(Index);
  // Each index is built on first request and cached, so later calls return the same pointer.
  if (it != stock.end()) return it->second.get();
  std::unique_ptr<TGdiObject> obj;
  auto brush = [](COLORREF c, TGdiBrushStyle st = gbsSolid) {
    auto b = std::make_unique<TGdiBrush>();
    b->Color = c;
    b->Style = st;
    return b;
  };
  auto pen = [](COLORREF c, int st = PS_SOLID) {
    auto p = std::make_unique<TGdiPen>();
    p->Color = c;
    p->Style = st;
    return p;
  };
  switch (Index) {
    case WHITE_BRUSH: obj = brush(RGB(255, 255, 255)); break;
    case LTGRAY_BRUSH: obj = brush(RGB(192, 192, 192)); break;
    case GRAY_BRUSH: obj = brush(RGB(128, 128, 128)); break;
    case DKGRAY_BRUSH: obj = brush(RGB(64, 64, 64)); break;
    case BLACK_BRUSH: obj = brush(RGB(0, 0, 0)); break;
    case NULL_BRUSH: obj = brush(0, gbsNull); break;
    case WHITE_PEN: obj = pen(RGB(255, 255, 255)); break;
    case BLACK_PEN: obj = pen(0); break;
    case NULL_PEN: obj = pen(0, PS_NULL); break;
    case SYSTEM_FONT:
    case DEFAULT_GUI_FONT: {
      auto f = std::make_unique<TGdiFont>();
      f->LogFont.lfHeight = -11;
      f->LogFont.lfWeight = FW_NORMAL;
      std::strcpy(f->LogFont.lfFaceName, "MS Sans Serif");
      obj = std::move(f);
      break;
    }
    // An unknown index returns null and caches nothing.
    default: return nullptr;
  }
  // The stock flag makes DeleteObject leave the object alone.
  obj->Stock = true;
  return stock.emplace(Index, std::move(obj)).first->second.get();
}

HBRUSH GetSysColorBrush(int Index) {
  // Indexes outside the system colour table give null.
  if (Index < 0 || Index >= SysColorCount) return nullptr;
  auto& brushes = Stocks().SysBrushes;
  auto it = brushes.find(Index);
  if (it == brushes.end()) {
    auto b = std::make_unique<TGdiBrush>();
    b->Stock = true;
    it = brushes.emplace(Index, std::move(b)).first;
  }
  // The brush follows the current system colour table.
  it->second->Color = GetSysColor(Index);
  return it->second.get();
}

HGDIOBJ SelectObject(HDC DC, HGDIOBJ Obj) {
  if (!DC || !Obj) return nullptr;
  DC->RequiredState(AllTools);
  // The previous object comes back from the canvas's own SelectObject.
  return DC->SelectObject(Obj);
}

BOOL DeleteObject(HGDIOBJ Obj) {
  if (!Obj) return 0;
  // Stock objects report success but are not deleted, since the maps above own them.
  if (Obj->Stock) return 1;
  delete Obj;
  return 1;
}

// --- device ----------------------------------------------------------------------------------

int GetDeviceCaps(HDC DC, int Index) {
  if (!DC) return 0;
  int dpi = DC->PixelsPerInch();
  // For a screen DC these are the fixed 1920 by 1080 bounds.
  TRect b = DC->Backend()->Bounds();
  switch (Index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return dpi;
    case HORZRES:
    case PHYSICALWIDTH: return b.Width();
    case VERTRES:
    case PHYSICALHEIGHT: return b.Height();
    // Millimetres from pixels: 1920 pixels at 96 dpi give MulDiv(1920, 254, 960) = 508.
    case HORZSIZE: return MulDiv(b.Width(), 254, dpi * 10);
    case VERTSIZE: return MulDiv(b.Height(), 254, dpi * 10);
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    default: return 0;
  }
}

static int RegionKind(HDC DC) {
  // Without a clip the whole surface is drawable, which counts as one simple region.
  if (!DC->HasClip()) return SIMPLEREGION;
  if (DC->ClipRects().empty()) return NULLREGION;
  // One clip rectangle is simple; more than one is complex; none left is a null region.
  return DC->ClipRects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int IntersectClipRect(HDC DC, int Left, int Top, int Right, int Bottom) {
  if (!DC) return 0;
  if (DC->Recording()) DC->Record({"IntersectClipRect", {Left, Top, Right, Bottom}});
  DC->IntersectClip({Left, Top, Right, Bottom});
  return RegionKind(DC);
}

int ExcludeClipRect(HDC DC, int Left, int Top, int Right, int Bottom) {
  if (!DC) return 0;
  if (DC->Recording()) DC->Record({"ExcludeClipRect", {Left, Top, Right, Bottom}});
  DC->ExcludeClip({Left, Top, Right, Bottom});
  return RegionKind(DC);
}

int SelectClipRgn(HDC DC, HRGN Region) {
  // Only a null region is handled, and it removes the clip; any real region is refused with 0.
  if (!DC || Region) return 0;
  if (DC->Recording()) DC->Record({"SelectClipRgn"});
  DC->ResetClip();
  return SIMPLEREGION;
}

int GetClipBox(HDC DC, RECT& Rect) {
  if (!DC) return 0;
  Rect = DC->ClipRect();
  return RegionKind(DC);
}

int SaveDC(HDC DC) { return DC ? DC->SaveDC() : 0; }
// A null DC or a failed restore both give 0.
BOOL RestoreDC(HDC DC, int Saved) { return DC && DC->RestoreDC(Saved) ? 1 : 0; }

BOOL SetWindowOrgEx(HDC DC, int X, int Y, POINT* Old) {
  if (!DC) return 0;
  if (Old) *Old = DC->WindowOrg();
  DC->SetWindowOrg({X, Y});
  return 1;
}

BOOL GetWindowOrgEx(HDC DC, POINT* Org) {
  if (!DC || !Org) return 0;
  *Org = DC->WindowOrg();
  return 1;
}

HDC GetDC(HWND Wnd) {
  // With a window and a hook set, the hook supplies the DC (false meaning the client area);
  // otherwise a new canvas on a screen backend is made.
  if (Wnd && WindowDCHook()) return WindowDCHook()(Wnd, false);
  return New<TCanvas>(static_cast<TCanvasBackend*>(new TScreenBackend()));
}

HDC GetWindowDC(HWND Wnd) {
  // Without a hook or a window, this falls back to a screen DC.
  if (Wnd && WindowDCHook()) return WindowDCHook()(Wnd, true);
  return GetDC(nullptr);
}

int ReleaseDC(HWND Wnd, HDC DC) {
  if (!DC) return 0;
  // Screen DCs are recognised by their backend type and freed here; any other DC goes to the
  // release hook.
  if (dynamic_cast<TScreenBackend*>(DC->Backend())) {
    DC->Free();
    return 1;
  }
  if (ReleaseDCHook()) return ReleaseDCHook()(Wnd, DC);
  // With no hook set, a DC that is not a screen DC is left alone and 0 is returned.
  return 0;
}

TDCGuard::TDCGuard(HWND Wnd, bool WholeWindow) : FWnd(Wnd), FDC(WholeWindow ? GetWindowDC(Wnd) : GetDC(Wnd)) {}

// Adopt wraps a DC the caller already has, without getting a new one.
TDCGuard TDCGuard::Adopt(HWND Wnd, HDC DC) {
  TDCGuard g;
  g.FWnd = Wnd;
  g.FDC = DC;
  return g;
}

// The source's DC is cleared so only one guard ever releases it.
TDCGuard::TDCGuard(TDCGuard&& Other) noexcept : FWnd(Other.FWnd), FDC(Other.FDC) { Other.FDC.Clear(); }

TDCGuard& TDCGuard::operator=(TDCGuard&& Other) noexcept {
  if (this != &Other) {
    // Any DC this guard already holds is released before it takes over the other one.
    Reset();
    FWnd = Other.FWnd;
    FDC = Other.FDC;
    Other.FDC.Clear();
  }
  return *this;
}

void TDCGuard::Reset() noexcept {
  HDC dc = FDC.Get();
  // Clearing before releasing makes a second Reset do nothing.
  FDC.Clear();
  if (dc) ReleaseDC(FWnd, dc);
}

void SetWindowDCHooks(TWindowDCHook Get, TReleaseDCHook Release) {
  // Passing empty hooks sends GetDC back to screen DCs and makes ReleaseDC return 0 for window
  // DCs.
  WindowDCHook() = std::move(Get);
  ReleaseDCHook() = std::move(Release);
}

// --- modules ---------------------------------------------------------------------------------

namespace {
struct TLibrary {
  // When false, LoadLibraryA and GetProcAddress act as if the library were absent, while its
  // exports stay stored.
  bool Available = true;
  std::map<std::string, FARPROC> Exports;
};
std::map<std::string, TLibrary> DefaultLibraries() {
  std::map<std::string, TLibrary> libs;
  libs["MSIMG32.DLL"].Exports = {{"GradientFill", reinterpret_cast<FARPROC>(&GdiGradientFill)},
                                 {"AlphaBlend", reinterpret_cast<FARPROC>(&GdiAlphaBlend)}};
  return libs;
}
std::map<std::string, TLibrary>& Libraries() {
  // Built from the defaults on first use and shared by every module call.
  static std::map<std::string, TLibrary> libs = DefaultLibraries();
  return libs;
}
}  // namespace

HMODULE LoadLibraryA(const char* Name) {
  if (!Name) return nullptr;
  // Library names are upper-cased here and in the setters, so lookups ignore case; export names do
  // not.
  std::string key = UpperCase(Name);
  auto it = Libraries().find(key);
  if (it == Libraries().end() || !it->second.Available) return nullptr;
  // GetProcAddress matches a handle back to its library by calling ModuleHandle again for each
  // name, so the same name has to give the same handle.
  return ModuleHandle(key);
}

FARPROC GetProcAddress(HMODULE Module, const char* ProcName) {
  if (!Module || !ProcName) return nullptr;
  for (auto& [name, lib] : Libraries()) {
    if (ModuleHandle(name) != Module || !lib.Available) continue;
    auto e = lib.Exports.find(ProcName);
    // The first library whose handle matches decides the answer, whether or not it has the export.
    return e == lib.Exports.end() ? nullptr : e->second;
  }
  return nullptr;
}

// Nothing is unloaded; any non-null handle reports success.
BOOL FreeLibrary(HMODULE Module) { return Module ? 1 : 0; }

void SetLibraryExport(const std::string& Library, const std::string& ProcName, FARPROC Proc) {
  // Names a library not yet known create a new entry, available by default.
  TLibrary& lib = Libraries()[UpperCase(Library)];
  if (Proc)
    lib.Exports[ProcName] = Proc;
  else
    lib.Exports.erase(ProcName);
}

void SetLibraryAvailable(const std::string& Library, bool Available) {
  Libraries()[UpperCase(Library)].Available = Available;
}

// Restores both the default exports and the availability of every library.
void RestoreDefaultLibraries() { Libraries() = DefaultLibraries(); }

}  // namespace vcl
