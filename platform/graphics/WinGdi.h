// The GDI-style functions, on a canvas handle (HDC is the TCanvas itself), with the Win32
// constants and structures they use, the screen context, and the optional MSIMG32 entry points.
//
// Every function works on the device state of the canvas (graphics/Graphics.h) after
// realising the canvas's tools that are not realised yet.
#pragma once

#include <functional>
#include <string>

#include <tembrel/platform/graphics/Graphics.h>
#include <tembrel/platform/rtl/Lifetime.h>

namespace vcl {

using FARPROC = void (*)();
using HRGN = void*;

// DrawText formats
constexpr UINT DT_TOP = 0x0;
constexpr UINT DT_LEFT = 0x0;
constexpr UINT DT_CENTER = 0x1;
constexpr UINT DT_RIGHT = 0x2;
constexpr UINT DT_VCENTER = 0x4;
constexpr UINT DT_BOTTOM = 0x8;
constexpr UINT DT_WORDBREAK = 0x10;
constexpr UINT DT_SINGLELINE = 0x20;
constexpr UINT DT_EXPANDTABS = 0x40;
constexpr UINT DT_TABSTOP = 0x80;
constexpr UINT DT_NOCLIP = 0x100;
constexpr UINT DT_EXTERNALLEADING = 0x200;
constexpr UINT DT_CALCRECT = 0x400;
constexpr UINT DT_NOPREFIX = 0x800;
constexpr UINT DT_INTERNAL = 0x1000;
constexpr UINT DT_EDITCONTROL = 0x2000;
constexpr UINT DT_PATH_ELLIPSIS = 0x4000;
constexpr UINT DT_END_ELLIPSIS = 0x8000;
constexpr UINT DT_MODIFYSTRING = 0x10000;
constexpr UINT DT_RTLREADING = 0x20000;
constexpr UINT DT_WORD_ELLIPSIS = 0x40000;
constexpr UINT DT_NOFULLWIDTHCHARBREAK = 0x80000;
constexpr UINT DT_HIDEPREFIX = 0x100000;
constexpr UINT DT_PREFIXONLY = 0x200000;

// DrawEdge
constexpr UINT BDR_RAISEDOUTER = 0x1;
constexpr UINT BDR_SUNKENOUTER = 0x2;
constexpr UINT BDR_RAISEDINNER = 0x4;
constexpr UINT BDR_SUNKENINNER = 0x8;
constexpr UINT BDR_OUTER = 0x3;
constexpr UINT BDR_INNER = 0xC;
constexpr UINT BDR_RAISED = 0x5;
constexpr UINT BDR_SUNKEN = 0xA;
constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
constexpr UINT BF_LEFT = 0x1;
constexpr UINT BF_TOP = 0x2;
constexpr UINT BF_RIGHT = 0x4;
constexpr UINT BF_BOTTOM = 0x8;
constexpr UINT BF_TOPLEFT = BF_TOP | BF_LEFT;
constexpr UINT BF_TOPRIGHT = BF_TOP | BF_RIGHT;
constexpr UINT BF_BOTTOMLEFT = BF_BOTTOM | BF_LEFT;
constexpr UINT BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT;
constexpr UINT BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
constexpr UINT BF_DIAGONAL = 0x10;
constexpr UINT BF_MIDDLE = 0x800;
constexpr UINT BF_SOFT = 0x1000;
constexpr UINT BF_ADJUST = 0x2000;
constexpr UINT BF_FLAT = 0x4000;
constexpr UINT BF_MONO = 0x8000;

// ExtTextOut options
constexpr UINT ETO_OPAQUE = 0x2;
constexpr UINT ETO_CLIPPED = 0x4;
constexpr UINT ETO_GLYPH_INDEX = 0x10;
constexpr UINT ETO_RTLREADING = 0x80;

// Text alignment
constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;
constexpr UINT TA_RTLREADING = 256;
constexpr UINT GDI_ERROR = 0xFFFFFFFF;
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// GetDeviceCaps
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;

// Stock objects
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_GUI_FONT = 17;

// Font weights
constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;

// Regions
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

// Raster operations (only copying is supported)
constexpr DWORD SRCCOPY = 0x00CC0020;

// Gradients and blending
using COLOR16 = uint16_t;
struct TRIVERTEX {
  LONG x = 0;
  LONG y = 0;
  COLOR16 Red = 0;
  COLOR16 Green = 0;
  COLOR16 Blue = 0;
  COLOR16 Alpha = 0;
};
using PTRIVERTEX = TRIVERTEX*;
struct GRADIENT_RECT {
  ULONG UpperLeft = 0;
  ULONG LowerRight = 0;
};
constexpr ULONG GRADIENT_FILL_RECT_H = 0;
constexpr ULONG GRADIENT_FILL_RECT_V = 1;
constexpr ULONG GRADIENT_FILL_TRIANGLE = 2;

struct BLENDFUNCTION {
  BYTE BlendOp = 0;
  BYTE BlendFlags = 0;
  BYTE SourceConstantAlpha = 255;
  BYTE AlphaFormat = 0;
};
constexpr BYTE AC_SRC_OVER = 0;
constexpr BYTE AC_SRC_ALPHA = 1;

struct TEXTMETRICA {
  LONG tmHeight = 0;
  LONG tmAscent = 0;
  LONG tmDescent = 0;
  LONG tmInternalLeading = 0;
  LONG tmExternalLeading = 0;
  LONG tmAveCharWidth = 0;
  LONG tmMaxCharWidth = 0;
  LONG tmWeight = 0;
  LONG tmOverhang = 0;
  LONG tmDigitizedAspectX = 0;
  LONG tmDigitizedAspectY = 0;
  char tmFirstChar = 0;
  char tmLastChar = 0;
  char tmDefaultChar = 0;
  char tmBreakChar = 0;
  BYTE tmItalic = 0;
  BYTE tmUnderlined = 0;
  BYTE tmStruckOut = 0;
  BYTE tmPitchAndFamily = 0;
  BYTE tmCharSet = 0;
};
using TTextMetric = TEXTMETRICA;

// --- text ------------------------------------------------------------------------------------

// Draws Text (Count bytes, -1: up to the terminating zero) formatted into Rect. Breaks lines at
// CR, LF and CR LF unless DT_SINGLELINE, and between words at the right edge with DT_WORDBREAK
// (a word wider than the rectangle stays whole). DT_VCENTER and DT_BOTTOM act only with
// DT_SINGLELINE. Clips to Rect unless DT_NOCLIP. Without DT_NOPREFIX "&" marks the next
// character ("&&" is one "&"). DT_CALCRECT draws nothing and sets Rect's right and bottom to
// the text's extent. Returns the text height (with DT_VCENTER or DT_BOTTOM: the offset of the
// text's bottom from Rect.Top); 0 when Text is empty.
int DrawTextA(HDC DC, const char* Text, int Count, RECT& Rect, UINT Format);
int DrawTextA(HDC DC, const std::string& Text, RECT& Rect, UINT Format);
// Text at (X, Y) as the text alignment says; ETO_CLIPPED clips to Rect, ETO_OPAQUE fills Rect
// with the background colour first. A rotated font turns the text about the reference point.
BOOL ExtTextOutA(HDC DC, int X, int Y, UINT Options, const RECT* Rect, const char* Text, UINT Count,
                 const int* Dx);
BOOL TextOutA(HDC DC, int X, int Y, const char* Text, int Count);
BOOL GetTextExtentPoint32A(HDC DC, const char* Text, int Count, SIZE& Size);
BOOL GetTextMetricsA(HDC DC, TEXTMETRICA& Metrics);
UINT SetTextAlign(HDC DC, UINT Align);
UINT GetTextAlign(HDC DC);
COLORREF SetTextColor(HDC DC, COLORREF Color);
COLORREF GetTextColor(HDC DC);
COLORREF SetBkColor(HDC DC, COLORREF Color);
COLORREF GetBkColor(HDC DC);
int SetBkMode(HDC DC, int Mode);
int GetBkMode(HDC DC);

// --- shapes ----------------------------------------------------------------------------------

// Raised and sunken edges drawn inside Rect on the sides in Flags: the outer line on the
// rectangle's edge, the inner one a pixel inside; top and left lines in the light colour of
// their kind, bottom and right lines (which win at the corners) in the dark one. BF_MIDDLE
// fills the inside with clBtnFace; BF_ADJUST shrinks Rect by the drawn lines.
BOOL DrawEdge(HDC DC, RECT& Rect, UINT Edge, UINT Flags);
int FillRect(HDC DC, const RECT& Rect, HBRUSH Brush);
int FrameRect(HDC DC, const RECT& Rect, HBRUSH Brush);
BOOL Rectangle(HDC DC, int Left, int Top, int Right, int Bottom);
BOOL MoveToEx(HDC DC, int X, int Y, POINT* Old);
BOOL LineTo(HDC DC, int X, int Y);
BOOL Polyline(HDC DC, const POINT* Points, int Count);
COLORREF SetPixel(HDC DC, int X, int Y, COLORREF Color);
COLORREF GetPixel(HDC DC, int X, int Y);
BOOL BitBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Source, int SX, int SY, DWORD Rop);
BOOL StretchBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Source, int SX, int SY, int SW,
                int SH, DWORD Rop);
