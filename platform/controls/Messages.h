// Window messages with the numbers of the class library and Win32, the message record and the
// typed views of it that message handlers take, and the style, key and scroll-bar constants.
#pragma once

#include <cstdint>

#include <tembrel/platform/graphics/WinGdi.h>

namespace vcl {

using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using SmallInt = int16_t;

// Defines the integer types and constants that messages travel in, and the record every handler
// receives. TMessage holds the message number, two parameters and a result. The TWM and TCM
// structs derive from it without adding fields; they only add accessors that unpack WParam and
// LParam. Values are packed into 16-bit halves by LOWORD, HIWORD and MAKELONG. Accessors that
// carry coordinates or signed codes cast the half back through SmallInt so negative values
// survive. The class library's own messages are offsets from CM_BASE, and the CN_ notifications
// are CN_BASE plus the matching WM_ number.
constexpr Word LOWORD(uintptr_t V) { return static_cast<Word>(V & 0xFFFF); }
// Only bits 16 to 31 are taken; any higher bits of a 64-bit value are dropped.
constexpr Word HIWORD(uintptr_t V) { return static_cast<Word>((V >> 16) & 0xFFFF); }
// The result never exceeds 32 bits and is never negative, even on 64-bit: MAKELONG(0x0201, 0xFFFF)
// is 0xFFFF0201.
constexpr uintptr_t MAKELONG(Word Lo, Word Hi) { return static_cast<uintptr_t>(Lo) | (static_cast<uintptr_t>(Hi) << 16); }
// A point packed as x in the low and y in the high 16 bits (both signed).
constexpr LPARAM PointToLParam(int X, int Y) {
  // Each coordinate is cut to 16 bits through SmallInt and then Word, so -5 packs as 0xFFFB and
  // XPos or YPos reads it back as -5. Example: PointToLParam(-5, 10) is 0x000AFFFB. Values outside
  // -32768..32767 wrap.
  return static_cast<LPARAM>(MAKELONG(static_cast<Word>(static_cast<SmallInt>(X)), static_cast<Word>(static_cast<SmallInt>(Y))));
}

// --- window messages -------------------------------------------------------------------------
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_NCCALCSIZE = 0x0083;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_NCPAINT = 0x0085;
constexpr UINT WM_GETDLGCODE = 0x0087;
// A press outside the client area: WParam the hit-test code, LParam the screen point.
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_MOUSELAST = 0x020A;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr UINT WM_USER = 0x0400;

// Edit control messages
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_SETMARGINS = 0x00D3;
constexpr UINT EM_GETMARGINS = 0x00D4;
constexpr WPARAM EC_LEFTMARGIN = 0x0001;
constexpr WPARAM EC_RIGHTMARGIN = 0x0002;
constexpr WPARAM EC_USEFONTINFO = 0xFFFF;

// --- messages of the class library ------------------------------------------------------------
constexpr UINT CM_BASE = 0xB000;
// Class-library messages are offsets from CM_BASE with gaps between them; a new one must take an
// unused offset, or handlers would confuse the two.
constexpr UINT CM_ACTIVATE = CM_BASE + 0;
constexpr UINT CM_DEACTIVATE = CM_BASE + 1;
constexpr UINT CM_CANCELMODE = CM_BASE + 4;
constexpr UINT CM_DIALOGKEY = CM_BASE + 5;
constexpr UINT CM_DIALOGCHAR = CM_BASE + 6;
constexpr UINT CM_FOCUSCHANGED = CM_BASE + 7;
constexpr UINT CM_PARENTFONTCHANGED = CM_BASE + 8;
constexpr UINT CM_PARENTCOLORCHANGED = CM_BASE + 9;
constexpr UINT CM_VISIBLECHANGED = CM_BASE + 11;
constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 12;
constexpr UINT CM_COLORCHANGED = CM_BASE + 13;
constexpr UINT CM_FONTCHANGED = CM_BASE + 14;
constexpr UINT CM_CURSORCHANGED = CM_BASE + 15;
constexpr UINT CM_CTL3DCHANGED = CM_BASE + 16;
constexpr UINT CM_PARENTCTL3DCHANGED = CM_BASE + 17;
constexpr UINT CM_TEXTCHANGED = CM_BASE + 18;
constexpr UINT CM_MOUSEENTER = CM_BASE + 19;
constexpr UINT CM_MOUSELEAVE = CM_BASE + 20;
constexpr UINT CM_SHOWINGCHANGED = CM_BASE + 25;
constexpr UINT CM_ENTER = CM_BASE + 26;
constexpr UINT CM_EXIT = CM_BASE + 27;
constexpr UINT CM_WANTSPECIALKEY = CM_BASE + 30;
constexpr UINT CM_RELEASE = CM_BASE + 33;
constexpr UINT CM_SHOWHINTCHANGED = CM_BASE + 34;
constexpr UINT CM_PARENTSHOWHINTCHANGED = CM_BASE + 35;
constexpr UINT CM_TABSTOPCHANGED = CM_BASE + 40;
constexpr UINT CM_CHILDKEY = CM_BASE + 46;
constexpr UINT CM_DRAG = CM_BASE + 47;
constexpr UINT CM_HINTSHOW = CM_BASE + 48;
constexpr UINT CM_RECREATEWND = CM_BASE + 51;
constexpr UINT CM_INVALIDATE = CM_BASE + 52;
constexpr UINT CM_BORDERCHANGED = CM_BASE + 59;
constexpr UINT CM_BIDIMODECHANGED = CM_BASE + 60;
constexpr UINT CM_PARENTBIDIMODECHANGED = CM_BASE + 61;
constexpr UINT CM_ACTIONUPDATE = CM_BASE + 63;
constexpr UINT CM_ACTIONEXECUTE = CM_BASE + 64;
constexpr UINT CM_MOUSEWHEEL = CM_BASE + 67;
// Each CN_ number is CN_BASE plus a WM_ number. For example, CN_KEYDOWN is 0xBC00 + 0x0100 =
// 0xBD00, and CN_CHAR is 0xBC00 + 0x0102 = 0xBD02.
constexpr UINT CN_BASE = 0xBC00;
constexpr UINT CN_COMMAND = CN_BASE + WM_COMMAND;
constexpr UINT CN_KEYDOWN = CN_BASE + WM_KEYDOWN;
constexpr UINT CN_KEYUP = CN_BASE + WM_KEYUP;
constexpr UINT CN_CHAR = CN_BASE + WM_CHAR;

// --- styles -----------------------------------------------------------------------------------
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
// WS_CAPTION is WS_BORDER | WS_DLGFRAME (0x00800000 | 0x00400000), so a caption test must be
// (Style & WS_CAPTION) == WS_CAPTION; a plain bit test is also true for a border alone.
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
// WS_TABSTOP and WS_MAXIMIZEBOX share the bit 0x00010000, so a style test for one also matches the
// other.
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_RIGHT = 0x00001000;
constexpr DWORD WS_EX_RTLREADING = 0x00002000;
constexpr DWORD WS_EX_LEFTSCROLLBAR = 0x00004000;
// Extended styles live in their own field, so WS_EX_CONTROLPARENT sharing 0x00010000 with
// WS_TABSTOP does not clash.
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
constexpr DWORD CS_VREDRAW = 0x0001;
constexpr DWORD CS_HREDRAW = 0x0002;
// Without CS_DBLCLKS in the class style, the message loop never turns a second press into a
// double-click message.
constexpr DWORD CS_DBLCLKS = 0x0008;
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_NOHIDESEL = 0x0100;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_WANTRETURN = 0x1000;
constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
// GWL_ values are negative selectors for the style fields, not offsets.
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;

// WM_GETDLGCODE answers
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_BUTTON = 0x2000;

// Hit-test codes
constexpr int HTERROR = -2;
constexpr int HTTRANSPARENT = -1;
constexpr int HTNOWHERE = 0;
constexpr int HTCLIENT = 1;
constexpr int HTCAPTION = 2;
constexpr int HTHSCROLL = 6;
constexpr int HTVSCROLL = 7;
constexpr int HTBORDER = 18;

// Mouse key flags of mouse messages
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;
// The size of one wheel notch; a delta of 240 stands for two notches.
constexpr int WHEEL_DELTA = 120;

// mouse_event flags
constexpr DWORD MOUSEEVENTF_MOVE = 0x0001;
constexpr DWORD MOUSEEVENTF_LEFTDOWN = 0x0002;
constexpr DWORD MOUSEEVENTF_LEFTUP = 0x0004;
constexpr DWORD MOUSEEVENTF_RIGHTDOWN = 0x0008;
constexpr DWORD MOUSEEVENTF_RIGHTUP = 0x0010;

// Virtual keys
constexpr Word VK_LBUTTON = 0x01;
constexpr Word VK_RBUTTON = 0x02;
constexpr Word VK_CANCEL = 0x03;
constexpr Word VK_MBUTTON = 0x04;
constexpr Word VK_BACK = 0x08;
constexpr Word VK_TAB = 0x09;
constexpr Word VK_RETURN = 0x0D;
// The message loop tracks the modifier state from these three keys.
constexpr Word VK_SHIFT = 0x10;
constexpr Word VK_CONTROL = 0x11;
constexpr Word VK_MENU = 0x12;
constexpr Word VK_ESCAPE = 0x1B;
constexpr Word VK_SPACE = 0x20;
constexpr Word VK_PRIOR = 0x21;
constexpr Word VK_NEXT = 0x22;
constexpr Word VK_END = 0x23;
constexpr Word VK_HOME = 0x24;
constexpr Word VK_LEFT = 0x25;
constexpr Word VK_UP = 0x26;
constexpr Word VK_RIGHT = 0x27;
constexpr Word VK_DOWN = 0x28;
constexpr Word VK_EXECUTE = 0x2B;
constexpr Word VK_INSERT = 0x2D;
constexpr Word VK_DELETE = 0x2E;
constexpr Word VK_F1 = 0x70;

// Scroll bars
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;
constexpr int SB_LINEUP = 0;
constexpr int SB_LINELEFT = 0;
constexpr int SB_LINEDOWN = 1;
constexpr int SB_LINERIGHT = 1;
constexpr int SB_PAGEUP = 2;
constexpr int SB_PAGELEFT = 2;
constexpr int SB_PAGEDOWN = 3;
constexpr int SB_PAGERIGHT = 3;
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_THUMBTRACK = 5;
constexpr int SB_TOP = 6;
constexpr int SB_LEFT = 6;
constexpr int SB_BOTTOM = 7;
constexpr int SB_RIGHT = 7;
constexpr int SB_ENDSCROLL = 8;
constexpr UINT SIF_RANGE = 0x0001;
constexpr UINT SIF_PAGE = 0x0002;
constexpr UINT SIF_POS = 0x0004;
constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
constexpr UINT SIF_TRACKPOS = 0x0010;
// SIF_ALL is 0x17; it leaves out SIF_DISABLENOSCROLL, which has to be added separately.
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

// fMask chooses which of the fields below a call reads or fills; cbSize starts at the size of the
// struct.
struct TScrollInfo {
  UINT cbSize = sizeof(TScrollInfo);
  UINT fMask = 0;
  int nMin = 0;
  int nMax = 0;
  UINT nPage = 0;
  int nPos = 0;
  int nTrackPos = 0;
};
using SCROLLINFO = TScrollInfo;

// System metrics (classic values at 96 dpi)
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CXHSCROLL = 21;
constexpr int SM_CYVSCROLL = 20;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
// The message loop allows half of each of these values as the distance between the two presses of
// a double click.
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CXDRAG = 68;
constexpr int SM_CYDRAG = 69;

// --- message records ------------------------------------------------------------------------

struct TMessage {
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;
  Word WParamLo() const { return LOWORD(WParam); }
  Word WParamHi() const { return HIWORD(WParam); }
  // LParam is signed, so it is cast to unsigned before it is split into halves.
  Word LParamLo() const { return LOWORD(static_cast<uintptr_t>(LParam)); }
  Word LParamHi() const { return HIWORD(static_cast<uintptr_t>(LParam)); }
};

// Typed views of a message. A handler receives one of these; its changes (Result, a changed
// key code) go back into the message when the handler returns.
struct TWMSize : TMessage {
  // Width and height are read unsigned (0..65535), unlike mouse coordinates.
  int SizeType() const { return static_cast<int>(WParam); }
  int Width() const { return LParamLo(); }
  int Height() const { return LParamHi(); }
};
constexpr int SIZE_RESTORED = 0;

struct TWMScroll : TMessage {
  // Both halves are read signed, so a thumb at 40000 comes back from Pos as 40000 - 65536 =
  // -25536.
  int ScrollCode() const { return static_cast<SmallInt>(WParamLo()); }
  // The 16-bit position of a thumb message; GetScrollInfo with SIF_TRACKPOS has all 32 bits.
  int Pos() const { return static_cast<SmallInt>(WParamHi()); }
  // The whole LParam is taken as the scroll-bar window.
  HWND ScrollBar() const { return reinterpret_cast<HWND>(LParam); }
};
using TWMHScroll = TWMScroll;
using TWMVScroll = TWMScroll;

struct TWMSetCursor : TMessage {
  HWND CursorWnd() const { return reinterpret_cast<HWND>(WParam); }
  // Reads the low and high words in the same layout SendSetCursor packs them, with the hit code
  // signed again.
  int HitTest() const { return static_cast<SmallInt>(LParamLo()); }
  UINT MouseMsg() const { return LParamHi(); }
};

struct TWMTimer : TMessage {
  // The whole WParam is the timer ID, as FireTimer sends it without packing.
  uintptr_t TimerID() const { return WParam; }
};

struct TWMKey : TMessage {
  Word CharCode() const { return static_cast<Word>(WParam); }
  // Writes WParam back, so a handler can replace or zero the key code the sender sees.
  void SetCharCode(Word Value) { WParam = Value; }
  LPARAM KeyData() const { return LParam; }
};
using TWMKeyDown = TWMKey;
using TWMKeyUp = TWMKey;
using TWMChar = TWMKey;
using TCMWantSpecialKey = TWMKey;
using TCMDialogKey = TWMKey;
// Bit 29 of a key message's data: the Alt key is down.
constexpr LPARAM AltMask = 0x20000000;

struct TWMMouse : TMessage {
  WPARAM Keys() const { return WParam; }
  // Client coordinates are signed, so a captured mouse left of or above the client area gives
  // negative values.
  int XPos() const { return static_cast<SmallInt>(LParamLo()); }
  int YPos() const { return static_cast<SmallInt>(LParamHi()); }
  TPoint Pos() const { return {XPos(), YPos()}; }
};
using TWMMouseMove = TWMMouse;
using TWMLButtonDown = TWMMouse;
using TWMLButtonUp = TWMMouse;

// WM_MOUSEWHEEL: the position is in screen coordinates.
struct TWMMouseWheel : TMessage {
  Word Keys() const { return WParamLo(); }
  // The delta is signed: a value of 0xFF88 in the high word reads as -120.
  int WheelDelta() const { return static_cast<SmallInt>(WParamHi()); }
  int XPos() const { return static_cast<SmallInt>(LParamLo()); }
  int YPos() const { return static_cast<SmallInt>(LParamHi()); }
};

struct TWMSetFocus : TMessage {
  HWND FocusedWnd() const { return reinterpret_cast<HWND>(WParam); }
};
using TWMKillFocus = TWMSetFocus;

struct TNCCalcSizeParams {
  TRect rgrc[3];
  void* lppos = nullptr;
};
struct TWMNCCalcSize : TMessage {
  bool CalcValidRects() const { return WParam != 0; }
  // The LParam is used as a pointer to the size parameters.
  TNCCalcSizeParams* CalcSize_Params() const { return reinterpret_cast<TNCCalcSizeParams*>(LParam); }
};

struct TWMNCPaint : TMessage {
  // 1: the whole frame.
  WPARAM RGN() const { return WParam; }
};

struct TWMEraseBkgnd : TMessage {
  // The DC travels in WParam.
  HDC DC() const { return reinterpret_cast<HDC>(WParam); }
};
struct TWMPaint : TMessage {
  HDC DC() const { return reinterpret_cast<HDC>(WParam); }
};

class TControl;
class TWinControl;

// What the hint manager asks a control with CM_HINTSHOW (the control may change it; a
// non-zero result shows no hint).
struct THintInfo {
  // A handler may edit the fields in place through the pointer carried in the message's LParam.
  TControl* HintControl = nullptr;
  int HintMaxWidth = 0;
  TColor HintColor = 0;
  TRect CursorRect;        // client coordinates of HintControl; the hint goes when the mouse leaves
  TPoint CursorPos;        // client coordinates of HintControl
  int ReshowTimeout = 0;
  int HideTimeout = 0;
  std::string HintStr;
  void* HintData = nullptr;
  TPoint HintPos;          // screen coordinates of the hint window
};
struct TCMHintShow : TMessage {
  // LParam is used as the THintInfo the sender passed; changes to it are seen by the sender.
  THintInfo* HintInfo() const { return reinterpret_cast<THintInfo*>(LParam); }
};

struct TCMFocusChanged : TMessage {
  TWinControl* Sender() const { return reinterpret_cast<TWinControl*>(LParam); }
};

// Adds nothing to TMessage; the message loop sends CM_MOUSEENTER with the control itself in
// LParam.
struct TCMMouseEnter : TMessage {};

}  // namespace vcl
