// Paint and the default area painters, recorded call by call.
#include "PaintingFixture.h"

namespace gvtest {
namespace {

class PaintTest : public PaintingTest {};

// The content is painted last, after the header, subheader, corner, bar and footer.
TEST_F(PaintTest, PaintsTheSixAreasInOrderEachOnAFreshCanvas) {
  TPaintView* v = View();
  v->SetHeaderRows(1);
  v->SetSubHeaderRows(1);
  v->SetBarCols(4);
  v->SetFooterRows(1);
  v->SetColor(clAqua);
  v->Font()->SetColor(clRed);
  auto* rec = Recorder();
  // Drops anything logged while the form was shown, so that only this PaintOn counts.
  v->Log.clear();
  v->PaintOn(rec);
  // The subheader leaves its pen and a white brush behind; every painter still starts clean.
  const std::string fresh = " brush=clAqua,solid font=clRed";
  EXPECT_EQ(v->Log, (std::vector<std::string>{"Header" + fresh, "SubHeader" + fresh, "HeaderCorner" + fresh,
                                              "Bar" + fresh, "Footer" + fresh, "Content" + fresh}));
}

TEST_F(PaintTest, PutsTheCanvasToolsBackWhenAPainterRaises) {
  TPaintView* v = View();
  v->SetSubHeaderRows(1);
  TCanvas* c = v->Canvas();
  c->Pen()->SetColor(clLime);
  c->Pen()->SetWidth(3);
  c->Brush()->SetColor(clNavy);
  c->Font()->SetColor(clTeal);
  // Content is the last area painted, so by then the subheader has already changed the pen that
  // must be put back.
  v->RaiseIn = "Content";
  auto* rec = Recorder();
  // The painter's exception escapes PaintOn instead of being swallowed.
  EXPECT_THROW(v->PaintOn(rec), Exception);
  // PaintWindow itself sets the font and brush before Paint; the pen is Paint's to keep.
  EXPECT_EQ(c->Pen()->Color(), clLime);
  EXPECT_EQ(c->Pen()->Width(), 3);
}

// There are three columns, so the header gives one bottom border plus two separators.
TEST_F(PaintTest, HeaderCaptionsSeparatorsAndColumnImages) {
  TPaintView* v = View(3);
  v->SetHeaderRows(1);
  TImageList* list = Images({clRed, clBlue});
  Source->SetImages(list);
  v->SetSource(Source);
  v->Columns()->Items(0)->SetImageIndex(1);
  v->Columns()->Items(1)->SetImageIndex(2);  // not in the list: skipped
  auto* rec = Target(v);
  v->PaintHeader(v->HeaderRect());
  const TRect h = v->HeaderRect();
  const TGVPlannerColumn* c0 = v->Columns()->Items(0);
  ASSERT_EQ(rec->Find("DrawEdge").size(), 3u);
  EXPECT_EQ(rec->Find("DrawEdge")[0].Args, (std::vector<int>{h.Left, h.Top, h.Right, h.Bottom, BDR_RAISEDINNER}));
  EXPECT_EQ(rec->Find("DrawEdge")[0].Flags, BF_BOTTOM);
  auto images = rec->Find("ImageList_DrawEx");
  ASSERT_EQ(images.size(), 1u);
  // As high as the list or the shrunk cell, whichever is less.
  EXPECT_EQ(images[0].Args, (std::vector<int>{1, c0->Left() + 2, h.Top + 2, 16, std::min(16, h.Height() - 4)}));
  EXPECT_EQ(images[0].Flags, ILD_NORMAL);
  auto texts = rec->Find("DrawText");
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].Text, "Col0");
  // The caption box is inset 2 pixels on each side and 3 pixels top and bottom; its right edge is
  // Right + 1 - 2.
  EXPECT_EQ(texts[0].Args, (std::vector<int>{c0->Left() + 2, h.Top + 3, c0->Right() + 1 - 2, h.Bottom - 3}));
  EXPECT_EQ(texts[0].Flags, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_NE(texts[0].ToString().find("bk=transparent"), std::string::npos);
  // Etched separators on the right of every column but the last, as high as the text.
  for (int i = 1; i <= 2; ++i) {
    const TGVPlannerColumn* c = v->Columns()->Items(i - 1);
    EXPECT_EQ(rec->Find("DrawEdge")[i].Args,
              (std::vector<int>{c->Left(), h.Top + 3, c->Right() + 1, h.Bottom - 3, static_cast<int>(EDGE_ETCHED)}));
    EXPECT_EQ(rec->Find("DrawEdge")[i].Flags, BF_RIGHT);
  }
  // The caption is drawn with a transparent background, and the brush style is solid again
  // afterwards.
  EXPECT_EQ(v->Canvas()->Brush()->Style(), bsSolid);
}

TEST_F(PaintTest, ResourceGroupingLeavesRowsAboveTheCaptionBand) {
  struct TCase {
    TGVGroupBy Group;
    int Resources;
    int HeaderRows;
    bool Band;
  };
  // The band needs all three: grouping by resource, at least one resource and at least two header
  // rows; each other case drops exactly one of them.
  for (TCase k : {TCase{grResource, 1, 2, true}, TCase{grNone, 1, 2, false}, TCase{grResource, 0, 2, false},
                  TCase{grResource, 1, 1, false}}) {
    TPaintView* v = View(2);
    v->SetGroupBy(k.Group);
    for (int i = 0; i < k.Resources; ++i) v->Resources()->Add()->SetName("R");
    v->SetHeaderRows(k.HeaderRows);
    auto* rec = Target(v);
    v->PaintHeader(v->HeaderRect());
    const TRect h = v->HeaderRect();
    // The band starts CharHeight + 7 above the header's bottom, and its caption sits one pixel
    // lower than an unbanded caption.
    const int top = k.Band ? h.Bottom - v->CharHeight() - 7 : h.Top;
    EXPECT_EQ(rec->Find("DrawText")[0].Args[1], (k.Band ? top + 1 : top) + 3) << k.HeaderRows << k.Resources;
    // When banded, the second edge is a top line above the caption band instead of a column
    // separator.
    EXPECT_EQ(rec->Find("DrawEdge")[1].Flags, k.Band ? BF_TOP : BF_RIGHT);
    // Freeing the view keeps the next case's view from overlapping this one on the form.
    v->Free();
  }
}

// With zero columns, the content is filled once over the whole content rectangle and no captions
// or subheader lines appear.
TEST_F(PaintTest, NoColumnsMeansOneFillAndNoCaptions) {
  TPaintView* v = View(0);
  v->SetHeaderRows(1);
  v->SetSubHeaderRows(1);
  auto* rec = Recorder();
  v->PaintOn(rec);
  EXPECT_TRUE(rec->Find("DrawText").empty());
  EXPECT_TRUE(rec->Find("LineTo").empty());
  const TRect cr = v->ContentRect();
  EXPECT_EQ(Lines(rec, "FillRect(" + std::to_string(cr.Left) + "," + std::to_string(cr.Top) + "," +
                           std::to_string(cr.Right) + "," + std::to_string(cr.Bottom) + ")")
                .size(),
            1u);
}

TEST_F(PaintTest, SubHeaderGradientAndColumnLines) {
  TPaintView* v = View(3);
  v->SetSubHeaderRows(1);
  auto* rec = Target(v);
  v->PaintSubHeader(v->SubHeaderRect());
  const TRect s = v->SubHeaderRect();
  // The gradient covers the whole subheader, left to right, from button face to button shadow.
  auto g = rec->Find("GradientFill");
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(g[0].Args, (std::vector<int>{s.Left, s.Top, s.Right, s.Bottom}));
  EXPECT_EQ(g[0].Flags, GRADIENT_FILL_RECT_H);
  EXPECT_EQ(g[0].Extra, "from=" + Hex(ColorToRGB(clBtnFace)) + " to=" + Hex(ColorToRGB(clBtnShadow)));
  auto lines = rec->Find("LineTo");
  // A line is drawn at Right - 1 of every column except the last, down to the subheader's bottom.
  ASSERT_EQ(lines.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const int x = v->Columns()->Items(i)->Right() - 1;
    EXPECT_EQ(lines[static_cast<std::size_t>(i)].Args, (std::vector<int>{x, s.Bottom}));
    EXPECT_NE(lines[static_cast<std::size_t>(i)].ToString().find("pen=psSolid,0,$00808080"), std::string::npos);
  }
  // One column: the gradient only.
  TPaintView* one = View(1);
  one->SetSubHeaderRows(1);
  auto* rec1 = Target(one);
  one->PaintSubHeader(one->SubHeaderRect());
  EXPECT_TRUE(rec1->Find("LineTo").empty());
}

TEST_F(PaintTest, ContentFillsEachColumnAndEtchesItsRightEdge) {
  TPaintView* v = View(2);
  v->SetColor(clAqua);
  // A column's own back colour overrides the view colour for that column only.
  v->Columns()->Items(1)->SetBackColor(clRed);
  auto* rec = Target(v);
  v->PaintContent(v->ContentRect());
  const TRect cr = v->ContentRect();
  auto fills = rec->Find("FillRect");
  ASSERT_EQ(fills.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const TGVPlannerColumn* c = v->Columns()->Items(i);
    // The fill starts one pixel in from the column's left edge, leaving the etched edge of the
    // previous column intact.
    EXPECT_EQ(fills[static_cast<std::size_t>(i)].Args,
              (std::vector<int>{c->Left() + 1, cr.Top, c->Right(), cr.Bottom}));
    EXPECT_EQ(rec->Find("DrawEdge")[static_cast<std::size_t>(i)].Args,
              (std::vector<int>{c->Left() + 1, cr.Top, c->Right() + 1, cr.Bottom, static_cast<int>(EDGE_ETCHED)}));
  }
  EXPECT_EQ(fills[0].Brush, "bsSolid," + Hex(clAqua));
  EXPECT_EQ(fills[1].Brush, "bsSolid," + Hex(clRed));
  // The brush goes back to the view colour after the per-column fills.
  EXPECT_EQ(v->Canvas()->Brush()->Color(), clAqua);
}

TEST_F(PaintTest, SideAreasFooterAndRightToLeftEdges) {
  SetSysLocaleMiddleEast(true);
  for (bool rtl : {false, true}) {
    TPaintView* v = View(2);
    v->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
    v->SetBarCols(3);
    v->SetHeaderRows(1);
    v->SetFooterRows(1);
    auto* rec = Target(v);
    v->PaintBar(v->BarRect());
    v->PaintHeaderCorner(v->HeaderCornerRect());
    v->PaintFooter(v->FooterRect());
    auto edges = rec->Find("DrawEdge");
    // Edges are recorded in call order: the side edges flip from right to left, and from raised to
    // sunken, when right to left; the bottom and etched top edges keep their sides.
    ASSERT_EQ(edges.size(), 4u);
    const int inner = static_cast<int>(rtl ? BDR_SUNKENOUTER : BDR_RAISEDINNER);
    EXPECT_EQ(edges[0].Args.back(), inner);
    EXPECT_EQ(edges[0].Flags, rtl ? BF_LEFT : BF_RIGHT);
    EXPECT_EQ(edges[1].Flags, BF_BOTTOM);
    EXPECT_EQ(edges[2].Flags, rtl ? BF_LEFT : BF_RIGHT);
    EXPECT_EQ(edges[3].Args.back(), static_cast<int>(EDGE_ETCHED));
    EXPECT_EQ(edges[3].Flags, BF_TOP);
    v->Free();
  }
}

TEST_F(PaintTest, RightToLeftMirrorsHeaderImagesAndSubHeaderLinesNotTheGradient) {
  SetSysLocaleMiddleEast(true);
  TPaintView* v = View(2);
  v->SetBiDiMode(bdRightToLeft);
  v->SetHeaderRows(1);
  v->SetSubHeaderRows(1);
  Source->SetImages(Images({clRed}));
  v->SetSource(Source);
  v->Columns()->Items(0)->SetImageIndex(0);
  auto* rec = Target(v);
  v->PaintHeader(v->HeaderRect());
  v->PaintSubHeader(v->SubHeaderRect());
  const TGVPlannerColumn* c0 = v->Columns()->Items(0);
  ASSERT_GT(c0->Left(), v->Columns()->Items(1)->Left());  // column 0 is the rightmost
  // Right to left, the image aligns to the column's right side: Right - 2 - 16.
  EXPECT_EQ(rec->Find("ImageList_DrawEx")[0].Args[1], c0->Right() - 2 - 16);
  EXPECT_EQ(rec->Find("DrawEdge")[1].Flags, BF_LEFT);
  // The separator moves to the left of the column, one pixel outside it.
  EXPECT_EQ(rec->Find("DrawEdge")[1].Args[0], c0->Left() - 1);
  EXPECT_EQ(rec->Find("LineTo")[0].Args[0], c0->Left());
  const TRect s = v->SubHeaderRect();
  // The gradient is not mirrored: it keeps the same rectangle and the same from and to colours as
  // left to right.
  EXPECT_EQ(rec->Find("GradientFill")[0].Args, (std::vector<int>{s.Left, s.Top, s.Right, s.Bottom}));
  EXPECT_EQ(rec->Find("GradientFill")[0].Extra,
            "from=" + Hex(ColorToRGB(clBtnFace)) + " to=" + Hex(ColorToRGB(clBtnShadow)));
}

TEST_F(PaintTest, SelectedSubHeaderCellsTurnWhite) {
  TPaintView* v = View(4);
  v->SetSubHeaderRows(1);
  const TRect s = v->SubHeaderRect();
  auto whiteFills = [&] {
    auto* rec = Target(v);
    v->PaintSubHeader(s);
    std::vector<std::vector<int>> r;
    for (const auto& f : rec->Find("FillRect"))
      if (f.ToString().find("brush=bsSolid,$00FFFFFF") != std::string::npos) r.push_back(f.Args);
    return r;
  };
  auto cell = [&](int i) {
    const TGVPlannerColumn* c = v->Columns()->Items(i);
    // A white cell spans the column but stops one pixel short of the subheader's bottom.
    return std::vector<int>{c->Left(), s.Top, c->Right(), s.Bottom - 1};
  };
  // Subheader cells 1..2 selected: those two turn white, nothing else does.
  v->SetSelection(TRect{1, -1, 2, -1});
  EXPECT_EQ(whiteFills(), (std::vector<std::vector<int>>{cell(1), cell(2)}));
  // A selection in the content rows leaves the subheader alone.
  v->SetSelection(TRect{1, 0, 2, 0});
  EXPECT_TRUE(whiteFills().empty());
  // A run starting before the first column paints from the first; one past the last stops there.
  v->SetSelection(TRect{-1, -1, 9, -1});
  EXPECT_EQ(whiteFills(), (std::vector<std::vector<int>>{cell(0), cell(1), cell(2), cell(3)}));
}

// ---------------------------------------------------------------------------------------------
// Owner drawing

TEST_F(PaintTest, OwnerDrawHooksReportWhatTheHandlerLeft) {
  TPaintView* v = View();
  auto* rec = Recorder();
  const TRect r{1, 2, 3, 4}, clip{0, 0, 9, 9};
  // With no handlers assigned, both hooks report false.
  EXPECT_FALSE(v->DoDrawItem(nullptr, rec, r, false, false, false, false, clip));
  EXPECT_FALSE(v->DoDrawCell(rec, 0, 0, r, false));

  TRect seen;
  v->OnDrawItem = [&](TObject* Sender, TGVPlanItem*, TCanvas* C, const TRect& R, bool, bool After, bool, bool,
                      const TRect&, bool&) {
    EXPECT_EQ(Sender, v);
    EXPECT_EQ(C, rec);
    EXPECT_TRUE(After);
    seen = R;
  };
  v->OnDrawCell = [&](TObject*, TCanvas*, int ACol, int ARow, const TRect&, bool Selected, bool&) {
    EXPECT_EQ(ACol, 2);
    EXPECT_EQ(ARow, -1);
    EXPECT_TRUE(Selected);
  };
  // The fifth argument arrives in the handler as After; a handler that leaves Drawn alone makes
  // the hook return true.
  EXPECT_TRUE(v->DoDrawItem(nullptr, rec, r, false, true, false, false, clip));
  EXPECT_EQ(seen, r);
  EXPECT_TRUE(v->DoDrawCell(rec, 2, -1, r, true));

  v->OnDrawItem = [](TObject*, TGVPlanItem*, TCanvas*, const TRect&, bool, bool, bool, bool, const TRect&,
                     bool& Drawn) { Drawn = false; };
  v->OnDrawCell = [](TObject*, TCanvas*, int, int, const TRect&, bool, bool& Drawn) { Drawn = false; };
  // A handler that clears Drawn makes the hook return false.
  EXPECT_FALSE(v->DoDrawItem(nullptr, rec, r, false, false, false, false, clip));
  EXPECT_FALSE(v->DoDrawCell(rec, 0, 0, r, false));
}

}  // namespace
}  // namespace gvtest
