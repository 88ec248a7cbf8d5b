/*
 * Provides the platform's system colour table and colour names, the font, pen and brush tools,
 * bitmaps and a registry of bitmap resources per module. The current colour table starts as a copy
 * of the classic one. It can be replaced as a whole, and ColorToRGB reads it when it turns a
 * system colour into RGB. Each tool builds its handle from its fields on first request and drops
 * it on any change that affects the handle, so a handle always shows the state at the time it was
 * built. A bitmap keeps its pixels in a Cairo ARGB32 surface plus a byte buffer laid out in its
 * pixel format. Two stale flags mark which copy is behind, and SyncSurface or SyncDib copies the
 * other one over before that copy is read.
 */
#include "graphics/Graphics.h"

#include "classes/TypInfo.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace vcl {

namespace graphicsconsts {
// Messages for the exceptions thrown below; SResNotFound is formatted with the resource name as
// its one argument.
const TResourceString SResNotFound{"SResNotFound", "Resource %s not found"};
const TResourceString SInvalidImage{"SInvalidImage", "Invalid image"};
const TResourceString SInvalidPixelFormat{"SInvalidPixelFormat", "Invalid pixel format"};
const TResourceString SScanLine{"SScanLine", "Scan line index out of range"};
}  // namespace graphicsconsts

// ---------------------------------------------------------------------------------------------
// Colours

