// Colours, drawing tools, the canvas with its pluggable back ends, bitmaps and named bitmap
// resources.
//
// A TCanvas keeps a device state like a GDI device context: the selected font, brush and pen
// objects, the text colour, the background colour and mode, the text alignment, the clip region
// and the window origin. Its tools (Font, Brush, Pen) are realised into that state when an
// operation needs them, as the class library does: a solid brush makes the text background
// opaque in the brush colour, a clear brush makes it transparent, and the font colour becomes the
// text colour. Handle() realises all three and returns the canvas itself as the device handle
// that the GDI-style functions of WinGdi.h take.
//
// Coordinates are logical pixels; device = logical - window origin. Brush patterns are tiled
// from the device origin. Text is measured and drawn either with Pango (real fonts) or with the
// fixed-metric test font (text height 13 and average width 6 for the default 8-point font at
// 96 dpi, every character as wide as the average, scaled with size and resolution); on a raster
// the fixed font draws every visible character as a solid block between the internal leading
// and the baseline, so tests can find text by its pixels.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <tembrel/platform/classes/Classes.h>
#include <tembrel/platform/graphics/Colors.h>
#include <tembrel/platform/graphics/Types.h>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace vcl {

// ---------------------------------------------------------------------------------------------
// Colours

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;

// System colour indexes (GetSysColor, GetSysColorBrush).
constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
constexpr int COLOR_HOTLIGHT = 26;
constexpr int COLOR_GRADIENTACTIVECAPTION = 27;
constexpr int COLOR_GRADIENTINACTIVECAPTION = 28;
constexpr int COLOR_MENUHILIGHT = 29;
constexpr int COLOR_MENUBAR = 30;
constexpr int COLOR_DESKTOP = COLOR_BACKGROUND;
constexpr int COLOR_3DFACE = COLOR_BTNFACE;
constexpr int COLOR_3DSHADOW = COLOR_BTNSHADOW;
constexpr int COLOR_3DHIGHLIGHT = COLOR_BTNHIGHLIGHT;
constexpr int COLOR_3DHILIGHT = COLOR_BTNHIGHLIGHT;
constexpr int COLOR_BTNHILIGHT = COLOR_BTNHIGHLIGHT;
constexpr int SysColorCount = 31;

// System colours: the high byte set, the colour index in the low byte.
constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);
constexpr TColor SysColor(int Index) { return static_cast<TColor>(0xFF000000u | static_cast<uint32_t>(Index)); }
constexpr TColor clScrollBar = SysColor(COLOR_SCROLLBAR);
constexpr TColor clBackground = SysColor(COLOR_BACKGROUND);
constexpr TColor clActiveCaption = SysColor(COLOR_ACTIVECAPTION);
constexpr TColor clInactiveCaption = SysColor(COLOR_INACTIVECAPTION);
constexpr TColor clMenu = SysColor(COLOR_MENU);
constexpr TColor clWindow = SysColor(COLOR_WINDOW);
constexpr TColor clWindowFrame = SysColor(COLOR_WINDOWFRAME);
constexpr TColor clMenuText = SysColor(COLOR_MENUTEXT);
constexpr TColor clWindowText = SysColor(COLOR_WINDOWTEXT);
constexpr TColor clCaptionText = SysColor(COLOR_CAPTIONTEXT);
constexpr TColor clActiveBorder = SysColor(COLOR_ACTIVEBORDER);
constexpr TColor clInactiveBorder = SysColor(COLOR_INACTIVEBORDER);
constexpr TColor clAppWorkSpace = SysColor(COLOR_APPWORKSPACE);
constexpr TColor clHighlight = SysColor(COLOR_HIGHLIGHT);
constexpr TColor clHighlightText = SysColor(COLOR_HIGHLIGHTTEXT);
constexpr TColor clBtnFace = SysColor(COLOR_BTNFACE);
constexpr TColor clBtnShadow = SysColor(COLOR_BTNSHADOW);
constexpr TColor clGrayText = SysColor(COLOR_GRAYTEXT);
constexpr TColor clBtnText = SysColor(COLOR_BTNTEXT);
constexpr TColor clInactiveCaptionText = SysColor(COLOR_INACTIVECAPTIONTEXT);
constexpr TColor clBtnHighlight = SysColor(COLOR_BTNHIGHLIGHT);
constexpr TColor cl3DDkShadow = SysColor(COLOR_3DDKSHADOW);
constexpr TColor cl3DLight = SysColor(COLOR_3DLIGHT);
constexpr TColor clInfoText = SysColor(COLOR_INFOTEXT);
constexpr TColor clInfoBk = SysColor(COLOR_INFOBK);
constexpr TColor clHotLight = SysColor(COLOR_HOTLIGHT);
constexpr TColor clGradientActiveCaption = SysColor(COLOR_GRADIENTACTIVECAPTION);
constexpr TColor clGradientInactiveCaption = SysColor(COLOR_GRADIENTINACTIVECAPTION);
constexpr TColor clMenuHighlight = SysColor(COLOR_MENUHILIGHT);
constexpr TColor clMenuBar = SysColor(COLOR_MENUBAR);

