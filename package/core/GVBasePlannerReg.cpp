// Form-file metadata of the base planner and its collections. The planner's properties are
// declared here; each view publishes those it shows, in its own order.
#include "GVPlanners.h"
#include "GVInternal.h"
#include "classes/TypInfo.h"

// Registers the form-file metadata of the base planner: enum names, event types, the column and
// resource collections, and the planner's own properties. The flag is set before any work is done.
// A repeat call, including one made while registration is still running, therefore returns at once
// and registers nothing twice.
void gv::RegisterBasePlannerMetadata() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  // Source metadata is registered before the planner class, whose Source property uses it.
  RegisterPlannerSourceMetadata();
  using namespace vcl;
  // Each list gives the names that form files use for the enum's values, in the order of those
  // values.
  RegisterEnum<TGVWeekStart>("TGVWeekStart", {"wsSunday", "wsMonday"});
  RegisterEnum<TGVGroupBy>("TGVGroupBy", {"grNone", "grDate", "grResource"});
  RegisterEnum<TGVFilterKind>("TGVFilterKind", {"flNormal", "flAllDay", "flPrivate"});
  RegisterEnum<TGVClockFormat>("TGVClockFormat", {"cfLocaleDefault", "cf24Hours", "cf12Hours"});
  RegisterEnum<TGVThemeStyle>("TGVThemeStyle", {"tsRebar", "tsTabSheet", "tsTreeView", "tsTrackThumb",
                                                "tsTrackThumbHot", "tsActiveCaption", "tsInactiveCaption",
                                                "tsFlashCaption"});
  // Event types come before the planner's OnDrawItem, OnDrawCell, OnInsertItem and OnItemHint
  // fields that are typed by them.
  RegisterEventType<TGVPlanItemEvent>("TGVPlanItemEvent");
  RegisterEventType<TGVDrawItemEvent>("TGVDrawItemEvent");
  RegisterEventType<TGVDrawCellEvent>("TGVDrawCellEvent");
  RegisterEventType<TGVItemHintEvent>("TGVItemHintEvent");

  // A default only lets the writer leave a value out of a form file. It must therefore equal what
  // the item's Create sets, as clNone does for BackColor.
  DefineClass<TGVPlannerColumn, TCollectionItem>()
      .Property("Header", &TGVPlannerColumn::Header, &TGVPlannerColumn::SetHeader)
      .Property("ImageIndex", &TGVPlannerColumn::ImageIndex, &TGVPlannerColumn::SetImageIndex)
      .Type(IntegerAlias("TImageIndex"))
      .Property("BackColor", &TGVPlannerColumn::BackColor, &TGVPlannerColumn::SetBackColor)
      .Type(ColorTypeInfo())
      .Default(clNone);
  // The collection classes add no properties of their own.
  DefineClass<TGVPlannerColumns, TCollection>();
  // Color's clNone and ImageIndex's -1 match what TGVPlannerResource::Create sets.
  DefineClass<TGVPlannerResource, TCollectionItem>()
      .Property("Color", &TGVPlannerResource::Color, &TGVPlannerResource::SetColor)
      .Type(ColorTypeInfo())
      .Default(clNone)
      .Property("Name", &TGVPlannerResource::Name, &TGVPlannerResource::SetName)
      .Property("ImageIndex", &TGVPlannerResource::ImageIndex, &TGVPlannerResource::SetImageIndex)
      .Type(IntegerAlias("TImageIndex"))
      .Default(-1);
  DefineClass<TGVPlannerResources, TCollection>();

  using P = TGVBasePlanner;
  // Each planner property is declared with PublishedWhen(false). Defaults include clYellow,
  // wsMonday, grResource and a filter holding all three kinds. PrintFont, Resources, Source,
  // AutoSizeRows and RowHeight have no default, so they are always written. The events are bound
  // as fields, not through setters.
  DefineClass<TGVBasePlanner, TCustomControl>()
      .Property("AllowInplaceEdit", &P::AllowInplaceEdit, &P::SetAllowInplaceEdit).Default(true).PublishedWhen(false)
      .Property("AllowResize", &P::AllowResize, &P::SetAllowResize).Default(true).PublishedWhen(false)
      .Property("BackgroundColor", &P::BackgroundColor, &P::SetBackgroundColor)
      .Type(ColorTypeInfo())
      .Default(clYellow)
      .PublishedWhen(false)
      .Property("BorderStyle", &P::BorderStyle, &P::SetBorderStyle).Default(bsSingle).PublishedWhen(false)
      .Property("CopyOnDrop", &P::CopyOnDrop, &P::SetCopyOnDrop).Default(false).PublishedWhen(false)
      .Property("PrintFont", &P::PrintFont, &P::SetPrintFont).PublishedWhen(false)
      .Property("ReadOnly", &P::ReadOnly, &P::SetReadOnly).Default(false).PublishedWhen(false)
      .Property("Resources", &P::Resources, &P::SetResources).PublishedWhen(false)
      .Property("WeekStart", &P::WeekStart, &P::SetWeekStart).Default(wsMonday).PublishedWhen(false)
      .Property("Source", &P::Source, &P::SetSource).PublishedWhen(false)
      .Property("GroupBy", &P::GroupBy, &P::SetGroupBy).Default(grResource).PublishedWhen(false)
      .Property("Filter", &P::Filter, &P::SetFilter)
      .Default(TGVFilter{flNormal, flAllDay, flPrivate})
      .PublishedWhen(false)
      .Property("ThemeStyle", &P::ThemeStyle, &P::SetThemeStyle).Default(tsRebar).PublishedWhen(false)
      .Property("ClockFormat", &P::ClockFormat, &P::SetClockFormat).Default(cfLocaleDefault).PublishedWhen(false)
      .Property("AutoSizeRows", &P::AutoSizeRows, &P::SetAutoSizeRows).PublishedWhen(false)
      .Property("RowHeight", &P::RowHeight, &P::SetRowHeight).PublishedWhen(false)
      .Field("OnDrawItem", &P::OnDrawItem).PublishedWhen(false)
      .Field("OnDrawCell", &P::OnDrawCell).PublishedWhen(false)
      .Field("OnInsertItem", &P::OnInsertItem).PublishedWhen(false)
      .Field("OnItemHint", &P::OnItemHint).PublishedWhen(false);
}

namespace {
// Published once, when the package is loaded, before any form can be read.
const struct TRegistrar {
  // The registrar object is built during static initialization of this unit. The flag inside
  // RegisterBasePlannerMetadata turns any earlier or later explicit call into a no-op.
  TRegistrar() { gv::RegisterBasePlannerMetadata(); }
} Registrar;
}  // namespace