namespace {

// Holds SysColorCount entries, and any index not listed here stays 0.
TSysColorTable MakeClassic() {
  TSysColorTable t(SysColorCount, 0);
  t[COLOR_SCROLLBAR] = RGB(192, 192, 192);
  t[COLOR_BACKGROUND] = RGB(0, 128, 128);
  t[COLOR_ACTIVECAPTION] = RGB(0, 0, 128);
  t[COLOR_INACTIVECAPTION] = RGB(128, 128, 128);
  t[COLOR_MENU] = RGB(192, 192, 192);
  t[COLOR_WINDOW] = RGB(255, 255, 255);
  t[COLOR_WINDOWFRAME] = RGB(0, 0, 0);
  t[COLOR_MENUTEXT] = RGB(0, 0, 0);
  t[COLOR_WINDOWTEXT] = RGB(0, 0, 0);
  t[COLOR_CAPTIONTEXT] = RGB(255, 255, 255);
  t[COLOR_ACTIVEBORDER] = RGB(192, 192, 192);
  t[COLOR_INACTIVEBORDER] = RGB(192, 192, 192);
  t[COLOR_APPWORKSPACE] = RGB(128, 128, 128);
  t[COLOR_HIGHLIGHT] = RGB(0, 0, 128);
  t[COLOR_HIGHLIGHTTEXT] = RGB(255, 255, 255);
  t[COLOR_BTNFACE] = RGB(192, 192, 192);
  t[COLOR_BTNSHADOW] = RGB(128, 128, 128);
  t[COLOR_GRAYTEXT] = RGB(128, 128, 128);
  t[COLOR_BTNTEXT] = RGB(0, 0, 0);
  t[COLOR_INACTIVECAPTIONTEXT] = RGB(192, 192, 192);
  t[COLOR_BTNHIGHLIGHT] = RGB(255, 255, 255);
  t[COLOR_3DDKSHADOW] = RGB(0, 0, 0);
  t[COLOR_3DLIGHT] = RGB(223, 223, 223);
  t[COLOR_INFOTEXT] = RGB(0, 0, 0);
  t[COLOR_INFOBK] = RGB(255, 255, 225);
  t[COLOR_HOTLIGHT] = RGB(0, 0, 255);
  t[COLOR_GRADIENTACTIVECAPTION] = RGB(16, 132, 208);
  t[COLOR_GRADIENTINACTIVECAPTION] = RGB(181, 181, 181);
  t[COLOR_MENUHILIGHT] = RGB(0, 0, 128);
  t[COLOR_MENUBAR] = RGB(192, 192, 192);
  return t;
}

// The table that GetSysColor reads. It is built from the classic table on the first call and only
// ever replaced as a whole by SetSysColorTable or ResetSysColorTable.
TSysColorTable& CurrentSysColors() {
  static TSysColorTable table = ClassicSysColors();
  return table;
}

struct TColorName {
  TColor Color;
  const char* Name;
};

// Searched linearly in both directions, so if two entries shared a value, ColorToIdent would give
// the earlier name.
const TColorName ColorNames[] = {
    {clBlack, "clBlack"}, {clMaroon, "clMaroon"}, {clGreen, "clGreen"}, {clOlive, "clOlive"},
    {clNavy, "clNavy"}, {clPurple, "clPurple"}, {clTeal, "clTeal"}, {clGray, "clGray"},
    {clSilver, "clSilver"}, {clRed, "clRed"}, {clLime, "clLime"}, {clYellow, "clYellow"},
    {clBlue, "clBlue"}, {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"}, {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"}, {clSkyBlue, "clSkyBlue"}, {clCream, "clCream"},
    {clMedGray, "clMedGray"}, {clNone, "clNone"}, {clDefault, "clDefault"},
    {clScrollBar, "clScrollBar"}, {clBackground, "clBackground"}, {clActiveCaption, "clActiveCaption"},
    {clInactiveCaption, "clInactiveCaption"}, {clMenu, "clMenu"}, {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"}, {clMenuText, "clMenuText"}, {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"}, {clActiveBorder, "clActiveBorder"},
    {clInactiveBorder, "clInactiveBorder"}, {clAppWorkSpace, "clAppWorkSpace"},
    {clHighlight, "clHighlight"}, {clHighlightText, "clHighlightText"}, {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"}, {clGrayText, "clGrayText"}, {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"}, {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"}, {cl3DLight, "cl3DLight"}, {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"}, {clHotLight, "clHotLight"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"}, {clMenuHighlight, "clMenuHighlight"},
    {clMenuBar, "clMenuBar"},
};

}  // namespace

// Built once on the first call and never changed afterwards; it is also the starting point for
// every table that SetSysColorTable installs.
const TSysColorTable& ClassicSysColors() {
  static const TSysColorTable classic = MakeClassic();
  return classic;
}

// Starts from the classic table, so a shorter Table changes only its own indexes: 5 entries
// replace indexes 0 to 4 and the rest stay classic. Entries beyond SysColorCount are ignored, and
// each value loses its high byte, so 0x120000FF is stored as 0x0000FF.
void SetSysColorTable(const TSysColorTable& Table) {
  TSysColorTable t = ClassicSysColors();
  for (std::size_t i = 0; i < Table.size() && i < t.size(); ++i) t[i] = Table[i] & 0xFFFFFF;
  CurrentSysColors() = t;
}

void ResetSysColorTable() { CurrentSysColors() = ClassicSysColors(); }

// An index outside the table gives 0 instead of throwing.
COLORREF GetSysColor(int Index) {
  const TSysColorTable& t = CurrentSysColors();
  if (Index < 0 || Index >= static_cast<int>(t.size())) return 0;
  return t[static_cast<std::size_t>(Index)];
}

// A high byte of 0xFF marks a system colour whose low byte is the table index: 0xFF000005 reads
// GetSysColor(5). This test comes first. The two markers then give 0, and any other value keeps
// its low three bytes.
COLORREF ColorToRGB(TColor Color) {
  uint32_t c = static_cast<uint32_t>(Color);
  if ((c & 0xFF000000u) == 0xFF000000u) return GetSysColor(static_cast<int>(c & 0xFF));
  if (Color == clNone || Color == clDefault) return 0;
  return c & 0xFFFFFF;
}

// Compares Color with each entry's value after promotion to 64 bits; false leaves Ident unchanged.
bool ColorToIdent(int64_t Color, std::string& Ident) {
  for (const TColorName& n : ColorNames)
    if (n.Color == Color) {
      Ident = n.Name;
      return true;
    }
  return false;
}

// Matches without regard to case, and the stored names include the "cl" prefix: "clred" gives
// clRed, while "red" gives false and leaves Color unchanged.
bool IdentToColor(const std::string& Ident, int64_t& Color) {
  for (const TColorName& n : ColorNames)
    if (SameText(Ident, n.Name)) {
      Color = n.Color;
      return true;
    }
  return false;
}

// A colour without a name becomes "$" plus eight hex digits of its unsigned value, so 0x00102030
// gives "$00102030".
std::string ColorToString(TColor Color) {
  std::string ident;
  return ColorToIdent(Color, ident) ? ident : "$" + IntToHex(static_cast<uint32_t>(Color), 8);
}

namespace {
// Form files and the inspector name colours through the type information of TColor.
const bool ColorNamesRegistered = [] {
  // Runs once during static initialisation. It registers the conversion in both directions and a
  // callback that lists every name in ColorNames.
  RegisterIntegerConsts(ColorTypeInfo(), IdentToColor, ColorToIdent, [](const TGetStrProc& Proc) {
    for (const TColorName& n : ColorNames) Proc(n.Name);
  });
  return true;
}();
}  // namespace

// ---------------------------------------------------------------------------------------------
// Tools

void TGraphicsObject::Changed() {
  // Does nothing when no handler is set.
  if (OnChange) OnChange(this);
}

// With 96 pixels per inch, the height of -11 gives a Size of 8, because -MulDiv(-11, 72, 96)
// rounds -8.25 to -8 and negates it.
void TFont::Create() {
  FName = "MS Sans Serif";
  FHeight = -11;
  FColor = clWindowText;
  FCharset = DEFAULT_CHARSET;
}

// The font owns its handle, so the handle is deleted here and the pointer is cleared before the
// base class runs.
void TFont::Destroy() noexcept {
  delete FHandle;
  FHandle = nullptr;
  TGraphicsObject::Destroy();
}

// Drops the cached handle so that the next Handle() call rebuilds it from the current fields, then
// notifies the listener.
void TFont::Changed() {
  delete FHandle;
  FHandle = nullptr;
  TGraphicsObject::Changed();
}

// When the pixels per inch differ, the height is recomputed from the source's point size so the
// text keeps that size. A source of height -16 at 96 is size 12, which becomes -MulDiv(12, 120,
// 72) = -20 at 120. Assigning a font to itself returns without notifying.
void TFont::Assign(TPersistent* Source) {
  if (auto* f = dynamic_cast<TFont*>(Source)) {
    if (f == this) return;
    FName = f->FName;
    FHeight = FPixelsPerInch != f->FPixelsPerInch ? -MulDiv(f->Size(), FPixelsPerInch, 72) : f->FHeight;
    FStyle = f->FStyle;
    FColor = f->FColor;
    FCharset = f->FCharset;
    FPitch = f->FPitch;
    FEscapement = f->FEscapement;
    FOrientation = f->FOrientation;
    Changed();
    return;
  }
  TGraphicsObject::Assign(Source);
}

// An empty name is ignored, so this setter never leaves the name empty.
void TFont::SetName(const std::string& Value) {
  if (Value.empty() || Value == FName) return;
  FName = Value;
  Changed();
}

// A negative height gives a positive size; the sign flips through MulDiv.
int TFont::Size() const { return -MulDiv(FHeight, 72, FPixelsPerInch); }

// Size 10 at 96 pixels per inch sets the height to -MulDiv(10, 96, 72) = -13, since 13.33 rounds
// to 13.
void TFont::SetSize(int Value) { SetHeight(-MulDiv(Value, FPixelsPerInch, 72)); }

void TFont::SetHeight(int Value) {
  if (Value == FHeight) return;
  FHeight = Value;
  Changed();
}

void TFont::SetStyle(TFontStyles Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Changed();
}

void TFont::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  // The colour is not part of the font object: keep the handle.
  TGraphicsObject::Changed();
}

