/*
 * Implements an edit box, a static label and a push button that the library draws and drives
 * itself. TCustomEdit holds its selection as a start and a length in code points, plus a flag for
 * which end holds the caret. Typing, deletion, cut and paste take an undo snapshot with SaveUndo
 * and then call Insert, which rewrites the text with FChanging set so that CMTextChanged keeps
 * that snapshot. Caret placement, hit testing and selection painting all go through PointOf, which
 * lays the text out with DrawText word breaking. TCustomLabel resizes itself from its caption in
 * AdjustBounds after each change that affects the size, and TButton clicks on a mouse release
 * inside it, on a Space key-up, or on Enter or Escape as a dialog key.
 */
#include "controls/StdCtrls.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "controls/Clipbrd.h"
#include "controls/Forms.h"
#include "rtl/Lifetime.h"
#include "rtl/Utf.h"

namespace vcl {

namespace {

// Byte offset of code point Index in S.
std::size_t ByteOf(const std::string& S, int Index) {
  // Steps one code point at a time: one byte, then any continuation bytes (10xxxxxx). For "aé"
  // Index 1 gives 1 and Index 2 gives 3. An index past the end gives S.size(), and a negative one
  // gives 0.
  std::size_t i = 0;
  for (int n = 0; n < Index && i < S.size(); ++n) {
    ++i;
    while (i < S.size() && (static_cast<unsigned char>(S[i]) & 0xC0) == 0x80) ++i;
  }
  return i;
}

std::string Utf8(Char C) {
  std::string s;
  AppendUtf8(s, static_cast<char32_t>(C));
  return s;
}

}  // namespace

// --- TCustomEdit -------------------------------------------------------------------------------

void TCustomEdit::Create(TComponent* AOwner) {
  TWinControl::Create(AOwner);
  FControlStyle = {csClickEvents, csSetCaption, csDoubleClicks};
  // A fresh edit box is 121 by 21 and takes the window colour, not its parent's.
  SetBounds(0, 0, 121, 21);
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
}

void TCustomEdit::SetBorderStyle(TBorderStyle Value) {
  // CreateParams reads FBorderStyle, so only a new window shows the change.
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
  // A single border is a sunken client edge under Ctl3D and a plain WS_BORDER otherwise; bsNone
  // adds neither.
  if (FBorderStyle == bsSingle) {
    if (Ctl3D())
      Params.ExStyle |= WS_EX_CLIENTEDGE;
    else
      Params.Style |= WS_BORDER;
  }
}

// Read from the live window style, not from a field.
bool TCustomEdit::Multiline() const { return (WindowStyle() & ES_MULTILINE) != 0; }

void TCustomEdit::SetSelStart(int Value) {
  int n = static_cast<int>(Utf8Length(Text()));
  // Only an existing selection needs repainting away.
  if (FSelLength) Invalidate();
  FSelStart = std::clamp(Value, 0, n);
  FSelLength = 0;
  FCaretAtStart = false;
  UpdateCaret();
}

void TCustomEdit::SetSelLength(int Value) {
  int n = static_cast<int>(Utf8Length(Text()));
  // Keeps FSelStart + FSelLength within the text; the caret goes to the selection's end.
  FSelLength = std::clamp(Value, 0, n - FSelStart);
  FCaretAtStart = false;
  Invalidate();
  UpdateCaret();
}

void TCustomEdit::SelectAll() { SetSelection(0, static_cast<int>(Utf8Length(Text()))); }

void TCustomEdit::SetSelection(int Anchor, int Caret) {
  // Both ends are clamped to the text. Anchor 5 and Caret 2 give start 2, length 3, with the caret
  // at the start.
  int n = static_cast<int>(Utf8Length(Text()));
  Anchor = std::clamp(Anchor, 0, n);
  Caret = std::clamp(Caret, 0, n);
  FSelStart = std::min(Anchor, Caret);
  FSelLength = std::abs(Caret - Anchor);
  FCaretAtStart = Caret < Anchor;
  Invalidate();
  UpdateCaret();
}

void TCustomEdit::SaveUndo(bool Typing) {
  // Consecutive typing calls share one snapshot, so typing "abc" undoes as one step. A call with
  // Typing false always takes a snapshot and ends the run.
  if (!(Typing && FTyping && FCanUndo)) {
    FUndoText = Text();
    FUndoSelStart = FSelStart;
    FUndoSelLength = FSelLength;
    FCanUndo = true;
  }
  FTyping = Typing;
}

void TCustomEdit::Undo() {
  if (!FCanUndo || FReadOnly) return;
  // Swaps the snapshot with the current state, so a second Undo redoes.
  std::string text = std::exchange(FUndoText, Text());
  int start = std::exchange(FUndoSelStart, FSelStart), length = std::exchange(FUndoSelLength, FSelLength);
  FTyping = false;
  {
    // Marks the change as internal so CMTextChanged keeps the undo state; ScopeExit clears the
    // flag even if SetText throws.
    FChanging = true;
    auto done = ScopeExit([this] { FChanging = false; });
    SetText(text);
  }
  SetSelection(start, start + length);
}

void TCustomEdit::CopyToClipboard() {
  if (FSelLength > 0) Clipboard()->SetAsText(SelText());
}

void TCustomEdit::CutToClipboard() {
  // Copies, then removes the selection as one undo step.
  if (FReadOnly || FSelLength == 0) return;
  CopyToClipboard();
  SaveUndo();
  Insert("");
}

void TCustomEdit::PasteFromClipboard() {
  if (FReadOnly) return;
  std::string text = Clipboard()->AsText();
  // A single line takes the clipboard's first line only.
  if (!Multiline()) text = text.substr(0, text.find_first_of("\r\n"));
  // With no line break, find_first_of gives npos and substr keeps the whole text.
  SaveUndo();
  Insert(text);
}

std::string TCustomEdit::SelText() const {
  // Code point bounds become byte bounds before slicing.
  std::size_t a = ByteOf(Text(), FSelStart), b = ByteOf(Text(), FSelStart + FSelLength);
  return Text().substr(a, b - a);
}

void TCustomEdit::Insert(const std::string& S) {
  // Replaces the selected bytes with S and puts the caret after it. With "hello", start 1, length
  // 3 and S "XY", the text becomes "hXYo" and the caret lands at 3.
  std::string t = Text();
  std::size_t a = ByteOf(t, FSelStart), b = ByteOf(t, FSelStart + FSelLength);
  t.replace(a, b - a, S);
  int caret = FSelStart + static_cast<int>(Utf8Length(S));
  FSelLength = 0;
  FCaretAtStart = false;
  {
    FChanging = true;
    auto done = ScopeExit([this] { FChanging = false; });
    SetText(t);
  }
  FSelStart = caret;
  Invalidate();
  UpdateCaret();
}

void TCustomEdit::CMTextChanged(TMessage& Message) {
  TWinControl::CMTextChanged(Message);
  // Text set from outside starts afresh: there is nothing to undo.
  if (!FChanging) FCanUndo = FTyping = false;
  // Clamps the selection to the new length. With a length of 4, start 6 and length 2 become 4 and
  // 0.
  int n = static_cast<int>(Utf8Length(Text()));
  FSelStart = std::min(FSelStart, n);
  FSelLength = std::min(FSelLength, n - FSelStart);
  FModified = true;
  UpdateCaret();
  Change();
}

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

void TCustomEdit::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case EM_SETMARGINS:
      // Margins are pixels, the left one in the low word of LParam and the right one in the high
      // word.
      if (Message.WParam & EC_LEFTMARGIN) FLeftMargin = Message.LParamLo();
      if (Message.WParam & EC_RIGHTMARGIN) FRightMargin = Message.LParamHi();
      Invalidate();
      UpdateCaret();
      return;
    case EM_GETMARGINS:
      Message.Result = static_cast<LRESULT>(MAKELONG(static_cast<Word>(FLeftMargin), static_cast<Word>(FRightMargin)));
      return;
    case EM_SETSEL: {
      int a = static_cast<int>(Message.WParam), b = static_cast<int>(Message.LParam);
      // A negative start drops the selection and leaves the caret's start where it was.
      if (a < 0) {
        FSelLength = 0;
        UpdateCaret();
        return;
      }
      int n = static_cast<int>(Utf8Length(Text()));
      // An end that is negative or past the text means the end of the text, so (2, -1) selects
      // from 2 onward.
      if (b < 0 || b > n) b = n;
      a = std::min(a, n);
      SetSelection(a, b);
      return;
    }
    case EM_GETSEL:
      // Start and end each go back in a 16-bit word.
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
      // A multiline box also asks for all keys, so Enter reaches WM_CHAR.
      Message.Result = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL | (Multiline() ? DLGC_WANTALLKEYS : 0);
      return;
    case WM_LBUTTONDOWN: {
      if (CanFocus()) SetFocus();
      const TPoint p = static_cast<TWMMouse&>(Message).Pos();
      const int at = IndexAt(p.X, p.Y);
      FTyping = false;
      // Shift extends from the anchor. The capture keeps WM_MOUSEMOVE arriving outside the box
      // while dragging.
      if (GetKeyState(VK_SHIFT) < 0)
        SetSelection(AnchorIndex(), at);
      else
        SetSelection(at, at);
      FSelecting = true;
      SetCapture(this);
      return;
    }
    case WM_LBUTTONDBLCLK: {
      // The word under the pointer: the run of characters between spaces and line breaks.
      const TPoint p = static_cast<TWMMouse&>(Message).Pos();
      // Indices are code points. A character counts as a break when its first byte is a space,
      // tab, CR or LF.
      const std::vector<std::string> chars = Utf8Chars(Text());
      const auto isBreak = [&](int I) { return chars[static_cast<std::size_t>(I)].find_first_of(" \t\r\n") == 0; };
      int a = IndexAt(p.X, p.Y), b = a;
      const int n = static_cast<int>(chars.size());
      // A click past the end steps back onto the last character. In "ab cd", a click at 5 selects
      // 3..5.
      if (a == n && a > 0 && !isBreak(a - 1)) --a, --b;
      while (a > 0 && !isBreak(a - 1)) --a;
      while (b < n && !isBreak(b)) ++b;
      FTyping = false;
      SetSelection(a, b);
      return;
    }
    case WM_MOUSEMOVE:
      // Drag-selecting needs both the flag and the capture that WM_LBUTTONDOWN set.
      if (FSelecting && GetCapture() == this) {
        const TPoint p = static_cast<TWMMouse&>(Message).Pos();
        SetSelection(AnchorIndex(), IndexAt(p.X, p.Y));
      }
      TWinControl::DefaultHandler(Message);
      return;
    case WM_LBUTTONUP:
      FSelecting = false;
      if (GetCapture() == this) ReleaseCapture();
      TWinControl::DefaultHandler(Message);
      return;
    case WM_SETFOCUS:
      // The caret exists only while the box has focus.
      MakeCaret();
      TWinControl::DefaultHandler(Message);
      return;
    case WM_KILLFOCUS:
      HideCaret(this);
      DestroyCaret();
      // PaintWindow draws no selection without focus, so the highlight must be repainted away.
      if (FSelLength) Invalidate();
      TWinControl::DefaultHandler(Message);
      return;
    case WM_CHAR: {
      Char ch = static_cast<Char>(Message.WParam);
      // Read-only boxes ignore every character, including backspace.
      if (FReadOnly) return;
      if (ch == 8) {
        SaveUndo();
        // A backspace at position 0 with no selection removes nothing but still goes through
        // Insert and raises OnChange.
        if (FSelLength == 0 && FSelStart > 0) {
          // A line break typed as CR LF goes as a whole.
          std::size_t b = ByteOf(Text(), FSelStart);
          int back = b >= 2 && Text().compare(b - 2, 2, "\r\n") == 0 ? 2 : 1;
          // Safe in code points: CR and LF are one byte each.
          FSelStart -= back;
          FSelLength = back;
        }
        Insert("");
      } else if (ch == 13 || ch == 10) {
        // In a single-line box Enter inserts nothing.
        if (Multiline()) {
          SaveUndo(true);
          Insert("\r\n");
        }
      } else if (ch >= 32) {
        // Other control characters below 32 are ignored.
        SaveUndo(true);
        Insert(Utf8(ch));
      }
      return;
    }
    case WM_KEYDOWN: {
      const int n = static_cast<int>(Utf8Length(Text()));
      const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
      // With Shift the caret moves and the anchor stays; without, a selection collapses to
      // the side the key points to.
      const auto move = [&](int To, int Collapsed) {
        // With 2..5 selected, Left without Shift collapses to 2 and Right to 5. At 0, Left asks
        // for -1, which the setters clamp to 0.
        FTyping = false;
        if (shift)
          SetSelection(AnchorIndex(), To);
        else
          SetSelStart(FSelLength ? Collapsed : To);
      };
      switch (Message.WParam) {
        case VK_LEFT: move(CaretIndex() - 1, FSelStart); break;
        case VK_RIGHT: move(CaretIndex() + 1, FSelStart + FSelLength); break;
        case VK_HOME: move(0, 0); break;
        case VK_END: move(n, n); break;
        case VK_DELETE:
          // Shift+Delete cuts.
          if (shift) {
            CutToClipboard();
          } else if (!FReadOnly) {
            SaveUndo();
            // With no selection Delete takes the next character; at the end min gives 0 and
            // nothing goes.
            if (FSelLength == 0) FSelLength = std::min(1, n - FSelStart);
            Insert("");
          }
          break;
        case VK_INSERT:
          // Ctrl+Insert copies and Shift+Insert pastes.
          if (ctrl) CopyToClipboard();
          else if (shift) PasteFromClipboard();
          break;
        // Letter virtual-key codes equal their uppercase ASCII codes.
        case 'A':
          if (ctrl) SelectAll();
          break;
        case 'C':
          if (ctrl) CopyToClipboard();
          break;
        case 'X':
          if (ctrl) CutToClipboard();
          break;
        case 'V':
          if (ctrl) PasteFromClipboard();
          break;
        case 'Z':
          if (ctrl) Undo();
          break;
        default: break;
      }
      return;
    }
    default:
      TWinControl::DefaultHandler(Message);
  }
}