// The MSIMG32 functions, callable directly as well.
BOOL GdiGradientFill(HDC DC, PTRIVERTEX Vertices, ULONG VertexCount, void* Mesh, ULONG MeshCount, ULONG Mode);
BOOL GdiAlphaBlend(HDC Dest, int X, int Y, int Width, int Height, HDC Source, int SX, int SY, int SW, int SH,
                   BLENDFUNCTION Blend);
using TGradientFillProc = BOOL (*)(HDC, PTRIVERTEX, ULONG, void*, ULONG, ULONG);
using TAlphaBlendProc = BOOL (*)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);

// --- objects ---------------------------------------------------------------------------------

HBRUSH CreateSolidBrush(COLORREF Color);
// A copy of the bitmap's pixels; a one-bit bitmap paints 0 bits in the text colour and 1 bits
// in the background colour. Tiled from the device origin.
HBRUSH CreatePatternBrush(HBITMAP Bitmap);
HPEN CreatePen(int Style, int Width, COLORREF Color);
HFONT CreateFontIndirectA(const LOGFONTA& LogFont);
// Copies a font object's LOGFONTA into Buffer (Size bytes at least); returns the bytes copied.
int GetObjectA(HGDIOBJ Obj, int Size, void* Buffer);
HGDIOBJ GetStockObject(int Index);
HBRUSH GetSysColorBrush(int Index);
HGDIOBJ SelectObject(HDC DC, HGDIOBJ Obj);
// Deletes a created object (not a stock object, nor one selected into a canvas).
BOOL DeleteObject(HGDIOBJ Obj);

