/*
 * Gives TCanvas three Cairo back ends: a white RGB24 image, a PDF file whose pages are measured in
 * device pixels, and a recorder that keeps every call as a TCanvasRecord. Each canvas class's
 * Create builds its back end and hands it to TCanvas::Create, and later calls reach it again
 * through Backend(). The recorder can also own a raster back end so its calls are painted as well.
 * SurfacePixel is the one pixel reader, used by both the raster and recording canvases.
 */
#include "graphics/Canvases.h"

#include <cairo-pdf.h>
#include <cairo.h>

namespace vcl {

namespace {

// Returns 0xFFFFFFFF for a null surface or a point outside it. Otherwise it reads one
// native-endian 32-bit RGB24 word and repacks it with RGB. For example, word 0x00FF8000 gives
// R=255, G=128 and B=0, which becomes COLORREF 0x000080FF.
COLORREF SurfacePixel(cairo_surface_t* S, int X, int Y) {
  if (!S || X < 0 || Y < 0 || X >= cairo_image_surface_get_width(S) || Y >= cairo_image_surface_get_height(S))
    return 0xFFFFFFFF;
  // Flushing first makes pending Cairo drawing reach the memory that is read below.
  cairo_surface_flush(S);
  uint32_t p = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(S) +
                                           static_cast<std::ptrdiff_t>(Y) * cairo_image_surface_get_stride(S))[X];
  return RGB(static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF));
}

// A white raster the size of the canvas.
class TRasterBackend : public TCanvasBackend {
public:
  // The image starts painted white, and antialiasing is turned off so lines and fills cover whole
  // pixels.
  TRasterBackend(int W, int H, int Dpi) : FDpi(Dpi), FBounds{0, 0, W, H} {
    FSurface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
    FContext = cairo_create(FSurface);
    cairo_set_source_rgb(FContext, 1, 1, 1);
    cairo_paint(FContext);
    cairo_set_antialias(FContext, CAIRO_ANTIALIAS_NONE);
  }
  // The context is destroyed before the surface it draws on.
  ~TRasterBackend() override {
    cairo_destroy(FContext);
    cairo_surface_destroy(FSurface);
  }
  TRasterBackend(const TRasterBackend&) = delete;
  TRasterBackend& operator=(const TRasterBackend&) = delete;
  cairo_t* Context() override { return FContext; }
  int PixelsPerInch() const override { return FDpi; }
  TRect Bounds() const override { return FBounds; }
  cairo_surface_t* ImageSurface() override { return FSurface; }

private:
  int FDpi;
  TRect FBounds;
  cairo_surface_t* FSurface = nullptr;
  cairo_t* FContext = nullptr;
};

class TPdfBackend : public TCanvasBackend {
public:
  TPdfBackend(const std::string& FileName, int W, int H, int Dpi) : FDpi(Dpi), FBounds{0, 0, W, H} {
    // Converts device pixels to PDF points. For example, 816x1056 px at 96 dpi gives 612x792
    // points. The cairo_scale below lets later drawing keep using pixel units.
    double scale = 72.0 / Dpi;
    FSurface = cairo_pdf_surface_create(FileName.c_str(), W * scale, H * scale);
    FContext = cairo_create(FSurface);
    cairo_scale(FContext, scale, scale);
    cairo_set_antialias(FContext, CAIRO_ANTIALIAS_NONE);
  }
  // Finish returns at once once the context is null, so an EndDoc followed by destruction finishes
  // the file only once.
  ~TPdfBackend() override { Finish(); }
  TPdfBackend(const TPdfBackend&) = delete;
  TPdfBackend& operator=(const TPdfBackend&) = delete;
  cairo_t* Context() override { return FContext; }
  int PixelsPerInch() const override { return FDpi; }
  TRect Bounds() const override { return FBounds; }
  // A PDF surface that could not be opened keeps an error status instead of failing at creation,
  // so callers must check this.
  bool Ok() const { return cairo_surface_status(FSurface) == CAIRO_STATUS_SUCCESS; }
  void NewPage() {
    if (FContext) cairo_show_page(FContext);
  }
  // The surface is finished, which completes the file, only after its context is released.
  void Finish() {
    if (!FContext) return;
    cairo_destroy(FContext);
    FContext = nullptr;
    cairo_surface_finish(FSurface);
    cairo_surface_destroy(FSurface);
    FSurface = nullptr;
  }

private:
  int FDpi;
  TRect FBounds;
  cairo_surface_t* FSurface = nullptr;
  cairo_t* FContext = nullptr;
};

