/*
 * Draws GDI-style graphics over Cairo. TCanvas holds the selected font, pen and brush handles, the
 * text and background colours, a window origin, and a clip kept as a list of device rectangles.
 * Each drawing call maps logical coordinates through ToDevice and gets a context from the backend
 * through Prepare, which reapplies the clip when needed. Where RasterOf yields a raster target,
 * fills, frames, gradients and some text write pixels directly within the clip; otherwise the same
 * shapes go through Cairo paths. Public drawing calls run Changing, RequiredState, optional
 * recording, the drawing and then Changed, and SaveDC/RestoreDC keep a stack of this state.
 */
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/GlyphRaster.h"
#include "graphics/Graphics.h"
#include "graphics/Raster.h"
#include "graphics/TextEngine.h"
#include "graphics/WinGdi.h"

namespace vcl {

namespace {

// Cairo takes each channel as 0..1, so each byte of the COLORREF is divided by 255; red 255
// becomes 1.0 and 128 becomes about 0.502.
void SetSource(cairo_t* cr, COLORREF c) {
  cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// Formats a value as eight hex digits after a dollar sign, the form the recording strings use for
// colours and flags.
std::string Hex(uint32_t v) { return "$" + IntToHex(v, 8); }

// Subtracts B from A, adding the remaining pieces (at most four) to Out.
void SubtractRect(const TRect& A, const TRect& B, std::vector<TRect>& Out) {
  TRect i;
  // With no overlap A is kept whole.
  if (!IntersectRect(i, A, B)) {
    Out.push_back(A);
    return;
  }
  // The top and bottom bands span A's full width, while the left and right bands cover only the
  // intersection's rows, so the pieces never overlap. For example, A = (0,0,10,10) and B =
  // (3,3,5,5) give (0,0,10,3), (0,5,10,10), (0,3,3,5) and (5,3,10,5).
  if (A.Top < i.Top) Out.push_back({A.Left, A.Top, A.Right, i.Top});
  if (i.Bottom < A.Bottom) Out.push_back({A.Left, i.Bottom, A.Right, A.Bottom});
  if (A.Left < i.Left) Out.push_back({A.Left, i.Top, i.Left, i.Bottom});
  if (i.Right < A.Right) Out.push_back({i.Right, i.Top, A.Right, i.Bottom});
}

// One-pixel dash patterns of the pen styles (on, off, on, off ...).
std::vector<int> DashPattern(int Style) {
  // The lengths are pixel steps along a thin line's major axis, which DrawPenLine cycles through.
  // Any other style, solid or inside-frame among them, gets an empty pattern and draws unbroken.
  switch (Style) {
    case PS_DASH: return {18, 6};
    case PS_DOT: return {3, 3};
    case PS_DASHDOT: return {9, 6, 3, 6};
    case PS_DASHDOTDOT: return {9, 3, 3, 3, 3, 3};
    default: return {};
  }
}

// The clip of C for the raster kernels: null when it has none.
const std::vector<TRect>* ClipOf(const TCanvas& C) { return C.HasClip() ? &C.ClipRects() : nullptr; }

// An opaque colour as Cairo stores it in either format.
uint32_t RasterPixel(COLORREF C) {
  // Alpha is forced to 0xFF and the channels are packed as 0xAARRGGBB, so RGB(255,128,0) becomes
  // 0xFFFF8000. With full alpha, premultiplied ARGB32 and RGB24 hold the same word.
  return 0xFF000000u | (uint32_t(GetRValue(C)) << 16) | (uint32_t(GetGValue(C)) << 8) | uint32_t(GetBValue(C));
}

// A one-pixel frame just inside R in Pen and, with HasFill, its inside in Fill, when R is at
// least 3 pixels each way and lies inside the raster with no clip: one trip down the rows.
bool FrameOnePixel(const TCanvas& C, const TRasterTarget& P, const TRect& R, uint32_t Pen, bool HasFill,
                   uint32_t Fill) {
  // A clip would need checks per pixel, a width or height below 3 leaves no inside column or row,
  // and a rectangle reaching outside the raster would write past it. In those cases it returns
  // false and the caller takes the general path.
  if (C.HasClip() || R.Width() < 3 || R.Height() < 3 || R.Left < 0 || R.Top < 0 || R.Right > P.Width ||
      R.Bottom > P.Height)
    return false;
  // Stride counts bytes; dividing by 4 gives the distance between rows in 32-bit pixels.
  const std::ptrdiff_t step = P.Stride / 4;
  const int w = R.Width();
  uint32_t* p = P.Row(R.Top) + R.Left;
  FillPixels(p, w, Pen);
  p += step;
  // Each middle row gets the pen colour on its two edge pixels and, with a fill, the w - 2 pixels
  // between them.
  if (HasFill) {
    for (int y = R.Top + 1; y < R.Bottom - 1; ++y, p += step) {
      p[0] = Pen;
      FillPixels(p + 1, w - 2, Fill);
      p[w - 1] = Pen;
    }
  } else {
    for (int y = R.Top + 1; y < R.Bottom - 1; ++y, p += step) {
      p[0] = Pen;
      p[w - 1] = Pen;
    }
  }
  // After the loop p sits on row R.Bottom - 1, the bottom edge; a rectangle 5 rows high gets rows
  // Top, Top+1..Top+3 and then Top+4 here.
  FillPixels(p, w, Pen);
  // Reports the written area to the raster target through Dirty.
  P.Dirty(R);
  return true;
}

// Fills the device rectangle D with one pixel value, within the clip.
void FillRaster(const TCanvas& C, const TRasterTarget& P, const TRect& D, uint32_t Pixel) {
  const std::ptrdiff_t step = P.Stride / 4;
  // Each part handed over by ForEachPart is filled row by row. A part one pixel wide stores single
  // pixels instead of calling FillPixels for each row.
  ForEachPart(P, D, ClipOf(C), [&](const TRect& R) {
    uint32_t* p = P.Row(R.Top) + R.Left;
    const int w = R.Width();
    if (w == 1) {
      for (int y = R.Top; y < R.Bottom; ++y, p += step) *p = Pixel;
    } else {
      for (int y = R.Top; y < R.Bottom; ++y, p += step) FillPixels(p, w, Pixel);
    }
  });
}

}  // namespace

// Builds "Op(arg,...)" and then the state parts that are present. For example, Op "LineTo" with
// Args {5,7} and a pen state gives "LineTo(5,7) pen=...", followed by any Extra after a space.
std::string TCanvasRecord::ToString() const {
  std::string s = Op + "(";
  bool first = true;
  auto add = [&](const std::string& a) {
    if (!first) s += ',';
    s += a;
    first = false;
  };
  for (int a : Args) add(std::to_string(a));
  // Only the text operations add their text, in quotes.
  if (Op == "DrawText" || Op == "TextOut" || Op == "TextRect" || Op == "ExtTextOut") add("\"" + Text + "\"");
  // Flags are written, as hex, only for the listed operations; the others leave them out even when
  // nonzero.
  if (Op == "DrawText" || Op == "DrawEdge" || Op == "ExtTextOut" || Op == "GradientFill" || Op == "AlphaBlend" ||
      Op == "ImageList_DrawEx" || Op == "SetPixel" || Op == "SetBkColor" || Op == "SetTextColor" || Op == "SetTextAlign")
    add(Hex(Flags));
  s += ')';
  if (!Pen.empty()) s += " pen=" + Pen;
  if (!Brush.empty()) s += " brush=" + Brush;
  if (!Font.empty()) s += " font=" + Font;
  if (!Extra.empty()) s += " " + Extra;
  return s;
}

// ---------------------------------------------------------------------------------------------
// TCanvas

struct TCanvas::TSavedDC {
  // SaveDC fills one snapshot per level. The clip is held by value, so later clip changes on the
  // live canvas leave saved levels as they were.
  COLORREF TextColor, BkColor;
  int BkMode;
  UINT TextAlign;
  HFONT Font;
  HBRUSH Brush;
  HPEN Pen;
  TPoint WindowOrg;
  bool Clipped;
  std::vector<TRect> Clip;
};

// The canvas owns the backend from here on, and Destroy deletes it.
void TCanvas::Create(TCanvasBackend* Backend) {
  FBackend = Backend;
  FSaved = new std::vector<TSavedDC>();
  FTextEngine = FBackend->InitialTextEngine();
  FFont = New<TFont>();
  FFont->SetPixelsPerInch(FBackend->PixelsPerInch());
  // Eight points converted to pixels at the backend's resolution and stored as a negative height;
  // at 96 pixels per inch, 8 * 96 / 72 is about 10.67.
  FFont->SetHeight(-MulDiv(8, FBackend->PixelsPerInch(), 72));
  FPen = New<TPen>();
  FBrush = New<TBrush>();
  // Each change handler drops the matching valid flag and selected handle, so the next
  // RequiredState takes the object's new handle.
  FFont->OnChange = [this](TObject* s) { FontChanged(s); };
  FPen->OnChange = [this](TObject* s) { PenChanged(s); };
  FBrush->OnChange = [this](TObject* s) { BrushChanged(s); };
}

void TCanvas::Destroy() noexcept {
  FreeAndNil(FFont);
  FreeAndNil(FPen);
  FreeAndNil(FBrush);
  delete FSaved;
  FSaved = nullptr;
  delete FBackend;
  FBackend = nullptr;
  TPersistent::Destroy();
}

// Clearing FSelFont as well means that a font chosen through SelectObject is also replaced at the
// next RequiredState.
void TCanvas::FontChanged(TObject*) {
  FState.Exclude(csFontValid);
  FSelFont = nullptr;
}
void TCanvas::PenChanged(TObject*) {
  FState.Exclude(csPenValid);
  FSelPen = nullptr;
}
void TCanvas::BrushChanged(TObject*) {
  FState.Exclude(csBrushValid);
  FSelBrush = nullptr;
}

void TCanvas::RequiredState(TCanvasState Required) {
  // A part is reloaded when its flag is missing or no handle of that kind is selected, and is left
  // alone otherwise.
  if (Required.Contains(csFontValid) && (!FState.Contains(csFontValid) || !FSelFont)) {
    FSelFont = FFont->Handle();
    FTextColor = ColorToRGB(FFont->Color());
    FState.Include(csFontValid);
  }
  if (Required.Contains(csBrushValid) && (!FState.Contains(csBrushValid) || !FSelBrush)) {
    FSelBrush = FBrush->Handle();
    // A clear brush makes the background transparent and sets the background colour to the brush
    // colour's RGB inverted; black (0) gives 0xFFFFFF.
    if (FBrush->Style() == bsClear) {
      FBkColor = ~ColorToRGB(FBrush->Color()) & 0xFFFFFF;
      FBkMode = TRANSPARENT;
    } else {
      FBkColor = ColorToRGB(FBrush->Color());
      FBkMode = OPAQUE;
    }
    FState.Include(csBrushValid);
  }
  if (Required.Contains(csPenValid) && (!FState.Contains(csPenValid) || !FSelPen)) {
    FSelPen = FPen->Handle();
    FState.Include(csPenValid);
  }
  // No device handle has to be created, so this flag is always set.
  FState.Include(csHandleValid);
}

// The canvas itself serves as the HDC. Asking for it starts a change and selects the font, pen and
// brush.
HDC TCanvas::Handle() {
  Changing();
  RequiredState({csHandleValid, csFontValid, csPenValid, csBrushValid});
  return this;
}

// Clears every flag and selection, so the next RequiredState loads the font, pen and brush afresh.
void TCanvas::Refresh() {
  FState = TCanvasState();
  FSelFont = nullptr;
  FSelBrush = nullptr;
  FSelPen = nullptr;
}

void TCanvas::Changing() {
  if (OnChanging) OnChanging(this);
}
void TCanvas::Changed() {
  if (OnChange) OnChange(this);
}

int TCanvas::PixelsPerInch() const { return FBackend->PixelsPerInch(); }

COLORREF TCanvas::SetTextColor(COLORREF Value) {
  COLORREF old = FTextColor;
  // Keeps only the RGB bytes and returns the previous colour; 0x02FF0000 is stored as 0x00FF0000.
  FTextColor = Value & 0xFFFFFF;
  return old;
}
COLORREF TCanvas::SetBkColor(COLORREF Value) {
  COLORREF old = FBkColor;
  FBkColor = Value & 0xFFFFFF;
  return old;
}
int TCanvas::SetBkMode(int Value) {
  int old = FBkMode;
  // Any value other than TRANSPARENT or OPAQUE is ignored, yet the current mode is still returned.
  if (Value == TRANSPARENT || Value == OPAQUE) FBkMode = Value;
  return old;
}
UINT TCanvas::SetTextAlign(UINT Value) {
  UINT old = FTextAlign;
  FTextAlign = Value;
  return old;
}

HGDIOBJ TCanvas::SelectObject(HGDIOBJ Obj) {
  // A null object returns null and selects nothing.
  if (!Obj) return nullptr;
  // Replaces the selected handle of the object's kind and returns the one it replaces. The valid
  // flags are left alone, so the choice holds until the owning TFont, TPen or TBrush changes or
  // Refresh runs. An unknown kind returns null.
  switch (Obj->Kind) {
    case gokFont: {
      HGDIOBJ old = FSelFont;
      FSelFont = static_cast<HFONT>(Obj);
      return old;
    }
    case gokBrush: {
      HGDIOBJ old = FSelBrush;
      FSelBrush = static_cast<HBRUSH>(Obj);
      return old;
    }
    case gokPen: {
      HGDIOBJ old = FSelPen;
      FSelPen = static_cast<HPEN>(Obj);
      return old;
    }
  }
  return nullptr;
}

TRect TCanvas::ToDevice(const TRect& R) const {
  // Subtracts the window origin; with origin (10,20), the rectangle (15,25)-(30,40) becomes
  // (5,5)-(20,20) in device pixels.
  return {R.Left - FWindowOrg.X, R.Top - FWindowOrg.Y, R.Right - FWindowOrg.X, R.Bottom - FWindowOrg.Y};
}

void TCanvas::IntersectClip(const TRect& R) {
  TRect d = ToDevice(R);
  std::vector<TRect> out;
  // An unclipped canvas starts from the backend bounds. An empty result still leaves the canvas
  // clipped, with no rectangles, so nothing can be drawn.
  if (!FClipped) {
    TRect i;
    if (IntersectRect(i, d, FBackend->Bounds())) out.push_back(i);
  } else {
    for (const TRect& c : FClip) {
      TRect i;
      if (IntersectRect(i, c, d)) out.push_back(i);
    }
  }
  FClip = std::move(out);
  FClipped = true;
  // Cleared so that the next Prepare hands the new clip to Cairo.
  FClipApplied = false;
}

void TCanvas::ExcludeClip(const TRect& R) {
  TRect d = ToDevice(R);
  // Each clip rectangle is split by SubtractRect, so one call can turn each piece into as many as
  // four.
  if (!FClipped) FClip = {FBackend->Bounds()};
  std::vector<TRect> out;
  for (const TRect& c : FClip) SubtractRect(c, d, out);
  FClip = std::move(out);
  FClipped = true;
  FClipApplied = false;
}

void TCanvas::ResetClip() {
  FClipped = false;
  FClip.clear();
  FClipApplied = false;
}

// The bounding box of the clip pieces, shifted back to logical coordinates by adding the origin;
// it can include gaps between pieces that are clipped out.
TRect TCanvas::ClipRect() const {
  TRect b;
  if (!FClipped) {
    b = FBackend->Bounds();
  } else {
    for (const TRect& c : FClip) UnionRect(b, b, c);
  }
  OffsetRect(b, FWindowOrg.X, FWindowOrg.Y);
  return b;
}

int TCanvas::SaveDC() {
  // Returns the new stack depth, which is the 1-based level that RestoreDC takes.
  FSaved->push_back({FTextColor, FBkColor, FBkMode, FTextAlign, FSelFont, FSelBrush, FSelPen, FWindowOrg,
                     FClipped, FClip});
  return static_cast<int>(FSaved->size());
}

bool TCanvas::RestoreDC(int Saved) {
  int n = static_cast<int>(FSaved->size());
  // A negative level counts from the top. With three saved levels, -1 restores level 3 and -3
  // restores level 1.
  if (Saved < 0) Saved = n + 1 + Saved;
  // A level out of range returns false and changes nothing.
  if (Saved < 1 || Saved > n) return false;
  // Copied out first because the resize below destroys this entry. Restoring level k leaves k - 1
  // entries on the stack.
  TSavedDC s = (*FSaved)[static_cast<std::size_t>(Saved - 1)];
  FSaved->resize(static_cast<std::size_t>(Saved - 1));
  FTextColor = s.TextColor;
  FBkColor = s.BkColor;
  FBkMode = s.BkMode;
  FTextAlign = s.TextAlign;
  FSelFont = s.Font;
  FSelBrush = s.Brush;
  FSelPen = s.Pen;
  FWindowOrg = s.WindowOrg;
  FClipped = s.Clipped;
  FClip = s.Clip;
  // The restored clip has not yet been given to Cairo.
  FClipApplied = false;
  return true;
}

void TCanvas::ApplyClip(cairo_t* cr) {
  // Removes the context's earlier clip, then builds the clip path from the device rectangles.
  cairo_reset_clip(cr);
  if (FClipped) {
    cairo_new_path(cr);
    for (const TRect& c : FClip) cairo_rectangle(cr, c.Left, c.Top, c.Width(), c.Height());
    // With an empty clip list the path gets a zero-size rectangle, so the clip leaves no area to
    // draw in.
    if (FClip.empty()) cairo_rectangle(cr, 0, 0, 0, 0);
    cairo_clip(cr);
  }
  FClipApplied = true;
}

cairo_t* TCanvas::Prepare() {
  // The backend is readied before its context is asked for. A null context means this backend
  // cannot draw now, and every caller then skips drawing.
  FBackend->BeforeDraw();
  cairo_t* cr = FBackend->Context();
  if (!cr) return nullptr;
  // Reapplied when the clip changed since it was last applied, or when the backend returns a
  // different context from the one that last received it.
  if (!FClipApplied || FClipContext != cr) ApplyClip(cr);
  FClipContext = cr;
  return cr;
}

// --- recording -------------------------------------------------------------------------------

void TCanvas::Record(TCanvasRecord Rec) {
  if (Recording()) FBackend->Record(std::move(Rec));
}

std::string TCanvas::PenState() {
  // Indexed by the pen style, giving strings such as "psDash,1,$000000FF" (style, width, colour).
  static const char* names[] = {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame"};
  return std::string(names[FPen->Style()]) + "," + std::to_string(FPen->Width()) + "," +
         Hex(static_cast<uint32_t>(FPen->Color()));
}

std::string TCanvas::BrushState(HBRUSH Brush) {
  // A null brush describes the canvas's TBrush object; otherwise the given GDI brush is described.
  if (!Brush) {
    if (FBrush->Bitmap()) {
      TBitmap* b = FBrush->Bitmap();
      std::string s = "pattern," + std::to_string(b->Width()) + "x" + std::to_string(b->Height());
      // Mono patterns also record the text and background colours, since those are the colours
      // their bits paint in.
      if (b->PixelFormat() == pf1bit) s += ",mono," + Hex(FTextColor) + "," + Hex(FBkColor);
      return s;
    }
    if (FBrush->Style() == bsClear) return "bsClear";
    return "bsSolid," + Hex(static_cast<uint32_t>(FBrush->Color()));
  }
  switch (Brush->Style) {
    case gbsNull: return "bsClear";
    case gbsSolid: return "bsSolid," + Hex(Brush->Color);
    case gbsPattern: {
      std::string s = "pattern," + std::to_string(Brush->Pattern->Width) + "x" + std::to_string(Brush->Pattern->Height);
      if (Brush->Pattern->Mono) s += ",mono," + Hex(FTextColor) + "," + Hex(FBkColor);
      return s;
    }
  }
  return "";
}

std::string TCanvas::FontState() {
  std::string st;
  if (FFont->Style().Contains(fsBold)) st += 'B';
  if (FFont->Style().Contains(fsItalic)) st += 'I';
  if (FFont->Style().Contains(fsUnderline)) st += 'U';
  if (FFont->Style().Contains(fsStrikeOut)) st += 'S';
  // Bold and italic give "BI"; a plain font gives "-".
  if (st.empty()) st = "-";
  std::string s = "\"" + FFont->Name() + "\"," + std::to_string(FFont->Size()) + "," +
                  std::to_string(FFont->Height()) + "," + st + "," + Hex(static_cast<uint32_t>(FFont->Color()));
  // The escapement comes from the selected font handle when there is one, otherwise from the
  // TFont.
  int esc = FSelFont ? FSelFont->LogFont.lfEscapement : FFont->Escapement();
  if (esc != 0) s += ",esc=" + std::to_string(esc);
  return s;
}

std::string TCanvas::BkState() const {
  return FBkMode == OPAQUE ? "bk=opaque," + Hex(FBkColor) : "bk=transparent";
}

// --- fills and lines -------------------------------------------------------------------------

void TCanvas::FillDeviceRect(cairo_t* cr, const TRect& R, HBRUSH Brush) {
  // A null or clear brush, or an empty rectangle, draws nothing.
  if (!Brush || Brush->Style == gbsNull || IsRectEmpty(R)) return;
  // A pattern brush with no pattern or a zero-size pattern is filled solid in the brush's Color.
  const bool solid =
      Brush->Style == gbsSolid || !Brush->Pattern || Brush->Pattern->Width == 0 || Brush->Pattern->Height == 0;
  if (TRasterTarget px = RasterOf(cr)) {
    if (solid) {
      FillRaster(*this, px, R, RasterPixel(Brush->Color));
      return;
    }
    // The pattern tiled from the brush origin, each pixel taken from its tile position.
    const TBrushPattern& p = *Brush->Pattern;
    const TPoint origin = FBackend->BrushOrigin();
    // A modulo that never goes negative, so tiles keep their phase left of or above the origin;
    // wrap(-3, 8) is 5.
    auto wrap = [](int V, int N) { return ((V % N) + N) % N; };
    // Each tile row laid out once across the part, then copied to the rows it falls on.
    static thread_local std::vector<uint32_t> rows;
    ForEachPart(px, R, ClipOf(*this), [&](const TRect& Part) {
      const int w = Part.Width();
      // One row per tile row, each already expanded to the width of the part.
      rows.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(p.Height));
      for (int ty = 0; ty < p.Height; ++ty) {
        uint32_t* out = rows.data() + static_cast<std::ptrdiff_t>(ty) * w;
        const std::size_t line = static_cast<std::size_t>(ty) * static_cast<std::size_t>(p.Width);
        // The first tile column is set by the part's distance from the brush origin; a part at x =
        // 5 with origin 0 and a tile 8 wide starts at column 5.
        for (int x = 0, tx = wrap(Part.Left - origin.X, p.Width); x < w; ++x) {
          const std::size_t i = line + static_cast<std::size_t>(tx);
          // In a mono pattern a set bit takes the background colour and a clear bit takes the text
          // colour.
          out[x] = RasterPixel(p.Mono ? (p.Bits[i] ? FBkColor : FTextColor) : p.Pixels[i]);
          if (++tx == p.Width) tx = 0;
        }
      }
      // Each device row copies the prepared row of its tile row, cycling through them from the row
      // the part's top falls on.
      for (int y = Part.Top, ty = wrap(Part.Top - origin.Y, p.Height); y < Part.Bottom; ++y) {
        CopyPixels(px.Row(y) + Part.Left, rows.data() + static_cast<std::ptrdiff_t>(ty) * w, w);
        if (++ty == p.Height) ty = 0;
      }
    });
    return;
  }
  if (solid) {
    SetSource(cr, Brush->Color);
    cairo_rectangle(cr, R.Left, R.Top, R.Width(), R.Height());
    cairo_fill(cr);
    return;
  }
  const TBrushPattern& p = *Brush->Pattern;
  // Off a raster, the tile is built as an RGB24 surface. It is flushed before its data is written
  // and marked dirty afterwards, as Cairo requires for direct access.
  cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_RGB24, p.Width, p.Height);
  cairo_surface_flush(tile);
  unsigned char* data = cairo_image_surface_get_data(tile);
  int stride = cairo_image_surface_get_stride(tile);
  for (int y = 0; y < p.Height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < p.Width; ++x) {
      std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(p.Width) + static_cast<std::size_t>(x);
      COLORREF c = p.Mono ? (p.Bits[i] ? FBkColor : FTextColor) : p.Pixels[i];
      row[x] = 0xFF000000u | (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | uint32_t(GetBValue(c));
    }
  }
  cairo_surface_mark_dirty(tile);
  cairo_pattern_t* pat = cairo_pattern_create_for_surface(tile);
  // Repeat extend tiles the surface, and the nearest filter keeps tile pixels sharp.
  cairo_pattern_set_extend(pat, CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(pat, CAIRO_FILTER_NEAREST);
  TPoint origin = FBackend->BrushOrigin();
  cairo_matrix_t phase;
  // The pattern matrix maps user space to pattern space, so translating by minus the origin puts
  // tile pixel (0,0) at the brush origin.
  cairo_matrix_init_translate(&phase, -origin.X, -origin.Y);
  cairo_pattern_set_matrix(pat, &phase);
  cairo_set_source(cr, pat);
  cairo_rectangle(cr, R.Left, R.Top, R.Width(), R.Height());
  cairo_fill(cr);
  cairo_pattern_destroy(pat);
  cairo_surface_destroy(tile);
}

// This path does not signal Changing or Changed; callers that draw through it do so around it.
void TCanvas::FillRectWith(const TRect& R, HBRUSH Brush) {
  if (cairo_t* cr = Prepare()) FillDeviceRect(cr, ToDevice(R), Brush);
}

void TCanvas::FrameRectWith(const TRect& R, HBRUSH Brush) {
  cairo_t* cr = Prepare();
  TRect d = ToDevice(R);
  if (!cr || IsRectEmpty(d)) return;
  // Four one-pixel bands on the edges of d, so d = (0,0,4,3) paints row 0, row 2, column 0 and
  // column 3.
  FillDeviceRect(cr, {d.Left, d.Top, d.Right, d.Top + 1}, Brush);
  FillDeviceRect(cr, {d.Left, d.Bottom - 1, d.Right, d.Bottom}, Brush);
  FillDeviceRect(cr, {d.Left, d.Top, d.Left + 1, d.Bottom}, Brush);
  FillDeviceRect(cr, {d.Right - 1, d.Top, d.Right, d.Bottom}, Brush);
}

// A line of the selected pen between device points A and B; the end pixel only with LastPixel.
void TCanvas::DrawPenLine(cairo_t* cr, TPoint A, TPoint B, bool LastPixel) {
  HPEN pen = FSelPen;
  if (!pen || pen->Style == PS_NULL) return;
  SetSource(cr, pen->Color);
  // Wide pens are stroked by Cairo at pixel centres (+0.5) with round caps. The dash style and
  // LastPixel do not apply here.
  if (pen->Width > 1) {
    cairo_set_line_width(cr, pen->Width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, A.X + 0.5, A.Y + 0.5);
    cairo_line_to(cr, B.X + 0.5, B.Y + 0.5);
    cairo_stroke(cr);
    return;
  }
  std::vector<int> dash = DashPattern(pen->Style);
  int dx = std::abs(B.X - A.X), dy = std::abs(B.Y - A.Y);
  int sx = A.X < B.X ? 1 : -1, sy = A.Y < B.Y ? 1 : -1;
  // The pixel count along the major axis, with the end pixel only when LastPixel is set;
  // (0,0)-(5,2) plots 5 pixels, or 6 with LastPixel.
  int steps = std::max(dx, dy) + (LastPixel ? 1 : 0);
  // A solid horizontal or vertical line is a single rectangle; a zero-length line without
  // LastPixel has no pixels to draw.
  if (dash.empty() && (dx == 0 || dy == 0)) {
    if (steps <= 0) return;
    int x0 = A.X, y0 = A.Y;
    // The last pixel is steps - 1 along the moving axis; A (2,4) to B (7,4) gives steps 5, x1 = 6
    // and the rectangle (2,4,7,5).
    int x1 = dy == 0 ? A.X + sx * (steps - 1) : A.X;
    int y1 = dx == 0 ? A.Y + sy * (steps - 1) : A.Y;
    if (dx == 0 && dy == 0) x1 = x0, y1 = y0;
    const TRect line{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1};
    if (TRasterTarget px = RasterOf(cr)) {
      FillRaster(*this, px, line, RasterPixel(pen->Color));
      return;
    }
    // This fill uses the pen colour set as the source above.
    cairo_rectangle(cr, line.Left, line.Top, line.Width(), line.Height());
    cairo_fill(cr);
    return;
  }
  // Bresenham, one pixel per step along the major axis.
  int err = (dx > dy ? dx : -dy) / 2;
  int x = A.X, y = A.Y;
  int period = 0;
  // The period is the summed dash lengths, and it is 0 for a solid pen, which leaves every step
  // on.
  for (int d : dash) period += d;
  for (int i = 0; i < steps; ++i) {
    bool on = true;
    if (period > 0) {
      // Finds which dash segment the step falls in: even segments draw and odd ones skip. With
      // PS_DOT {3,3}, steps 0-2 draw and steps 3-5 skip.
      int pos = i % period, acc = 0;
      for (std::size_t k = 0; k < dash.size(); ++k) {
        acc += dash[k];
        if (pos < acc) {
          on = k % 2 == 0;
          break;
        }
      }
    }
    // The pixels drawn are gathered into one path and filled once after the loop.
    if (on) cairo_rectangle(cr, x, y, 1, 1);
    int e2 = err;
    if (e2 > -dx) {
      err -= dy;
      x += sx;
    }
    if (e2 < dy) {
      err += dx;
      y += sy;
    }
  }
  cairo_fill(cr);
}

// Needs at least three points, that is six values. The path is closed back to the first point and
// filled with the context's current fill rule.
void TCanvas::FillPolygonDevice(cairo_t* cr, const std::vector<double>& XY, COLORREF Color) {
  if (XY.size() < 6) return;
  SetSource(cr, Color);
  cairo_move_to(cr, XY[0], XY[1]);
  for (std::size_t i = 2; i + 1 < XY.size(); i += 2) cairo_line_to(cr, XY[i], XY[i + 1]);
  cairo_close_path(cr);
  cairo_fill(cr);
}

// Only moves the pen position and draws nothing, so Changed is not signalled.
void TCanvas::MoveTo(int X, int Y) {
  Changing();
  if (Recording()) Record({"MoveTo", {X, Y}});
  FPenPos = {X, Y};
}

void TCanvas::LineTo(int X, int Y) {
  Changing();
  RequiredState({csPenValid});
  if (Recording())
    Record({"LineTo", {X, Y}, "", 0, PenState(), "", "", "from=" + std::to_string(FPenPos.X) + "," + std::to_string(FPenPos.Y)});
  TRecordScope scope(this);
  // The end pixel is left out, as LastPixel is false, and the pen position then moves to (X, Y).
  if (cairo_t* cr = Prepare()) DrawPenLine(cr, ToDevice(FPenPos), ToDevice(TPoint{X, Y}), false);
  FPenPos = {X, Y};
  Changed();
}

void TCanvas::Polyline(const std::vector<TPoint>& Points) {
  Changing();
  RequiredState({csPenValid});
  // The call is recorded even when there are too few points to draw.
  if (Recording()) {
    TCanvasRecord r{"Polyline"};
    for (const TPoint& p : Points) r.Args.insert(r.Args.end(), {p.X, p.Y});
    r.Pen = PenState();
    Record(std::move(r));
  }
  if (Points.size() < 2) return;
  if (cairo_t* cr = Prepare()) {
    // A wide pen strokes the whole line as one path with round joins and caps, so the segments
    // meet without gaps.
    if (FSelPen && FSelPen->Width > 1 && FSelPen->Style != PS_NULL) {
      SetSource(cr, FSelPen->Color);
      cairo_set_line_width(cr, FSelPen->Width);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      for (std::size_t i = 0; i < Points.size(); ++i) {
        TPoint d = ToDevice(Points[i]);
        if (i == 0)
          cairo_move_to(cr, d.X + 0.5, d.Y + 0.5);
        else
          cairo_line_to(cr, d.X + 0.5, d.Y + 0.5);
      }
      cairo_stroke(cr);
    } else {
      // Thin pens draw segment by segment, each without its end pixel; a shared vertex is drawn by
      // the next segment, and the final point stays undrawn.
      for (std::size_t i = 1; i < Points.size(); ++i)
        DrawPenLine(cr, ToDevice(Points[i - 1]), ToDevice(Points[i]), false);
    }
  }
  Changed();
}

void TCanvas::Polygon(const std::vector<TPoint>& Points) {
  Changing();
  RequiredState({csPenValid, csBrushValid});
  if (Recording()) {
    TCanvasRecord r{"Polygon"};
    for (const TPoint& p : Points) r.Args.insert(r.Args.end(), {p.X, p.Y});
    r.Pen = PenState();
    r.Brush = BrushState(nullptr);
    Record(std::move(r));
  }
  if (Points.size() < 2) return;
  TRecordScope scope(this);
  if (cairo_t* cr = Prepare()) {
    if (FSelBrush && FSelBrush->Style != gbsNull) {
      std::vector<double> xy;
      // Points are offset to pixel centres before Cairo fills them.
      for (const TPoint& p : Points) {
        TPoint d = ToDevice(p);
        xy.push_back(d.X + 0.5);
        xy.push_back(d.Y + 0.5);
      }
      FillPolygonDevice(cr, xy, FSelBrush->Color);
    }
    // The outline closes back to the first point after the fill, so the pen draws over the edge of
    // the fill.
    for (std::size_t i = 0; i < Points.size(); ++i)
      DrawPenLine(cr, ToDevice(Points[i]), ToDevice(Points[(i + 1) % Points.size()]), false);
  }
  Changed();
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  Changing();
  RequiredState({csPenValid, csBrushValid});
  if (Recording()) Record({"Rectangle", {X1, Y1, X2, Y2}, "", 0, PenState(), BrushState(nullptr)});
  cairo_t* cr = Prepare();
  if (!cr) return;
  // Normalised so the corners can be given in either order.
  TRect r = ToDevice(TRect{std::min(X1, X2), std::min(Y1, Y2), std::max(X1, X2), std::max(Y1, Y2)});
  HPEN pen = FSelPen;
  // Without a pen the fill stops one pixel short on the right and bottom edges.
  if (!pen || pen->Style == PS_NULL) {
    FillDeviceRect(cr, {r.Left, r.Top, r.Right - 1, r.Bottom - 1}, FSelBrush);
    Changed();
    return;
  }
  int w = std::max(1, pen->Width);
  TRect outer = r;
  // A pen centred on the edge grows outward by w/2 on the left and top and by (w-1)/2 on the right
  // and bottom. With w = 3 and r = (10,10,20,20), outer is (9,9,21,21) and inner (12,12,18,18).
  // PS_INSIDEFRAME keeps the whole pen inside r.
  if (pen->Style != PS_INSIDEFRAME) outer = {r.Left - w / 2, r.Top - w / 2, r.Right + (w - 1) / 2, r.Bottom + (w - 1) / 2};
  TRect inner{outer.Left + w, outer.Top + w, outer.Right - w, outer.Bottom - w};
  // A one-pixel solid frame with a clear or solid brush can be written in a single pass over the
  // raster when FrameOnePixel accepts the rectangle.
  if (w == 1 && (pen->Style == PS_SOLID || pen->Style == PS_INSIDEFRAME) &&
      (!FSelBrush || FSelBrush->Style == gbsNull || FSelBrush->Style == gbsSolid)) {
    if (TRasterTarget px = RasterOf(cr)) {
      const bool fill = FSelBrush && FSelBrush->Style == gbsSolid;
      if (FrameOnePixel(*this, px, outer, RasterPixel(pen->Color), fill,
                        fill ? RasterPixel(FSelBrush->Color) : 0)) {
        Changed();
        return;
      }
    }
  }
  // The inside is filled first, and the outline is drawn around it.
  FillDeviceRect(cr, inner, FSelBrush);
  // Thin dashed frames run along outer's edge pixels; each side leaves out its end pixel, so every
  // corner is drawn once.
  if (w == 1 && pen->Style != PS_SOLID && pen->Style != PS_INSIDEFRAME) {
    TPoint a{outer.Left, outer.Top}, b{outer.Right - 1, outer.Top}, c{outer.Right - 1, outer.Bottom - 1},
        d{outer.Left, outer.Bottom - 1};
    DrawPenLine(cr, a, b, false);
    DrawPenLine(cr, b, c, false);
    DrawPenLine(cr, c, d, false);
    DrawPenLine(cr, d, a, false);
  } else if (TRasterTarget px = RasterOf(cr); px && !IsRectEmpty(outer)) {
    // The ring between the outer and the inner rectangle, as four bands.
    const uint32_t pixel = RasterPixel(pen->Color);
    // An empty inner rectangle means the pen covers the whole outer area.
    if (IsRectEmpty(inner)) {
      FillRaster(*this, px, outer, pixel);
    } else {
      FillRaster(*this, px, {outer.Left, outer.Top, outer.Right, inner.Top}, pixel);
      FillRaster(*this, px, {outer.Left, inner.Bottom, outer.Right, outer.Bottom}, pixel);
      FillRaster(*this, px, {outer.Left, inner.Top, inner.Left, inner.Bottom}, pixel);
      FillRaster(*this, px, {inner.Right, inner.Top, outer.Right, inner.Bottom}, pixel);
    }
  } else if (!IsRectEmpty(outer)) {
    SetSource(cr, pen->Color);
    cairo_rectangle(cr, outer.Left, outer.Top, outer.Width(), outer.Height());
    if (!IsRectEmpty(inner)) {
      // The negative width runs the inner rectangle the other way round, so under the winding fill
      // rule it cuts a hole and only the ring is filled.
      cairo_rectangle(cr, inner.Right, inner.Top, -inner.Width(), inner.Height());
    }
    cairo_fill(cr);
  }
  Changed();
}

void TCanvas::FillRect(const TRect& R) {
  Changing();
  RequiredState({csBrushValid});
  if (Recording()) Record({"FillRect", {R.Left, R.Top, R.Right, R.Bottom}, "", 0, "", BrushState(nullptr)});
  // Unlike Rectangle without a pen, all of R is filled.
  if (cairo_t* cr = Prepare()) FillDeviceRect(cr, ToDevice(R), FSelBrush);
  Changed();
}

void TCanvas::FrameRect(const TRect& R) {
  Changing();
  RequiredState({csBrushValid});
  if (Recording()) Record({"FrameRect", {R.Left, R.Top, R.Right, R.Bottom}, "", 0, "", BrushState(nullptr)});
  FrameRectWith(R, FSelBrush);
  Changed();
}

// --- text ------------------------------------------------------------------------------------

TFontMetrics TCanvas::FontMetrics() {
  RequiredState({csFontValid});
  const LOGFONTA& lf = FSelFont->LogFont;
  // The fixed engine derives its metrics from the LOGFONT alone; otherwise the Pango font cache
  // supplies them for the selected font.
  if (FTextEngine == teFixed) return FixedMetrics(lf);
  return Pango().Font(FSelFont).Metrics;
}

int TCanvas::MeasureText(const std::string& Text, bool Candidate) {
  RequiredState({csFontValid});
  const LOGFONTA& lf = FSelFont->LogFont;
  // With the fixed engine, width is the average character width times the number of UTF-8
  // characters; a width of 7 and a five-character string give 35.
  if (FTextEngine == teFixed) return FixedMetrics(lf).AveCharWidth * static_cast<int>(Utf8Length(Text));
  return Pango().Width(FSelFont, Text, Candidate);
}

int TCanvas::TextWidth(const std::string& Text) { return MeasureText(Text); }
// The text is ignored: the height is the font's line height.
int TCanvas::TextHeight(const std::string& Text) { return FontMetrics().Height; }
TSize TCanvas::TextExtent(const std::string& Text) { return {MeasureText(Text), FontMetrics().Height}; }

int TCanvas::DrawTextLine(int X, int Y, const std::string& Text, UINT Align, const TRect* Clip, bool Opaque,
                          int KnownWidth) {
  RequiredState({csFontValid});
  TFontMetrics m = FontMetrics();
  // A negative KnownWidth means the text is measured here. The width is returned even when nothing
  // is drawn.
  int w = KnownWidth >= 0 ? KnownWidth : MeasureText(Text);
  cairo_t* cr = Prepare();
  if (!cr) return w;
  const LOGFONTA& lf = FSelFont->LogFont;
  double dx = 0, dy = 0;
  UINT h = Align & (TA_CENTER | TA_RIGHT);
  // Centred text moves left by half its width, rounded toward zero (width 15 moves 7);
  // right-aligned text moves by its full width.
  if (h == TA_CENTER) dx = -(w / 2);
  else if (h == TA_RIGHT) dx = -w;
  UINT v = Align & TA_BASELINE;
  // Baseline alignment raises the text by the ascent, so Y lies on the baseline; bottom alignment
  // raises it by the full height.
  if (v == TA_BASELINE) dy = -m.Ascent;
  else if (v == TA_BOTTOM) dy = -m.Height;
  TPoint ref = ToDevice(TPoint{X, Y});
  // Transparent lines from the word cache on a raster: the glyphs straight into its pixels,
  // within the clip and Clip.
  TRasterTarget px;
  // This path applies only to the word-cache engine, non-empty text with no opaque box to paint,
  // the OVER operator and a raster target.
  if (FTextEngine != teFixed && !Text.empty() && !(Opaque && w > 0) &&
      cairo_get_operator(cr) == CAIRO_OPERATOR_OVER && (px = RasterOf(cr))) {
    static thread_local std::vector<TRect> visible;
    visible.clear();
    TRect limit{0, 0, px.Width, px.Height};
    // Visible areas are the raster bounds cut by Clip in device terms and then by each canvas clip
    // rectangle; when Clip misses the raster, none remain.
    if (!Clip || IntersectRect(limit, limit, ToDevice(*Clip))) {
      if (!HasClip()) {
        visible.push_back(limit);
      } else {
        for (const TRect& c : ClipRects())
          if (TRect r; IntersectRect(r, limit, c)) visible.push_back(r);
      }
    }
    if (visible.empty()) return w;  // Cairo would change no pixel either
    const TGlyphTarget target{px, visible, RasterPixel(FTextColor)};
    // When DrawRasterWords returns false, drawing falls through to the Cairo path below.
    if (Pango().DrawRasterWords(target, FSelFont, Text, dx, dy + m.Ascent, ref)) return w;
  }
  // Saved and restored so that Clip, the translation and the rotation leave the context as they
  // found it.
  cairo_save(cr);
  if (Clip) {
    TRect c = ToDevice(*Clip);
    cairo_rectangle(cr, c.Left, c.Top, std::max(0, c.Width()), std::max(0, c.Height()));
    cairo_clip(cr);
  }
  cairo_translate(cr, ref.X, ref.Y);
  // Escapement is in tenths of a degree counterclockwise, and Cairo's y axis points down, hence
  // the negative angle; 900 becomes -π/2 and the text runs upward.
  if (lf.lfEscapement != 0) cairo_rotate(cr, -lf.lfEscapement * M_PI / 1800.0);
  // The opaque box sits at the aligned position inside the rotated frame, so it turns with the
  // text.
  if (Opaque && w > 0) {
    SetSource(cr, FBkColor);
    cairo_rectangle(cr, dx, dy, w, m.Height);
    cairo_fill(cr);
  }
  SetSource(cr, FTextColor);
  // The fixed engine draws each printable character as a block from the internal leading down to
  // the baseline, inset one pixel on each side when the cell is at least 3 wide. Spaces and
  // control characters leave a gap but still advance.
  if (FTextEngine == teFixed) {
    int cw = m.AveCharWidth;
    int x = 0;
    int inset = cw >= 3 ? 1 : 0;
    for (const std::string& ch : Utf8Chars(Text)) {
      if (ch != " " && static_cast<unsigned char>(ch[0]) >= 0x20)
        cairo_rectangle(cr, dx + x + inset, dy + m.InternalLeading, cw - 2 * inset, m.Ascent - m.InternalLeading);
      x += cw;
    }
    cairo_fill(cr);
    if (lf.lfUnderline && w > 0) {
      // The underline starts one pixel below the baseline and is Height / 13 thick, at least 1.
      cairo_rectangle(cr, dx, dy + m.Ascent + 1, w, std::max(1, m.Height / 13));
      cairo_fill(cr);
    }
  } else if (!Text.empty()) {
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    Pango().Draw(cr, FSelFont, Text, dx, dy + m.Ascent);
  }
  cairo_restore(cr);
  return w;
}

void TCanvas::TextOut(int X, int Y, const std::string& Text) {
  Changing();
  RequiredState({csFontValid, csBrushValid});
  if (Recording()) Record({"TextOut", {X, Y}, Text, 0, "", "", FontState(), BkState()});
  int w = DrawTextLine(X, Y, Text, FTextAlign, nullptr, FBkMode == OPAQUE);
  // The pen moves to X plus the text width, whatever the alignment.
  FPenPos = {X + w, Y};
  Changed();
}

void TCanvas::TextRect(const TRect& R, int X, int Y, const std::string& Text) {
  Changing();
  RequiredState({csFontValid, csBrushValid});
  if (Recording()) Record({"TextRect", {R.Left, R.Top, R.Right, R.Bottom, X, Y}, Text, 0, "", "", FontState(), BkState()});
  TRecordScope scope(this);
  // An opaque background fills all of R, not only the text box, and the text is then drawn
  // transparent, clipped to R.
  if (FBkMode == OPAQUE) {
    TGdiBrush bk;
    bk.Color = FBkColor;
    FillRectWith(R, &bk);
  }
  DrawTextLine(X, Y, Text, FTextAlign, &R, false);
  Changed();
}

// --- images ----------------------------------------------------------------------------------

namespace {

// A source stretched along one axis only whose rows (stretched taller) or columns (stretched
// wider) within Src are all alike draws the same pixels as those rows or columns repeated to
// the destination size and drawn unstretched, which is far cheaper to composite. Returns that
// repeated copy (the caller's), or nullptr when the source has to be stretched.
cairo_surface_t* Unstretched(cairo_surface_t* Source, const TRect& Src, int DW, int DH) {
  // The stretched size must not exceed ExactStretch along the stretched axis.
  const bool wider = DW != Src.Width() && DH == Src.Height() && DW <= ExactStretch;
  const bool taller = DH != Src.Height() && DW == Src.Width() && DH <= ExactStretch;
  if (!wider && !taller) return nullptr;
  // Only image surfaces in 32-bit formats can be read pixel by pixel here, and Src has to lie
  // within the surface.
  if (cairo_surface_get_type(Source) != CAIRO_SURFACE_TYPE_IMAGE) return nullptr;
  const cairo_format_t format = cairo_image_surface_get_format(Source);
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return nullptr;
  if (Src.Left < 0 || Src.Top < 0 || Src.Right > cairo_image_surface_get_width(Source) ||
      Src.Bottom > cairo_image_surface_get_height(Source))
    return nullptr;
  // Flushed so that pending drawing to the source shows in its data.
  cairo_surface_flush(Source);
  const unsigned char* data = cairo_image_surface_get_data(Source);
  const int stride = cairo_image_surface_get_stride(Source);
  auto row = [data, stride, &Src](int Y) {
    return reinterpret_cast<const uint32_t*>(data + static_cast<std::ptrdiff_t>(Src.Top + Y) * stride) + Src.Left;
  };
  const int w = Src.Width(), h = Src.Height();
  for (int y = 0; y < h; ++y) {
    const uint32_t* r = row(y);
    // Stretching wider needs each row to be a single colour, though rows may differ. Stretching
    // taller needs every row to equal row 0. For example, rows AAAA and BBBB going to 10x2 become
    // ten A's and ten B's.
    if (wider ? std::find_if(r, r + w, [r](uint32_t P) { return P != r[0]; }) != r + w
              : !std::equal(r, r + w, row(0)))
      return nullptr;
  }
  // The copy lives in one buffer kept for the next call: it is only read while it is painted.
  static thread_local std::vector<uint32_t> pixels;
  const std::size_t size = static_cast<std::size_t>(DW) * static_cast<std::size_t>(DH);
  if (pixels.size() < size) pixels.resize(size);  // never shrunk: growing again would clear it
  for (int y = 0; y < DH; ++y) {
    uint32_t* o = pixels.data() + static_cast<std::ptrdiff_t>(y) * DW;
    if (wider)
      std::fill_n(o, DW, row(y)[0]);
    else
      std::copy_n(row(0), DW, o);
  }
  // The surface reads the buffer in place, so it must be destroyed before the next call reuses the
  // buffer, as DrawSurface does when it leaves its scope.
  return cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()), format, DW, DH,
                                             DW * 4);
}

}  // namespace

