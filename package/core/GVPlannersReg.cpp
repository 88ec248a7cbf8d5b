// Form-file metadata of the sources of unit GVPlanners: what TGVPlannerSource publishes.
// Items are never stored; an application supplies them at run time.
#include "GVPlanners.h"
#include "GVInternal.h"
#include "classes/TypInfo.h"

void gv::RegisterPlannerSourceMetadata() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  using namespace vcl;
  RegisterEventType<TNotifyEvent>("TNotifyEvent");
  RegisterEventType<TGVPlanItemEvent>("TGVPlanItemEvent");
  RegisterEventType<TGVRequestEvent>("TGVRequestEvent");
  DefineClass<TGVCustomSource, TComponent>();
  DefineClass<TGVPlannerSource, TGVCustomSource>()
      .Property("Images", &TGVCustomSource::Images, &TGVCustomSource::SetImages)
      .Property("ReadOnly", &TGVCustomSource::ReadOnly, &TGVCustomSource::SetReadOnly)
      .Default(false)
      .Field("OnChange", &TGVCustomSource::OnChange)
      .Field("OnItemChange", &TGVCustomSource::OnItemChange)
      .Field("OnItemDelete", &TGVCustomSource::OnItemDelete)
      .Field("OnItemSave", &TGVCustomSource::OnItemSave)
      .Field("OnRequestItems", &TGVCustomSource::OnRequestItems);
}

namespace {
// Published once, when the package is loaded, before any form can be read.
const struct TRegistrar {
  TRegistrar() { gv::RegisterPlannerSourceMetadata(); }
} Registrar;
}  // namespace