namespace {

// The break offsets of a text's paragraphs, as DrawText breaks lines: at CR LF, CR or LF.
std::vector<std::pair<std::size_t, std::size_t>> Paragraphs(const std::string& S) {
  // Each pair is the byte start and end of a line without its break. "a\r\nb" gives {0,1} and
  // {3,4}. Empty text gives {0,0}, and a trailing break adds an empty last pair.
  std::vector<std::pair<std::size_t, std::size_t>> r;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= S.size(); ++i) {
    if (i < S.size() && S[i] != '\r' && S[i] != '\n') continue;
    r.push_back({start, i});
    if (i < S.size() && S[i] == '\r' && i + 1 < S.size() && S[i + 1] == '\n') ++i;
    start = i + 1;
  }
  return r;
}

int TextWidth(HDC DC, const std::string& S) {
  SIZE sz{};
  // ANSI measuring: the width in pixels of S's bytes.
  GetTextExtentPoint32A(DC, S.data(), static_cast<int>(S.size()), sz);
  return sz.cx;
}

// Where a caret at byte K of paragraph P shows when the paragraph wraps at Width: x and the
// line within the paragraph. A word's line depends only on the text up to its end, so the
// caret's line is that of the text up to the end of the word it is in or before.
TPoint CaretInParagraph(HDC DC, const std::string& P, std::size_t K, int Width, int LineHeight) {
  // The number of wrapped lines taken by the first n bytes, never below 1.
  auto lines = [&](std::size_t n) {
    if (n == 0 || LineHeight <= 0) return 1;
    TRect r{0, 0, Width, 0};
    return std::max(1, DrawTextA(DC, P.substr(0, n), r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX) / LineHeight);
  };
  std::size_t end = K;
  while (end < P.size() && P[end] != ' ') ++end;
  int line = lines(end);
  std::size_t start = 0;
  // The line starts with the first word that ends on it (the first line with its spaces).
  for (std::size_t i = 0; line > 1 && i < end;) {
    std::size_t ws = i;
    while (ws < end && P[ws] == ' ') ++ws;
    std::size_t we = ws;
    while (we < end && P[we] != ' ') ++we;
    // Only spaces remain before end: the line keeps start 0.
    if (we == ws) break;
    if (lines(we) == line) {
      start = ws;
      break;
    }
    i = we;
  }
  // The line index is zero-based; x is measured from the line's start to K.
  int x = K > start ? TextWidth(DC, P.substr(start, K - start)) : 0;
  return {x, line - 1};
}

}  // namespace

