// The base planner: construction, the item filter, the source link, the clock format, the
// setters, the columns and resources collections, and form files.
#include <functional>

#include "PlannerFixture.h"
#include "classes/Streaming.h"

using namespace vcl;

namespace gvtest {

// The base's construction reaches the view's overrides before the view's own body, and sets
// the filter without re-reading the source.
TEST_F(PlannerTest, ConstructionDispatchesToTheView) {
  // Calls comes out as ResourcesChange, CalcAreaSizes, then Create: the base constructor reaches
  // the view's overrides before the view's own Create body appends its entry.
  auto* v = New<TTestView>(Form);
  EXPECT_EQ(v->Calls, (std::vector<std::string>{"ResourcesChange", "CalcAreaSizes", "Create"}));
  // Setting the filter during construction does not call SourceChanged.
  EXPECT_EQ(v->SourceChanges, 0);

  // A plain base planner shows the base defaults without the test view's setup, e.g. 1 row instead
  // of 24.
  auto* p = New<TGVBasePlanner>(Form);
  EXPECT_EQ(p->BorderStyle(), bsSingle);
  EXPECT_EQ(p->RowCount(), 1);
  EXPECT_EQ(p->RowHeights(0), 0);
  EXPECT_FALSE(p->AutoSizeRows());
  EXPECT_EQ(p->SelectionFlow(), sfVertical);
  EXPECT_TRUE(p->AllowInplaceEdit());
  EXPECT_TRUE(p->AllowResize());
  EXPECT_EQ(p->WeekStart(), wsMonday);
  EXPECT_EQ(p->GroupBy(), grResource);
  EXPECT_EQ(p->BackgroundColor(), clYellow);
  EXPECT_EQ(p->ClockFormat(), cfLocaleDefault);
  EXPECT_EQ(p->ThemeStyle(), tsRebar);
  EXPECT_EQ(p->Filter(), (TGVFilter{flNormal, flAllDay, flPrivate}));
  // These are the fixed text engine's metrics set up by the fixture.
  EXPECT_EQ(p->CharHeight(), 13);
  EXPECT_EQ(p->CharWidth(), 6);
  EXPECT_EQ(p->PrintFont()->Name(), p->Font()->Name());
  EXPECT_EQ(p->PrintFont()->Height(), p->Font()->Height());
  EXPECT_EQ(p->Columns()->Planner(), p);
  EXPECT_EQ(p->Resources()->GetOwner(), p);
  p->Free();
}

TEST_F(PlannerTest, CanShowItemByFilterAndResource) {
  TGVPlanItem* timed = AddItem("timed", 0, 9, 10);
  TGVPlanItem* allDay = AddItem("all day", 0, 0, 24, true);
  TGVPlanItem* secret = AddItem("private", 0, 9, 10, false, true);
  TGVPlanItem* secretDay = AddItem("private day", 0, 0, 24, true, true);
  TGVPlanItem* anna = AddItem("anna", 0, 9, 10, false, false, "Anna");
  TGVPlanItem* lowerAnna = AddItem("anna lower", 0, 9, 10, false, false, "anna");
  TGVPlanItem* annaSecret = AddItem("anna private", 0, 9, 10, false, true, "Anna");
  auto* v = New<TTestView>(Form);
  // A null item is never shown.
  EXPECT_FALSE(v->CanShowItem(nullptr));

  struct Case {
    TGVFilter Filter;
    bool WithResource;  // a resource "Anna"
    TGVPlanItem* Item;
    bool Shown;
  };
  const TGVFilter all{flNormal, flAllDay, flPrivate};
  // As the rows show, a timed item needs flNormal and an all-day item needs flAllDay, and a
  // private one also needs flPrivate. With no resources, any resource name passes. With the
  // resource "Anna", only items whose resource matches exactly pass: "anna" and an item with no
  // resource are both hidden.
  const Case cases[] = {
      {{}, false, timed, false},
      {{}, false, allDay, false},
      {{flPrivate}, false, timed, false},
      {{flPrivate}, false, secretDay, false},
      {{flNormal}, false, timed, true},
      {{flNormal}, false, allDay, false},
      {{flNormal}, false, secret, false},
      {{flAllDay, flPrivate}, false, allDay, true},
      {{flAllDay, flPrivate}, false, secretDay, true},
      {{flAllDay, flPrivate}, false, timed, false},
      {all, false, anna, true},
      {all, false, lowerAnna, true},
      {all, true, anna, true},
      {all, true, lowerAnna, false},
      {all, true, timed, false},
      {all, true, annaSecret, true},
      {{flNormal}, true, annaSecret, false},
  };
  for (const Case& c : cases) {
    v->SetFilter(c.Filter);
    // Clearing on every pass means only the WithResource rows have a resource.
    v->Resources()->Clear();
    if (c.WithResource) v->Resources()->Add()->SetName("Anna");
    EXPECT_EQ(v->CanShowItem(c.Item), c.Shown) << c.Item->Title() << " filter " << c.Filter.ToBits()
                                               << " resource " << c.WithResource;
  }
}

TEST_F(PlannerTest, LinkingAndUnlinking) {
  auto* v = New<TTestView>(Form);
  // The first link counts one change. Linking the same source again adds nothing, and each item
  // added afterwards adds one.
  v->SetSource(Source);
  EXPECT_EQ(v->Link()->Source(), Source);
  EXPECT_EQ(v->SourceChanges, 1);
  v->SetSource(Source);
  EXPECT_EQ(v->SourceChanges, 1);
  AddItem("a", 0, 9, 10);
  EXPECT_EQ(v->SourceChanges, 2);

  // The selected item must leave the selection when the view unlinks. Between the unlink and the
  // addition of "b", the count rises by exactly one.
  v->Select(Source->Items(0));
  v->SetSource(nullptr);
  EXPECT_EQ(v->Link()->Source(), nullptr);
  EXPECT_EQ(v->SelectedCount(), 0);
  AddItem("b", 0, 9, 10);
  EXPECT_EQ(v->SourceChanges, 3);

  // Moving to another source leaves the first one's changes behind.
  auto* other = New<TGVPlannerSource>(Form);
  v->SetSource(Source);
  // After the switch, additions to the first source no longer reach the view, while those to the
  // new source do.
  v->SetSource(other);
  int changes = v->SourceChanges;
  AddItem("c", 0, 9, 10);
  EXPECT_EQ(v->SourceChanges, changes);
  other->AddItem("", "d", 1, 2, false, false, clNone, bsFree);
  EXPECT_EQ(v->SourceChanges, changes + 1);
}

// Whichever side is freed first, nothing is left pointing at it.
TEST_F(PlannerTest, FreeingEitherSide) {
  // Both views link to the same source and both hold the item. Freeing the source must clear the
  // source, the selection and the hot item in each linked view.
  auto* v1 = New<TTestView>(Form);
  auto* v2 = New<TTestView>(Form);
  v1->SetSource(Source);
  v2->SetSource(Source);
  TGVPlanItem* item = AddItem("a", 0, 9, 10);
  v1->Select(item);
  v1->SetHotItem(item);
  v2->Select(item);
  Source->Free();
  Source = nullptr;
  for (TTestView* v : {v1, v2}) {
    EXPECT_EQ(v->Source(), nullptr);
    EXPECT_EQ(v->SelectedCount(), 0);
    EXPECT_EQ(v->HotItem(), nullptr);
  }

  // The reverse order: the view is freed while it is still linked. The source must then add an
  // item and be freed without reaching the freed view.
  auto* source = New<TGVPlannerSource>(Form);
  v1->SetSource(source);
  v1->Free();
  source->AddItem("", "after", 1, 2, false, false, clNone, bsFree);
  source->Free();
}

// Items that leave the source leave the selection (in order), the hot item and the item
// waiting to be edited.
TEST_F(PlannerTest, SourceChangedPrunesWhatLeftTheSource) {
  auto* v = New<TTestView>(Form);
  v->SetSource(Source);
  TGVPlanItem* a = AddItem("a", 0, 9, 10);
  TGVPlanItem* b = AddItem("b", 0, 10, 11);
  TGVPlanItem* c = AddItem("c", 0, 11, 12);
  // Selecting in the order c, b, a shows that removing b keeps the remaining order, c then a.
  v->Select(c);
  v->Select(b);
  v->Select(a);
  // b is also the hot item and the item waiting to be edited, so removing it must clear both.
  v->SetHotItem(b);
  v->SetPendingEditItem(b);
  Source->Remove(b);
  ASSERT_EQ(v->SelectedCount(), 2);
  EXPECT_EQ(v->SelectedItems(0), c);
  EXPECT_EQ(v->SelectedItems(1), a);
  EXPECT_EQ(v->HotItem(), nullptr);
  EXPECT_EQ(v->PendingEditItem(), nullptr);
  // Removing an item that is not the hot item leaves the hot item as it is.
  v->SetHotItem(a);
  Source->Remove(c);
  EXPECT_EQ(v->HotItem(), a);
}

// The items a request adds reach the planner as one change.
TEST_F(PlannerTest, RequestItemsIsOneChange) {
  int requests = 0;
  // The handler adds three one-hour items, one day apart, from the requested start. Linking calls
  // SourceChanged, which requests items and fires this handler; the three additions then count as
  // a single second change.
  Source->OnRequestItems = [&](TObject*, TDateTime Start, TDateTime) {
    ++requests;
    for (int i = 0; i < 3; ++i) Source->AddItem("", "r", Start + i, Start + i + OneHour, false, false, clNone, bsBusy);
  };
  auto* v = New<TTestView>(Form);
  v->SetSource(Source);
  EXPECT_EQ(requests, 1);
  EXPECT_EQ(Source->Count(), 3);
  EXPECT_EQ(v->SourceChanges, 2);  // the link itself, then the answer
  auto* p = New<TGVBasePlanner>(Form);
  // A base planner with no source: the request must simply do nothing.
  p->RequestItems(0, 1);  // no source: nothing
}

TEST_F(PlannerTest, ClockFormatFromTheLocale) {
  struct Case {
    const char* ITime;
    TGVClockFormat Requested;
    TGVClockFormat Active;
  };
  // Under cfLocaleDefault, ITime "1" and "2" give 24 hours, while "0", "" and "x" give 12 hours.
  // An explicit format wins over the locale. ClockChanges stays 0 for cfLocaleDefault because that
  // equals the current value, so the setter does nothing.
  const Case cases[] = {
      {"1", cfLocaleDefault, cf24Hours}, {"0", cfLocaleDefault, cf12Hours}, {"", cfLocaleDefault, cf12Hours},
      {"x", cfLocaleDefault, cf12Hours}, {"2", cfLocaleDefault, cf24Hours}, {"1", cf12Hours, cf12Hours},
      {"0", cf24Hours, cf24Hours},
  };
  for (const Case& c : cases) {
    FormatSettings().ITime = c.ITime;
    auto* v = New<TTestView>(Form);
    v->SetClockFormat(c.Requested);
    EXPECT_EQ(v->ActiveClockFormat(), c.Active) << c.ITime << " " << c.Requested;
    EXPECT_EQ(v->ClockChanges, c.Requested == cfLocaleDefault ? 0 : 1);
    v->Free();
  }
  // A later change of the locale is not followed.
  FormatSettings().ITime = "1";
  // The locale is read while the view is created (ITime "1"); changing it afterwards leaves the
  // active format at 24 hours.
  auto* v = New<TTestView>(Form);
  FormatSettings().ITime = "0";
  EXPECT_EQ(v->ActiveClockFormat(), cf24Hours);
}

namespace {
// Only sets Day; it serves as a distinct calendar object to assign and free.
class TTestCalendar : public TGVCustomCalendarProvider {
public:
  void GetDateNames(TDateTime, std::string& Day, std::string& Month, std::string& Year) override { Day = "d"; }
};
}  // namespace

// Each setter runs its notification once for a new value and nothing for the same value.
TEST_F(PlannerTest, SetterTable) {
  auto* calendar = New<TTestCalendar>(Form);
  struct Case {
    const char* Name;
    std::function<void(TTestView*)> Set;
    std::function<int(TTestView*)> Effect;
  };
  // Effect reads the one counter its setter is expected to bump.
  auto invalidates = [](TTestView* V) { return V->Invalidates; };
  auto windows = [](TTestView* V) { return V->Windows; };
  // The border, theme and Ctl3D setters are counted through Windows because each one rebuilds the
  // window. GroupBy is counted through ResourcesChange calls, and Filter through SourceChanges,
  // since a new filter re-reads the source.
  const Case cases[] = {
      {"BorderStyle", [](TTestView* V) { V->SetBorderStyle(bsNone); }, windows},
      {"ThemeStyle", [](TTestView* V) { V->SetThemeStyle(tsTreeView); }, windows},
      {"Ctl3D", [](TTestView* V) { V->SetCtl3D(false); }, windows},
      {"WeekStart", [](TTestView* V) { V->SetWeekStart(wsSunday); }, [](TTestView* V) { return V->WeekStartChanges; }},
      {"GroupBy", [](TTestView* V) { V->SetGroupBy(grDate); },
       [](TTestView* V) { return static_cast<int>(std::count(V->Calls.begin(), V->Calls.end(), "ResourcesChange")); }},
      {"DitherBackground", [](TTestView* V) { V->SetDitherBackground(true); }, invalidates},
      {"BackgroundColor", [](TTestView* V) { V->SetBackgroundColor(clRed); }, invalidates},
      {"Filter", [](TTestView* V) { V->SetFilter({flNormal}); }, [](TTestView* V) { return V->SourceChanges; }},
      {"AlternateCalendar", [calendar](TTestView* V) { V->SetAlternateCalendar(calendar); },
       [](TTestView* V) { return V->CalendarChanges; }},
      {"ClockFormat", [](TTestView* V) { V->SetClockFormat(cf24Hours); }, [](TTestView* V) { return V->ClockChanges; }},
  };
  for (const Case& c : cases) {
    TTestView* v = View();
    // The count is taken after View(), so the window creation and layout done by View() are not
    // counted.
    int before = c.Effect(v);
    c.Set(v);
    EXPECT_EQ(c.Effect(v), before + 1) << c.Name;
    // Setting the same value a second time must add nothing.
    c.Set(v);
    EXPECT_EQ(c.Effect(v), before + 1) << c.Name << " again";
    v->Free();
  }
  // The calendar's removal empties the planner's reference.
  TTestView* v = View();
  v->SetAlternateCalendar(calendar);
  // The calendar is owned by Form. Freeing it must clear the planner's reference, so nothing is
  // left pointing at the freed calendar.
  calendar->Free();
  EXPECT_EQ(v->AlternateCalendar(), nullptr);
}

TEST_F(PlannerTest, ColumnsTellThePlanner) {
  TTestView* v = View();
  // Column 0 exists because Create calls SetDays(7). The fresh column only shows the defaults and
  // is freed straight away.
  TGVPlannerColumn* col = v->Columns()->Items(0);
  TGVPlannerColumn* fresh = v->Columns()->Add();
  EXPECT_EQ(fresh->BackColor(), clNone);
  EXPECT_EQ(fresh->ImageIndex(), -1);
  fresh->Free();
  // The header is set once beforehand, so that the repeat below is a same-value call that must
  // change nothing. The three changes after it must each bring one rect change and one invalidate.
  col->SetHeader("Mon");
  int rects = v->RectChanges, invalidates = v->Invalidates;
  col->SetHeader("Mon");
  EXPECT_EQ(v->RectChanges, rects);
  col->SetHeader("MON");
  col->SetBackColor(clRed);
  col->SetImageIndex(2);
  EXPECT_EQ(v->RectChanges, rects + 3);
  EXPECT_EQ(v->Invalidates, invalidates + 3);
  // Assigning one column from another raises EConvertError here, and the header keeps its value.
  EXPECT_THROW(col->Assign(v->Columns()->Items(1)), EConvertError);
  EXPECT_EQ(col->Header(), "MON");
}

TEST_F(PlannerTest, ResourcesTellThePlanner) {
  auto* v = New<TTestView>(Form);
  auto* other = New<TTestView>(Form);
  // Counts only v's ResourcesChange calls; the changes made on other's collection do not enter it.
  auto changes = [v] { return std::count(v->Calls.begin(), v->Calls.end(), "ResourcesChange"); };
  TGVPlannerResource* r = other->Resources()->Add();
  EXPECT_EQ(r->Color(), clNone);
  EXPECT_EQ(r->ImageIndex(), -1);
  // An unnamed resource reports its class name as its DisplayName. SetDisplayName sets the name,
  // which is why v later reads "Anna" through Name().
  EXPECT_EQ(r->DisplayName(), "TGVPlannerResource");
  r->SetDisplayName("Anna");
  r->SetColor(clAqua);
  r->SetImageIndex(4);
  EXPECT_EQ(r->DisplayName(), "Anna");
  other->Resources()->Add()->SetName("Bob");

  auto before = changes();
  // Both resources are copied with their color and image index, and the whole copy reaches the
  // planner as one ResourcesChange.
  v->SetResources(other->Resources());
  EXPECT_EQ(changes(), before + 1);
  ASSERT_EQ(v->Resources()->Count(), 2);
  EXPECT_EQ(v->Resources()->Items(0)->Name(), "Anna");
  EXPECT_EQ(v->Resources()->Items(0)->Color(), clAqua);
  EXPECT_EQ(v->Resources()->Items(0)->ImageIndex(), 4);
  EXPECT_EQ(v->Resources()->Items(1)->Name(), "Bob");
  // Assigning the collection to itself keeps both items.
  v->SetResources(v->Resources());
  EXPECT_EQ(v->Resources()->Count(), 2);
  v->Resources()->Items(1)->SetName("Bob");
  EXPECT_EQ(changes(), before + 1);
  // Names compare case-sensitively: "Bob" again is no change, while "bob" is one.
  v->Resources()->Items(1)->SetName("bob");
  EXPECT_EQ(changes(), before + 2);
  EXPECT_THROW(v->Resources()->Items(0)->Assign(v->Columns()->Items(0)), EConvertError);

  // Without a planner nothing is told.
  auto* loose = New<TGVPlannerResources>(static_cast<TGVBasePlanner*>(nullptr));
  loose->Add()->SetName("x");
  loose->Assign(v->Resources());
  EXPECT_EQ(loose->Count(), 2);
  loose->Free();
}

namespace {
// Serves as the root component. DrawItem sets Drawn and is registered by name, so the form file
// can store the handler as "DrawItem" and bind it again when reading.
class TPlannerTestForm : public TComponent {
public:
  void DrawItem(TObject*, TGVPlanItem*, TCanvas*, const TRect&, bool, bool, bool, bool, const TRect&, bool& Drawn) {
    Drawn = true;
  }
};
}  // namespace

// Defaults stay out of the form file; what differs is written and read back.
TEST_F(PlannerTest, FormFileRoundTrip) {
  // The test view must be published before it can be written or read.
  DefineTestView();
  DefineClass<TPlannerTestForm, TComponent>().Method("DrawItem", &TPlannerTestForm::DrawItem);
  auto* root = New<TPlannerTestForm>(nullptr);
  root->SetName("Form1");
  auto* v = New<TTestView>(root);
  v->SetName("Planner1");
  std::string text = WriteComponentText(root);
  // Width, Height, Ctl3D and TabStop match their declared defaults and are left out. Left and Top
  // declare no default and are written, and the empty Resources collection is written as <>.
  EXPECT_EQ(text,
            "object Form1: TPlannerTestForm\n"
            "  object Planner1: TTestView\n"
            "    Left = 0\n"
            "    Top = 0\n"
            "    Resources = <>\n"
            "  end\n"
            "end\n");

  auto* source = New<TGVPlannerSource>(root);
  source->SetName("Source1");
  v->SetSource(source);
  v->SetFilter({flAllDay});
  v->SetBorderStyle(bsNone);
  v->SetBackgroundColor(clRed);
  v->SetWeekStart(wsSunday);
  v->SetThemeStyle(tsTabSheet);
  v->SetClockFormat(cf24Hours);
  v->SetTabStop(false);
  v->SetWidth(300);
  v->Resources()->Add()->SetName("Anna");
  v->Resources()->Items(0)->SetColor(clAqua);
  // Giving the handler the name "DrawItem" lets the writer store the method name; the reader then
  // binds it to the read root's method.
  v->OnDrawItem = TGVDrawItemEvent(
      [root](TObject* S, TGVPlanItem* I, TCanvas* C, const TRect& R, bool A, bool B, bool Sel, bool H,
             const TRect& Clip, bool& D) { root->DrawItem(S, I, C, R, A, B, Sel, H, Clip, D); },
      "DrawItem");
  text = WriteComponentText(root);
  // Freeing the root frees the view and the source with it, so only the text remains to rebuild
  // them from.
  root->Free();

  TComponent* read = ReadComponentText(text);
  ASSERT_NE(read, nullptr);
  auto* back = dynamic_cast<TTestView*>(read->FindComponent("Planner1"));
  ASSERT_NE(back, nullptr);
  // The reference is resolved by name inside the read root.
  EXPECT_EQ(back->Source(), read->FindComponent("Source1"));
  EXPECT_EQ(back->Filter(), TGVFilter{flAllDay});
  EXPECT_EQ(back->BorderStyle(), bsNone);
  EXPECT_EQ(back->BackgroundColor(), clRed);
  EXPECT_EQ(back->WeekStart(), wsSunday);
  EXPECT_EQ(back->ThemeStyle(), tsTabSheet);
  EXPECT_EQ(back->ClockFormat(), cf24Hours);
  // The active format follows the ClockFormat that was read back.
  EXPECT_EQ(back->ActiveClockFormat(), cf24Hours);
  EXPECT_FALSE(back->TabStop());
  EXPECT_EQ(back->Width(), 300);
  ASSERT_EQ(back->Resources()->Count(), 1);
  EXPECT_EQ(back->Resources()->Items(0)->Name(), "Anna");
  EXPECT_EQ(back->Resources()->Items(0)->Color(), clAqua);
  // The image index was never written, so it keeps its default of -1.
  EXPECT_EQ(back->Resources()->Items(0)->ImageIndex(), -1);
  ASSERT_TRUE(back->OnDrawItem.Assigned());
  // The handler bound on reading sets Drawn, so DoDrawItem reports the item as drawn.
  EXPECT_TRUE(back->DoDrawItem(nullptr, nullptr, {}, false, false, false, false, {}));
  // Writing the read tree gives the same text, so reading lost nothing and added nothing.
  EXPECT_EQ(WriteComponentText(read), text);
  read->Free();
}

}  // namespace gvtest