void TFont::SetCharset(TFontCharset Value) {
  if (Value == FCharset) return;
  FCharset = Value;
  Changed();
}

void TFont::SetPitch(TFontPitch Value) {
  if (Value == FPitch) return;
  FPitch = Value;
  Changed();
}

// The handle is built on demand. Bold maps to weight 700 and any other style to 400. Pitch is
// coded as 1 for fixed, 2 for variable and 0 otherwise, the same codes SetHandle decodes. Face
// names longer than LF_FACESIZE - 1 characters are cut.
HFONT TFont::Handle() {
  if (!FHandle) {
    FHandle = new TGdiFont();
    LOGFONTA& lf = FHandle->LogFont;
    lf.lfHeight = FHeight;
    lf.lfEscapement = FEscapement;
    lf.lfOrientation = FOrientation;
    lf.lfWeight = FStyle.Contains(fsBold) ? 700 : 400;
    lf.lfItalic = FStyle.Contains(fsItalic);
    lf.lfUnderline = FStyle.Contains(fsUnderline);
    lf.lfStrikeOut = FStyle.Contains(fsStrikeOut);
    lf.lfCharSet = FCharset;
    lf.lfPitchAndFamily = FPitch == fpFixed ? 1 : FPitch == fpVariable ? 2 : 0;
    std::strncpy(lf.lfFaceName, FName.c_str(), LF_FACESIZE - 1);
  }
  return FHandle;
}

// The font takes ownership of Value, or of a copy when Value is a stock font, and deletes its
// previous handle first. The fields are read back from the logical font. A weight of 600 or more
// counts as bold, so a weight of 600 comes back as 700 from a later Handle(). An empty face name
// keeps the current name. The base Changed is called so the newly installed handle is not deleted.
void TFont::SetHandle(HFONT Value) {
  if (!Value || Value == FHandle) return;
  // A stock font stays shared: the font takes a copy instead.
  if (Value->Stock) {
    auto* copy = new TGdiFont();
    copy->LogFont = Value->LogFont;
    Value = copy;
  }
  const LOGFONTA& lf = Value->LogFont;
  delete FHandle;
  FHandle = nullptr;
  std::string name(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
  if (!name.empty()) FName = name;
  FHeight = lf.lfHeight;
  FStyle = TFontStyles();
  if (lf.lfWeight >= 600) FStyle.Include(fsBold);
  if (lf.lfItalic) FStyle.Include(fsItalic);
  if (lf.lfUnderline) FStyle.Include(fsUnderline);
  if (lf.lfStrikeOut) FStyle.Include(fsStrikeOut);
  FCharset = lf.lfCharSet;
  int pitch = lf.lfPitchAndFamily & 3;
  FPitch = pitch == 1 ? fpFixed : pitch == 2 ? fpVariable : fpDefault;
  FEscapement = lf.lfEscapement;
  FOrientation = lf.lfOrientation;
  FHandle = Value;
  TGraphicsObject::Changed();
}

void TPen::Create() {}

// Same ownership pattern as the font: the handle is deleted and cleared before the base class
// runs.
void TPen::Destroy() noexcept {
  delete FHandle;
  FHandle = nullptr;
  TGraphicsObject::Destroy();
}

void TPen::Changed() {
  delete FHandle;
  FHandle = nullptr;
  TGraphicsObject::Changed();
}

// Copies colour, width and style; Changed then drops the handle so it is rebuilt from these
// values.
void TPen::Assign(TPersistent* Source) {
  if (auto* p = dynamic_cast<TPen*>(Source)) {
    if (p == this) return;
    FColor = p->FColor;
    FWidth = p->FWidth;
    FStyle = p->FStyle;
    Changed();
    return;
  }
  TGraphicsObject::Assign(Source);
}

void TPen::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  Changed();
}

