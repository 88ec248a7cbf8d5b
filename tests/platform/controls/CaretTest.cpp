// The caret of the edit control, and the caret functions beneath it.
#include "ControlsFixture.h"
#include "controls/StdCtrls.h"

namespace gvtest {

namespace {

class TWrappingEdit : public TEdit {
protected:
  void CreateParams(TCreateParams& Params) override {
    TEdit::CreateParams(Params);
    Params.Style |= ES_MULTILINE;
  }
};

class CaretTest : public ControlsTest {
protected:
  template <class T = TEdit> T* Edit(int X, int Y, int W = 121) {
    auto* e = New<T>(Form);
    e->SetBounds(X, Y, W, 60);
    e->SetParent(Form);
    return e;
  }
  // The width of S in the edit's font.
  static int Width(TWinControl* E, const std::string& S) {
    TDCGuard dc(E);
    SelectObject(dc, E->Font()->Handle());
    SIZE sz{};
    GetTextExtentPoint32A(dc, S.data(), static_cast<int>(S.size()), sz);
    return sz.cx;
  }
  static int LineHeight(TWinControl* E) {
    TDCGuard dc(E);
    SelectObject(dc, E->Font()->Handle());
    TEXTMETRICA tm;
    GetTextMetricsA(dc, tm);
    return tm.tmHeight;
  }
  // Whether the caret's pixels (the window colour inverted) are at client (X, Y).
  bool CaretAt(TWinControl* E, int X, int Y) {
    return Host->Pixel(E, X, Y) == (~ColorToRGB(clWindow) & 0xFFFFFF);
  }
};

TEST_F(CaretTest, TheCaretShowsAtTheInsertionPointBlinksAndGoesWithTheFocus) {
  TEdit* a = Edit(10, 10);
  TEdit* b = Edit(10, 100);
  ShowForm();
  a->SetFocus();
  Host->Type("ab");
  int x = Width(a, "ab"), h = LineHeight(a);
  TPoint p;
  ASSERT_TRUE(GetCaretPos(p));
  EXPECT_EQ(p, (TPoint{x, 0}));
  EXPECT_TRUE(CaretAt(a, x, 1));
  EXPECT_TRUE(CaretAt(a, x, h - 1));
  EXPECT_FALSE(CaretAt(a, x, h));
  EXPECT_FALSE(CaretAt(a, x + 1, 1));
  // It blinks, and a repaint of the edit keeps it as it was.
  Host->Advance(GetCaretBlinkTime());
  EXPECT_FALSE(CaretAt(a, x, 1));
  Host->Advance(GetCaretBlinkTime());
  EXPECT_TRUE(CaretAt(a, x, 1));
  a->Invalidate();
  EXPECT_TRUE(CaretAt(a, x, 1));
  // Typing moves it; it no longer shows where it was.
  Host->Type(" ");
  EXPECT_FALSE(CaretAt(a, x, 1));
  EXPECT_TRUE(CaretAt(a, Width(a, "ab "), 1));
  // Left alone, it stops blinking and stays on.
  Host->Advance(6000);
  EXPECT_TRUE(CaretAt(a, Width(a, "ab "), 1));
  Host->Advance(GetCaretBlinkTime());
  EXPECT_TRUE(CaretAt(a, Width(a, "ab "), 1));
  // The focus goes to the other edit, and the caret with it.
  b->SetFocus();
  EXPECT_FALSE(CaretAt(a, Width(a, "ab "), 1));
  EXPECT_TRUE(CaretAt(b, 0, 1));
  SetFocus(Form);
  EXPECT_FALSE(CaretAt(b, 0, 1));
  EXPECT_FALSE(GetCaretPos(p));
}

TEST_F(CaretTest, TheCaretFollowsLineBreaksAndWrapping) {
  struct Case {
    bool Multi;
    std::string Text;
    int Sel;
    std::string LineBefore;  // the text of its line before the caret
    int Line;
  } cases[] = {
      {false, "abc", 2, "ab", 0},
      {false, "ab\r\ncd", 6, "abcd", 0},  // one line: breaks are not shown
      {true, "ab\r\ncd", 6, "cd", 1},
      {true, "ab\r\ncd", 2, "ab", 0},
      {true, "ab\r\n", 4, "", 1},
      {true, "aaaa bbbb cccc dd", 17, "cccc dd", 1},  // "cccc" wraps
      {true, "aaaa bbbb cccc dd", 12, "cc", 1},
      {true, "aaaa bbbb cccc dd", 10, "", 1},  // before the wrapped word
      {true, "aaaa bbbb cccc dd", 4, "aaaa", 0},
  };
  for (const Case& c : cases) {
    TEdit* e = c.Multi ? Edit<TWrappingEdit>(10, 10) : Edit(10, 10);
    ShowForm();
    // Room for "aaaa bbbb" and not one character more.
    e->SetBounds(10, 10, e->Width() - e->ClientWidth() + Width(e, "aaaa bbbb") + 1, 60);
    e->SetText(c.Text);
    e->SetFocus();
    e->SetSelStart(c.Sel);
    TPoint p;
    ASSERT_TRUE(GetCaretPos(p));
    EXPECT_EQ(p, (TPoint{Width(e, c.LineBefore), c.Line * LineHeight(e)})) << c.Text << " " << c.Sel;
    e->Free();
  }
}

TEST_F(CaretTest, CaretFunctionsCountShowsAndHidesOfTheOwnerOnly) {
  TProbe* a = Probe("A", 10, 10);
  TProbe* b = Probe("B", 150, 10);
  ShowForm();
  EXPECT_EQ(GetCaretBlinkTime(), 530u);
  EXPECT_FALSE(ShowCaret(a));
  ASSERT_TRUE(CreateCaret(a, nullptr, 2, 10));
  // Made hidden; the probe paints red, the caret inverts it.
  COLORREF red = ColorToRGB(clRed), inverted = ~red & 0xFFFFFF;
  EXPECT_EQ(Host->Pixel(a, 0, 0), red);
  EXPECT_FALSE(ShowCaret(b));
  EXPECT_TRUE(HideCaret(nullptr));
  EXPECT_TRUE(ShowCaret(a));
  EXPECT_EQ(Host->Pixel(a, 0, 0), red);  // one hide is still owed
  EXPECT_TRUE(ShowCaret(a));
  EXPECT_EQ(Host->Pixel(a, 1, 9), inverted);
  EXPECT_EQ(Host->Pixel(a, 2, 0), red);
  EXPECT_TRUE(SetCaretPos(20, 30));
  EXPECT_EQ(Host->Pixel(a, 0, 0), red);
  EXPECT_EQ(Host->Pixel(a, 20, 30), inverted);
  EXPECT_FALSE(SetCaretBlinkTime(0));
  EXPECT_EQ(GetCaretBlinkTime(), 530u);
  // A new caret ends the old one; a window's end ends its caret.
  ASSERT_TRUE(CreateCaret(b, nullptr, 0, 0));
  EXPECT_EQ(Host->Pixel(a, 20, 30), red);
  EXPECT_FALSE(HideCaret(a));
  b->Free();
  EXPECT_FALSE(DestroyCaret());
}

TEST_F(ControlsTest, DoubleClicksNeedTheDoubleClickTimeAndRectangle) {
  TProbe* a = Probe("A", 10, 10);
  ShowForm();
  struct Case {
    UINT Time;  // set with SetDoubleClickTime first (0 restores 500)
    int Delay, DX, DY;
    bool Double;
  } cases[] = {
      {500, 500, 0, 0, true}, {500, 501, 0, 0, false}, {500, 10, 2, -2, true},
      {500, 10, 3, 0, false}, {500, 10, 0, -3, false}, {200, 150, 0, 0, true},
      {200, 250, 0, 0, false}, {0, 450, 0, 0, true},
  };
  for (const Case& c : cases) {
    SetDoubleClickTime(c.Time);
    Host->Advance(1000);
    Host->Click(a, 20, 20);
    Host->Advance(c.Delay);
    Host->Click(a, 20 + c.DX, 20 + c.DY);
    Lines log = Take();
    EXPECT_EQ(std::count(log.begin(), log.end(), "A:DblClick"), c.Double ? 1 : 0)
        << c.Time << " " << c.Delay << " " << c.DX << "," << c.DY;
  }
  EXPECT_EQ(GetDoubleClickTime(), 500u);
}

}  // namespace
}  // namespace gvtest
