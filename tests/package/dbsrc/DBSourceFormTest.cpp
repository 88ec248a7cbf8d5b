// The sources in form files: what they publish and store, and Active applied after loading.
#include <string>

#include "DBSourceFixture.h"
#include "classes/Streaming.h"

using namespace vcl;

namespace {

class TPlannerForm : public TComponent {
public:
  void ItemSaved(TObject*, TGVPlanItem*) { ++Saved; }
  int Saved = 0;
};

const char* const FormText =
    "object Form1: TPlannerForm\n"
    "  object DBSource1: TGVDBSource\n"
    "    Active = True\n"
    "    DataSource = DataModule1.Appts\n"
    "    FieldMappings.EndTimeField = 'Ends'\n"
    "    FieldMappings.KeyField = 'Id'\n"
    "    FieldMappings.StartTimeField = 'Starts'\n"
    "    FieldMappings.TitleField = 'Title'\n"
    "    ResourcesSource = DataModule1.Rooms\n"
    "    ResourceFields.IDField = 'RoomId'\n"
    "  end\n"
    "  object PlannerSource1: TGVPlannerSource\n"
    "    ReadOnly = True\n"
    "    OnItemSave = ItemSaved\n"
    "  end\n"
    "end\n";

}  // namespace

// Active is stored first but applied once the data sources and mappings are read.
TEST_F(DBSourceTest, FormFileActivatesAfterLoading) {
  // Registers the form class and its method so the reader can create TPlannerForm and bind
  // OnItemSave to ItemSaved by name.
  DefineClass<TPlannerForm, TComponent>().Method("ItemSaved", &TPlannerForm::ItemSaved);
  TComponent* module = New<TComponent>(nullptr);
  module->SetName("DataModule1");
  ApptSource->SetName("Appts");
  RoomSource->SetName("Rooms");
  module->InsertComponent(ApptSource);
  module->InsertComponent(RoomSource);
  // Resolves "DataModule1.X" references: 12 is the length of "DataModule1.", so
  // "DataModule1.Appts" finds "Appts"; any other name yields null.
  auto find = [module](const std::string& Name) -> TComponent* {
    return Name.rfind("DataModule1.", 0) == 0 ? module->FindComponent(Name.substr(12)) : nullptr;
  };

  auto* form = dynamic_cast<TPlannerForm*>(ReadComponentText(FormText, nullptr, find));
  ASSERT_NE(form, nullptr);
  auto* db = dynamic_cast<TGVDBSource*>(form->FindComponent("DBSource1"));
  ASSERT_NE(db, nullptr);
  EXPECT_TRUE(db->Active());
  // Two items means the fixture's two appointment rows were read, so activation ran after
  // DataSource and the mappings were set.
  EXPECT_EQ(db->Count(), 2);
  EXPECT_EQ(db->ResourcesSource(), RoomSource);
  auto* planner = dynamic_cast<TGVPlannerSource*>(form->FindComponent("PlannerSource1"));
  ASSERT_NE(planner, nullptr);
  EXPECT_TRUE(planner->ReadOnly());
  // Calling the handler directly shows it was bound to this form's ItemSaved.
  planner->OnItemSave(planner, nullptr);
  EXPECT_EQ(form->Saved, 1);

  // The written text must match the input exactly, property order included.
  EXPECT_EQ(WriteComponentText(form), FormText);
  form->Free();
  // Freeing the module would free the components it owns, and TearDown frees these two itself.
  module->RemoveComponent(ApptSource);
  module->RemoveComponent(RoomSource);
  module->Free();
}