// Negative widths are ignored, while 0 is accepted.
void TPen::SetWidth(int Value) {
  if (Value < 0 || Value == FWidth) return;
  FWidth = Value;
  Changed();
}

void TPen::SetStyle(TPenStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Changed();
}

// styles is indexed by the enumeration position of FStyle, so its order must follow TPenStyle. The
// colour goes through ColorToRGB when the handle is built, so a later SetSysColorTable does not
// change a handle that is already cached.
HPEN TPen::Handle() {
  if (!FHandle) {
    FHandle = new TGdiPen();
    static const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
    FHandle->Style = styles[FStyle];
    FHandle->Width = FWidth;
    FHandle->Color = ColorToRGB(FColor);
  }
  return FHandle;
}

void TBrush::Create() {}

void TBrush::Destroy() noexcept {
  delete FHandle;
  FHandle = nullptr;
  TGraphicsObject::Destroy();
}

void TBrush::Changed() {
  delete FHandle;
  FHandle = nullptr;
  TGraphicsObject::Changed();
}

// Only the bitmap pointer is copied, so both brushes then refer to the same bitmap.
void TBrush::Assign(TPersistent* Source) {
  if (auto* b = dynamic_cast<TBrush*>(Source)) {
    if (b == this) return;
    FColor = b->FColor;
    FStyle = b->FStyle;
    FBitmap = b->FBitmap;
    Changed();
    return;
  }
  TGraphicsObject::Assign(Source);
}

// Giving a clear brush a colour makes it solid, even when the colour is unchanged; this is why
// that case skips the early return.
void TBrush::SetColor(TColor Value) {
  if (Value == FColor && FStyle != bsClear) return;
  FColor = Value;
  if (FStyle == bsClear) FStyle = bsSolid;
  Changed();
}

void TBrush::SetStyle(TBrushStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Changed();
}

// Only the pointer is stored; Destroy does not delete the bitmap.
void TBrush::SetBitmap(TBitmap* Value) {
  if (Value == FBitmap) return;
  FBitmap = Value;
  Changed();
}

// A non-empty bitmap takes precedence over the style. Its pattern is a snapshot taken when the
// handle is built, so later drawing on the bitmap reaches the brush only after SetBitmap or
// another change drops the handle.
HBRUSH TBrush::Handle() {
  if (!FHandle) {
    FHandle = new TGdiBrush();
    FHandle->Color = ColorToRGB(FColor);
    if (FBitmap && !FBitmap->Empty()) {
      FHandle->Style = gbsPattern;
      FHandle->Pattern = FBitmap->MakePattern();
    } else if (FStyle == bsClear) {
      FHandle->Style = gbsNull;
    }
  }
  return FHandle;
}

// ---------------------------------------------------------------------------------------------
// Bitmaps

namespace {

// Swaps bytes 0 and 2 and leaves alpha and green in place, so 0xFF102030 becomes 0xFF302010; this
// converts between Cairo's pixel word and COLORREF order.
uint32_t SwapRB(uint32_t c) { return (c & 0xFF00FF00u) | ((c & 0xFF) << 16) | ((c >> 16) & 0xFF); }

// A pixel counts as white when R + G + B is at least 384: grey (128, 128, 128) is white, while
// (127, 128, 128) at 383 is black.
bool IsWhite(uint32_t argb) {
  return ((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF) >= 384;
}

// Points straight into the image data, so callers flush the surface before reading and call
// cairo_surface_mark_dirty after writing.
uint32_t* SurfaceRow(cairo_surface_t* s, int y) {
  return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) +
                                     static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(s));
}

bool Is32(TPixelFormat f) { return f == pf32bit; }

}  // namespace

// A canvas backend that draws on its owner's current surface. SetSize and Assign replace that
// surface, so Context() compares the context's target with it and creates a new context whenever
// they differ. Antialiasing is turned off on each new context.
class TBitmap::TBitmapBackend : public TCanvasBackend {
public:
  explicit TBitmapBackend(TBitmap* Owner) : FOwner(Owner) {}
  ~TBitmapBackend() override {
    if (FContext) cairo_destroy(FContext);
  }
  cairo_t* Context() override {
    if (FContext && cairo_get_target(FContext) != FOwner->FSurface) {
      cairo_destroy(FContext);
      FContext = nullptr;
    }
    if (!FContext) {
      FContext = cairo_create(FOwner->FSurface);
      cairo_set_antialias(FContext, CAIRO_ANTIALIAS_NONE);
    }
    return FContext;
  }
  int PixelsPerInch() const override { return 96; }
  TRect Bounds() const override { return {0, 0, FOwner->FWidth, FOwner->FHeight}; }
  cairo_surface_t* ImageSurface() override { return FOwner->Surface(); }
  // Pending ScanLine edits are copied into the surface before Cairo draws over it.
  void BeforeDraw() override {
    FOwner->SyncSurface();
    FOwner->MarkSurfaceChanged();
  }
  // A drawing that ends leaves the one-bit bitmap black and white.
  TBitmap* FOwner;
  cairo_t* FContext = nullptr;
};

