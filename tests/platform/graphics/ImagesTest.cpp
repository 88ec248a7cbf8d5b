/*
 * Tests image lists, bitmaps, PDF printing and theme drawing, mostly on RasterTest's white 200 x
 * 120 raster. Results are checked by Ink, the box around all non-white pixels, and by single
 * pixels in COLORREF order 0x00BBGGRR. Clear repaints white before each new check so earlier ink
 * does not widen Ink. Image lists come from a bitmap resource registered under a test module or
 * from bitmaps built in place. Files go into one temp directory per process, and the PDF test
 * renders its pages with pdftoppm and reads them back as bitmaps.
 */
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "GraphicsFixture.h"
#include "graphics/ImgList.h"
#include "graphics/Themes.h"

using namespace vcl;
using gvtest::RasterTest;

namespace {

constexpr COLORREF White = 0xFFFFFF;

// The process id in the directory name keeps concurrent test processes from sharing files;
// create_directories does nothing if the directory already exists.
std::filesystem::path TempPath(const std::string& Name) {
  auto dir = std::filesystem::temp_directory_path() / ("gvgraphics-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir / Name;
}

// A 48 x 16 strip of three glyphs (red, green, blue), each with its left 4 columns magenta.
HINSTANCE StripModule() {
  HINSTANCE m = ModuleHandle("graphics-test");
  TBitmapResource res;
  res.Width = 48;
  res.Height = 16;
  const uint32_t colours[3] = {0x0000FF, 0x00FF00, 0xFF0000};
  // x % 16 < 4 picks the first four columns of each 16-wide glyph, and x / 16 gives the glyph
  // index 0..2. 0x0000FF is red in COLORREF order.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 48; ++x) res.Pixels.push_back(x % 16 < 4 ? 0xFF00FF : colours[x / 16]);
  RegisterBitmapResource(m, "TESTSTRIP", res);
  return m;
}

}  // namespace

TEST_F(RasterTest, ImageListDrawsMaskedClippedImages) {
  TImageList* list = New<TImageList>(nullptr);
  int changes = 0;
  list->OnChange = [&](TObject*) { ++changes; };
  // Width 16 splits the 48-wide strip into three images, and magenta is passed as the mask colour
  // so those columns become transparent.
  ASSERT_TRUE(list->GetInstRes(StripModule(), rtBitmap, "TESTSTRIP", 16, {}, static_cast<TColor>(0xFF00FF)));
  EXPECT_EQ(list->Count(), 3);
  EXPECT_EQ(list->Height(), 16);
  EXPECT_GT(changes, 0);

  list->Draw(C, 20, 20, 1);
  // Image 1 drawn at x 20 leaves its four magenta columns unpainted, so ink runs from 24 to 20 +
  // 16 = 36.
  EXPECT_EQ(Ink(), (TRect{24, 20, 36, 36}));
  EXPECT_EQ(Px(24, 20), 0x00FF00u);
  EXPECT_EQ(Px(23, 20), White);  // magenta is transparent

  // Clipped to 8 x 4 from the image's corner, unscaled.
  Clear();
  // Width and height 8 x 4 cut the 16 x 16 image rather than scale it. With CLR_NONE the masked
  // columns 50..53 stay white, leaving ink at 54..57.
  EXPECT_TRUE(ImageList_DrawEx(list, 2, C->Handle(), 50, 20, 8, 4, CLR_NONE, CLR_DEFAULT, ILD_NORMAL));
  EXPECT_EQ(Ink(), (TRect{54, 20, 58, 24}));
  EXPECT_EQ(Px(54, 20), 0xFF0000u);
  // A background colour shows under the transparent pixels.
  Clear();
  // With a yellow background, the masked pixels are filled, so ink now starts at 50. RGB(255, 255,
  // 0) reads back as 0x00FFFF.
  ImageList_DrawEx(list, 2, C->Handle(), 50, 20, 8, 4, RGB(255, 255, 0), CLR_DEFAULT, ILD_NORMAL);
  EXPECT_EQ(Ink(), (TRect{50, 20, 58, 24}));
  EXPECT_EQ(Px(50, 20), 0x00FFFFu);
  // Indexes outside the list draw nothing.
  Clear();
  // Index 3 is one past the last of the three images.
  EXPECT_FALSE(ImageList_DrawEx(list, 3, C->Handle(), 0, 0, 0, 0, CLR_NONE, CLR_DEFAULT, ILD_NORMAL));
  EXPECT_FALSE(ImageList_DrawEx(list, -1, C->Handle(), 0, 0, 0, 0, CLR_NONE, CLR_DEFAULT, ILD_NORMAL));
  EXPECT_EQ(Ink(), TRect{});

  // Changing the size empties the list; a missing resource loads nothing.
  list->SetWidth(8);
  // SetWidth(8) removed all three images. A name never registered in the module makes GetInstRes
  // return false.
  EXPECT_EQ(list->Count(), 0);
  EXPECT_FALSE(list->GetInstRes(StripModule(), rtBitmap, "NOPE", 16, {}, clNone));
  list->Free();
}

TEST_F(RasterTest, ImageListBlendsThirtyTwoBitAlpha) {
  TBitmap* b = New<TBitmap>();
  b->SetSize(16, 16);
  b->SetPixelFormat(pf32bit);
  // Left half: black with alpha 128. Right half: alpha 0. Over white, the left blends to 255 * 127
  // / 255 = 127 grey and the right leaves white.
  for (int y = 0; y < 16; ++y) {
    uint8_t* row = b->ScanLine(y);
    for (int x = 0; x < 16; ++x) {
      row[x * 4] = row[x * 4 + 1] = row[x * 4 + 2] = 0;
      row[x * 4 + 3] = x < 8 ? 128 : 0;
    }
  }
  TImageList* list = New<TImageList>(nullptr);
  // Add returns the new image's index, 0 for the first.
  EXPECT_EQ(list->Add(b, nullptr), 0);
  list->Draw(C, 0, 0, 0);
  EXPECT_EQ(Px(0, 0), RGB(127, 127, 127));
  EXPECT_EQ(Px(8, 0), White);
  list->Free();
  b->Free();
}

TEST_F(RasterTest, ImageListDrawsTheImageThatReplacedADeletedOne) {
  auto solid = [](TColor Colour) {
    TBitmap* b = New<TBitmap>();
    b->SetPixelFormat(pf24bit);
    b->SetSize(16, 16);
    b->Canvas()->Brush()->SetColor(Colour);
    b->Canvas()->FillRect(TRect{0, 0, 16, 16});
    return b;
  };
  TOwned<TBitmap> red(solid(clRed)), green(solid(clLime));
  TOwned<TImageList> list(New<TImageList>(nullptr));
  list->Add(red.Get(), nullptr);
  list->Draw(C, 0, 0, 0);
  EXPECT_EQ(Px(5, 5), 0x0000FFu);
  // After deleting image 0, the green image added next takes index 0. Drawing must show green, not
  // the red image that held that index before.
  list->Delete(0);
  list->Add(green.Get(), nullptr);
  list->Draw(C, 0, 0, 0);
  EXPECT_EQ(Px(5, 5), 0x00FF00u);
  // Clear and re-add check the same for a reset of the whole list.
  list->Clear();
  list->Add(red.Get(), nullptr);
  list->Draw(C, 0, 0, 0);
  EXPECT_EQ(Px(5, 5), 0x0000FFu);
}

TEST_F(RasterTest, ImageListLinksFreedDuringAChangeHearNoMore) {
  TImageList* list = Own(New<TImageList>(nullptr));
  std::vector<std::string> heard;
  TChangeLink* links[3];
  for (int i = 0; i < 3; ++i) {
    links[i] = New<TChangeLink>();
    list->RegisterChanges(links[i]);
  }
  // The first link frees the second and leaves; the third still hears the change.
  links[0]->OnChange = [&](TObject*) {
    heard.push_back("first");
    links[1]->Free();
    list->UnRegisterChanges(links[0]);
  };
  links[1]->OnChange = [&](TObject*) { heard.push_back("second"); };
  links[2]->OnChange = [&](TObject*) { heard.push_back("third"); };
  // SetWidth raises a change. The first handler frees the second link during the notification and
  // unregisters itself, so the second handler is never called but the third still is.
  list->SetWidth(8);
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "third"}));
  // The second change reaches only the third link.
  list->SetHeight(8);
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "third", "third"}));
  // Only links 0 and 2 go to Own; link 1 was already freed inside the handler.
  Own(links[0]);
  Own(links[2]);
}

