/*
 * Implements image lists. Each image is kept as a Width x Height vector of premultiplied ARGB
 * pixels, cut from a bitmap strip by AddPieces, and becomes a cairo surface only when it is drawn.
 * Every change to size, content or background ends in Change. Change is deferred while BeginUpdate
 * calls are outstanding; otherwise it notifies each registered TChangeLink and then OnChange.
 * Links and lists hold each other's pointer: RegisterChanges moves a link off its previous list,
 * and destroying either side unregisters it. The Draw overloads, GetBitmap and the ImageList_
 * functions turn their arguments into a DrawEx call, except the disabled Draw, which paints the
 * flat shape itself.
 */
#include "graphics/ImgList.h"

#include <cairo.h>

#include <algorithm>

#include "graphics/WinGdi.h"

namespace vcl {

// Detaching through the sender removes this link from the list's clients before it is freed.
void TChangeLink::Destroy() noexcept {
  if (FSender) FSender->UnRegisterChanges(this);
  TObject::Destroy();
}

// The handler receives the list the link is registered with, or null once it is detached.
void TChangeLink::Change() {
  if (OnChange) OnChange(FSender);
}

void TCustomImageList::Create(TComponent* AOwner) { TComponent::Create(AOwner); }

// Each pass unregisters the last link and clears its Sender. The loop ends when Last yields null,
// so no link keeps a pointer to the destroyed list.
void TCustomImageList::Destroy() noexcept {
  while (TChangeLink* link = FClients.Last()) UnRegisterChanges(link);
  TComponent::Destroy();
}

// Widths below 1, or equal to the current one, are ignored. Otherwise the stored pixels no longer
// match the size, so every image is dropped and the count reset before notifying.
void TCustomImageList::SetWidth(int Value) {
  if (Value == FWidth || Value < 1) return;
  FWidth = Value;
  FImages.clear();
  if (FCount != 0) SetCount(0);
  Change();
}

void TCustomImageList::SetHeight(int Value) {
  if (Value == FHeight || Value < 1) return;
  FHeight = Value;
  FImages.clear();
  if (FCount != 0) SetCount(0);
  Change();
}

// A link belongs to one list at a time, so one registered elsewhere is first taken off that list.
// A null link is ignored.
void TCustomImageList::RegisterChanges(TChangeLink* Value) {
  if (!Value) return;
  if (Value->Sender() && Value->Sender() != this) Value->Sender()->UnRegisterChanges(Value);
  FClients.Add(Value);
  Value->SetSender(this);
}

// Only a link found among this list's clients has its Sender cleared; a link registered with
// another list is left alone.
void TCustomImageList::UnRegisterChanges(TChangeLink* Value) {
  if (!FClients.Remove(Value)) return;
  Value->SetSender(nullptr);
}

void TCustomImageList::Change() {
  // While an update is pending this only records the change, and EndUpdate replays it once.
  if (FUpdateCount > 0) {
    FChanged = true;
    return;
  }
  FChanged = false;
  // A link's handler may unregister links (its own or others); those gone are skipped.
  FClients.ForEach([](TChangeLink* Link) { Link->Change(); });
  if (OnChange) OnChange(this);
}

void TCustomImageList::EndUpdate() {
  GV_ASSERT(FUpdateCount > 0);
  // Nested BeginUpdate calls fire a single Change, when the outermost EndUpdate brings the count
  // to zero, and only if something changed meanwhile. An extra EndUpdate is ignored outside the
  // assert.
  if (FUpdateCount > 0 && --FUpdateCount == 0 && FChanged) Change();
}

// --- images ----------------------------------------------------------------------------------

namespace {

const uint32_t* Row(cairo_surface_t* S, int Y) {
  return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(S) +
                                           static_cast<std::ptrdiff_t>(Y) * cairo_image_surface_get_stride(S));
}

// Cairo keeps red in bits 16..23 and blue in 0..7, while COLORREF does the reverse. So red and
// blue swap, green stays and alpha is dropped: 0x00112233 becomes 0x00332211.
COLORREF RgbOf(uint32_t Argb) { return ((Argb >> 16) & 0xFF) | (Argb & 0xFF00) | ((Argb & 0xFF) << 16); }

// The reverse of RgbOf, with full alpha: COLORREF 0x00332211 (red 0x11) becomes 0xFF112233.
uint32_t ArgbOf(COLORREF C) {
  return 0xFF000000u | (uint32_t(GetRValue(C)) << 16) | (uint32_t(GetGValue(C)) << 8) | uint32_t(GetBValue(C));
}

// Mixes an opaque-or-premultiplied pixel toward a colour by Percent.
uint32_t Blend(uint32_t P, COLORREF C, int Percent) {
  // The target channel is scaled by the pixel's alpha so the result stays premultiplied. For
  // example, with a = 128, v = 0, c = 255 and Percent = 25: target = 128, and the result is 0 +
  // 128 * 25 / 100 = 32.
  uint32_t a = P >> 24;
  auto mix = [&](int shift, int c) {
    int v = static_cast<int>((P >> shift) & 0xFF);
    int target = c * static_cast<int>(a) / 255;
    return static_cast<uint32_t>(v + (target - v) * Percent / 100) << shift;
  };
  return (a << 24) | mix(16, GetRValue(C)) | mix(8, GetGValue(C)) | mix(0, GetBValue(C));
}

}  // namespace

