/*
 * Exercises the collection and class-metadata layer through the stream-test classes. Each Fixture
 * registers those classes and makes an ownerless TWidget named Form1 whose item collection it
 * keeps, and it frees the widget when the fixture ends. TTestItems records every Update call in
 * Updates: "*" when the whole collection changed, or an item's name when only that item did. The
 * tests read the order and grouping of changes straight from that vector.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StreamTestClasses.h"

using namespace vcl;
using namespace streamtest;

namespace {

struct Fixture {
  Fixture() {
    RegisterStreamTestClasses();
    form = New<TWidget>(nullptr);
    form->SetName("Form1");
    items = form->Items();
  }
  ~Fixture() { form->Free(); }
  TWidget* form;
  TTestItems* items;
};

}  // namespace

// Trace: Add records "*", the first SetName records "A", the repeat records nothing, and "a"
// records a new entry because names compare exactly. Inside two BeginUpdate calls nothing is
// recorded until the outer EndUpdate, which records one "*" for both changes.
TEST(Collection, ChangesReachUpdateOnceAnUpdateBracketCloses) {
  Fixture f;
  TTestItem* a = f.items->Add();
  a->SetName("A");
  a->SetName("A");  // unchanged: no update
  a->SetName("a");  // case counts
  EXPECT_EQ(f.items->Updates, (std::vector<std::string>{"*", "A", "a"}));
  f.items->Updates.clear();
  f.items->BeginUpdate();
  f.items->BeginUpdate();
  a->SetImageIndex(4);
  f.items->Add()->SetName("B");
  f.items->EndUpdate();
  EXPECT_TRUE(f.items->Updates.empty());
  f.items->EndUpdate();
  EXPECT_EQ(f.items->Updates, std::vector<std::string>{"*"});

  f.items->Updates.clear();
  // Moving B to index 0 leaves a at index 1 of 2, so index 2 is out of range. The move, the delete
  // and a's own Free each add one "*".
  f.items->Items(1)->SetIndex(0);
  EXPECT_EQ(f.items->Items(0)->Name(), "B");
  EXPECT_THROW(a->SetIndex(2), EListError);
  f.items->Delete(0);
  EXPECT_EQ(f.items->Count(), 1);
  EXPECT_THROW(f.items->Delete(1), EListError);
  EXPECT_THROW(f.items->Items(-1), EListError);
  a->Free();  // an item leaving by itself
  EXPECT_EQ(f.items->Count(), 0);
  EXPECT_EQ(f.items->Updates, (std::vector<std::string>{"*", "*", "*"}));
}

TEST(Collection, AssignCopiesEveryItemInOneUpdate) {
  Fixture f, g;
  g.items->Add()->SetName("Room");
  g.items->Add()->SetColor(clRed);
  f.items->Add()->SetName("Old");
  f.items->Updates.clear();
  // Assign drops the old item and copies both of g's items inside one update bracket, so one "*"
  // is recorded.
  f.items->Assign(g.items);
  EXPECT_EQ(f.items->Updates, std::vector<std::string>{"*"});
  ASSERT_EQ(f.items->Count(), 2);
  EXPECT_EQ(f.items->Items(0)->Name(), "Room");
  EXPECT_EQ(f.items->Items(1)->Color(), clRed);
  // The copied image index is -1 because TTestItem::Create sets it and AssignTo copies it
  // unchanged.
  EXPECT_EQ(f.items->Items(1)->ImageIndex(), -1);
  // Something that is not a collection cannot be assigned; the bracket still closes.
  EXPECT_THROW(f.items->Assign(g.form->Font()), EConvertError);
  // A count of zero shows the failing Assign still ended its update.
  EXPECT_EQ(f.items->UpdateCount(), 0);
  f.items->Items(0)->SetIndex(1);
  // Items(0) is now the former second item, and assigning a font to an item throws as well.
  EXPECT_THROW(f.items->Items(0)->Assign(g.form->Font()), EConvertError);
}

TEST(Collection, NamesItsItemsForTheDesigner) {
  Fixture f;
  TTestItem* a = f.items->Add();
  TTestItem* b = f.items->Add();
  b->SetDisplayName("Room");
  EXPECT_EQ(a->DisplayName(), "TTestItem");
  EXPECT_EQ(b->DisplayName(), "Room");
  // The name path is the owner's name, the collection property and the item's index.
  EXPECT_EQ(b->GetNamePath(), "Form1.Items[1]");
  EXPECT_EQ(a->ID(), 0);
  EXPECT_EQ(f.items->FindItemID(1), b);
  EXPECT_EQ(f.items->GetOwner(), f.form);
  EXPECT_EQ(a->GetOwner(), f.items);
}

TEST(Metadata, PublishedListKeepsInheritedOrderAndRedeclarations) {
  RegisterStreamTestClasses();
  // Collects property names in the order Properties() returns them.
  auto names = [](TClassInfo* c) {
    std::vector<std::string> n;
    for (const TPropInfo* p : c->Properties()) n.push_back(p->Name);
    return n;
  };
  std::vector<std::string> widget = names(ClassInfo<TWidget>());
  std::vector<std::string> wide = names(ClassInfo<TWideWidget>());
  ASSERT_GE(widget.size(), 3u);
  EXPECT_EQ(widget[0], "Name");
  EXPECT_EQ(widget[1], "Tag");
  EXPECT_EQ(std::count(widget.begin(), widget.end(), "Hidden"), 0);
  // Width keeps its place with a new default; Hidden joins at the end.
  std::vector<std::string> expected = widget;
  expected.push_back("Hidden");
  EXPECT_EQ(wide, expected);
  // Lookup ignores case, and the redeclared default replaces the inherited one only in
  // TWideWidget.
  EXPECT_EQ(ClassInfo<TWideWidget>()->FindProperty("width")->Default, 200);
  EXPECT_EQ(ClassInfo<TWidget>()->FindProperty("Width")->Default, 100);
  EXPECT_EQ(ClassInfo<TWidget>()->FindProperty("Hidden"), nullptr);
  // A second argument of true finds the unpublished Hidden that the plain lookup does not.
  EXPECT_NE(ClassInfo<TWidget>()->FindProperty("Hidden", true), nullptr);

  struct Kind {
    const char* Name;
    TPropKind Kind;
  };
  for (const Kind& k : {Kind{"Enabled", pkBoolean}, Kind{"Width", pkInteger}, Kind{"Align", pkEnumeration},
                        Kind{"Styles", pkSet}, Kind{"Color", pkColor}, Kind{"Caption", pkString},
                        Kind{"Ratio", pkFloat}, Kind{"Start", pkDateTime}, Kind{"Font", pkObject},
                        Kind{"Items", pkCollection}, Kind{"Buddy", pkComponent}, Kind{"OnClick", pkEvent}})
    EXPECT_EQ(ClassInfo<TWidget>()->FindProperty(k.Name)->Kind(), k.Kind) << k.Name;

  EXPECT_EQ(FindClass("twidget"), ClassInfo<TWidget>());
  EXPECT_THROW(FindClass("TNothing"), EClassNotFound);
  // A class name may be defined once, whatever class it is defined for.
  EXPECT_THROW((DefineClass<TGadget, TComponent>("TWidget")), EComponentError);
  // An object of a class without a definition is seen as its nearest defined base.
  class TUndefined : public TWidget {};
  TUndefined* u = New<TUndefined>(nullptr);
  EXPECT_EQ(ClassInfoOf(u), ClassInfo<TWidget>());
  EXPECT_THROW(WriteComponentText(u), EWriteError);
  u->Free();
}

namespace {
// Names only the value 0xFF, the same value as clRed, and returns false for any other value.
bool ShortToIdent(int64_t V, std::string& S) {
  if (V != 0xFF) return false;
  S = "clScarlet";
  return true;
}
bool ShortFromIdent(const std::string& S, int64_t& V) {
  if (!SameText(S, "clScarlet")) return false;
  V = 0xFF;
  return true;
}
}  // namespace

TEST(Metadata, ColourNamesArePluggable) {
  RegisterStreamTestClasses();
  TTypeInfo* color = ColorTypeInfo();
  TTypeInfo saved = *color;
  RegisterIntegerConsts(color, ShortFromIdent, ShortToIdent);
  TWidget* w = New<TWidget>(nullptr);
  w->SetColor(clRed);
  EXPECT_NE(WriteComponentText(w).find("Color = clScarlet"), std::string::npos);
  w->Free();
  TComponent* read = ReadComponentText("object TWidget\n  Color = clscarlet\nend");
  EXPECT_EQ(dynamic_cast<TWidget*>(read)->Color(), clRed);
  read->Free();
  // Puts the saved converters back so the colour type is as before for later tests.
  RegisterIntegerConsts(color, saved.FromIdent, saved.ToIdent, saved.GetIdents);
}