// --- device ----------------------------------------------------------------------------------

int GetDeviceCaps(HDC DC, int Index);
int IntersectClipRect(HDC DC, int Left, int Top, int Right, int Bottom);
int ExcludeClipRect(HDC DC, int Left, int Top, int Right, int Bottom);
// With a null region: removes the clip region.
int SelectClipRgn(HDC DC, HRGN Region);
int GetClipBox(HDC DC, RECT& Rect);
int SaveDC(HDC DC);
BOOL RestoreDC(HDC DC, int Saved);
BOOL SetWindowOrgEx(HDC DC, int X, int Y, POINT* Old);
BOOL GetWindowOrgEx(HDC DC, POINT* Org);

// A screen device context at 96 dpi (GetDC(nullptr)); a window's through the window hook.
HDC GetDC(HWND Wnd);
HDC GetWindowDC(HWND Wnd);
int ReleaseDC(HWND Wnd, HDC DC);
using TWindowDCHook = std::function<HDC(HWND Wnd, bool WholeWindow)>;
using TReleaseDCHook = std::function<int(HWND Wnd, HDC DC)>;
// The windowing layer installs these; without them GetDC of a window gives a screen context.
void SetWindowDCHooks(TWindowDCHook Get, TReleaseDCHook Release);

// Holds a device context and gives it back with ReleaseDC when the guard goes, on every path.
// Move-only. DC() is nullptr when the context could not be had (a window without a handle) and
// once it has ended with its window; such a context is not released again.
class [[nodiscard]] TDCGuard {
public:
  TDCGuard() = default;
  // GetDC(Wnd), or GetWindowDC(Wnd) when WholeWindow.
  explicit TDCGuard(HWND Wnd, bool WholeWindow = false);
  // Takes over DC, a context of Wnd that was got elsewhere.
  static TDCGuard Adopt(HWND Wnd, HDC DC);
  TDCGuard(TDCGuard&& Other) noexcept;
  TDCGuard& operator=(TDCGuard&& Other) noexcept;
  TDCGuard(const TDCGuard&) = delete;
  TDCGuard& operator=(const TDCGuard&) = delete;
  ~TDCGuard() { Reset(); }

  HDC DC() const { return FDC.Get(); }
  operator HDC() const { return FDC.Get(); }
  HDC operator->() const { return FDC.Get(); }
  // Releases the context now (if any).
  void Reset() noexcept;

private:
  HWND FWnd = nullptr;
  TWeakRef<TCanvas> FDC;
};

// --- modules ---------------------------------------------------------------------------------

// In-process libraries with named entry points. "MSIMG32.DLL" exports GradientFill and
// AlphaBlend; tests may remove an entry (Proc nullptr) or the whole library to exercise the
// fallbacks, and RestoreDefaultLibraries puts them back.
HMODULE LoadLibraryA(const char* Name);
FARPROC GetProcAddress(HMODULE Module, const char* ProcName);
BOOL FreeLibrary(HMODULE Module);
void SetLibraryExport(const std::string& Library, const std::string& ProcName, FARPROC Proc);
void SetLibraryAvailable(const std::string& Library, bool Available);
void RestoreDefaultLibraries();

}  // namespace vcl