TPoint TCustomEdit::PointOf(int Index) {
  // Returns the top-left of a caret before code point Index, in client coordinates, inside the
  // margins.
  TDCGuard dc(this);
  SelectObject(dc, Font()->Handle());
  TEXTMETRICA tm;
  GetTextMetricsA(dc, tm);
  TRect r = ClientRect();
  r.Left += FLeftMargin;
  r.Right -= FRightMargin;
  const std::string& t = Text();
  std::size_t k = ByteOf(t, Index);
  if (!Multiline()) {
    // A single line is measured without its CR and LF bytes.
    std::string before;
    for (char ch : t.substr(0, k))
      if (ch != '\r' && ch != '\n') before += ch;
    return {r.Left + TextWidth(dc, before), r.Top};
  }
  int y = r.Top;
  for (auto [a, b] : Paragraphs(t)) {
    std::string p = t.substr(a, b - a);
    // A byte inside a break that is not at its first byte, such as the LF of CR LF, falls before
    // the next paragraph (k < a) and maps to that paragraph's start.
    if (k <= b) {
      TPoint c = CaretInParagraph(dc, p, k < a ? 0 : k - a, r.Width(), tm.tmHeight);
      return {r.Left + c.X, y + c.Y * tm.tmHeight};
    }
    TRect calc{0, 0, r.Width(), 0};
    // An empty paragraph still advances by one line height.
    y += p.empty() ? tm.tmHeight : DrawTextA(dc, p, calc, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  }
  return {r.Left, y};
}

int TCustomEdit::IndexAt(int X, int Y) {
  TEXTMETRICA tm;
  {
    TDCGuard dc(this);
    SelectObject(dc, Font()->Handle());
    GetTextMetricsA(dc, tm);
  }
  const int n = static_cast<int>(Utf8Length(Text()));
  // Tries every index through PointOf, each opening a DC, so the cost grows with text length.
  int best = -1, bestDistance = 0, last = 0;
  for (int i = 0; i <= n; ++i) {
    const TPoint p = PointOf(i);
    // Candidates are the indices on the line holding Y, or every index on one line, or index 0
    // when Y is above the text. The nearest x wins, the first on ties.
    if (!Multiline() || (Y >= p.Y && Y < p.Y + tm.tmHeight) || (i == 0 && Y < p.Y)) {
      const int d = std::abs(p.X - X);
      if (best < 0 || d < bestDistance) best = i, bestDistance = d;
    }
    // Ends as the y of index n, the last line.
    last = p.Y;
  }
  // Below the last line: its end.
  return best >= 0 ? best : (Y >= last ? n : 0);
}

void TCustomEdit::MakeCaret() {
  TDCGuard dc(this);
  SelectObject(dc, Font()->Handle());
  TEXTMETRICA tm;
  GetTextMetricsA(dc, tm);
  // One pixel wide and one font line tall; recreated on focus and on font changes.
  CreateCaret(this, nullptr, 1, tm.tmHeight);
  UpdateCaret();
  ShowCaret(this);
}

void TCustomEdit::CMFontChanged(TMessage& Message) {
  TWinControl::CMFontChanged(Message);
  if (HandleAllocated() && GetFocus() == this) MakeCaret();
}

void TCustomEdit::UpdateCaret() {
  // SetCaretPos only matters for the focused window.
  if (!HandleAllocated() || GetFocus() != this) return;
  TPoint p = CaretPoint();
  SetCaretPos(p.X, p.Y);
}

void TCustomEdit::PaintWindow(HDC DC) {
  TRect r = ClientRect();
  // The brush is created per paint and deleted right after use.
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
  if (FSelLength == 0 || GetFocus() != this) return;
  // The selection: each selected character's cell filled with the highlight, and the text drawn
  // again in the highlight's text colour inside those cells only.
  TEXTMETRICA tm;
  GetTextMetricsA(DC, tm);
  std::vector<TRect> cells;
  // Cells come from consecutive caret points. A character whose next point is on another line or
  // at the same x, such as a break, gets no cell.
  for (int i = FSelStart; i < FSelStart + FSelLength; ++i) {
    const TPoint a = PointOf(i), b = PointOf(i + 1);
    if (a.Y == b.Y && b.X > a.X) cells.push_back({a.X, a.Y, b.X, a.Y + tm.tmHeight});
  }
  HBRUSH highlight = GetSysColorBrush(COLOR_HIGHLIGHT);
  SetTextColor(DC, GetSysColor(COLOR_HIGHLIGHTTEXT));
  for (const TRect& c : cells) {
    // SaveDC/RestoreDC undo the clip after each cell, so the next cell's text is not clipped away.
    const int saved = SaveDC(DC);
    auto restore = ScopeExit([&] { RestoreDC(DC, saved); });
    FillRect(DC, c, highlight);
    IntersectClipRect(DC, c.Left, c.Top, c.Right, c.Bottom);
    TRect text = r;
    DrawTextA(DC, Text(), text, DrawTextBiDiModeFlags(flags));
  }
}

// --- TCustomLabel ------------------------------------------------------------------------------

void TCustomLabel::Create(TComponent* AOwner) {
  TGraphicControl::Create(AOwner);
  // csOpaque follows FTransparent; see SetTransparent.
  FControlStyle += csOpaque;
  FControlStyle += csReplicatable;
  SetBounds(0, 0, 65, 17);
}

UINT TCustomLabel::TextFlags() const {
  // Indexed by FAlignment, so its order must match TAlignment's: left, right, centre.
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
  // A lone "&" draws nothing when it would only mark an accelerator.
  if (text.empty() || (FShowAccelChar && text == "&")) return;
  DrawTextA(Canvas()->Handle(), text, r, TextFlags());
}

void TCustomLabel::AdjustBounds() {
  if (!FAutoSize) return;
  // Width 0 lets DT_CALCRECT grow to the text's width; with wrapping the width stays and only the
  // height grows.
  TRect r{0, 0, FWordWrap ? Width() : 0, 0};
  {
    TDCGuard dc(nullptr);
    dc->Font()->Assign(Font());
    // An empty caption is measured as a space so the label keeps one line's height.
    std::string text = Caption().empty() ? " " : Caption();
    DrawTextA(dc->Handle(), text, r, TextFlags() | DT_CALCRECT);
  }
  int x = Left();
  // Right-justified labels keep their right edge: Left 10, Width 100 and a new width of 60 give x
  // 50.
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
  // Opaque only when it paints its own background.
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
  // A fresh button is 75 by 25 in the button face colour.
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
  // Only the painting follows FDefault through Active.
  Invalidate();
}

bool TButton::Active() const {
  // Active when focused, or when default while focus is not on another button.
  HWND f = GetFocus();
  if (f == this) return true;
  return FDefault && !dynamic_cast<TButton*>(f);
}

void TButton::Click() {
  // The parent form's modal result is set before the click event runs.
  if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(FModalResult);
  TWinControl::Click();
}

void TButton::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_GETDLGCODE) {
    // Reports whether Enter would press this button.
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
      // The capture lets the release outside still reach this button, which then clicks only if
      // the release is inside.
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
      // Clicks on the Space key-up alone.
      if (Message.WParam == VK_SPACE) Click();
      return;
    default:
      TWinControl::DefaultHandler(Message);
  }
}

void TButton::CMDialogKey(TWMKey& Message) {
  bool enter = Message.CharCode() == VK_RETURN && Active();
  bool escape = Message.CharCode() == VK_ESCAPE && FCancel;
  // Enter goes to the active button and Escape to a cancel button, only with no modifier keys;
  // Result 1 marks the key handled.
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
  // The active button gets a one-pixel frame, and its edge is drawn inside it.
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