// Pieces are cut left to right, FWidth columns each, with n = max(1, width / FWidth). A 40-pixel
// strip at Width 16 gives 2 images and drops the last 8 columns. A strip narrower than Width gives
// one image, padded with transparent pixels, as are rows below the bitmap.
int TCustomImageList::AddPieces(TBitmap* Image, TBitmap* Mask, bool UseMaskColor, TColor MaskColor) {
  if (!Image || Image->Empty()) return -1;
  int first = static_cast<int>(FImages.size());
  cairo_surface_t* src = Image->Surface();
  cairo_surface_t* mask = Mask && !Mask->Empty() ? Mask->Surface() : nullptr;
  // A 32-bit image counts as having alpha only if some pixel has a nonzero top byte; otherwise
  // every kept pixel is made opaque below.
  bool alpha = false;
  if (Image->PixelFormat() == pf32bit) {
    for (int y = 0; y < Image->Height() && !alpha; ++y)
      for (int x = 0; x < Image->Width(); ++x)
        if (Row(src, y)[x] >> 24) {
          alpha = true;
          break;
        }
  }
  COLORREF key = 0;
  if (UseMaskColor)
    key = MaskColor == clDefault ? RgbOf(Row(src, Image->Height() - 1)[0]) : ColorToRGB(MaskColor);
  int n = std::max(1, Image->Width() / FWidth);
  for (int i = 0; i < n; ++i) {
    TImage img;
    img.Pixels.assign(static_cast<std::size_t>(FWidth) * static_cast<std::size_t>(FHeight), 0);
    for (int y = 0; y < FHeight && y < Image->Height(); ++y) {
      for (int x = 0; x < FWidth; ++x) {
        int sx = i * FWidth + x;
        if (sx >= Image->Width()) break;
        uint32_t p = Row(src, y)[sx];
        bool transparent = false;
        if (mask && sx < Mask->Width() && y < Mask->Height()) {
          uint32_t m = Row(mask, y)[sx];
          // A mask pixel is transparent when its red, green and blue sum to at least 384 of 765.
          // For example, grey 0x80 sums to exactly 384 and counts as transparent.
          transparent = ((m >> 16) & 0xFF) + ((m >> 8) & 0xFF) + (m & 0xFF) >= 384;
        }
        // A pixel whose RGB equals the key becomes transparent even when a mask is also given.
        if (UseMaskColor && RgbOf(p) == key) transparent = true;
        // Transparent pixels become 0, which is fully clear in premultiplied form. The others keep
        // their alpha if the image has one and are otherwise forced opaque.
        img.Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(FWidth) + static_cast<std::size_t>(x)] =
            transparent ? 0u : alpha ? p : (p | 0xFF000000u);
      }
    }
    FImages.push_back(std::move(img));
  }
  SetCount(static_cast<int>(FImages.size()));
  Change();
  return first;
}

