/*
 * Paints themed elements with fixed colours from a table. GetElementDetails turns each detail
 * value into an (element, part, state) triple; LookOf maps a triple to a fill, an optional frame,
 * an optional gradient and a content margin, and DrawElement paints that look on the DC. Theme
 * handles are static per-element records holding only the element, so
 * GetThemeBackgroundContentRect can find the same margin from a handle plus a part and state.
 */
#include "graphics/Themes.h"

#include <cairo.h>

namespace vcl {

struct TThemeClass {
  TThemedElement Element;
};

namespace {

// Part numbers of the theme classes for the element values the planners use.
constexpr int EP_EDITTEXT = 1;
constexpr int TABP_PANE = 9;
constexpr int TABP_BODY = 10;
constexpr int TKP_THUMB = 3;
constexpr int WP_CAPTION = 1;
// LookOf does not single out the group-count part, so it draws with the task band's default look.
constexpr int TDP_GROUPCOUNT = 1;
constexpr int TDP_FLASHBUTTON = 2;

TThemedElementDetails Details(TThemedElement E, int Part, int State) { return {E, Part, State}; }

// Fill, frame (clNone: none), second colour for a vertical gradient (clNone: flat) and the
// content margin of an element's part.
struct TLook {
  COLORREF Fill;
  // Frame and Gradient are TColor so they can hold clNone; Fill is already a plain colour, with
  // system colours resolved when LookOf runs.
  TColor Frame;
  TColor Gradient;
  int Margin;
};

TLook LookOf(TThemedElement E, int Part, int State) {
  switch (E) {
    case teRebar: return {RGB(239, 237, 222), clNone, static_cast<TColor>(RGB(252, 252, 250)), 0};
    case teEdit: return {ColorToRGB(clWindow), static_cast<TColor>(RGB(127, 157, 185)), clNone, 1};
    case teTab:
      // Only the pane part has a frame and a margin; every other tab part, body included, gets the
      // gradient with no frame.
      if (Part == TABP_PANE) return {RGB(252, 252, 254), static_cast<TColor>(RGB(145, 155, 156)), clNone, 1};
      return {RGB(252, 252, 254), clNone, static_cast<TColor>(RGB(244, 243, 238)), 0};
    case teTreeview: return {ColorToRGB(clWindow), static_cast<TColor>(RGB(127, 157, 185)), clNone, 1};
    case teTrackBar:
      if (Part == TKP_THUMB)
        return {State == 2 ? RGB(255, 231, 162) : RGB(245, 244, 234), static_cast<TColor>(RGB(112, 112, 112)), clNone, 1};
      return {ColorToRGB(clBtnFace), clNone, clNone, 0};
    case teWindow:
      if (Part == WP_CAPTION)
        return State == 1 ? TLook{RGB(0, 84, 227), clNone, static_cast<TColor>(RGB(61, 149, 255)), 0}
                          : TLook{RGB(122, 150, 223), clNone, static_cast<TColor>(RGB(157, 185, 235)), 0};
      return {ColorToRGB(clBtnFace), clNone, clNone, 0};
    case teTaskBand:
      if (Part == TDP_FLASHBUTTON) return {RGB(255, 191, 0), static_cast<TColor>(RGB(204, 140, 0)), clNone, 1};
      return {ColorToRGB(clBtnFace), clNone, clNone, 0};
    default: return {ColorToRGB(clBtnFace), clNone, clNone, 0};
  }
}

const TThemeClass* ClassOf(TThemedElement E) {
  // teWindow is the last enumerator, so the array has one record per element value; being static,
  // the records and the handles pointing at them last for the process.
  static TThemeClass classes[teWindow + 1];
  static bool init = false;
  if (!init) {
    for (int i = 0; i <= teWindow; ++i) classes[i].Element = static_cast<TThemedElement>(i);
    init = true;
  }
  return &classes[E];
}

}  // namespace

// Detail values without a case of their own, such as the don't-care and root values, map to part
// 0, state 0, which LookOf draws with the element's base look.
TThemedElementDetails TThemeServices::GetElementDetails(TThemedRebar Detail) const {
  return Details(teRebar, 0, 0);
}

TThemedElementDetails TThemeServices::GetElementDetails(TThemedEdit Detail) const {
  return Detail == teEditTextNormal ? Details(teEdit, EP_EDITTEXT, 1) : Details(teEdit, 0, 0);
}

TThemedElementDetails TThemeServices::GetElementDetails(TThemedTab Detail) const {
  if (Detail == ttPane) return Details(teTab, TABP_PANE, 0);
  if (Detail == ttBody) return Details(teTab, TABP_BODY, 0);
  return Details(teTab, 0, 0);
}

TThemedElementDetails TThemeServices::GetElementDetails(TThemedTreeview Detail) const {
  return Details(teTreeview, 0, 0);
}

TThemedElementDetails TThemeServices::GetElementDetails(TThemedTrackBar Detail) const {
  if (Detail == ttbThumbNormal) return Details(teTrackBar, TKP_THUMB, 1);
  if (Detail == ttbThumbHot) return Details(teTrackBar, TKP_THUMB, 2);
  return Details(teTrackBar, 0, 0);
}

TThemedElementDetails TThemeServices::GetElementDetails(TThemedWindow Detail) const {
  if (Detail == twCaptionActive) return Details(teWindow, WP_CAPTION, 1);
  if (Detail == twCaptionInactive) return Details(teWindow, WP_CAPTION, 2);
  return Details(teWindow, 0, 0);
}

TThemedElementDetails TThemeServices::GetElementDetails(TThemedTaskBand Detail) const {
  if (Detail == ttbnFlashButton) return Details(teTaskBand, TDP_FLASHBUTTON, 0);
  if (Detail == ttbnGroupCount) return Details(teTaskBand, TDP_GROUPCOUNT, 0);
  return Details(teTaskBand, 0, 0);
}

void TThemeServices::DrawElement(HDC DC, const TThemedElementDetails& D, const TRect& R, const TRect* ClipRect) const {
  if (!DC) return;
  // The call is recorded with its arguments before any drawing, and the clip rectangle, when
  // given, goes into the record's extra text.
  if (DC->Recording()) {
    TCanvasRecord rec{"DrawElement", {static_cast<int>(D.Element), D.Part, D.State, R.Left, R.Top, R.Right, R.Bottom}};
    if (ClipRect)
      rec.Extra = "clip=" + std::to_string(ClipRect->Left) + "," + std::to_string(ClipRect->Top) + "," +
                  std::to_string(ClipRect->Right) + "," + std::to_string(ClipRect->Bottom);
    DC->Record(std::move(rec));
  }
  TCanvas::TRecordScope scope(DC);
  // SaveDC and RestoreDC bracket the clip change so the intersection with ClipRect does not
  // outlast this call.
  int saved = DC->SaveDC();
  if (ClipRect) DC->IntersectClip(*ClipRect);
  TLook look = LookOf(D.Element, D.Part, D.State);
  if (look.Gradient != clNone)
    DC->GradientRect(R, look.Fill, ColorToRGB(look.Gradient), false);
  else {
    TGdiBrush b;
    b.Color = look.Fill;
    DC->FillRectWith(R, &b);
  }
  // The frame is four one-pixel strips inside R drawn over the fill: for R {0,0,10,5} rows 0 and 4
  // and columns 0 and 9, corner pixels painted twice in the same colour; an empty R skips them.
  if (look.Frame != clNone && !IsRectEmpty(R)) {
    TGdiBrush f;
    f.Color = ColorToRGB(look.Frame);
    DC->FillRectWith({R.Left, R.Top, R.Right, R.Top + 1}, &f);
    DC->FillRectWith({R.Left, R.Bottom - 1, R.Right, R.Bottom}, &f);
    DC->FillRectWith({R.Left, R.Top, R.Left + 1, R.Bottom}, &f);
    DC->FillRectWith({R.Right - 1, R.Top, R.Right, R.Bottom}, &f);
  }
  DC->RestoreDC(saved);
}

bool TThemeServices::HasTransparentParts(const TThemedElementDetails& D) const {
  return D.Element == teTrackBar && D.Part == TKP_THUMB;
}

void TThemeServices::DrawParentBackground(HWND Wnd, HDC DC, const TThemedElementDetails* D, bool OnlyIfTransparent,
                                          const TRect* Bounds) const {
  if (!DC) return;
  // With a null D the background is painted even when OnlyIfTransparent is set; only the trackbar
  // thumb counts as transparent.
  if (OnlyIfTransparent && D && !HasTransparentParts(*D)) return;
  TRect r = Bounds ? *Bounds : DC->ClipRect();
  DC->Record({"DrawParentBackground", {r.Left, r.Top, r.Right, r.Bottom}});
  TCanvas::TRecordScope scope(DC);
  // An installed hook replaces the default fill entirely.
  if (OnParentBackground) {
    OnParentBackground(Wnd, DC, r);
    return;
  }
  TGdiBrush b;
  b.Color = ColorToRGB(clBtnFace);
  DC->FillRectWith(r, &b);
}

TRect TThemeServices::ContentRect(HDC DC, const TThemedElementDetails& D, const TRect& R) const {
  // c starts as R, so if the lookup fails R comes back unchanged.
  TRect c = R;
  GetThemeBackgroundContentRect(Theme(D.Element), DC, D.Part, D.State, &R, &c);
  return c;
}

HTHEME TThemeServices::Theme(TThemedElement Element) const { return ClassOf(Element); }

TThemeServices* ThemeServices() {
  static TThemeServices services;
  return &services;
}

int32_t GetThemeBackgroundContentRect(HTHEME Theme, HDC DC, int PartId, int StateId, const RECT* Bounding,
                                      RECT* Content) {
  constexpr int32_t E_INVALIDARG = static_cast<int32_t>(0x80070057u);
  if (!Theme || !Bounding || !Content) return E_INVALIDARG;
  // The same margin comes off every side: an edit's margin 1 turns {0,0,100,20} into {1,1,99,19},
  // and parts other than the ones LookOf names get margin 0.
  int m = LookOf(Theme->Element, PartId, StateId).Margin;
  *Content = {Bounding->Left + m, Bounding->Top + m, Bounding->Right - m, Bounding->Bottom - m};
  return 0;
}

}  // namespace vcl