void TCanvas::DrawSurface(const TRect& Dest, cairo_surface_t* Source, const TRect& SourceRect, TImageMode Mode,
                          int ConstAlpha) {
  // A null source or an empty rectangle draws nothing.
  if (!Source || Dest.Width() <= 0 || Dest.Height() <= 0 || SourceRect.Width() <= 0 || SourceRect.Height() <= 0)
    return;
  cairo_t* cr = Prepare();
  if (!cr) return;
  TRect d = ToDevice(Dest);
  // At full opacity in alpha mode BlendStraight is tried first, and its success ends the call.
  if (Mode == imAlpha && ConstAlpha >= 255 && BlendStraight(RasterOf(cr), d, ClipOf(*this), Source, SourceRect)) return;
  TRect src = SourceRect;
  cairo_surface_t* flat = nullptr;
  // Only on raster targets: a vector target keeps the image as it was given.
  if ((Mode == imOpaque || ConstAlpha >= 255) && cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_IMAGE)
    flat = Unstretched(Source, SourceRect, d.Width(), d.Height());
  // Releases the repeated copy on every way out of the method.
  auto release = ScopeExit([flat] {
    if (flat) cairo_surface_destroy(flat);
  });
  if (flat) {
    Source = flat;
    // The copy already has the destination size, so the scale below becomes 1:1.
    src = {0, 0, d.Width(), d.Height()};
  }
  cairo_save(cr);
  cairo_rectangle(cr, d.Left, d.Top, d.Width(), d.Height());
  cairo_clip(cr);
  cairo_translate(cr, d.Left, d.Top);
  // Maps the source rectangle onto the destination; a 10x10 source drawn to 20x30 scales by 2 and
  // 3.
  cairo_scale(cr, double(d.Width()) / src.Width(), double(d.Height()) / src.Height());
  cairo_set_source_surface(cr, Source, -src.Left, -src.Top);
  // Nearest filtering replicates pixels without smoothing, and no extend leaves everything outside
  // the source transparent.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_NONE);
  if (Mode == imOpaque) {
    // SOURCE replaces the destination pixels, alpha included, within d and the canvas clip.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
  } else {
    // Alpha is clamped to 0..255 and scaled to 0..1, so 128 paints at about 0.502.
    cairo_paint_with_alpha(cr, std::clamp(ConstAlpha, 0, 255) / 255.0);
  }
  cairo_restore(cr);
}