int TCustomImageList::Add(TBitmap* Image, TBitmap* Mask) { return AddPieces(Image, Mask, false, clNone); }

int TCustomImageList::AddMasked(TBitmap* Image, TColor MaskColor) {
  return AddPieces(Image, nullptr, MaskColor != clNone, MaskColor);
}

void TCustomImageList::Delete(int Index) {
  if (Index < 0 || Index >= static_cast<int>(FImages.size())) return;
  // Later images shift down by one, so their indexes change.
  FImages.erase(FImages.begin() + Index);
  SetCount(static_cast<int>(FImages.size()));
  Change();
}

void TCustomImageList::Clear() {
  FImages.clear();
  SetCount(0);
  Change();
}

void TCustomImageList::SetBkColor(TColor Value) {
  if (Value == FBkColor) return;
  FBkColor = Value;
  Change();
}

bool TCustomImageList::GetInstRes(HINSTANCE Instance, TResType ResType, const std::string& Name, int AWidth,
                                  TLoadResources LoadFlags, TColor MaskColor) {
  // Only bitmap resources are handled; other types and missing names return false and leave the
  // list untouched.
  if (ResType != rtBitmap || !FindBitmapResource(Instance, Name)) return false;
  auto bmp = MakeOwned<TBitmap>();
  bmp->LoadFromResourceName(Instance, Name);
  auto update = UpdateGuard(this);
  // The size is set directly rather than through SetWidth or SetHeight, so the images are cleared
  // here by hand. An AWidth of 0 keeps the current width.
  FWidth = AWidth > 0 ? AWidth : FWidth;
  FHeight = bmp->Height();
  FImages.clear();
  if (MaskColor == clNone)
    Add(bmp.Get(), nullptr);
  else
    AddMasked(bmp.Get(), MaskColor);
  Change();
  return true;
}

bool TCustomImageList::ResourceLoad(TResType ResType, const std::string& Name, TColor MaskColor) {
  // Loads with the current Width.
  return GetInstRes(ModuleHandle(""), ResType, Name, FWidth, {}, MaskColor);
}

// Index must be in range; it is not checked here. A new surface is made on every call, and the
// caller must destroy it. Flushing before writing and marking dirty after are cairo's rules for
// direct pixel access.
cairo_surface_t* TCustomImageList::ImageSurface(int Index) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, FWidth, FHeight);
  cairo_surface_flush(s);
  const TImage& img = FImages[static_cast<std::size_t>(Index)];
  for (int y = 0; y < FHeight; ++y)
    std::copy_n(img.Pixels.begin() + static_cast<std::ptrdiff_t>(y) * FWidth, FWidth,
                const_cast<uint32_t*>(Row(s, y)));
  cairo_surface_mark_dirty(s);
  return s;
}

void TCustomImageList::TSurfaceRelease::operator()(cairo_surface_t* S) const { cairo_surface_destroy(S); }

cairo_surface_t* TCustomImageList::SharedSurface(int Index) {
  TImage& img = FImages[static_cast<std::size_t>(Index)];
  // The surface is made once per image and freed with the image through TSurfaceRelease, so the
  // pointer lasts until that image is erased or the list is cleared.
  if (!img.Surface) img.Surface.reset(ImageSurface(Index));
  return img.Surface.get();
}

