// Internal to the unit GVPlanners: helpers its implementation files share.
#pragma once

#include <cstddef>
#include <vector>

#include "GVPlanners.h"
#include "GVVersion.h"
#include "classes/TypInfo.h"
#include "rtl/Lifetime.h"

// Sorts Items[First ..] in ComparePlanItems order. The keys are gathered first, so that the
// sort works on contiguous memory rather than on the items themselves.
void SortPlanItems(std::vector<TGVPlanItem*>& Items, std::size_t First);

namespace gv {

// Form-file metadata of the planner sources and of the base planner, registered on the first
// call (later calls do nothing). The package's other units call these before defining classes
// that derive from them, so the order in which the library's static initialisers run does not
// matter.
void RegisterPlannerSourceMetadata();
void RegisterBasePlannerMetadata();

// Runs of published properties that the four views declare alike, in their form-file order;
// each view adds them with DefineClass<...>().With(PublishControlEvents<View>).
// Left and Top first, as every control keeps its place in the form file.
template <class T> void PublishPlacement(vcl::TClassBuilder<T>& B) {
  B.Publish("Left").Publish("Top").Publish("Align").Publish("AllowInplaceEdit").Publish("AllowResize")
      .Publish("Anchors");
}
template <class T> void PublishFrame(vcl::TClassBuilder<T>& B) {
  B.Publish("BackgroundColor").Publish("Ctl3D").Default(true).Publish("BiDiMode").Publish("BorderStyle")
      .Publish("Constraints");
}
template <class T> void PublishLook(vcl::TClassBuilder<T>& B) {
  B.Publish("Color").Default(vcl::clWindow).Publish("CopyOnDrop").Publish("Enabled").Publish("Visible")
      .Publish("Width").Default(160).Publish("Height").Default(120).Publish("Font");
}
template <class T> void PublishParents(vcl::TClassBuilder<T>& B) {
  B.Publish("ParentBiDiMode").Publish("ParentColor").Publish("ParentCtl3D").Publish("ParentFont");
}
template <class T> void PublishTabs(vcl::TClassBuilder<T>& B) { B.Publish("TabOrder").Publish("TabStop").Default(true); }
template <class T> void PublishDragAndHint(vcl::TClassBuilder<T>& B) {
  B.Publish("PopupMenu").Publish("DragMode").Publish("DragCursor").Publish("Hint").Publish("ParentShowHint")
      .Publish("ShowHint");
}
// The control's events; the mouse activation, enter and leave events only in the builds that have them.
template <class T> void PublishControlEvents(vcl::TClassBuilder<T>& B) {
  B.Publish("OnClick").Publish("OnDblClick").Publish("OnKeyDown").Publish("OnKeyPress").Publish("OnKeyUp")
      .Publish("OnMouseDown").Publish("OnMouseUp").Publish("OnMouseMove");
  for (const char* name : {"OnMouseActivate", "OnMouseEnter", "OnMouseLeave"})
    B.Publish(name).PublishedWhen(GV_HAS_MOUSE_EVENTS);
  B.Publish("OnStartDrag").Publish("OnEndDrag").Publish("OnDragOver").Publish("OnDragDrop").Publish("OnEnter")
      .Publish("OnExit");
}
// The planner's own events, last in every view.
template <class T> void PublishPlannerEvents(vcl::TClassBuilder<T>& B) {
  B.Publish("OnDrawItem").Publish("OnDrawCell").Publish("OnInsertItem").Publish("OnItemHint");
}

}  // namespace gv
