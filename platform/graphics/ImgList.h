// Image lists and their change links. A TChangeLink registered with an image list hears every
// change of it; freeing either side detaches the link.
//
// An image list holds Count images of Width x Height pixels, each with its own transparency:
// a mask (from a mask bitmap or a mask colour) or the alpha channel of a 32-bit image.
// Changing Width or Height clears the images.
#pragma once

#include <memory>
#include <vector>

#include <tembrel/platform/classes/Classes.h>
#include <tembrel/platform/graphics/Graphics.h>
#include <tembrel/platform/rtl/Lifetime.h>

namespace vcl {

class TCustomImageList;
using HIMAGELIST = TCustomImageList*;

// ImageList_DrawEx colours and styles
constexpr COLORREF CLR_NONE = 0xFFFFFFFF;
constexpr COLORREF CLR_DEFAULT = 0xFF000000;
constexpr UINT ILD_NORMAL = 0x0;
constexpr UINT ILD_TRANSPARENT = 0x1;
constexpr UINT ILD_BLEND25 = 0x2;
constexpr UINT ILD_FOCUS = ILD_BLEND25;
constexpr UINT ILD_BLEND50 = 0x4;
constexpr UINT ILD_SELECTED = ILD_BLEND50;
constexpr UINT ILD_BLEND = ILD_BLEND50;
constexpr UINT ILD_MASK = 0x10;
constexpr UINT ILD_IMAGE = 0x20;

enum TResType { rtBitmap, rtCursor, rtIcon };
enum TLoadResource { lrDefaultColor, lrDefaultSize, lrFromFile, lrMap3DColors, lrTransparent, lrMonoChrome };
using TLoadResources = TSet<TLoadResource, 8>;
enum TDrawingStyle { dsFocus, dsSelected, dsNormal, dsTransparent };
enum TImageType { itImage, itMask };

class TChangeLink : public TObject {
public:
  void Create() {}
  void Destroy() noexcept override;

  TCustomImageList* Sender() const { return FSender; }
  void SetSender(TCustomImageList* Value) { FSender = Value; }
  virtual void Change();

  TNotifyEvent OnChange;

private:
  TCustomImageList* FSender = nullptr;
};

class TCustomImageList : public TComponent {
public:
  void Create(TComponent* AOwner) override;
  void Destroy() noexcept override;

  int Width() const { return FWidth; }
  void SetWidth(int Value);
  int Height() const { return FHeight; }
  void SetHeight(int Value);
  virtual int Count() const { return FCount; }

  void RegisterChanges(TChangeLink* Value);
  void UnRegisterChanges(TChangeLink* Value);
  // Tells every registered link (in registration order), then OnChange.
  virtual void Change();
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();

  // Adds Image (cut into Width-wide pieces when it is wider) with an optional one-bit or
  // black-and-white mask (white: transparent). Returns the index of the first added image.
  int Add(TBitmap* Image, TBitmap* Mask);
  // As Add, with the pixels of MaskColor transparent (clDefault: the bottom-left pixel's colour).
  int AddMasked(TBitmap* Image, TColor MaskColor);
  void Delete(int Index);
  void Clear();
  // Loads a bitmap resource as a strip of images Width pixels wide (0: keep Width; the height
  // becomes the bitmap's), transparent where MaskColor is (clNone: opaque). False when the
  // module has no such bitmap.
  bool GetInstRes(HINSTANCE Instance, TResType ResType, const std::string& Name, int AWidth,
                  TLoadResources LoadFlags, TColor MaskColor);
  bool ResourceLoad(TResType ResType, const std::string& Name, TColor MaskColor);
  // Draws image Index with its top-left corner at (X, Y); disabled images are drawn as a
  // flat shadow. Indexes outside the list draw nothing.
  void Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled = true);
  void Draw(TCanvas* Canvas, int X, int Y, int Index, TDrawingStyle ADrawingStyle, TImageType AImageType,
            bool Enabled = true);
  // Copies image Index (over the background colour, or white) into Image.
  void GetBitmap(int Index, TBitmap* Image);
  TColor BkColor() const { return FBkColor; }
  void SetBkColor(TColor Value);
  TColor BlendColor() const { return FBlendColor; }
  void SetBlendColor(TColor Value) { FBlendColor = Value; }
  HIMAGELIST Handle() { return this; }

  // Draws part of image Index: DX x DY pixels from its top-left corner (0: the whole width or
  // height), at (X, Y) on Canvas, unscaled. Background: CLR_NONE transparent, CLR_DEFAULT the
  // list's BkColor, else that colour under the transparent pixels. Style ILD_BLEND25/50 blends
  // with Foreground (CLR_DEFAULT: clHighlight); ILD_MASK draws the mask.
  void DrawEx(int Index, TCanvas* Canvas, int X, int Y, int DX, int DY, COLORREF Background,
              COLORREF Foreground, UINT Style);

  TNotifyEvent OnChange;

protected:
  // Lets descendants that hold images keep the count.
  void SetCount(int Value) { FCount = Value; }

private:
  struct TSurfaceRelease {
    void operator()(cairo_surface_t* S) const;
  };
  struct TImage {
    std::vector<uint32_t> Pixels;   // premultiplied ARGB, Width x Height
    // The pixels as a surface, made on the first plain draw; it goes with the image.
    std::unique_ptr<cairo_surface_t, TSurfaceRelease> Surface;
  };
  int AddPieces(TBitmap* Image, TBitmap* Mask, bool UseMaskColor, TColor MaskColor);
  cairo_surface_t* ImageSurface(int Index);   // owned by the caller
  cairo_surface_t* SharedSurface(int Index);  // owned by the image

  std::vector<TImage> FImages;
  TColor FBkColor = clNone;
  TColor FBlendColor = clNone;
  TListenerList<TChangeLink> FClients;
  int FWidth = 16;
  int FHeight = 16;
  int FCount = 0;
  int FUpdateCount = 0;
  bool FChanged = false;
};

class TImageList : public TCustomImageList {};

BOOL ImageList_DrawEx(HIMAGELIST ImageList, int Index, HDC DC, int X, int Y, int DX, int DY, COLORREF Background,
                      COLORREF Foreground, UINT Style);
BOOL ImageList_Draw(HIMAGELIST ImageList, int Index, HDC DC, int X, int Y, UINT Style);
int ImageList_GetImageCount(HIMAGELIST ImageList);

}  // namespace vcl
