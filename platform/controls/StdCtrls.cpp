#include "controls/StdCtrls.h"

#include <algorithm>

#include "controls/Forms.h"

namespace vcl {

namespace {

// Byte offset of code point Index in S.
std::size_t ByteOf(const std::string& S, int Index) {
  std::size_t i = 0;
  for (int n = 0; n < Index && i < S.size(); ++n) {
    ++i;
    while (i < S.size() && (static_cast<unsigned char>(S[i]) & 0xC0) == 0x80) ++i;
  }
  return i;
}

std::string Utf8(Char C) {
  std::string s;
  if (C < 0x80) {
    s += static_cast<char>(C);
  } else if (C < 0x800) {
    s += static_cast<char>(0xC0 | (C >> 6));
    s += static_cast<char>(0x80 | (C & 0x3F));
  } else if (C < 0x10000) {
    s += static_cast<char>(0xE0 | (C >> 12));
    s += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (C & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (C >> 18));
    s += static_cast<char>(0x80 | ((C >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (C & 0x3F));
  }
  return s;
}

}  // namespace

// --- TCustomEdit -------------------------------------------------------------------------------

void TCustomEdit::Create(TComponent* AOwner) {
  TWinControl::Create(AOwner);
  FControlStyle = {csClickEvents, csSetCaption, csDoubleClicks};
  SetBounds(0, 0, 121, 21);
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
}

void TCustomEdit::SetBorderStyle(TBorderStyle Value) {
  if (Value == FBorderStyle) return;
  FBorderStyle = Value;
  RecreateWnd();
}

void TCustomEdit::CMCtl3DChanged(TMessage& Message) {
  TWinControl::CMCtl3DChanged(Message);
  RecreateWnd();
}

void TCustomEdit::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.Style |= ES_AUTOHSCROLL | ES_LEFT;
  if (FReadOnly) Params.Style |= ES_READONLY;
  if (FBorderStyle == bsSingle) {
    if (Ctl3D())
      Params.ExStyle |= WS_EX_CLIENTEDGE;
    else
      Params.Style |= WS_BORDER;
  }
}

bool TCustomEdit::Multiline() const { return (WindowStyle() & ES_MULTILINE) != 0; }

void TCustomEdit::SetSelStart(int Value) {
  int n = static_cast<int>(Utf8Length(Text()));
  FSelStart = std::clamp(Value, 0, n);
  FSelLength = 0;
}

void TCustomEdit::SetSelLength(int Value) {
  int n = static_cast<int>(Utf8Length(Text()));
  FSelLength = std::clamp(Value, 0, n - FSelStart);
}

void TCustomEdit::SelectAll() {
  FSelStart = 0;
  FSelLength = static_cast<int>(Utf8Length(Text()));
}

std::string TCustomEdit::SelText() const {
  std::size_t a = ByteOf(Text(), FSelStart), b = ByteOf(Text(), FSelStart + FSelLength);
  return Text().substr(a, b - a);
}

void TCustomEdit::Insert(const std::string& S) {
  std::string t = Text();
  std::size_t a = ByteOf(t, FSelStart), b = ByteOf(t, FSelStart + FSelLength);
  t.replace(a, b - a, S);
  int caret = FSelStart + static_cast<int>(Utf8Length(S));
  FSelLength = 0;
  SetText(t);
  FSelStart = caret;
}

void TCustomEdit::CMTextChanged(TMessage& Message) {
  TWinControl::CMTextChanged(Message);
  int n = static_cast<int>(Utf8Length(Text()));
  FSelStart = std::min(FSelStart, n);
  FSelLength = std::min(FSelLength, n - FSelStart);
  FModified = true;
  Change();
}

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

void TCustomEdit::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case EM_SETMARGINS:
      if (Message.WParam & EC_LEFTMARGIN) FLeftMargin = Message.LParamLo();
      if (Message.WParam & EC_RIGHTMARGIN) FRightMargin = Message.LParamHi();
      Invalidate();
      return;
    case EM_GETMARGINS:
      Message.Result = static_cast<LRESULT>(MAKELONG(static_cast<Word>(FLeftMargin), static_cast<Word>(FRightMargin)));
      return;
    case EM_SETSEL: {
      int a = static_cast<int>(Message.WParam), b = static_cast<int>(Message.LParam);
      if (a < 0) {
        FSelLength = 0;
        return;
      }
      int n = static_cast<int>(Utf8Length(Text()));
      if (b < 0 || b > n) b = n;
      a = std::min(a, n);
      FSelStart = std::min(a, b);
      FSelLength = std::max(a, b) - FSelStart;
      return;
    }
    case EM_GETSEL:
      Message.Result = static_cast<LRESULT>(MAKELONG(static_cast<Word>(FSelStart), static_cast<Word>(FSelStart + FSelLength)));
      return;
    default:
      TWinControl::Dispatch(Message);
  }
}