void TCanvas::Draw(int X, int Y, TGraphic* Graphic) {
  // A null or empty graphic returns before Changing, so nothing is signalled or recorded.
  if (!Graphic || Graphic->Empty()) return;
  Changing();
  if (Recording())
    Record({"Draw", {X, Y}, "", 0, "", "", "", "src=" + std::to_string(Graphic->Width()) + "x" + std::to_string(Graphic->Height())});
  TRecordScope scope(this);
  // The graphic is drawn at its own size with its top-left corner at (X, Y).
  Graphic->DrawOn(this, Bounds(X, Y, Graphic->Width(), Graphic->Height()));
  Changed();
}

void TCanvas::StretchDraw(const TRect& R, TGraphic* Graphic) {
  if (!Graphic || Graphic->Empty()) return;
  Changing();
  if (Recording())
    Record({"StretchDraw", {R.Left, R.Top, R.Right, R.Bottom}, "", 0, "", "", "",
            "src=" + std::to_string(Graphic->Width()) + "x" + std::to_string(Graphic->Height())});
  TRecordScope scope(this);
  Graphic->DrawOn(this, R);
  Changed();
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas* Source, const TRect& SourceRect) {
  Changing();
  if (Recording()) Record({"CopyRect", {Dest.Left, Dest.Top, Dest.Right, Dest.Bottom, SourceRect.Left, SourceRect.Top,
                       SourceRect.Right, SourceRect.Bottom}});
  // A null source is still recorded, but the call returns without Changed.
  if (!Source) return;
  // The source backend is readied and its surface flushed, so its pending drawing is copied. The
  // source rectangle goes through the source canvas's own origin.
  Source->FBackend->BeforeDraw();
  cairo_surface_t* s = Source->FBackend->ImageSurface();
  if (!s) return;
  cairo_surface_flush(s);
  DrawSurface(Dest, s, Source->ToDevice(SourceRect), imOpaque);
  Changed();
}