constexpr COLORREF RGB(int R, int G, int B) {
  return static_cast<COLORREF>((R & 0xFF) | ((G & 0xFF) << 8) | ((B & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF C) { return static_cast<int>(C & 0xFF); }
constexpr int GetGValue(COLORREF C) { return static_cast<int>((C >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF C) { return static_cast<int>((C >> 16) & 0xFF); }

// The system colour table: classic values by default; tests and hosts may install their own.
using TSysColorTable = std::vector<COLORREF>;
const TSysColorTable& ClassicSysColors();
void SetSysColorTable(const TSysColorTable& Table);  // missing entries read as the classic ones
void ResetSysColorTable();
COLORREF GetSysColor(int Index);
// System colours through the table; clNone and clDefault give black (their low bits are not
// a colour); every other value unchanged, masked to its RGB bytes.
COLORREF ColorToRGB(TColor Color);
// "$00BBGGRR", or the colour's name (clBtnFace, clNone ...) when it has one.
std::string ColorToString(TColor Color);
// The colour names, as the form files and the inspector use them (ASCII case folded).
bool ColorToIdent(int64_t Color, std::string& Ident);
bool IdentToColor(const std::string& Ident, int64_t& Color);

// ---------------------------------------------------------------------------------------------
// GDI objects. A handle is a pointer to the object. Stock objects (GetStockObject,
// GetSysColorBrush) live as long as the process; DeleteObject ignores them.

class TCanvas;
class TBitmap;
using HDC = TCanvas*;
using HBITMAP = TBitmap*;

enum TGdiObjectKind { gokBrush, gokPen, gokFont };

struct TGdiObject {
  explicit TGdiObject(TGdiObjectKind AKind) : Kind(AKind) {}
  virtual ~TGdiObject() = default;
  TGdiObjectKind Kind;
  bool Stock = false;
};
using HGDIOBJ = TGdiObject*;

// A brush pattern: a copy of a bitmap's pixels. A one-bit pattern keeps its bits (1 = white);
// it paints 0 bits in the device's text colour and 1 bits in its background colour.
struct TBrushPattern {
  int Width = 0;
  int Height = 0;
  bool Mono = false;
  std::vector<uint8_t> Bits;      // Mono: one byte per pixel, 0 or 1
  std::vector<COLORREF> Pixels;   // colour patterns: $00BBGGRR per pixel
};

enum TGdiBrushStyle { gbsSolid, gbsNull, gbsPattern };

struct TGdiBrush : TGdiObject {
  TGdiBrush() : TGdiObject(gokBrush) {}
  TGdiBrushStyle Style = gbsSolid;
  COLORREF Color = 0;
  std::shared_ptr<const TBrushPattern> Pattern;
};
using HBRUSH = TGdiBrush*;

// Pen styles with the GDI values.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;

struct TGdiPen : TGdiObject {
  TGdiPen() : TGdiObject(gokPen) {}
  int Style = PS_SOLID;
  int Width = 0;  // 0: one device pixel
  COLORREF Color = 0;
};
using HPEN = TGdiPen*;

constexpr int LF_FACESIZE = 32;
struct LOGFONTA {
  LONG lfHeight = 0;
  LONG lfWidth = 0;
  LONG lfEscapement = 0;   // tenths of a degree, counter-clockwise from the x axis
  LONG lfOrientation = 0;
  LONG lfWeight = 0;
  BYTE lfItalic = 0;
  BYTE lfUnderline = 0;
  BYTE lfStrikeOut = 0;
  BYTE lfCharSet = 0;
  BYTE lfOutPrecision = 0;
  BYTE lfClipPrecision = 0;
  BYTE lfQuality = 0;
  BYTE lfPitchAndFamily = 0;
  char lfFaceName[LF_FACESIZE] = {};
};
using TLogFont = LOGFONTA;

struct TGdiFont : TGdiObject {
  TGdiFont() : TGdiObject(gokFont) {}
  LOGFONTA LogFont;
  // The text engine's data for this font, found on first use (LogFont must not change after).
  mutable void* EngineData = nullptr;
};
using HFONT = TGdiFont*;

// ---------------------------------------------------------------------------------------------
// Tools

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle, 4>;
enum TFontPitch { fpDefault, fpVariable, fpFixed };
using TFontCharset = uint8_t;
constexpr TFontCharset ANSI_CHARSET = 0;
constexpr TFontCharset DEFAULT_CHARSET = 1;
constexpr TFontCharset SYMBOL_CHARSET = 2;

// A graphics tool: OnChange fires after every change of a property.
class TGraphicsObject : public TPersistent {
public:
  TNotifyEvent OnChange;

protected:
  virtual void Changed();
};

class TFont : public TGraphicsObject {
public:
  virtual void Create();
  void Destroy() noexcept override;
  // Copies name, height (the point size when the resolutions differ), style, colour, charset,
  // pitch and rotation.
  void Assign(TPersistent* Source) override;

  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value);
  // Points; Height is -MulDiv(Size, PixelsPerInch, 72).
  int Size() const;
  void SetSize(int Value);
  // Pixels at PixelsPerInch; negative: the character height, positive: the cell height.
  int Height() const { return FHeight; }
  void SetHeight(int Value);
  int PixelsPerInch() const { return FPixelsPerInch; }
  // The resolution the height is measured in; keeps Height (the canvas sets it, then assigns).
  void SetPixelsPerInch(int Value) { FPixelsPerInch = Value; }
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TFontCharset Charset() const { return FCharset; }
  void SetCharset(TFontCharset Value);
  TFontPitch Pitch() const { return FPitch; }
  void SetPitch(TFontPitch Value);
  // Rotation in tenths of a degree (set through a handle made by CreateFontIndirectA).
  int Escapement() const { return FEscapement; }
  int Orientation() const { return FOrientation; }

  // The font as a GDI object, owned by this font and rebuilt after a change.
  HFONT Handle();
  // Takes the attributes of a font object (its height, face, style, rotation) and takes the
  // object over (a stock font is copied): it is deleted with this font or at its next change.
  // The colour stays.
  void SetHandle(HFONT Value);

protected:
  void Changed() override;

private:
  std::string FName;
  int FHeight = 0;
  int FPixelsPerInch = 96;
  TFontStyles FStyle;
  TColor FColor = 0;
  TFontCharset FCharset = 0;
  TFontPitch FPitch = fpDefault;
  int FEscapement = 0;
  int FOrientation = 0;
  HFONT FHandle = nullptr;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode { pmCopy };

class TPen : public TGraphicsObject {
public:
  virtual void Create();
  void Destroy() noexcept override;
  void Assign(TPersistent* Source) override;

  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  // Device pixels; 0 draws one-pixel lines like 1.
  int Width() const { return FWidth; }
  void SetWidth(int Value);
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle Value);
  TPenMode Mode() const { return pmCopy; }
  HPEN Handle();

private:
  void Changed() override;
  TColor FColor = clBlack;
  int FWidth = 1;
  TPenStyle FStyle = psSolid;
  HPEN FHandle = nullptr;
};

enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

class TBrush : public TGraphicsObject {
public:
  virtual void Create();
  void Destroy() noexcept override;
  void Assign(TPersistent* Source) override;

  TColor Color() const { return FColor; }
  // Also makes a clear brush solid, as the class library does.
  void SetColor(TColor Value);
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle Value);
  // A pattern brush: the bitmap is not owned and is read when the brush is realised.
  TBitmap* Bitmap() const { return FBitmap; }
  void SetBitmap(TBitmap* Value);
  HBRUSH Handle();

private:
  void Changed() override;
  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
  TBitmap* FBitmap = nullptr;
  HBRUSH FHandle = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Text engines and metrics

enum TTextEngine { teFixed, tePango };
// The engine new raster and PDF canvases and the screen context start with (tePango unless
// changed); recording canvases always start with teFixed.
TTextEngine DefaultTextEngine();
void SetDefaultTextEngine(TTextEngine Value);

// Metrics of a font on a device, in pixels.
struct TFontMetrics {
  int Height = 0;        // ascent + descent (tmHeight)
  int Ascent = 0;
  int Descent = 0;
  int InternalLeading = 0;
  int AveCharWidth = 0;
  int MaxCharWidth = 0;
};

// ---------------------------------------------------------------------------------------------
// Canvas back ends

// One record of a recording canvas; see graphics/Canvases.h for the text form.
struct TCanvasRecord {
  TCanvasRecord() = default;
  TCanvasRecord(std::string AOp, std::vector<int> AArgs = {}, std::string AText = {}, uint32_t AFlags = 0,
                std::string APen = {}, std::string ABrush = {}, std::string AFont = {}, std::string AExtra = {})
      : Op(std::move(AOp)), Args(std::move(AArgs)), Text(std::move(AText)), Flags(AFlags), Pen(std::move(APen)),
        Brush(std::move(ABrush)), Font(std::move(AFont)), Extra(std::move(AExtra)) {}
  std::string Op;             // operation name: "Rectangle", "DrawText", "LineTo" ...
  std::vector<int> Args;      // integer arguments in call order (coordinates as passed)
  std::string Text;           // text of a text operation
  uint32_t Flags = 0;         // format, option, style or mode flags of the call
  std::string Pen;            // tool state used; empty when the call uses no such tool
  std::string Brush;
  std::string Font;
  std::string Extra;          // further state: text background, alignment, results
  std::string ToString() const;
};

// Where a canvas draws. A back end supplies a Cairo context (none: nothing is painted), the
// device resolution and extent, readable pixels if it has them, and may keep a record of calls.
class TCanvasBackend {
public:
  virtual ~TCanvasBackend() = default;
  virtual cairo_t* Context() = 0;
  virtual int PixelsPerInch() const = 0;
  virtual TRect Bounds() const = 0;
  // An image surface holding the device pixels, for CopyRect sources and Pixels.
  virtual cairo_surface_t* ImageSurface() { return nullptr; }
  virtual bool Records() const { return false; }
  virtual void Record(TCanvasRecord /*Rec*/) {}
  virtual TTextEngine InitialTextEngine() const { return DefaultTextEngine(); }
  // Called before any drawing (a bitmap brings its pixels up to date here).
  virtual void BeforeDraw() {}
  // The device point where pattern brushes start their tiles (a client area's corner).
  virtual TPoint BrushOrigin() const { return {0, 0}; }
};

// ---------------------------------------------------------------------------------------------
// Canvas

enum TCanvasStates { csHandleValid, csFontValid, csPenValid, csBrushValid };
using TCanvasState = TSet<TCanvasStates, 4>;

class TGraphic;

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

class TCanvas : public TPersistent {
public:
  // Takes ownership of the back end.
  virtual void Create(TCanvasBackend* Backend);
  void Destroy() noexcept override;

  TFont* Font() const { return FFont; }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  TPen* Pen() const { return FPen; }
  void SetPen(TPen* Value) { FPen->Assign(Value); }
  TBrush* Brush() const { return FBrush; }
  void SetBrush(TBrush* Value) { FBrush->Assign(Value); }

  // Realises font, brush and pen into the device state and returns the device handle.
  HDC Handle();
  void RequiredState(TCanvasState Required);
  // Forgets the realised tools; the next operation realises them again.
  void Refresh();

  TPoint PenPos() const { return FPenPos; }
  void SetPenPos(const TPoint& Value) { FPenPos = Value; }
  void MoveTo(int X, int Y);
  // Draws from PenPos to (X, Y), the end pixel excluded, and moves PenPos there.
  void LineTo(int X, int Y);
  void Polyline(const std::vector<TPoint>& Points);
  void Polygon(const std::vector<TPoint>& Points);
  // Frame with the pen (one pixel on the left/top edge and one inside right/bottom for a
  // one-pixel pen, wider pens centred on that line), inside filled with the brush.
  void Rectangle(int X1, int Y1, int X2, int Y2);
  void Rectangle(const TRect& R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
  void FillRect(const TRect& R);
  void FrameRect(const TRect& R);

  void TextOut(int X, int Y, const std::string& Text);
  // Text at (X, Y) clipped to R; with a solid brush R is filled first.
  void TextRect(const TRect& R, int X, int Y, const std::string& Text);
  int TextWidth(const std::string& Text);
  int TextHeight(const std::string& Text);
  TSize TextExtent(const std::string& Text);

  void Draw(int X, int Y, TGraphic* Graphic);
  void StretchDraw(const TRect& R, TGraphic* Graphic);
  void CopyRect(const TRect& Dest, TCanvas* Source, const TRect& SourceRect);

  TColor Pixels(int X, int Y);
  void SetPixels(int X, int Y, TColor Value);

  // Bounds of the clip region in logical coordinates (the device extent when unclipped).
  TRect ClipRect() const;
  int PixelsPerInch() const;
  TTextEngine TextEngine() const { return FTextEngine; }
  void SetTextEngine(TTextEngine Value) { FTextEngine = Value; }

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

  // --- device state (the GDI-style functions work on these) ---------------------------------
  TCanvasBackend* Backend() const { return FBackend; }
  COLORREF TextColor() const { return FTextColor; }
  COLORREF SetTextColor(COLORREF Value);
  COLORREF BkColor() const { return FBkColor; }
  COLORREF SetBkColor(COLORREF Value);
  int BkMode() const { return FBkMode; }
  int SetBkMode(int Value);
  UINT TextAlign() const { return FTextAlign; }
  UINT SetTextAlign(UINT Value);
  HGDIOBJ SelectObject(HGDIOBJ Obj);
  HFONT SelectedFont() const { return FSelFont; }
  HBRUSH SelectedBrush() const { return FSelBrush; }
  HPEN SelectedPen() const { return FSelPen; }
  TPoint WindowOrg() const { return FWindowOrg; }
  void SetWindowOrg(const TPoint& Value) { FWindowOrg = Value; }
  // Clip region (logical coordinates in, device coordinates kept).
  void IntersectClip(const TRect& R);
  void ExcludeClip(const TRect& R);
  void ResetClip();
  bool HasClip() const { return FClipped; }
  // Device-space rectangles of the clip region (meaningful when HasClip).
  const std::vector<TRect>& ClipRects() const { return FClip; }
  int SaveDC();
  bool RestoreDC(int Saved);

  // --- drawing primitives in logical coordinates, used by the canvas and WinGdi -------------
  // Fills R with a GDI brush (patterns in the device text/background colours).
  void FillRectWith(const TRect& R, HBRUSH Brush);
  // A one-pixel frame just inside R in a GDI brush.
  void FrameRectWith(const TRect& R, HBRUSH Brush);
  // Draws one text line with the selected font: (X, Y) is the reference point named by Align
  // (TA_* of WinGdi.h); Clip, when given, limits the drawing; Opaque fills the text cell with
  // the background colour. Returns the advance width.
  int DrawTextLine(int X, int Y, const std::string& Text, UINT Align, const TRect* Clip, bool Opaque,
                   int KnownWidth = -1);
  TFontMetrics FontMetrics();
  // Width of Text on one line with the selected font. Candidate false: a line that is about
  // to be drawn (the text engine keeps what it measured); true: a line that may never be drawn
  // (a candidate of word wrapping), which the engine measures without keeping it.
  int MeasureText(const std::string& Text, bool Candidate = false);
  // Draws Source's pixels (SourceRect) into Dest, scaled. Alpha: use the source's
  // premultiplied alpha with ConstAlpha (0-255); otherwise opaque. MaskColor: source pixels of
  // this colour are left out (clNone: none).
  enum TImageMode { imOpaque, imAlpha };
  void DrawSurface(const TRect& Dest, cairo_surface_t* Source, const TRect& SourceRect, TImageMode Mode,
                   int ConstAlpha = 255);
  // Two-colour gradient over R: left to right (Horizontal) or top to bottom.
  void GradientRect(const TRect& R, COLORREF From, COLORREF To, bool Horizontal);

  // --- recording ------------------------------------------------------------------------------
  bool Recording() const { return FBackend->Records() && FRecordDepth == 0; }
  void Record(TCanvasRecord Rec);
  // Suppresses recording of the nested calls a recorded call makes.
  class TRecordScope {
  public:
    explicit TRecordScope(TCanvas* C) : FCanvas(C) { ++FCanvas->FRecordDepth; }
    ~TRecordScope() { --FCanvas->FRecordDepth; }
    TRecordScope(const TRecordScope&) = delete;
    TRecordScope& operator=(const TRecordScope&) = delete;

  private:
    TCanvas* FCanvas;
  };
  std::string PenState();
  std::string BrushState(HBRUSH Brush);
  std::string FontState();
  std::string BkState() const;

protected:
  virtual void Changing();
  virtual void Changed();

private:
  struct TSavedDC;
  void FontChanged(TObject* Sender);
  void PenChanged(TObject* Sender);
  void BrushChanged(TObject* Sender);
  cairo_t* Prepare();   // context with the clip applied, or null
  void ApplyClip(cairo_t* cr);
  void FillDeviceRect(cairo_t* cr, const TRect& R, HBRUSH Brush);
  void DrawPenLine(cairo_t* cr, TPoint A, TPoint B, bool LastPixel);
  void FillPolygonDevice(cairo_t* cr, const std::vector<double>& XY, COLORREF Color);
  TPoint ToDevice(TPoint P) const { return {P.X - FWindowOrg.X, P.Y - FWindowOrg.Y}; }
  TRect ToDevice(const TRect& R) const;

  TCanvasBackend* FBackend = nullptr;
  TFont* FFont = nullptr;
  TPen* FPen = nullptr;
  TBrush* FBrush = nullptr;
  TCanvasState FState;
  TPoint FPenPos;
  TTextEngine FTextEngine = teFixed;
  COLORREF FTextColor = 0;
  COLORREF FBkColor = 0xFFFFFF;
  int FBkMode = OPAQUE;
  UINT FTextAlign = 0;
  HFONT FSelFont = nullptr;
  HBRUSH FSelBrush = nullptr;
  HPEN FSelPen = nullptr;
  TPoint FWindowOrg;
  bool FClipped = false;
  std::vector<TRect> FClip;   // disjoint device rectangles
  bool FClipApplied = false;
  cairo_t* FClipContext = nullptr;
  std::vector<TSavedDC>* FSaved = nullptr;
  int FRecordDepth = 0;
  friend class TRecordScope;
};

// ---------------------------------------------------------------------------------------------
// Graphics and bitmaps

class TGraphic : public TPersistent {
public:
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual bool Empty() const { return Width() == 0 || Height() == 0; }
  bool Transparent() const { return FTransparent; }
  virtual void SetTransparent(bool Value) { FTransparent = Value; }
  // Draws the graphic scaled into R.
  virtual void DrawOn(TCanvas* ACanvas, const TRect& R) = 0;
  TNotifyEvent OnChange;

private:
  bool FTransparent = false;
};

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
// How a 32-bit bitmap's alpha channel is read when it is drawn.
enum TAlphaFormat { afIgnored, afDefined, afPremultiplied };
enum TTransparentMode { tmAuto, tmFixed };

using HINSTANCE = struct TModuleRecord*;
using HMODULE = HINSTANCE;

class TBitmap : public TGraphic {
public:
  virtual void Create();
  void Destroy() noexcept override;
  void Assign(TPersistent* Source) override;

  int Width() const override { return FWidth; }
  int Height() const override { return FHeight; }
  void SetWidth(int Value) { SetSize(Value, FHeight); }
  void SetHeight(int Value) { SetSize(FWidth, Value); }
  // Keeps the pixels that still fit; new pixels are white (32 bits: transparent black).
  void SetSize(int AWidth, int AHeight);
  // pfDevice behaves as pf24bit. Changing the format converts the pixels.
  TPixelFormat PixelFormat() const { return FPixelFormat; }
  void SetPixelFormat(TPixelFormat Value);
  TAlphaFormat AlphaFormat() const { return FAlphaFormat; }
  void SetAlphaFormat(TAlphaFormat Value) { FAlphaFormat = Value; }
  TColor TransparentColor() const;
  void SetTransparentColor(TColor Value);
  TTransparentMode TransparentMode() const { return FTransparentMode; }
  void SetTransparentMode(TTransparentMode Value) { FTransparentMode = Value; }

  // Row Row of the pixels, top row first, in the pixel format's layout: 1 bit a pixel (most
  // significant bit leftmost, 1 = white), 3 bytes B, G, R, or 4 bytes B, G, R, A (premultiplied);
  // rows padded to 4 bytes. Writing through it changes the bitmap.
  uint8_t* ScanLine(int Row);
  TCanvas* Canvas();
  HBITMAP Handle() { return this; }

  // $00BBGGRR colour of a pixel (32 bits: premultiplied colour, alpha ignored).
  COLORREF PixelRGB(int X, int Y);
  uint8_t PixelAlpha(int X, int Y);

  // PNG files; a PNG with an alpha channel loads as pf32bit (premultiplied), else pf24bit.
  void LoadFromFile(const std::string& FileName);   // EInvalidGraphic / EFOpenError
  void SaveToFile(const std::string& FileName);     // EFCreateError
  // Loads a named bitmap resource of a module (EResNotFound when it has none by that name).
  void LoadFromResourceName(HINSTANCE Instance, const std::string& ResName);

  void DrawOn(TCanvas* ACanvas, const TRect& R) override;
  // The pixels as a Cairo image surface (ARGB32 for 32 bits, RGB24 otherwise); owned.
  cairo_surface_t* Surface();
  // A brush pattern copy of the pixels (one-bit bitmaps keep their bits).
  std::shared_ptr<const TBrushPattern> MakePattern();

private:
  class TBitmapBackend;
  void SyncSurface();
  void SyncDib();
  int Stride() const;
  void Reformat(TPixelFormat Format);
  void MarkSurfaceChanged() { FDibStale = true; }

  int FWidth = 0;
  int FHeight = 0;
  TPixelFormat FPixelFormat = pfDevice;
  TAlphaFormat FAlphaFormat = afIgnored;
  TColor FTransparentColor = clDefault;
  TTransparentMode FTransparentMode = tmAuto;
  cairo_surface_t* FSurface = nullptr;
  std::vector<uint8_t> FDib;
  bool FDibStale = false;     // the surface changed since the DIB was made
  bool FSurfaceStale = false; // the DIB may have been written since the surface was made
  TCanvas* FCanvas = nullptr;
  friend class TBitmapBackend;
};

VCL_EXCEPTION(EInvalidGraphic, Exception);
VCL_EXCEPTION(EResNotFound, Exception);

namespace graphicsconsts {
extern const TResourceString SResNotFound;      // "Resource %s not found"
extern const TResourceString SInvalidImage;     // "Invalid image"
extern const TResourceString SInvalidPixelFormat;  // "Invalid pixel format"
extern const TResourceString SScanLine;         // "Scan line index out of range"
}  // namespace graphicsconsts

// ---------------------------------------------------------------------------------------------
// Named bitmap resources of a module. A module (the package, the helper) registers its
// bitmaps once; TBitmap::LoadFromResourceName and image lists read them.

struct TBitmapResource {
  int Width = 0;
  int Height = 0;
  TPixelFormat PixelFormat = pf24bit;
  // $00BBGGRR per pixel, rows top first (pf32bit: $AABBGGRR, premultiplied).
  std::vector<uint32_t> Pixels;
  // When not empty: a PNG file's bytes, used instead of Pixels.
  std::vector<uint8_t> Png;
};

// A module handle for Name, made on first use ("" is the main program).
HINSTANCE ModuleHandle(const std::string& Name);
void RegisterBitmapResource(HINSTANCE Module, const std::string& ResName, TBitmapResource Res);
void UnregisterBitmapResources(HINSTANCE Module);
// Nullptr when the module has no bitmap of that name (names compare case-insensitively).
const TBitmapResource* FindBitmapResource(HINSTANCE Module, const std::string& ResName);

}  // namespace vcl