TEST(Bitmaps, ScanLinesCanvasAndPngStayInStep) {
  TBitmap* b = New<TBitmap>();
  b->SetSize(3, 2);
  EXPECT_EQ(b->PixelRGB(2, 1), 0xFFFFFFu);  // new pixels are white
  uint8_t* row = b->ScanLine(1);
  row[0] = 0x10;  // B
  row[1] = 0x20;  // G
  row[2] = 0x30;  // R
  // ScanLine bytes are B, G, R while PixelRGB returns 0x00BBGGRR, so B 0x10, G 0x20, R 0x30 read
  // as 0x102030.
  EXPECT_EQ(b->PixelRGB(0, 1), 0x102030u);
  b->Canvas()->Brush()->SetColor(clRed);
  b->Canvas()->FillRect({1, 0, 2, 1});
  // A 24-bit row holds three bytes per pixel, so pixel 1 spans bytes 3..5 and red sets only byte
  // 5.
  EXPECT_EQ(b->ScanLine(0)[5], 0xFF);  // R byte of pixel 1
  EXPECT_EQ(b->ScanLine(0)[3], 0x00);

  // At 32 bits each pixel takes four bytes. Byte 3 of row 0 is pixel 0's alpha, and bytes 4..7 of
  // row 1 make pixel 1 black with alpha 64.
  b->SetPixelFormat(pf32bit);
  b->SetAlphaFormat(afPremultiplied);
  b->ScanLine(0)[3] = 255;
  uint8_t* r1 = b->ScanLine(1);
  r1[4] = r1[5] = r1[6] = 0;
  r1[7] = 64;
  std::string file = TempPath("round.png").string();
  // Saving as .png and loading back must keep the 32-bit format, both alpha values and pixel 0's
  // white.
  b->SaveToFile(file);
  TBitmap* c = New<TBitmap>();
  c->LoadFromFile(file);
  EXPECT_EQ(c->PixelFormat(), pf32bit);
  EXPECT_EQ(c->Width(), 3);
  EXPECT_EQ(c->PixelAlpha(1, 1), 64);
  EXPECT_EQ(c->PixelAlpha(0, 0), 255);
  EXPECT_EQ(c->PixelRGB(0, 0), 0xFFFFFFu);
  c->Free();
  b->Free();
}

