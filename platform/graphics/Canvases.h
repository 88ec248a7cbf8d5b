// Canvases with their own back end: a Cairo raster surface, a Cairo PDF document and a
// recording canvas.
//
// Raster: shapes are pixel-exact (no antialiasing on lines and fills); text through Pango
// unless the fixed-metric font is chosen.
//
// PDF: a page of WidthPx x HeightPx device pixels at the given resolution; NewPage starts the
// next page, EndDoc (or Free) finishes the file.
//
// Recording: every drawing call made on the canvas, through its methods or through the
// GDI-style functions on its handle, adds one TCanvasRecord; calls made inside a recorded call
// (the lines of DrawEdge, the lines of DrawText ...) are not recorded. The canvas uses the
// fixed-metric font unless told otherwise, and paints nothing unless made with Paint = true
// (then it also paints on a raster of its size, readable with Pixel).
//
// Log format (TCanvasRecord::ToString), one line per call:
//
//   Op(arg,arg,...) key=value key=value ...
//
// Arguments are the integers of the call in order, as passed (logical coordinates), with the
// text of a text call in double quotes at its place and flags as $ and 8 hex digits. After the
// arguments come the tool states the call used, each only when used:
//   pen=<style>,<width>,<colour>       e.g. pen=psSolid,0,$00808080
//   brush=<style>,<colour>             bsSolid,$00FFFFFF | bsClear | pattern,WxH[,mono,$text,$bk]
//   font="<name>",<size>,<height>,<styles>,<colour>[,esc=<tenths>]   styles: B I U S letters or -
//   bk=transparent | bk=opaque,<colour>   (text background)
//   extra words named by the call (result=, align=, list=, src= ...)
// Colours are TColor values as the tool holds them ($ and 8 hex digits: system colours keep
// their $FF0000nn form); colours given to GDI-style functions are COLORREFs.
//
// The calls and their arguments:
//   FillRect(L,T,R,B) brush=          Canvas.FillRect and FillRect(dc, rect, brush)
//   FrameRect(L,T,R,B) brush=
//   Rectangle(L,T,R,B) pen= brush=
//   MoveTo(X,Y)
//   LineTo(X,Y) pen= from=X0,Y0
//   Polyline(X0,Y0,X1,Y1,...) pen=
//   Polygon(X0,Y0,...) pen= brush=
//   TextOut(X,Y,"text") font= bk=
//   TextRect(L,T,R,B,X,Y,"text") font= bk=
//   DrawText(L,T,R,B,"text",$flags) font= bk= result=<return value>[ calc=L,T,R,B]
//   ExtTextOut(X,Y,L,T,R,B,"text",$options) font= bk= align=$alignment   (no rectangle: 0,0,0,0)
//   DrawEdge(L,T,R,B,edge,$flags)
//   Draw(X,Y) src=WxH                  StretchDraw(L,T,R,B) src=WxH
//   CopyRect(L,T,R,B,SL,ST,SR,SB)
//   SetPixel(X,Y,$colour)
//   GradientFill(L,T,R,B,$mode) from=$colour to=$colour   one record per gradient rectangle
//   AlphaBlend(X,Y,W,H,SX,SY,SW,SH,$blend) src=WxH   blend: op | flags<<8 | alpha<<16 | format<<24
//   ImageList_DrawEx(Index,X,Y,DX,DY,$style) bk=$colour fg=$colour list=WxH
//   ImageList.Draw(Index,X,Y,Enabled) list=WxH
//   DrawElement(Element,Part,State,L,T,R,B)[ clip=L,T,R,B]
//   DrawParentBackground(L,T,R,B)
//   IntersectClipRect(L,T,R,B)  ExcludeClipRect(L,T,R,B)  SelectClipRgn()
//   SetBkColor($c)  SetBkMode(m)  SetTextColor($c)  SetTextAlign($a)
#pragma once

#include <string>
#include <vector>

#include <tembrel/platform/graphics/Graphics.h>

namespace vcl {

class TRasterCanvas : public TCanvas {
public:
  virtual void Create(int Width, int Height, int PixelsPerInch = 96);
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // $00BBGGRR of a device pixel.
  COLORREF Pixel(int X, int Y);
  void SaveToPng(const std::string& FileName);
  cairo_surface_t* Surface();

private:
  using TCanvas::Create;
  int FWidth = 0;
  int FHeight = 0;
};

class TPdfCanvas : public TCanvas {
public:
  // A PDF document whose pages are WidthPx x HeightPx device pixels at PixelsPerInch.
  virtual void Create(const std::string& FileName, int WidthPx, int HeightPx, int PixelsPerInch);
  void Destroy() noexcept override;
  void NewPage();
  // Finishes the file; drawing afterwards does nothing.
  void EndDoc();
  int PageNumber() const { return FPage; }
  int PageWidth() const { return FWidth; }
  int PageHeight() const { return FHeight; }

private:
  using TCanvas::Create;
  int FWidth = 0;
  int FHeight = 0;
  int FPage = 1;
};

class TRecordingCanvas : public TCanvas {
public:
  virtual void Create(int Width = 640, int Height = 480, int PixelsPerInch = 96, bool Paint = false);
  const std::vector<TCanvasRecord>& Records() const;
  // The records as text, one line each.
  std::vector<std::string> Log() const;
  std::string LogText() const;
  // Records whose Op equals Op.
  std::vector<TCanvasRecord> Find(const std::string& Op) const;
  void ClearLog();
  // $00BBGGRR of a painted pixel (Paint = true only; white otherwise).
  COLORREF Pixel(int X, int Y);

private:
  using TCanvas::Create;
};

}  // namespace vcl
