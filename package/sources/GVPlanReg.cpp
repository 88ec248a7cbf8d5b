/*
 * Registers the package's components and its property editors for the Object Inspector. Each
 * editor takes the first edited object through FirstAs and follows it to its source. The two field
 * editors offer the names of a dataset's fields. The folder editor activates an Outlook source and
 * opens the folder picker on its namespace. gv::Register binds each editor to its class and
 * property, and VCL_PACKAGE_REGISTER makes that function the package's entry point.
 */
#include "GVPlanReg.h"

#include "GVDBSrc.h"
#include "GVDay.h"
#include "GVMonth.h"
#include "GVOtFldr.h"
#include "GVOutSrc.h"
#include "GVTmline.h"
#include "GVYear.h"
#include "rtl/Lifetime.h"
#include "rtl/Lists.h"

using namespace vcl;

namespace {

// The first edited object as a T; EInvalidCast when it is of another class.
template <class T> T* FirstAs(TPropertyEditor* Editor) {
  TPersistent* obj = Editor->GetComponent(0);
  auto* typed = dynamic_cast<T*>(obj);
  // A missing object gives nullptr, which callers treat as nothing to offer; only an object that
  // is present but of another class raises.
  if (obj && !typed) throw EInvalidCast("Invalid class typecast");
  return typed;
}

// Offers the field names of the dataset of DataSource, in the dataset's order.
void OfferFieldNames(TDataSource* DataSource, const TGetStrProc& Proc) {
  // With no data source or no dataset there is nothing to list, so the inspector's list stays
  // empty.
  if (!DataSource || !DataSource->DataSet()) return;
  auto names = MakeOwned<TStringList>();
  DataSource->DataSet()->GetFieldNames(names.Get());
  for (int i = 0; i < names->Count(); ++i) Proc((*names)[i]);
}

}  // namespace

// paSortList makes the inspector sort the names, whatever order OfferFieldNames gives them in.
TPropertyAttributes TGVFieldProperty::GetAttributes() { return {paValueList, paMultiSelect, paSortList}; }

void TGVFieldProperty::GetValues(const TGetStrProc& Proc) {
  TGVFieldMappings* mappings = FirstAs<TGVFieldMappings>(this);
  TGVDBSource* source = mappings ? mappings->Source() : nullptr;
  if (source) OfferFieldNames(source->DataSource(), Proc);
}

TPropertyAttributes TGVResourceFieldProperty::GetAttributes() {
  return {paValueList, paMultiSelect, paSortList};
}

void TGVResourceFieldProperty::GetValues(const TGetStrProc& Proc) {
  TGVResourceFields* fields = FirstAs<TGVResourceFields>(this);
  TGVDBSource* source = fields ? fields->Source() : nullptr;
  // Same path as TGVFieldProperty, but through the source's resources data source.
  if (source) OfferFieldNames(source->ResourcesSource(), Proc);
}

TPropertyAttributes TGVFolderPathProperty::GetAttributes() { return {paDialog}; }

void TGVFolderPathProperty::Edit() {
  TGVOutlookCalendar* calendar = FirstAs<TGVOutlookCalendar>(this);
  TGVOutlookSource* source = calendar ? calendar->Source() : nullptr;
  if (!source) return;
  // The source must be active before GetNameSpace is asked for a namespace; it is left active
  // afterwards.
  source->SetActive(true);
  std::string path = GetValue();
  TComPtr<_NameSpace> ns = source->GetNameSpace();
  // path goes in as the current value and comes back changed only when the user confirms; on
  // cancel the property is untouched.
  if (SelectOutlookFolder(ns.Get(), "Select a calendar folder:", path, {itAppointment})) SetValue(path);
}

void gv::Register() {
  RegisterComponents("RE Rirozoza",
                     {ClassInfo<TGVPlannerSource>(), ClassInfo<TGVDBSource>(), ClassInfo<TGVOutlookSource>(),
                      ClassInfo<TGVDayPlanner>(), ClassInfo<TGVMonthPlanner>(), ClassInfo<TGVYearPlanner>(),
                      ClassInfo<TGVTimelinePlanner>()});
  // An empty property name binds the editor to every string property of TGVFieldMappings.
  RegisterPropertyEditor(TypeInfo<std::string>(), ClassInfo<TGVFieldMappings>(), "",
                         TPropertyEditorClass::Of<TGVFieldProperty>());
  RegisterPropertyEditor(TypeInfo<std::string>(), ClassInfo<TGVResourceFields>(), "",
                         TPropertyEditorClass::Of<TGVResourceFieldProperty>());
  // Only FolderPath gets the picker; the calendar's other string properties keep the default
  // editor.
  RegisterPropertyEditor(TypeInfo<std::string>(), ClassInfo<TGVOutlookCalendar>(), "FolderPath",
                         TPropertyEditorClass::Of<TGVFolderPathProperty>());
}

VCL_PACKAGE_REGISTER(gv::Register)