TEST(Bitmaps, BadFilesAndMissingResourcesRaise) {
  TBitmap* b = New<TBitmap>();
  EXPECT_THROW(b->LoadFromFile(TempPath("missing.png").string()), EFOpenError);
  std::string junk = TempPath("junk.png").string();
  // A .png name with text content must raise EInvalidGraphic, unlike the missing file's
  // EFOpenError.
  std::ofstream(junk) << "not a picture";
  EXPECT_THROW(b->LoadFromFile(junk), EInvalidGraphic);
  try {
    b->LoadFromResourceName(ModuleHandle("graphics-test"), "GVNOTHERE");
    FAIL();
  } catch (const EResNotFound& e) {
    EXPECT_EQ(e.Message(), "Resource GVNOTHERE not found");
  }
  // None of the failed loads gave the bitmap a size.
  EXPECT_EQ(b->Width(), 0);
  b->Free();
}

TEST_F(RasterTest, DrawStretchDrawAndTransparentBitmaps) {
  TBitmap* glow = New<TBitmap>();
  glow->SetSize(4, 3);
  glow->Canvas()->Brush()->SetColor(static_cast<TColor>(RGB(255, 199, 60)));
  glow->Canvas()->FillRect({0, 0, 4, 2});
  glow->Canvas()->Brush()->SetColor(static_cast<TColor>(RGB(230, 139, 44)));
  glow->Canvas()->FillRect({0, 2, 4, 3});
  // Stretched from 4 x 3 to 40 x 3, each source row maps to one target row, so row 11 shows the
  // top colour and row 12 the bottom strip's.
  C->StretchDraw({10, 10, 50, 13}, glow);
  EXPECT_EQ(Ink(), (TRect{10, 10, 50, 13}));
  EXPECT_EQ(Px(49, 11), RGB(255, 199, 60));
  EXPECT_EQ(Px(30, 12), RGB(230, 139, 44));

  // Transparent: the bottom-left pixel's colour is left out.
  Clear();
  // The bottom-left pixel sets the transparent colour, and the whole bottom row shares it, so only
  // rows 0..1 are drawn.
  glow->SetTransparent(true);
  C->Draw(0, 0, glow);
  EXPECT_EQ(Ink(), (TRect{0, 0, 4, 2}));
  glow->Free();

  // CopyRect copies another canvas's pixels.
  Clear();
  TBitmap* buf = New<TBitmap>();
  buf->SetSize(20, 20);
  buf->Canvas()->Brush()->SetColor(clBlue);
  buf->Canvas()->FillRect({5, 5, 10, 10});
  // Source 5..15 maps onto 100..110, so the blue square at 5..10 lands at 100..105 and pixel 105
  // stays white.
  C->CopyRect({100, 100, 110, 110}, buf->Canvas(), {5, 5, 15, 15});
  EXPECT_EQ(Px(100, 100), 0xFF0000u);
  EXPECT_EQ(Px(105, 105), White);
  buf->Free();
}