TColor TCanvas::Pixels(int X, int Y) {
  // Reads the surface directly, without Prepare, so the clip does not apply.
  FBackend->BeforeDraw();
  cairo_surface_t* s = FBackend->ImageSurface();
  TPoint d = ToDevice(TPoint{X, Y});
  // Returns CLR_INVALID when there is no image surface or the point falls outside it.
  if (!s || d.X < 0 || d.Y < 0 || d.X >= cairo_image_surface_get_width(s) || d.Y >= cairo_image_surface_get_height(s))
    return static_cast<TColor>(CLR_INVALID);
  cairo_surface_flush(s);
  uint32_t p = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) +
                                           static_cast<std::ptrdiff_t>(d.Y) * cairo_image_surface_get_stride(s))[d.X];
  // The alpha byte is dropped; the red, green and blue bytes are read from 0x00RRGGBB and put back
  // into a colour.
  return static_cast<TColor>(RGB(static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                                 static_cast<int>(p & 0xFF)));
}

void TCanvas::SetPixels(int X, int Y, TColor Value) {
  Changing();
  COLORREF c = ColorToRGB(Value);
  if (Recording()) Record({"SetPixel", {X, Y}, "", c});
  // A one-pixel rectangle at the device point, limited by the clip that Prepare applied.
  if (cairo_t* cr = Prepare()) {
    TPoint d = ToDevice(TPoint{X, Y});
    SetSource(cr, c);
    cairo_rectangle(cr, d.X, d.Y, 1, 1);
    cairo_fill(cr);
  }
  Changed();
}