// The edit control's own handling of input.
void TCustomEdit::DefaultHandler(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETDLGCODE:
      Message.Result = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL | (Multiline() ? DLGC_WANTALLKEYS : 0);
      return;
    case WM_LBUTTONDOWN:
      if (CanFocus()) SetFocus();
      return;
    case WM_CHAR: {
      Char ch = static_cast<Char>(Message.WParam);
      if (FReadOnly) return;
      if (ch == 8) {
        if (FSelLength == 0 && FSelStart > 0) {
          // A line break typed as CR LF goes as a whole.
          std::size_t b = ByteOf(Text(), FSelStart);
          int back = b >= 2 && Text().compare(b - 2, 2, "\r\n") == 0 ? 2 : 1;
          FSelStart -= back;
          FSelLength = back;
        }
        Insert("");
      } else if (ch == 13 || ch == 10) {
        if (Multiline()) Insert("\r\n");
      } else if (ch >= 32) {
        Insert(Utf8(ch));
      }
      return;
    }
    case WM_KEYDOWN: {
      int n = static_cast<int>(Utf8Length(Text()));
      switch (Message.WParam) {
        case VK_LEFT: SetSelStart(FSelStart - 1); break;
        case VK_RIGHT: SetSelStart(FSelStart + FSelLength + 1); break;
        case VK_HOME: SetSelStart(0); break;
        case VK_END: SetSelStart(n); break;
        case VK_DELETE:
          if (!FReadOnly) {
            if (FSelLength == 0) FSelLength = std::min(1, n - FSelStart);
            Insert("");
          }
          break;
        default: break;
      }
      return;
    }
    default:
      TWinControl::DefaultHandler(Message);
  }
}

void TCustomEdit::PaintWindow(HDC DC) {
  TRect r = ClientRect();
  HBRUSH brush = CreateSolidBrush(ColorToRGB(Color()));
  FillRect(DC, r, brush);
  DeleteObject(brush);
  r.Left += FLeftMargin;
  r.Right -= FRightMargin;
  SelectObject(DC, Font()->Handle());
  SetTextColor(DC, ColorToRGB(Font()->Color()));
  SetBkMode(DC, TRANSPARENT);
  UINT flags = DT_NOPREFIX | DT_EDITCONTROL | (Multiline() ? DT_WORDBREAK : DT_SINGLELINE);
  DrawTextA(DC, Text(), r, DrawTextBiDiModeFlags(flags));
}

// --- TCustomLabel ------------------------------------------------------------------------------

void TCustomLabel::Create(TComponent* AOwner) {
  TGraphicControl::Create(AOwner);
  FControlStyle += csOpaque;
  FControlStyle += csReplicatable;
  SetBounds(0, 0, 65, 17);
}