TEST(Printing, PdfPagesRenderWithPdftoppm) {
  std::string pdf = TempPath("print.pdf").string();
  // 850 x 1100 units at 100 per inch, which GetDeviceCaps must report as LOGPIXELSX.
  TPdfCanvas* c = New<TPdfCanvas>(pdf, 850, 1100, 100);
  EXPECT_EQ(GetDeviceCaps(c->Handle(), LOGPIXELSX), 100);
  c->Brush()->SetColor(clBlue);
  c->Pen()->SetWidth(2);
  c->Rectangle(100, 100, 300, 200);
  c->Font()->SetSize(12);
  c->Brush()->SetStyle(bsClear);
  TRect r{100, 220, 400, 260};
  DrawTextA(c->Handle(), "Page one", r, DT_SINGLELINE);
  c->NewPage();
  c->Brush()->SetColor(clRed);
  c->FillRect({0, 0, 850, 100});
  EXPECT_EQ(c->PageNumber(), 2);
  c->Free();

  std::string out = TempPath("page").string();
  // Rendering at the canvas's own 100 dpi makes each page 850 x 1100 pixels, so canvas coordinates
  // can be checked directly. The pages are read as out-1.png and out-2.png.
  std::string cmd = "pdftoppm -r 100 -png '" + pdf + "' '" + out + "' 2>/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  TBitmap* p1 = New<TBitmap>();
  p1->LoadFromFile(out + "-1.png");
  EXPECT_EQ(p1->Width(), 850);
  EXPECT_EQ(p1->Height(), 1100);
  // 0xFF0000 is blue in COLORREF order, and x 100 lies on the rectangle's 2-wide frame.
  EXPECT_EQ(p1->PixelRGB(200, 150), 0xFF0000u);  // blue inside the rectangle
  EXPECT_EQ(p1->PixelRGB(100, 150), 0x000000u);  // its black frame
  EXPECT_EQ(p1->PixelRGB(500, 150), 0xFFFFFFu);
  TBitmap* p2 = New<TBitmap>();
  p2->LoadFromFile(out + "-2.png");
  // Page two must show the red band painted over y 0..100.
  EXPECT_EQ(p2->PixelRGB(400, 50), 0x0000FFu);
  p1->Free();
  p2->Free();
}