void TCanvas::GradientRect(const TRect& R, COLORREF From, COLORREF To, bool Horizontal) {
  // n is the number of gradient steps along the chosen direction.
  int n = Horizontal ? R.Width() : R.Height();
  if (n <= 0 || R.Width() <= 0 || R.Height() <= 0) return;
  cairo_t* cr = Prepare();
  if (!cr) return;
  // Kept per thread and reused by each call.
  static thread_local std::vector<uint32_t> ramp;
  if (TRasterTarget px = RasterOf(cr)) {
    // Straight into the raster: a column (or row) of the gradient is one colour. Top to bottom,
    // each row's colour is stepped to as the rows are filled.
    const TRect d = ToDevice(R);
    if (!Horizontal) {
      ForEachPart(px, d, ClipOf(*this), [&](const TRect& Part) {
        // Steps restart for each part and advance from d.Top to Part.Top, so a part five rows down
        // skips five steps and gets the colours it would have if the whole rectangle were filled.
        TGradientSteps steps(From, To, n);
        for (int y = d.Top; y < Part.Top; ++y) steps.Next();
        for (int y = Part.Top; y < Part.Bottom; ++y)
          FillPixels(px.Row(y) + Part.Left, Part.Width(), steps.Next());
      });
      return;
    }
    GradientRamp(From, To, n, ramp);
    ForEachPart(px, d, ClipOf(*this), [&](const TRect& Part) {
      for (int y = Part.Top; y < Part.Bottom; ++y)
        CopyPixels(px.Row(y) + Part.Left, ramp.data() + (Part.Left - d.Left), Part.Width());
    });
    return;
  }
  GradientRamp(From, To, n, ramp);
  // Off a raster, the gradient becomes a one-pixel strip that DrawSurface stretches over R.
  // Nearest filtering turns each strip pixel into a band.
  cairo_surface_t* strip =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, Horizontal ? n : 1, Horizontal ? 1 : n);
  cairo_surface_flush(strip);
  unsigned char* data = cairo_image_surface_get_data(strip);
  int stride = cairo_image_surface_get_stride(strip);
  for (int i = 0; i < n; ++i) {
    const uint32_t px = ramp[static_cast<std::size_t>(i)];
    if (Horizontal)
      reinterpret_cast<uint32_t*>(data)[i] = px;
    else
      *reinterpret_cast<uint32_t*>(data + static_cast<std::ptrdiff_t>(i) * stride) = px;
  }
  cairo_surface_mark_dirty(strip);
  DrawSurface(R, strip, {0, 0, Horizontal ? n : 1, Horizontal ? 1 : n}, imOpaque);
  cairo_surface_destroy(strip);
}

}  // namespace vcl