// Starts as a zero-sized surface, so FSurface is not null while the bitmap is alive.
void TBitmap::Create() {
  FSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0);
}

// The canvas is freed first and the surface after it.
void TBitmap::Destroy() noexcept {
  FreeAndNil(FCanvas);
  if (FSurface) cairo_surface_destroy(FSurface);
  FSurface = nullptr;
  TGraphic::Destroy();
}

// Bytes per row of the byte buffer. For a width of 10: 1-bit rounds up to whole 32-bit words and
// gives 4, 32-bit gives 40, and every other format uses the 24-bit layout, where 30 is rounded up
// to 32.
int TBitmap::Stride() const {
  switch (FPixelFormat) {
    case pf1bit: return ((FWidth + 31) / 32) * 4;
    case pf32bit: return FWidth * 4;
    default: return ((FWidth * 3 + 3) / 4) * 4;
  }
}

// Runs only after ScanLine has marked the surface stale, and then copies the whole buffer. A 1-bit
// row is read from its high bit first: a set bit gives opaque white and a clear bit gives opaque
// black. 24-bit bytes are read as B, G, R and made opaque, and 32-bit pixels are copied unchanged,
// alpha included.
void TBitmap::SyncSurface() {
  if (!FSurfaceStale) return;
  FSurfaceStale = false;
  cairo_surface_flush(FSurface);
  int stride = Stride();
  for (int y = 0; y < FHeight; ++y) {
    const uint8_t* src = FDib.data() + static_cast<std::ptrdiff_t>(y) * stride;
    uint32_t* dst = SurfaceRow(FSurface, y);
    for (int x = 0; x < FWidth; ++x) {
      switch (FPixelFormat) {
        case pf1bit:
          dst[x] = (src[x / 8] >> (7 - x % 8)) & 1 ? 0xFFFFFFFFu : 0xFF000000u;
          break;
        case pf32bit:
          std::memcpy(&dst[x], src + x * 4, 4);
          break;
        default:
          dst[x] = 0xFF000000u | (uint32_t(src[x * 3 + 2]) << 16) | (uint32_t(src[x * 3 + 1]) << 8) | src[x * 3];
          break;
      }
    }
  }
  cairo_surface_mark_dirty(FSurface);
}

// Rebuilds the buffer when it is stale or its size no longer matches the width, height or format.
// 1-bit pixels go through the IsWhite threshold and 24-bit pixels lose their alpha. The buffer is
// cleared first so that the unused bits and padding are zero.
void TBitmap::SyncDib() {
  int stride = Stride();
  std::size_t size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(FHeight);
  if (!FDibStale && FDib.size() == size) return;
  FDibStale = false;
  FDib.assign(size, 0);
  cairo_surface_flush(FSurface);
  for (int y = 0; y < FHeight; ++y) {
    uint8_t* dst = FDib.data() + static_cast<std::ptrdiff_t>(y) * stride;
    const uint32_t* src = SurfaceRow(FSurface, y);
    for (int x = 0; x < FWidth; ++x) {
      uint32_t p = src[x];
      switch (FPixelFormat) {
        case pf1bit:
          if (IsWhite(p)) dst[x / 8] = static_cast<uint8_t>(dst[x / 8] | (0x80 >> (x % 8)));
          break;
        case pf32bit:
          std::memcpy(dst + x * 4, &p, 4);
          break;
        default:
          dst[x * 3] = static_cast<uint8_t>(p & 0xFF);
          dst[x * 3 + 1] = static_cast<uint8_t>((p >> 8) & 0xFF);
          dst[x * 3 + 2] = static_cast<uint8_t>((p >> 16) & 0xFF);
          break;
      }
    }
  }
}

// Negative sizes are clamped to 0. Pending buffer edits are first moved into the surface, because
// the buffer is marked stale afterwards and will be rebuilt from the new surface. The top-left
// overlap is kept and new pixels are filled: opaque white for non-32-bit formats, and 0 for
// 32-bit. Growing 2x2 to 3x3 fills 5 pixels.
void TBitmap::SetSize(int AWidth, int AHeight) {
  AWidth = std::max(0, AWidth);
  AHeight = std::max(0, AHeight);
  if (AWidth == FWidth && AHeight == FHeight) return;
  SyncSurface();
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, AWidth, AHeight);
  uint32_t fill = Is32(FPixelFormat) ? 0u : 0xFFFFFFFFu;
  const int keepW = std::min(AWidth, FWidth), keepH = std::min(AHeight, FHeight);
  for (int y = 0; y < AHeight; ++y) {
    uint32_t* row = SurfaceRow(s, y);
    const int kept = y < keepH ? keepW : 0;
    if (kept > 0) std::copy_n(SurfaceRow(FSurface, y), kept, row);
    std::fill(row + kept, row + AWidth, fill);
  }
  cairo_surface_mark_dirty(s);
  cairo_surface_destroy(FSurface);
  FSurface = s;
  FWidth = AWidth;
  FHeight = AHeight;
  FDibStale = true;
  if (OnChange) OnChange(this);
}

