/*
 * Checks what the loaded design package registers: the seven components in order on one palette
 * page, and their bitmaps in three sizes. It also checks the property editor and attributes chosen
 * for each field and folder property, and the field lists those editors draw from the dataset
 * behind a TGVDBSource. Each test gets the fixture's loaded package, Form1 and inspector.
 */
#include <gtest/gtest.h>

#include "GVOutSrc.h"
#include "GVPlanReg.h"
#include "RegFixture.h"
#include "graphics/Graphics.h"
#include "rtl/Lifetime.h"

using namespace vcl;
using gvtest::RegTest;

namespace {

using TNames = std::vector<std::string>;

// The expected palette order, shared by the palette test and by the bitmap loop below.
const TNames PaletteOrder = {"TGVPlannerSource", "TGVDBSource",    "TGVOutlookSource",  "TGVDayPlanner",
                             "TGVMonthPlanner",  "TGVYearPlanner", "TGVTimelinePlanner"};

TEST_F(RegTest, SevenComponentsOnTheirPageInOrder) {
  EXPECT_EQ(PalettePages(), TNames{"RE Rirozoza"});
  TNames names;
  for (TClassInfo* c : PaletteClasses("RE Rirozoza")) names.push_back(c->Name());
  EXPECT_EQ(names, PaletteOrder);
}

// Each component has its palette bitmap in the three sizes; the one without a size is 24.
TEST_F(RegTest, PaletteBitmapsInEverySize) {
  for (const std::string& name : PaletteOrder) {
    for (int size : {16, 24, 32}) {
      auto bmp = MakeOwned<TBitmap>();
      ASSERT_TRUE(LoadPaletteBitmap(name, size, bmp.Get())) << name << size;
      EXPECT_EQ(bmp->Width(), size) << name;
      EXPECT_EQ(bmp->Height(), size) << name;
      EXPECT_TRUE(bmp->PixelFormat() == pf24bit || bmp->PixelFormat() == pf32bit) << name;
    }
    // The bitmap is also loaded straight from the package module under its upper-case class name
    // with 24 appended, so the 24 size must be found under that suffixed name too.
    auto suffixed = MakeOwned<TBitmap>();
    suffixed->LoadFromResourceName(ModuleHandle("Tembrel" + IntToStr(GV_PACKAGE_VERSION) + "30"),
                                   UpperCase(name) + "24");
    EXPECT_EQ(suffixed->Width(), 24) << name;
  }
  auto bmp = MakeOwned<TBitmap>();
  // A size other than 16, 24 and 32 fails to load, and so does a class that is not on the palette.
  EXPECT_FALSE(LoadPaletteBitmap("TGVDayPlanner", 48, bmp.Get()));
  EXPECT_FALSE(LoadPaletteBitmap("TGVPlanItem", 24, bmp.Get()));
  // Size 24 maps to the bare upper-case class name; the other sizes append their number.
  EXPECT_EQ(PaletteBitmapName("TGVDayPlanner", 24), "TGVDAYPLANNER");
  EXPECT_EQ(PaletteBitmapName("TGVDayPlanner", 16), "TGVDAYPLANNER16");
}

TEST_F(RegTest, EachEditorIsFoundForItsProperty) {
  auto* outlook = New<TGVOutlookSource>(Form);
  TGVOutlookCalendar* calendar = outlook->Calendars()->Add();
  struct TCase {
    TPersistent* Obj;
    std::string Path;
    std::string Editor;
  } cases[] = {
      {Src, "FieldMappings.TitleField", "TGVFieldProperty"},
      {Src, "FieldMappings.ResourceField", "TGVFieldProperty"},
      {Src->FieldMappings(), "KeyField", "TGVFieldProperty"},
      {Src, "ResourceFields.IDField", "TGVResourceFieldProperty"},
      {Src->ResourceFields(), "NameField", "TGVResourceFieldProperty"},
      {Src, "DataSource", "TComponentProperty"},
      {calendar, "FolderPath", "TGVFolderPathProperty"},
      {calendar, "ResourceName", "TStringProperty"},
      {outlook, "Profile", "TStringProperty"},
  };
  // EditorOf gives "none: " plus the inspector's error when no editor is found, so a failure shows
  // the reason. A path through FieldMappings or ResourceFields must get the same editor as
  // selecting that object and naming the field directly.
  for (const TCase& c : cases) EXPECT_EQ(EditorOf(c.Obj, c.Path), c.Editor) << c.Path;
  Inspector->Select({Src});
  EXPECT_EQ(Inspector->Editor("FieldMappings.TitleField")->GetAttributes(),
            (TPropertyAttributes{paValueList, paMultiSelect, paSortList}));
  EXPECT_EQ(Inspector->Editor("ResourceFields.IDField")->GetAttributes(),
            (TPropertyAttributes{paValueList, paMultiSelect, paSortList}));
  Inspector->Select({calendar});
  EXPECT_EQ(Inspector->Editor("FolderPath")->GetAttributes(), TPropertyAttributes{paDialog});
}

// The field editors offer the fields of the dataset behind the source, sorted by the
// inspector, and nothing while a link on the way is missing.
TEST_F(RegTest, FieldEditorsListTheDatasetsFields) {
  const TNames none;
  EXPECT_EQ(ValuesOf(Src, "FieldMappings.TitleField"), none);
  EXPECT_EQ(ValuesOf(Src, "ResourceFields.IDField"), none);
  auto* empty = New<TDataSource>(Form);
  Src->SetDataSource(empty);
  Src->SetResourcesSource(empty);
  EXPECT_EQ(ValuesOf(Src, "FieldMappings.TitleField"), none);
  EXPECT_EQ(ValuesOf(Src, "ResourceFields.IDField"), none);
  Src->SetDataSource(ApptSource);
  Src->SetResourcesSource(RoomSource);
  // The field definitions were added as Title, Starts, Id and come back sorted as Id, Starts,
  // Title.
  EXPECT_EQ(ValuesOf(Src, "FieldMappings.TitleField"), (TNames{"Id", "Starts", "Title"}));
  EXPECT_EQ(ValuesOf(Src, "ResourceFields.IDField"), (TNames{"RoomId", "RoomName"}));
  // Several sources selected: the first one's fields.
  auto* other = New<TGVDBSource>(Form);
  other->SetDataSource(RoomSource);
  // With both sources selected, the list follows the first selection, so swapping the order gives
  // the rooms fields instead.
  Inspector->Select({Src, other});
  EXPECT_EQ(Inspector->Values("FieldMappings.KeyField"), (TNames{"Id", "Starts", "Title"}));
  Inspector->Select({other, Src});
  EXPECT_EQ(Inspector->Values("FieldMappings.KeyField"), (TNames{"RoomId", "RoomName"}));
}

}  // namespace
