/*
 * Tests design-time packages: loading one registers palette components and property editors,
 * unloading removes them, and the inspector picks the most specific registered editor for each
 * property of its selection. The fixture loads two packages before each test and unloads them in
 * reverse order after it. The first package registers narrow editors for TMappings and for
 * TSourceWidget's Folder, and the second registers broader ones keyed by TWidget, by name alone or
 * by the TPersistent* type. Tests select objects in a TInspector, read its rows and values, set
 * and pick values, and check that an editor's exception ends up in LastError with nothing changed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../classes/StreamTestClasses.h"
#include "GVTestBase.h"
#include "ide/DesignIntf.h"
#include "ide/Inspector.h"

using namespace vcl;
using namespace streamtest;

namespace {

// Exceptions thrown by the editors below; the message of a thrown one becomes the inspector's
// LastError, as the folder test checks.
VCL_EXCEPTION(EInvalidCast, Exception);
VCL_EXCEPTION(EOleSysError, Exception);

// A source with field mappings and a folder, as a package would publish them.
class TSourceWidget;

// Sub-object with two published string fields; Create stores the widget it belongs to, which
// TFieldProperty follows to list that widget's field names.
class TMappings : public TPersistent {
public:
  void Create(TSourceWidget* Source) { FSource = Source; }
  TSourceWidget* Source() const { return FSource; }
  std::string TitleField;
  std::string KeyField;

private:
  TSourceWidget* FSource = nullptr;
};

class TSourceWidget : public TWidget {
public:
  void Create(TComponent* AOwner) override {
    TWidget::Create(AOwner);
    // New passes this to TMappings::Create, so each widget's mappings point back to it.
    FMappings = New<TMappings>(this);
  }
  void Destroy() noexcept override {
    // The widget frees the mappings it created before the base destroy runs, and FreeAndNil leaves
    // FMappings null.
    FreeAndNil(FMappings);
    TWidget::Destroy();
  }
  TMappings* Mappings() const { return FMappings; }
  std::vector<std::string> FieldNames;
  std::string Folder;
  // When false, TFolderProperty::Edit throws before setting anything, which the tests use to check
  // error reporting.
  bool Installed = true;

private:
  TMappings* FMappings = nullptr;
};

class TFieldProperty : public TStringProperty {
public:
  // paValueList makes the inspector offer GetValues' list, and paSortList sorts it without regard
  // to case ("Key", "start", "Title"). paMultiSelect keeps the row when several mappings are
  // selected.
  TPropertyAttributes GetAttributes() override { return {paValueList, paMultiSelect, paSortList}; }
  void GetValues(const TGetStrProc& Proc) override {
    // Only the first selected component's source supplies names. A component that is not a
    // TMappings throws, and mappings with no source list nothing.
    auto* m = dynamic_cast<TMappings*>(GetComponent(0));
    if (!m) throw EInvalidCast("Invalid class typecast");
    if (m->Source())
      for (const std::string& f : m->Source()->FieldNames) Proc(f);
  }
};

class TFolderProperty : public TStringProperty {
public:
  TPropertyAttributes GetAttributes() override { return {paDialog}; }
  void Edit() override {
    auto* s = dynamic_cast<TSourceWidget*>(GetComponent(0));
    // Throwing before SetValue leaves Folder unchanged on failure.
    if (!s->Installed) throw EOleSysError("Outlook is not installed");
    // SetValue writes through the registered property, so the widget's Folder field receives the
    // path.
    SetValue("Mailbox\\Calendar");
  }
};

// Empty subclasses whose only use is a distinct ClassName, so the tests can tell which
// registration won.
class TWidgetStringProperty : public TStringProperty {};
class TFontProperty : public TClassProperty {};

void RegisterTestClasses() {
  // SetUp calls this before every test, and the static flag makes the class definitions happen
  // only once per process.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterStreamTestClasses();
  // These definitions give the inspector its TitleField and KeyField rows on mappings, plus a
  // getter-only Mappings property and a Folder field on the widget.
  DefineClass<TMappings, TPersistent>()
      .Field("KeyField", &TMappings::KeyField)
      .Field("TitleField", &TMappings::TitleField);
  DefineClass<TSourceWidget, TWidget>()
      .Property("Mappings", &TSourceWidget::Mappings)
      .Field("Folder", &TSourceWidget::Folder);
}

void RegisterTestPackage() {
  // The order here is the palette order on "RE Test". The empty name below matches a string
  // property of any name on TMappings.
  RegisterComponents("RE Test", {ClassInfo<TSourceWidget>(), ClassInfo<TWidget>(), ClassInfo<TWideWidget>()});
  RegisterPropertyEditor(TypeInfo<std::string>(), ClassInfo<TMappings>(), "", TPropertyEditorClass::Of<TFieldProperty>());
  RegisterPropertyEditor(TypeInfo<std::string>(), ClassInfo<TSourceWidget>(), "Folder",
                         TPropertyEditorClass::Of<TFolderProperty>());
}

void RegisterSecondPackage() {
  // Appends TTestForm after the first package's classes on the same page, and opens the "Other"
  // page.
  RegisterComponents("RE Test", {ClassInfo<TTestForm>()});
  RegisterComponents("Other", {ClassInfo<TGadget>()});
  // Less specific than the first package's editors, though registered later.
  RegisterPropertyEditor(TypeInfo<std::string>(), ClassInfo<TWidget>(), "", TPropertyEditorClass::Of<TWidgetStringProperty>());
  // A name with no class matches Folder on any class, but it ranks below the first package's
  // class-and-name entry.
  RegisterPropertyEditor(TypeInfo<std::string>(), nullptr, "Folder", TPropertyEditorClass::Of<TStringProperty>());
  // Matches every TPersistent* property, whatever its class or name, which is why Font, Items and
  // Mappings all get TFontProperty.
  RegisterPropertyEditor(TypeInfo<TPersistent*>(), nullptr, "", TPropertyEditorClass::Of<TFontProperty>());
}

// Registers a component and then throws, so the test can check that the partial registration is
// rolled back.
void FailingPackage() {
  RegisterComponents("Broken", {ClassInfo<TGadget>()});
  throw EPackageError("cannot register");
}

class Design : public gvtest::TGVTest {
protected:
  void SetUp() override {
    TGVTest::SetUp();
    RegisterTestClasses();
    LoadDesignPackage("test", RegisterTestPackage);
    LoadDesignPackage("second", RegisterSecondPackage);
    FForm = New<TTestForm>(nullptr);
    FForm->SetName("Form1");
    FSource = New<TSourceWidget>(FForm);
    FSource->SetName("Source1");
    // Mixed case names, so the sort order the test expects shows that case is ignored.
    FSource->FieldNames = {"Title", "start", "Key"};
    FOther = New<TSourceWidget>(FForm);
    FOther->SetName("Source2");
    FOther->FieldNames = {"Other"};
    New<TGadget>(FForm)->SetName("Gadget1");
    FInspector = New<TInspector>(FForm);
  }
  void TearDown() override {
    FInspector->Free();
    FForm->Free();
    UnloadDesignPackage("second");
    UnloadDesignPackage("test");
    TGVTest::TearDown();
  }

  std::string EditorOf(TPersistent* Obj, const std::string& Path) {
    FInspector->Select({Obj});
    TPropertyEditor* e = FInspector->Editor(Path);
    // Returns the class name of the chosen editor, or "none: " plus the inspector's error, so a
    // case table can compare both outcomes as strings.
    return e ? e->ClassName() : "none: " + FInspector->LastError();
  }

  TTestForm* FForm = nullptr;
  TSourceWidget* FSource = nullptr;
  TSourceWidget* FOther = nullptr;
  TInspector* FInspector = nullptr;
};

std::vector<std::string> Names(const std::vector<TClassInfo*>& Classes) {
  std::vector<std::string> names;
  for (TClassInfo* c : Classes) names.push_back(c->Name());
  return names;
}

}  // namespace

TEST_F(Design, PackagesFillThePaletteInOrderAndUnloadCleanly) {
  EXPECT_EQ(PalettePages(), (std::vector<std::string>{"RE Test", "Other"}));
  EXPECT_EQ(Names(PaletteClasses("RE Test")),
            (std::vector<std::string>{"TSourceWidget", "TWidget", "TWideWidget", "TTestForm"}));
  // Loading a package that is already loaded adds nothing, so the page keeps 4 classes.
  LoadDesignPackage("test", RegisterTestPackage);  // loaded once only
  EXPECT_EQ(PaletteClasses("RE Test").size(), 4u);
  UnloadDesignPackage("second");
  EXPECT_EQ(PalettePages(), std::vector<std::string>{"RE Test"});
  // With the second package gone, Caption falls back from TWidgetStringProperty to the standard
  // editor.
  EXPECT_EQ(EditorOf(FSource, "Caption"), "TStringProperty");
  // Reloaded so that TearDown's unload of "second" finds it loaded.
  LoadDesignPackage("second", RegisterSecondPackage);

  EXPECT_THROW(LoadDesignPackage("broken", FailingPackage), EPackageError);
  // The failed package leaves no page entries behind and is not listed as loaded.
  EXPECT_EQ(PaletteClasses("Broken").size(), 0u);
  EXPECT_EQ(LoadedDesignPackages(), (std::vector<std::string>{"test", "second"}));
  EXPECT_THROW(LoadDesignPackageLibrary("/nonexistent/libNoPackage.so"), EPackageError);
}

TEST_F(Design, TheIdeTakesTheMostSpecificEditor) {
  struct Case {
    TPersistent* Obj;
    const char* Path;
    const char* Editor;
  };
  // Each comment names the rule that decides the pick: class and name beat name alone, a base
  // class beats no class, and a type-keyed editor covers any property of that type.
  const Case cases[] = {
      {FSource, "Mappings.TitleField", "TFieldProperty"},  // class of the sub-object
      {FSource, "Mappings.KeyField", "TFieldProperty"},
      {FSource, "Folder", "TFolderProperty"},            // class and name beat name only
      {FSource, "Caption", "TWidgetStringProperty"},     // base class beats none
      {FForm, "Caption", "TWidgetStringProperty"},
      {FSource, "Mappings", "TFontProperty"},            // any TPersistent-typed property
      {FSource, "Font", "TFontProperty"},
      {FSource, "Items", "TFontProperty"},
      {FSource->Font(), "Name", "TStringProperty"},     // not a TWidget: the standard editor
      {FSource, "Width", "TIntegerProperty"},
      {FSource, "Color", "TColorProperty"},
      {FSource, "Align", "TEnumProperty"},
      {FSource, "Enabled", "TEnumProperty"},
      {FSource, "Styles", "TSetProperty"},
      {FSource, "Start", "TFloatProperty"},
      {FSource, "Buddy", "TComponentProperty"},
      {FSource, "OnClick", "TMethodProperty"},
  };
  for (const Case& c : cases) EXPECT_EQ(EditorOf(c.Obj, c.Path), c.Editor) << c.Path;
  EXPECT_EQ(EditorOf(FSource, "Hidden"), "none: Property Hidden does not exist");
}

TEST_F(Design, InspectorListsAndEditsTheSelection) {
  FInspector->Select({FSource});
  std::vector<std::string> listed;
  // Each row reads name=value editor. The order follows the inherited properties first, then
  // Mappings and Folder from TSourceWidget.
  for (const auto& row : FInspector->Rows()) listed.push_back(row.Name + "=" + row.Value + " " + row.Editor);
  EXPECT_EQ(listed, (std::vector<std::string>{
                        "Name=Source1 TWidgetStringProperty", "Tag=0 TIntegerProperty",
                        "Caption= TWidgetStringProperty", "Enabled=True TEnumProperty", "Width=100 TIntegerProperty",
                        "Align=alNone TEnumProperty", "Color=clNone TColorProperty", "Ratio=0 TFloatProperty",
                        "Start=0 TFloatProperty", "Styles=[stBold] TSetProperty", "Font=(TTestFont) TFontProperty",
                        "Items=(TTestItems) TFontProperty", "Buddy= TComponentProperty", "Link= TComponentProperty",
                        "Detail= TWidgetStringProperty", "Password= TWidgetStringProperty", "OnClick= TMethodProperty",
                        "OnKey= TMethodProperty", "Mappings=(TMappings) TFontProperty",
                        "Folder= TFolderProperty"}));
  // Font expands into its 4 sub-properties.
  EXPECT_EQ(FInspector->Rows("Font").size(), 4u);

  EXPECT_EQ(FInspector->Values("Align"), (std::vector<std::string>{"alClient", "alNone", "alTop"}));
  EXPECT_TRUE(FInspector->PickValue("Align", "alTop"));
  EXPECT_EQ(FSource->Align(), alTop);
  EXPECT_TRUE(FInspector->SetValue("Color", "clRed"));
  EXPECT_EQ(FSource->Color(), clRed);
  // A hex colour is accepted and reads back exactly as it was written.
  EXPECT_TRUE(FInspector->SetValue("Color", "$00123456"));
  EXPECT_EQ(FInspector->Value("Color"), "$00123456");
  EXPECT_TRUE(FInspector->SetValue("Styles", "[stItalic, stUnderline]"));
  // The set is read back in normalised form, with the space removed.
  EXPECT_EQ(FInspector->Value("Styles"), "[stItalic,stUnderline]");
  EXPECT_TRUE(FInspector->SetValue("Font.Size", "12"));
  EXPECT_EQ(FSource->Font()->Size(), 12);

  EXPECT_EQ(FInspector->Values("Buddy"), (std::vector<std::string>{"Form1", "Source1", "Source2"}));
  EXPECT_TRUE(FInspector->PickValue("Buddy", "Source2"));
  EXPECT_EQ(FSource->Buddy(), FOther);
  // Gadget1 is not among Buddy's values, so picking it fails and Buddy keeps Source2.
  EXPECT_FALSE(FInspector->PickValue("Buddy", "Gadget1"));
  EXPECT_TRUE(FInspector->SetValue("Buddy", ""));
  EXPECT_EQ(FSource->Buddy(), nullptr);

  // Only the form's methods are offered, and only those that fit each event.
  EXPECT_EQ(FInspector->Values("OnClick"), (std::vector<std::string>{"FormClick", "PanelClick"}));
  EXPECT_EQ(FInspector->Values("OnKey"), std::vector<std::string>{"KeyPress"});
  EXPECT_TRUE(FInspector->PickValue("OnClick", "PanelClick"));
  Log().clear();
  FSource->OnClick(FSource);
  EXPECT_EQ(Log(), std::vector<std::string>{"PanelClick"});
  EXPECT_EQ(FInspector->Value("OnClick"), "PanelClick");

  // Exceptions are reported, nothing changes.
  EXPECT_FALSE(FInspector->SetValue("Width", "wide"));
  EXPECT_EQ(FInspector->LastError(), "'wide' is not a valid integer value");
  EXPECT_FALSE(FInspector->SetValue("Width", "-1"));
  EXPECT_EQ(FInspector->LastError(), "Width must not be negative");
  EXPECT_FALSE(FInspector->SetValue("Align", "alBottom"));
  EXPECT_EQ(FInspector->LastError(), "Invalid property value");
  EXPECT_FALSE(FInspector->SetValue("Font", "x"));
  EXPECT_EQ(FSource->Width(), 100);
  // Earlier successful edits are counted, so the count is above zero despite the failures.
  EXPECT_GT(FInspector->ModifiedCount(), 0);
}

TEST_F(Design, AnObjectFreedWhileSelectedDropsOutOfTheInspector) {
  FInspector->Select({FSource, FOther});
  ASSERT_NE(FInspector->Editor("Width"), nullptr);
  // Freeing an object that is still selected removes it from the selection, and the inspector goes
  // on editing the rest.
  FOther->Free();
  EXPECT_EQ(FInspector->Selection(), (std::vector<TPersistent*>{FSource}));
  EXPECT_EQ(FInspector->Value("Name"), "Source1");
  EXPECT_TRUE(FInspector->SetValue("Width", "120"));
  EXPECT_EQ(FSource->Width(), 120);
}

TEST_F(Design, PropertyEditorsOfAPackage) {
  // Field names come from the first selected mapping's source, sorted by the inspector.
  FInspector->Select({FSource->Mappings(), FOther->Mappings()});
  EXPECT_EQ(FInspector->Values("TitleField"), (std::vector<std::string>{"Key", "start", "Title"}));
  EXPECT_TRUE(FInspector->PickValue("TitleField", "Title"));
  EXPECT_EQ(FSource->Mappings()->TitleField, "Title");
  EXPECT_EQ(FOther->Mappings()->TitleField, "Title");
  EXPECT_EQ(FInspector->Value("TitleField"), "Title");
  FOther->Mappings()->TitleField = "Other";
  // When the selected objects' values differ, the inspector shows an empty value.
  EXPECT_EQ(FInspector->Value("TitleField"), "");  // values differ

  // Through the sub-object path the editor edits the sub-object.
  FInspector->Select({FSource});
  TPropertyEditor* e = FInspector->Editor("Mappings.KeyField");
  ASSERT_NE(e, nullptr);
  // Through the path, the editor's component is the sub-object rather than the widget, so
  // TFieldProperty's cast succeeds.
  EXPECT_EQ(e->GetComponent(0), FSource->Mappings());
  EXPECT_TRUE(e->GetAttributes().Contains(paSortList));

  // The dialog editor: multi-selection is not offered, Edit sets through the setter, and a
  // failure reaches the inspector's report.
  EXPECT_TRUE(FInspector->Edit("Folder"));
  EXPECT_EQ(FSource->Folder, "Mailbox\\Calendar");
  FOther->Installed = false;
  FInspector->Select({FOther});
  EXPECT_FALSE(FInspector->Edit("Folder"));
  EXPECT_EQ(FInspector->LastError(), "Outlook is not installed");
  EXPECT_EQ(FOther->Folder, "");
  FInspector->Select({FSource, FOther});
  // TFolderProperty lacks paMultiSelect, so with two widgets selected Folder has no editor and no
  // row.
  EXPECT_EQ(FInspector->Editor("Folder"), nullptr);
  for (const auto& row : FInspector->Rows()) EXPECT_NE(row.Name, "Folder");
}