// Converts the surface pixels in place, without notifying; SetPixelFormat notifies, and
// LoadFromResourceName sends its own notification after loading.
void TBitmap::Reformat(TPixelFormat Format) {
  SyncSurface();
  cairo_surface_flush(FSurface);
  for (int y = 0; y < FHeight; ++y) {
    uint32_t* row = SurfaceRow(FSurface, y);
    for (int x = 0; x < FWidth; ++x) {
      uint32_t& p = row[x];
      if (Format == pf1bit)
        p = IsWhite(p) ? 0xFFFFFFFFu : 0xFF000000u;
      else if (Format == pf32bit)
        p &= 0x00FFFFFFu;  // the alpha byte of a new 32-bit image is 0, as the system makes it
      else
        p |= 0xFF000000u;
    }
  }
  cairo_surface_mark_dirty(FSurface);
  FPixelFormat = Format;
  FDibStale = true;
}

// pfCustom is refused with an exception before any other check.
void TBitmap::SetPixelFormat(TPixelFormat Value) {
  if (Value == pfCustom) throw EInvalidGraphic(graphicsconsts::SInvalidPixelFormat);
  if (Value == FPixelFormat) return;
  Reformat(Value);
  if (OnChange) OnChange(this);
}

// A fixed colour other than clDefault is returned as it is. Otherwise the bottom-left pixel, at
// row FHeight - 1 and column 0, is returned in RGB order without alpha. An empty bitmap gives
// clDefault.
TColor TBitmap::TransparentColor() const {
  if (FTransparentColor != clDefault && FTransparentMode == tmFixed) return FTransparentColor;
  if (FWidth == 0 || FHeight == 0) return clDefault;
  const_cast<TBitmap*>(this)->SyncSurface();
  cairo_surface_flush(FSurface);
  return static_cast<TColor>(SwapRB(SurfaceRow(FSurface, FHeight - 1)[0]) & 0xFFFFFF);
}

// clDefault switches to automatic mode; any other value fixes the colour.
void TBitmap::SetTransparentColor(TColor Value) {
  FTransparentColor = Value;
  FTransparentMode = Value == clDefault ? tmAuto : tmFixed;
}

// Brings the buffer up to date, then marks the surface stale on the assumption that the caller
// writes through the pointer. The next SyncSurface copies the whole buffer back. The pointer may
// no longer be valid after any call that rebuilds the buffer.
uint8_t* TBitmap::ScanLine(int Row) {
  if (Row < 0 || Row >= FHeight) throw EInvalidGraphic(graphicsconsts::SScanLine);
  SyncDib();
  FSurfaceStale = true;
  return FDib.data() + static_cast<std::ptrdiff_t>(Row) * Stride();
}

// Created on first use, with a backend bound to this bitmap.
TCanvas* TBitmap::Canvas() {
  if (!FCanvas) FCanvas = New<TCanvas>(static_cast<TCanvasBackend*>(new TBitmapBackend(this)));
  return FCanvas;
}

// Returns the surface with pending buffer edits applied and flushed, ready for direct pixel
// access.
cairo_surface_t* TBitmap::Surface() {
  SyncSurface();
  cairo_surface_flush(FSurface);
  return FSurface;
}

// A pixel outside the bitmap gives 0. Otherwise the Cairo word is turned into COLORREF order and
// the alpha is dropped.
COLORREF TBitmap::PixelRGB(int X, int Y) {
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return 0;
  return SwapRB(SurfaceRow(Surface(), Y)[X]) & 0xFFFFFF;
}

uint8_t TBitmap::PixelAlpha(int X, int Y) {
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return 0;
  return static_cast<uint8_t>(SurfaceRow(Surface(), Y)[X] >> 24);
}

// A snapshot taken row by row, top row first: one IsWhite bit per pixel for 1-bit bitmaps,
// otherwise the RGB of each pixel without alpha.
std::shared_ptr<const TBrushPattern> TBitmap::MakePattern() {
  auto p = std::make_shared<TBrushPattern>();
  p->Width = FWidth;
  p->Height = FHeight;
  p->Mono = FPixelFormat == pf1bit;
  cairo_surface_t* s = Surface();
  for (int y = 0; y < FHeight; ++y)
    for (int x = 0; x < FWidth; ++x) {
      uint32_t px = SurfaceRow(s, y)[x];
      if (p->Mono)
        p->Bits.push_back(IsWhite(px) ? 1 : 0);
      else
        p->Pixels.push_back(SwapRB(px) & 0xFFFFFF);
    }
  return p;
}