class TRecordingBackend : public TCanvasBackend {
public:
  // Without Paint there is no raster, so Context and ImageSurface return null.
  TRecordingBackend(int W, int H, int Dpi, bool Paint) : FDpi(Dpi), FBounds{0, 0, W, H} {
    if (Paint) FRaster = std::make_unique<TRasterBackend>(W, H, Dpi);
  }
  cairo_t* Context() override { return FRaster ? FRaster->Context() : nullptr; }
  int PixelsPerInch() const override { return FDpi; }
  TRect Bounds() const override { return FBounds; }
  cairo_surface_t* ImageSurface() override { return FRaster ? FRaster->ImageSurface() : nullptr; }
  bool Records() const override { return true; }
  void Record(TCanvasRecord Rec) override { FRecords.push_back(std::move(Rec)); }
  TTextEngine InitialTextEngine() const override { return teFixed; }
  // Public so that TRecordingCanvas can read and clear it through the backend pointer.
  std::vector<TCanvasRecord> FRecords;

private:
  int FDpi;
  TRect FBounds;
  std::unique_ptr<TRasterBackend> FRaster;
};

}  // namespace

// --- raster ----------------------------------------------------------------------------------

void TRasterCanvas::Create(int Width, int Height, int PixelsPerInch) {
  FWidth = std::max(0, Width);
  FHeight = std::max(0, Height);
  // Non-positive sizes are clamped to 0, and a non-positive resolution falls back to 96.
  TCanvas::Create(new TRasterBackend(FWidth, FHeight, PixelsPerInch > 0 ? PixelsPerInch : 96));
}

COLORREF TRasterCanvas::Pixel(int X, int Y) { return SurfacePixel(Surface(), X, Y); }

cairo_surface_t* TRasterCanvas::Surface() { return Backend()->ImageSurface(); }

void TRasterCanvas::SaveToPng(const std::string& FileName) {
  // Flushing first makes pending Cairo drawing reach the image that is written to the PNG.
  cairo_surface_flush(Surface());
  cairo_status_t st = cairo_surface_write_to_png(Surface(), FileName.c_str());
  if (st != CAIRO_STATUS_SUCCESS)
    throw EFCreateError(Format(rtlconsts::SFileCreateError, {FileName, cairo_status_to_string(st)}));
}

// --- PDF -------------------------------------------------------------------------------------

void TPdfCanvas::Create(const std::string& FileName, int WidthPx, int HeightPx, int PixelsPerInch) {
  if (WidthPx <= 0 || HeightPx <= 0 || PixelsPerInch <= 0)
    throw EInvalidOperation(Format("Invalid page size %dx%d at %d dpi", {WidthPx, HeightPx, PixelsPerInch}));
  FWidth = WidthPx;
  FHeight = HeightPx;
  // If the file cannot be opened, the backend is deleted here, because it has not yet been handed
  // to TCanvas::Create.
  auto* b = new TPdfBackend(FileName, WidthPx, HeightPx, PixelsPerInch);
  if (!b->Ok()) {
    delete b;
    throw EFCreateError(Format(rtlconsts::SFileCreateError, {FileName, "cannot write"}));
  }
  TCanvas::Create(b);
  SetTextEngine(DefaultTextEngine());
}

void TPdfCanvas::Destroy() noexcept {
  // The document is finished while the backend still exists, before the base class tears it down.
  EndDoc();
  TCanvas::Destroy();
}

void TPdfCanvas::NewPage() {
  // The page count advances only when the backend is a PDF one.
  if (auto* b = dynamic_cast<TPdfBackend*>(Backend())) {
    b->NewPage();
    ++FPage;
  }
}

void TPdfCanvas::EndDoc() {
  if (auto* b = dynamic_cast<TPdfBackend*>(Backend())) b->Finish();
}

// --- recording -------------------------------------------------------------------------------

void TRecordingCanvas::Create(int Width, int Height, int PixelsPerInch, bool Paint) {
  TCanvas::Create(new TRecordingBackend(std::max(0, Width), std::max(0, Height), PixelsPerInch > 0 ? PixelsPerInch : 96,
                                        Paint));
}

const std::vector<TCanvasRecord>& TRecordingCanvas::Records() const {
  // The static_cast relies on Create having installed a TRecordingBackend.
  return static_cast<TRecordingBackend*>(Backend())->FRecords;
}

std::vector<std::string> TRecordingCanvas::Log() const {
  std::vector<std::string> out;
  for (const TCanvasRecord& r : Records()) out.push_back(r.ToString());
  return out;
}

std::string TRecordingCanvas::LogText() const {
  std::string s;
  for (const TCanvasRecord& r : Records()) s += r.ToString() + "\n";
  return s;
}

// Returns copies, in recording order, of records whose Op matches exactly.
std::vector<TCanvasRecord> TRecordingCanvas::Find(const std::string& Op) const {
  std::vector<TCanvasRecord> out;
  for (const TCanvasRecord& r : Records())
    if (r.Op == Op) out.push_back(r);
  return out;
}

void TRecordingCanvas::ClearLog() { static_cast<TRecordingBackend*>(Backend())->FRecords.clear(); }

COLORREF TRecordingCanvas::Pixel(int X, int Y) {
  cairo_surface_t* s = Backend()->ImageSurface();
  // Without a painting raster, every pixel reads as white 0xFFFFFF.
  return s ? SurfacePixel(s, X, Y) : 0xFFFFFF;
}

}  // namespace vcl
