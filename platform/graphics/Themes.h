// Theme services: whether visual styles are in use (off until switched on), theme element
// details as comparable (element, part, state) triples, and plain Cairo painting of the
// elements the planners use.
#pragma once

#include <functional>

#include <tembrel/platform/graphics/WinGdi.h>

namespace vcl {

enum TThemedElement {
  teButton, teClock, teComboBox, teEdit, teExplorerBar, teHeader, teListView, teMenu, tePage,
  teProgress, teRebar, teScrollBar, teSpin, teStartPanel, teStatus, teTab, teTaskBand, teTaskBar,
  teToolBar, teToolTip, teTrackBar, teTrayNotify, teTreeview, teWindow
};

// The element values the planners name, with the class library's numbers.
enum TThemedRebar { trRebarDontCare = 0, trRebarRoot = 1 };
enum TThemedEdit { teEditDontCare = 0, teEditRoot = 1, teEditTextNormal = 2 };
enum TThemedTab { ttTabDontCare = 0, ttTabRoot = 1, ttPane = 42, ttBody = 43 };
enum TThemedTreeview { ttTreeviewDontCare = 0, ttTreeviewRoot = 1 };
enum TThemedTrackBar { ttbTrackBarDontCare = 0, ttbTrackBarRoot = 1, ttbThumbNormal = 4, ttbThumbHot = 5 };
enum TThemedWindow { twWindowDontCare = 0, twWindowRoot = 1, twCaptionActive = 2, twCaptionInactive = 3 };
enum TThemedTaskBand { ttbnTaskBandDontCare = 0, ttbnTaskBandRoot = 1, ttbnGroupCount = 2, ttbnFlashButton = 3 };

struct TThemedElementDetails {
  TThemedElement Element = teButton;
  int Part = 0;
  int State = 0;
  bool operator==(const TThemedElementDetails&) const = default;
};

using HTHEME = const struct TThemeClass*;

class TThemeServices {
public:
  bool ThemesEnabled() const { return FEnabled; }
  void SetThemesEnabled(bool Value) { FEnabled = Value; }

  TThemedElementDetails GetElementDetails(TThemedRebar Detail) const;
  TThemedElementDetails GetElementDetails(TThemedEdit Detail) const;
  TThemedElementDetails GetElementDetails(TThemedTab Detail) const;
  TThemedElementDetails GetElementDetails(TThemedTreeview Detail) const;
  TThemedElementDetails GetElementDetails(TThemedTrackBar Detail) const;
  TThemedElementDetails GetElementDetails(TThemedWindow Detail) const;
  TThemedElementDetails GetElementDetails(TThemedTaskBand Detail) const;

  // Paints the element over R, limited to ClipRect when given.
  void DrawElement(HDC DC, const TThemedElementDetails& Details, const TRect& R,
                   const TRect* ClipRect = nullptr) const;
  // Paints the parent's background of Wnd into Bounds (the whole clip box when null); with
  // OnlyIfTransparent only when the element has transparent parts.
  void DrawParentBackground(HWND Wnd, HDC DC, const TThemedElementDetails* Details, bool OnlyIfTransparent,
                            const TRect* Bounds = nullptr) const;
  bool HasTransparentParts(const TThemedElementDetails& Details) const;
  // R less the element's content margin.
  TRect ContentRect(HDC DC, const TThemedElementDetails& Details, const TRect& R) const;
  // The theme handle of the element's class (for GetThemeBackgroundContentRect).
  HTHEME Theme(TThemedElement Element) const;

  // How a parent's background is painted; the windowing layer installs this. Without it the
  // background is clBtnFace.
  std::function<void(HWND Wnd, HDC DC, const TRect& R)> OnParentBackground;

private:
  bool FEnabled = false;
};

TThemeServices* ThemeServices();
inline TThemeServices* StyleServices() { return ThemeServices(); }

// The content rectangle of a theme part within Bounding (the element's content margin taken
// off every side). Returns 0 (S_OK), or E_INVALIDARG's value for a null argument.
int32_t GetThemeBackgroundContentRect(HTHEME Theme, HDC DC, int PartId, int StateId, const RECT* Bounding,
                                      RECT* Content);

}  // namespace vcl