// b->Surface() applies the source's pending buffer edits before its pixels are copied into a new
// surface of the source's size. The surface is then current and the buffer stale. The canvas
// context moves to the new surface the next time Context() is called.
void TBitmap::Assign(TPersistent* Source) {
  if (auto* b = dynamic_cast<TBitmap*>(Source)) {
    if (b == this) return;
    cairo_surface_t* src = b->Surface();
    FPixelFormat = b->FPixelFormat;
    FAlphaFormat = b->FAlphaFormat;
    FTransparentColor = b->FTransparentColor;
    FTransparentMode = b->FTransparentMode;
    SetTransparent(b->Transparent());
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, b->FWidth, b->FHeight);
    cairo_surface_flush(s);
    for (int y = 0; y < b->FHeight; ++y)
      std::memcpy(SurfaceRow(s, y), SurfaceRow(src, y), static_cast<std::size_t>(b->FWidth) * 4);
    cairo_surface_mark_dirty(s);
    cairo_surface_destroy(FSurface);
    FSurface = s;
    FWidth = b->FWidth;
    FHeight = b->FHeight;
    FSurfaceStale = false;
    FDibStale = true;
    if (OnChange) OnChange(this);
    return;
  }
  TGraphic::Assign(Source);
}

namespace {

// Takes over a loaded PNG surface as the bitmap's pixels.
void TakePng(TBitmap* Bmp, cairo_surface_t* Png) {
  // Takes ownership of Png and destroys it. A Cairo ARGB32 surface holds premultiplied alpha,
  // hence afPremultiplied; any other format is copied with alpha forced to opaque. Every pixel in
  // w by h is overwritten, so the fill done by SetSize does not matter.
  cairo_surface_flush(Png);
  bool alpha = cairo_image_surface_get_format(Png) == CAIRO_FORMAT_ARGB32;
  int w = cairo_image_surface_get_width(Png), h = cairo_image_surface_get_height(Png);
  Bmp->SetPixelFormat(alpha ? pf32bit : pf24bit);
  Bmp->SetAlphaFormat(alpha ? afPremultiplied : afIgnored);
  Bmp->SetSize(w, h);
  cairo_surface_t* s = Bmp->Surface();
  for (int y = 0; y < h; ++y) {
    uint32_t* dst = SurfaceRow(s, y);
    const uint32_t* src = SurfaceRow(Png, y);
    for (int x = 0; x < w; ++x) dst[x] = alpha ? src[x] : (src[x] | 0xFF000000u);
  }
  cairo_surface_mark_dirty(s);
  cairo_surface_destroy(Png);
}

struct TPngReader {
  const std::vector<uint8_t>* Data;
  std::size_t Pos;
};

// Cairo's read callback. A request beyond the end of the data fails, rather than returning fewer
// bytes.
cairo_status_t ReadPng(void* Closure, unsigned char* Out, unsigned int Length) {
  auto* r = static_cast<TPngReader*>(Closure);
  if (r->Pos + Length > r->Data->size()) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(Out, r->Data->data() + r->Pos, Length);
  r->Pos += Length;
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// Reads PNG files only. A missing file raises EFOpenError and any other failure raises
// EInvalidGraphic; the failed surface is destroyed before the throw.
void TBitmap::LoadFromFile(const std::string& FileName) {
  cairo_surface_t* png = cairo_image_surface_create_from_png(FileName.c_str());
  cairo_status_t st = cairo_surface_status(png);
  if (st != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(png);
    if (st == CAIRO_STATUS_FILE_NOT_FOUND)
      throw EFOpenError(Format(rtlconsts::SFileOpenError, {FileName, LoadResString(rtlconsts::SFileNotFound)}));
    throw EInvalidGraphic(graphicsconsts::SInvalidImage);
  }
  SyncSurface();
  TakePng(this, png);
  FDibStale = true;
}

// Unless the bitmap is 32-bit with alpha, an RGB24 view that shares the same pixel memory is
// written, so the alpha byte is ignored. An empty bitmap is given CAIRO_STATUS_INVALID_SIZE and
// ends in EFCreateError. Only the view is destroyed here.
void TBitmap::SaveToFile(const std::string& FileName) {
  cairo_surface_t* src = Surface();
  cairo_surface_t* out = src;
  if (!(Is32(FPixelFormat) && FAlphaFormat != afIgnored)) {
    out = cairo_image_surface_create_for_data(cairo_image_surface_get_data(src), CAIRO_FORMAT_RGB24, FWidth,
                                              FHeight, cairo_image_surface_get_stride(src));
  }
  cairo_status_t st = FWidth > 0 && FHeight > 0 ? cairo_surface_write_to_png(out, FileName.c_str())
                                                : CAIRO_STATUS_INVALID_SIZE;
  if (out != src) cairo_surface_destroy(out);
  if (st != CAIRO_STATUS_SUCCESS)
    throw EFCreateError(Format(rtlconsts::SFileCreateError, {FileName, cairo_status_to_string(st)}));
}

// A resource holds either PNG bytes or a raw pixel array with exactly Width * Height entries in
// COLORREF order; SwapRB turns each entry into Cairo's order.
void TBitmap::LoadFromResourceName(HINSTANCE Instance, const std::string& ResName) {
  const TBitmapResource* res = FindBitmapResource(Instance, ResName);
  if (!res) throw EResNotFound(Format(graphicsconsts::SResNotFound, {ResName}));
  if (!res->Png.empty()) {
    TPngReader reader{&res->Png, 0};
    cairo_surface_t* png = cairo_image_surface_create_from_png_stream(ReadPng, &reader);
    if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(png);
      throw EInvalidGraphic(graphicsconsts::SInvalidImage);
    }
    SyncSurface();
    TakePng(this, png);
    FDibStale = true;
    return;
  }
  if (res->Width < 0 || res->Height < 0 ||
      res->Pixels.size() != static_cast<std::size_t>(res->Width) * static_cast<std::size_t>(res->Height))
    throw EInvalidGraphic(graphicsconsts::SInvalidImage);
  SetPixelFormat(pf24bit);
  SetSize(res->Width, res->Height);
  cairo_surface_t* s = Surface();
  for (int y = 0; y < res->Height; ++y) {
    uint32_t* row = SurfaceRow(s, y);
    for (int x = 0; x < res->Width; ++x) {
      uint32_t c = res->Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(res->Width) +
                               static_cast<std::size_t>(x)];
      row[x] = res->PixelFormat == pf32bit ? SwapRB(c) : (SwapRB(c) | 0xFF000000u);
    }
  }
  cairo_surface_mark_dirty(s);
  FDibStale = true;
  // A 32-bit format is set directly rather than through Reformat, because Reformat would clear the
  // alpha that was just loaded. A 1-bit resource is thresholded by Reformat.
  if (res->PixelFormat == pf32bit) {
    FPixelFormat = pf32bit;
    FAlphaFormat = afPremultiplied;
  } else if (res->PixelFormat == pf1bit) {
    Reformat(pf1bit);
  }
  if (OnChange) OnChange(this);
}