TEST_F(RasterTest, ThemeElementsCompareDrawAndReportContent) {
  TThemeServices* t = ThemeServices();
  // Themes start disabled. Enabling them is seen through StyleServices too, then they are switched
  // off again for the drawing below.
  EXPECT_FALSE(t->ThemesEnabled());
  t->SetThemesEnabled(true);
  EXPECT_TRUE(StyleServices()->ThemesEnabled());
  t->SetThemesEnabled(false);

  // Background and border of the planner styles: equal except for tsRebar and a borderless tab.
  EXPECT_NE(t->GetElementDetails(trRebarRoot), t->GetElementDetails(teEditRoot));
  EXPECT_NE(t->GetElementDetails(ttBody), t->GetElementDetails(ttPane));
  EXPECT_EQ(t->GetElementDetails(ttTreeviewRoot), t->GetElementDetails(ttTreeviewRoot));
  EXPECT_NE(t->GetElementDetails(ttbThumbNormal), t->GetElementDetails(ttbThumbHot));
  EXPECT_NE(t->GetElementDetails(twCaptionActive), t->GetElementDetails(twCaptionInactive));

  TThemedElementDetails edit = t->GetElementDetails(teEditRoot);
  TRect r{10, 10, 60, 40};
  // The edit element's content is its rectangle shrunk by one on each side: 10,10,60,40 becomes
  // 11,11,59,39.
  EXPECT_EQ(t->ContentRect(C->Handle(), edit, r), (TRect{11, 11, 59, 39}));
  TRect content;
  // The flat function returns 0 on success and nonzero for a null theme handle.
  EXPECT_EQ(GetThemeBackgroundContentRect(t->Theme(edit.Element), nullptr, edit.Part, edit.State, &r, &content), 0);
  EXPECT_EQ(content, (TRect{11, 11, 59, 39}));
  EXPECT_NE(GetThemeBackgroundContentRect(nullptr, nullptr, 0, 0, &r, &content), 0);
  TThemedElementDetails rebar = t->GetElementDetails(trRebarRoot);
  // The rebar has no border, so its content rectangle is the whole rectangle.
  EXPECT_EQ(t->ContentRect(C->Handle(), rebar, r), r);

  TRect clip{10, 10, 30, 40};
  // The clip 10..30 cuts the ink to 20 columns although the element spans to 60.
  t->DrawElement(C->Handle(), edit, r, &clip);
  EXPECT_EQ(Ink(), (TRect{10, 10, 30, 40}));
  EXPECT_NE(Px(10, 20), Px(20, 20));  // frame and inside differ
  EXPECT_FALSE(C->HasClip());          // the clip was put back

  TRecordingCanvas* rec = New<TRecordingCanvas>();
  int parents = 0;
  t->OnParentBackground = [&](HWND, HDC, const TRect&) { ++parents; };
  t->DrawParentBackground(nullptr, rec->Handle(), &edit, true, &r);   // opaque: nothing
  t->DrawParentBackground(nullptr, rec->Handle(), &edit, false, &r);
  t->DrawElement(rec->Handle(), edit, r);
  t->OnParentBackground = nullptr;
  // Only the non-opaque call reached OnParentBackground.
  EXPECT_EQ(parents, 1);
  // The recording canvas logs the parent-background call and the element draw in order, each with
  // its rectangle; the opaque call left no entry.
  std::vector<std::string> expected = {"DrawParentBackground(10,10,60,40)", "DrawElement(3,0,0,10,10,60,40)"};
  EXPECT_EQ(rec->Log(), expected);
  rec->Free();
}