void TCustomImageList::DrawEx(int Index, TCanvas* Canvas, int X, int Y, int DX, int DY, COLORREF Background,
                              COLORREF Foreground, UINT Style) {
  if (!Canvas) return;
  // The call is recorded before the index check, so out-of-range draws still show in a recording.
  if (Canvas->Recording())
    Canvas->Record({"ImageList_DrawEx", {Index, X, Y, DX, DY}, "", Style, "", "", "",
                    "bk=$" + IntToHex(Background, 8) + " fg=$" + IntToHex(Foreground, 8) + " list=" +
                        std::to_string(FWidth) + "x" + std::to_string(FHeight)});
  if (Index < 0 || Index >= static_cast<int>(FImages.size())) return;
  TCanvas::TRecordScope scope(Canvas);
  // DX or DY of 0 or less means the full size, and larger values are clamped: DX = 40 on a 16-wide
  // list draws 16 columns.
  int w = DX <= 0 ? FWidth : std::min(DX, FWidth);
  int h = DY <= 0 ? FHeight : std::min(DY, FHeight);
  if (DX == 0 && DY == 0) w = FWidth, h = FHeight;
  // A plain draw paints the image's own surface; a mask or blend works on a copy.
  const bool plain = !(Style & (ILD_MASK | ILD_BLEND25 | ILD_BLEND50));
  // Mask and blend styles rewrite pixels, so they get a private copy that release destroys on
  // every exit, leaving the shared surface unchanged.
  cairo_surface_t* s = plain ? SharedSurface(Index) : ImageSurface(Index);
  auto release = ScopeExit([s, plain] {
    if (!plain) cairo_surface_destroy(s);
  });
  if (!plain) {
    auto* px = const_cast<uint32_t*>(Row(s, 0));
    std::size_t n = static_cast<std::size_t>(FWidth) * static_cast<std::size_t>(FHeight);
    if (Style & ILD_MASK) {
      // Pixels at least half opaque become opaque black and the rest opaque white, so the image's
      // transparent area draws as white.
      for (std::size_t i = 0; i < n; ++i) px[i] = (px[i] >> 24) >= 128 ? 0xFF000000u : 0xFFFFFFFFu;
    } else {
      // CLR_DEFAULT and CLR_NONE both fall back to the highlight colour. ILD_BLEND50 wins when
      // both blend bits are set.
      COLORREF fg = Foreground == CLR_DEFAULT || Foreground == CLR_NONE ? ColorToRGB(clHighlight) : Foreground;
      int pct = Style & ILD_BLEND50 ? 50 : 25;
      for (std::size_t i = 0; i < n; ++i) px[i] = Blend(px[i], fg, pct);
    }
    cairo_surface_mark_dirty(s);
  }
  // CLR_DEFAULT takes the list's BkColor, where clNone means no fill. Transparent and mask draws
  // never fill.
  COLORREF bk = Background == CLR_DEFAULT ? (FBkColor == clNone ? CLR_NONE : ColorToRGB(FBkColor)) : Background;
  if ((Style & ILD_TRANSPARENT) || (Style & ILD_MASK)) bk = CLR_NONE;
  TRect dest = Bounds(X, Y, w, h);
  if (bk != CLR_NONE) {
    TGdiBrush b;
    // Only the RGB bytes are given to the brush.
    b.Color = bk & 0xFFFFFF;
    Canvas->FillRectWith(dest, &b);
  }
  // The source rectangle starts at the image's top-left and is not scaled, so a clamped DX or DY
  // crops the right or bottom.
  Canvas->DrawSurface(dest, s, {0, 0, w, h}, TCanvas::imAlpha);
}

void TCustomImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled) {
  if (!Canvas) return;
  if (Canvas->Recording())
    Canvas->Record({"ImageList.Draw", {Index, X, Y, Enabled ? 1 : 0}, "", 0, "", "", "",
                    "list=" + std::to_string(FWidth) + "x" + std::to_string(FHeight)});
  if (Index < 0 || Index >= static_cast<int>(FImages.size())) return;
  TCanvas::TRecordScope scope(Canvas);
  if (Enabled) {
    DrawEx(Index, Canvas, X, Y, 0, 0, CLR_NONE, CLR_NONE, ILD_NORMAL);
    return;
  }
  // Disabled: the image's shape in the highlight colour, offset by a pixel, under the shadow.
  cairo_surface_t* s = ImageSurface(Index);
  auto release = ScopeExit([s] { cairo_surface_destroy(s); });
  auto* px = const_cast<uint32_t*>(Row(s, 0));
  std::size_t n = static_cast<std::size_t>(FWidth) * static_cast<std::size_t>(FHeight);
  // The highlight pass draws at (X+1, Y+1) and the shadow pass at (X, Y) on top. Each pass turns
  // pixels at least half opaque into the flat colour and the rest clear, then restores them from
  // keep, so the second pass starts from the original alpha.
  for (COLORREF c : {ColorToRGB(clBtnHighlight), ColorToRGB(clBtnShadow)}) {
    std::vector<uint32_t> keep(px, px + n);
    for (std::size_t i = 0; i < n; ++i) px[i] = (keep[i] >> 24) >= 128 ? ArgbOf(c) : 0u;
    cairo_surface_mark_dirty(s);
    int off = c == ColorToRGB(clBtnHighlight) ? 1 : 0;
    Canvas->DrawSurface(Bounds(X + off, Y + off, FWidth, FHeight), s, {0, 0, FWidth, FHeight}, TCanvas::imAlpha);
    std::copy(keep.begin(), keep.end(), px);
  }
}

void TCustomImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, TDrawingStyle ADrawingStyle,
                            TImageType AImageType, bool Enabled) {
  if (!Enabled) {
    Draw(Canvas, X, Y, Index, false);
    return;
  }
  // dsNormal fills with the list's background and the others fill nothing. dsFocus and dsSelected
  // set the 25% and 50% blend bits with the highlight colour.
  UINT style = AImageType == itMask ? ILD_MASK : ILD_NORMAL;
  if (ADrawingStyle == dsFocus) style |= ILD_FOCUS;
  if (ADrawingStyle == dsSelected) style |= ILD_SELECTED;
  if (ADrawingStyle == dsTransparent) style |= ILD_TRANSPARENT;
  DrawEx(Index, Canvas, X, Y, 0, 0, ADrawingStyle == dsNormal ? CLR_DEFAULT : CLR_NONE, CLR_DEFAULT, style);
}

void TCustomImageList::GetBitmap(int Index, TBitmap* Image) {
  if (!Image) return;
  // A 24-bit result flattens transparency onto BkColor, or onto white when there is none.
  Image->SetPixelFormat(pf24bit);
  Image->SetSize(FWidth, FHeight);
  TCanvas* c = Image->Canvas();
  c->Brush()->SetColor(FBkColor == clNone ? clWhite : FBkColor);
  c->FillRect({0, 0, FWidth, FHeight});
  DrawEx(Index, c, 0, 0, 0, 0, CLR_NONE, CLR_NONE, ILD_NORMAL);
}

BOOL ImageList_DrawEx(HIMAGELIST ImageList, int Index, HDC DC, int X, int Y, int DX, int DY, COLORREF Background,
                      COLORREF Foreground, UINT Style) {
  // Returns 1 only for an in-range index. A null list or DC gives 0 without drawing, and an
  // out-of-range index gives 0 after DrawEx has ignored it.
  if (!ImageList || !DC) return 0;
  ImageList->DrawEx(Index, DC, X, Y, DX, DY, Background, Foreground, Style);
  return Index >= 0 && Index < ImageList->Count() ? 1 : 0;
}

BOOL ImageList_Draw(HIMAGELIST ImageList, int Index, HDC DC, int X, int Y, UINT Style) {
  return ImageList_DrawEx(ImageList, Index, DC, X, Y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, Style);
}

// A null list counts as empty.
int ImageList_GetImageCount(HIMAGELIST ImageList) { return ImageList ? ImageList->Count() : 0; }

}  // namespace vcl