UINT TCustomLabel::TextFlags() const {
  static const UINT align[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  UINT f = DT_EXPANDTABS | align[FAlignment];
  if (FWordWrap) f |= DT_WORDBREAK;
  if (!FShowAccelChar) f |= DT_NOPREFIX;
  return DrawTextBiDiModeFlags(f);
}

void TCustomLabel::Paint() {
  TRect r = ClientRect();
  if (!FTransparent) {
    Canvas()->Brush()->SetColor(Color());
    Canvas()->Brush()->SetStyle(bsSolid);
    Canvas()->FillRect(r);
  }
  Canvas()->Brush()->SetStyle(bsClear);
  std::string text = Caption();
  if (text.empty() || (FShowAccelChar && text == "&")) return;
  DrawTextA(Canvas()->Handle(), text, r, TextFlags());
}

void TCustomLabel::AdjustBounds() {
  if (!FAutoSize) return;
  TRect r{0, 0, FWordWrap ? Width() : 0, 0};
  {
    TDCGuard dc(nullptr);
    dc->Font()->Assign(Font());
    std::string text = Caption().empty() ? " " : Caption();
    DrawTextA(dc->Handle(), text, r, TextFlags() | DT_CALCRECT);
  }
  int x = Left();
  if (FAlignment == taRightJustify) x += Width() - r.Right;
  SetBounds(x, Top(), r.Right, r.Bottom);
}

void TCustomLabel::SetAutoSize(bool Value) {
  if (Value == FAutoSize) return;
  FAutoSize = Value;
  AdjustBounds();
}

void TCustomLabel::SetShowAccelChar(bool Value) {
  if (Value == FShowAccelChar) return;
  FShowAccelChar = Value;
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool Value) {
  if (Value == FWordWrap) return;
  FWordWrap = Value;
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetAlignment(TAlignment Value) {
  if (Value == FAlignment) return;
  FAlignment = Value;
  Invalidate();
}

void TCustomLabel::SetTransparent(bool Value) {
  if (Value == FTransparent) return;
  FTransparent = Value;
  if (Value)
    FControlStyle -= csOpaque;
  else
    FControlStyle += csOpaque;
  Invalidate();
}

void TCustomLabel::CMTextChanged(TMessage& Message) {
  Invalidate();
  AdjustBounds();
}

void TCustomLabel::CMFontChanged(TMessage& Message) {
  TGraphicControl::CMFontChanged(Message);
  AdjustBounds();
}

// --- TButton -----------------------------------------------------------------------------------

void TButton::Create(TComponent* AOwner) {
  TWinControl::Create(AOwner);
  FControlStyle = {csSetCaption, csDoubleClicks};
  SetBounds(0, 0, 75, 25);
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clBtnFace);
}

void TButton::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.Style |= FDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

void TButton::SetDefault(bool Value) {
  if (Value == FDefault) return;
  FDefault = Value;
  Invalidate();
}

bool TButton::Active() const {
  HWND f = GetFocus();
  if (f == this) return true;
  return FDefault && !dynamic_cast<TButton*>(f);
}

void TButton::Click() {
  if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(FModalResult);
  TWinControl::Click();
}

void TButton::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_GETDLGCODE) {
    Message.Result = DLGC_BUTTON | (Active() ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    return;
  }
  TWinControl::Dispatch(Message);
}

// The push button's own handling of the mouse and the space bar.
void TButton::DefaultHandler(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (CanFocus()) SetFocus();
      SetCapture(this);
      FPressed = true;
      Invalidate();
      return;
    case WM_LBUTTONUP: {
      if (!FPressed) return;
      FPressed = false;
      if (GetCapture() == this) ReleaseCapture();
      Invalidate();
      TWMMouse& m = static_cast<TWMMouse&>(Message);
      if (PtInRect(ClientRect(), m.Pos())) Click();
      return;
    }
    case WM_KEYUP:
      if (Message.WParam == VK_SPACE) Click();
      return;
    default:
      TWinControl::DefaultHandler(Message);
  }
}

void TButton::CMDialogKey(TWMKey& Message) {
  bool enter = Message.CharCode() == VK_RETURN && Active();
  bool escape = Message.CharCode() == VK_ESCAPE && FCancel;
  if ((enter || escape) && KeyDataToShiftState(Message.KeyData()).Empty() && CanFocus()) {
    Click();
    Message.Result = 1;
    return;
  }
  TWinControl::CMDialogKey(Message);
}

void TButton::CMFocusChanged(TCMFocusChanged& Message) { Invalidate(); }

void TButton::PaintWindow(HDC DC) {
  TRect r = ClientRect();
  if (Active()) {
    FrameRect(DC, r, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(r, -1, -1);
  }
  DrawEdge(DC, r, FPressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
  SelectObject(DC, Font()->Handle());
  SetTextColor(DC, GetSysColor(Enabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  SetBkMode(DC, TRANSPARENT);
  DrawTextA(DC, Caption(), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

}  // namespace vcl
