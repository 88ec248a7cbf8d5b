// The year planner in the form file: its published order, its defaults and a round trip.
#include "YearFixture.h"
#include "classes/Streaming.h"
#include "classes/TypInfo.h"

namespace gvtest {

// Collects the published property names in declaration order; at() returns a name's index, or
// names.size() when the name is missing.
TEST_F(YearTest, PublishedInOrder) {
  std::vector<std::string> names;
  for (const TPropInfo* p : ClassInfo<TGVYearPlanner>()->Properties()) names.push_back(p->Name);
  auto at = [&](const std::string& N) { return std::find(names.begin(), names.end(), N) - names.begin(); };
  EXPECT_LT(at("Source"), at("Filter"));
  EXPECT_LT(at("Filter"), at("Year"));
  EXPECT_LT(at("Year"), at("FirstMonth"));
  EXPECT_LT(at("FirstMonth"), at("ThemeStyle"));
  EXPECT_LT(at("ThemeStyle"), at("OnClick"));
  EXPECT_LT(at("OnDrawCell"), at("OnItemHint"));
  // A missing name's index equals names.size(), so each of these four must stay unpublished.
  for (const char* hidden : {"GroupBy", "ClockFormat", "AutoSizeRows", "RowHeight"})
    EXPECT_EQ(at(hidden), static_cast<long>(names.size())) << hidden;
  // OnMouseEnter is published exactly when GV_HAS_MOUSE_EVENTS is nonzero.
  EXPECT_EQ(at("OnMouseEnter") < static_cast<long>(names.size()), GV_HAS_MOUSE_EVENTS != 0);
}

// Defaults stay out (Year is always written); what differs reads back, Year before FirstMonth.
TEST_F(YearTest, FormFileRoundTrip) {
  // A bare component root owns the planner, so streaming needs no form.
  auto* root = Own(New<TComponent>(nullptr));
  root->SetName("Form1");
  auto* v = New<TGVYearPlanner>(root);
  v->SetName("Year1");
  // A fresh planner writes only its position, the print font, an empty Resources and Year.
  EXPECT_EQ(WriteComponentText(root),
            "object Form1: TComponent\n"
            "  object Year1: TGVYearPlanner\n"
            "    Left = 0\n"
            "    Top = 0\n"
            "    PrintFont.Charset = DEFAULT_CHARSET\n"
            "    PrintFont.Color = clWindowText\n"
            "    PrintFont.Height = -11\n"
            "    PrintFont.Name = 'MS Sans Serif'\n"
            "    PrintFont.Style = []\n"
            "    Resources = <>\n"
            "    Year = 2024\n"
            "  end\n"
            "end\n");
  auto* source = New<TGVPlannerSource>(root);
  source->SetName("Source1");
  v->SetSource(source);
  // Year 2100 with first month 12 puts month row 1 in January 2101; the read-back check repeats
  // this.
  v->SetYear(2100);
  v->SetFirstMonth(12);
  v->SetFilter({flNormal});
  v->SetWeekStart(wsSunday);
  const std::string text = WriteComponentText(root);
  // The contiguous match requires FirstMonth to follow Year directly in the written text.
  EXPECT_NE(text.find("Year = 2100\n    FirstMonth = 12"), std::string::npos) << text;
  TOwned<TComponent> read(ReadComponentText(text));
  ASSERT_TRUE(read);
  auto* back = dynamic_cast<TGVYearPlanner*>(read->FindComponent("Year1"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Year(), 2100);
  EXPECT_EQ(back->FirstMonth(), 12);
  EXPECT_EQ(back->MonthItems(1)->CellStart(), EncodeDate(2101, 1, 1));
  EXPECT_EQ(back->Filter(), TGVFilter{flNormal});
  EXPECT_EQ(back->WeekStart(), wsSunday);
  // The Source reference is resolved by name to the read copy's own Source1, not the original.
  EXPECT_EQ(back->Source(), read->FindComponent("Source1"));
  // Writing the read copy again must reproduce the text exactly.
  EXPECT_EQ(WriteComponentText(read.Get()), text);
}

}  // namespace gvtest