// Takes one of three paths. A transparent bitmap is drawn from a temporary copy where pixels
// matching the key become fully transparent and all others opaque. A 32-bit bitmap with alpha is
// drawn with its alpha. Any other bitmap is drawn through an opaque RGB24 view of the same memory.
void TBitmap::DrawOn(TCanvas* ACanvas, const TRect& R) {
  if (Empty()) return;
  cairo_surface_t* s = Surface();
  TRect src{0, 0, FWidth, FHeight};
  if (Transparent()) {
    // Pixels of the transparent colour are left out.
    COLORREF key = ColorToRGB(TransparentColor());
    cairo_surface_t* m = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, FWidth, FHeight);
    cairo_surface_flush(m);
    for (int y = 0; y < FHeight; ++y) {
      const uint32_t* a = SurfaceRow(s, y);
      uint32_t* b = SurfaceRow(m, y);
      for (int x = 0; x < FWidth; ++x) b[x] = (SwapRB(a[x]) & 0xFFFFFF) == key ? 0u : (a[x] | 0xFF000000u);
    }
    cairo_surface_mark_dirty(m);
    ACanvas->DrawSurface(R, m, src, TCanvas::imAlpha);
    cairo_surface_destroy(m);
  } else if (Is32(FPixelFormat) && FAlphaFormat != afIgnored) {
    ACanvas->DrawSurface(R, s, src, TCanvas::imAlpha);
  } else {
    cairo_surface_t* v = cairo_image_surface_create_for_data(cairo_image_surface_get_data(s), CAIRO_FORMAT_RGB24,
                                                             FWidth, FHeight, cairo_image_surface_get_stride(s));
    ACanvas->DrawSurface(R, v, src, TCanvas::imOpaque);
    cairo_surface_destroy(v);
  }
}

// ---------------------------------------------------------------------------------------------
// Bitmap resources

struct TModuleRecord {
  std::string Name;
  std::map<std::string, TBitmapResource> Bitmaps;
};

namespace {
// Owns one record per upper-cased module name. An HINSTANCE is a pointer to one of these records,
// and records are never removed, so a handle stays valid.
std::map<std::string, std::unique_ptr<TModuleRecord>>& Modules() {
  static std::map<std::string, std::unique_ptr<TModuleRecord>> modules;
  return modules;
}
}  // namespace

// Case-insensitive: "Main" and "MAIN" return the same handle. An unknown name creates a record, so
// the result is never null.
HINSTANCE ModuleHandle(const std::string& Name) {
  auto& mods = Modules();
  std::string key = UpperCase(Name);
  auto it = mods.find(key);
  if (it == mods.end()) {
    auto rec = std::make_unique<TModuleRecord>();
    rec->Name = Name;
    it = mods.emplace(key, std::move(rec)).first;
  }
  return it->second.get();
}

// An entry with the same name, compared without regard to case, is replaced; a null module is
// ignored.
void RegisterBitmapResource(HINSTANCE Module, const std::string& ResName, TBitmapResource Res) {
  if (!Module) return;
  Module->Bitmaps[UpperCase(ResName)] = std::move(Res);
}

// Removes the bitmaps but keeps the module record, so the handle stays valid.
void UnregisterBitmapResources(HINSTANCE Module) {
  if (Module) Module->Bitmaps.clear();
}

// The returned pointer is valid until that entry is replaced or the module's bitmaps are cleared.
const TBitmapResource* FindBitmapResource(HINSTANCE Module, const std::string& ResName) {
  if (!Module) return nullptr;
  auto it = Module->Bitmaps.find(UpperCase(ResName));
  return it == Module->Bitmaps.end() ? nullptr : &it->second;
}

}  // namespace vcl
