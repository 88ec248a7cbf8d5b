// The columns and resources collections of a planner; both tell their planner about every
// change.
#include "GVPlanners.h"

using namespace vcl;

// ---------------------------------------------------------------------------------------------
// The typed collection

template <class TItem> TPersistent* TTypedCollection<TItem>::GetOwner() { return FPlanner; }

// Explicit instantiation compiles GetOwner, which returns the planner, for both item types here.
template class TTypedCollection<TGVPlannerColumn>;
template class TTypedCollection<TGVPlannerResource>;

// ---------------------------------------------------------------------------------------------
// Columns

void TGVPlannerColumn::Create(TCollection* Collection) {
  // clNone and -1 mean no colour and no image, and they match the registered defaults.
  TCollectionItem::Create(Collection);
  FBackColor = clNone;
  FImageIndex = -1;
}

// An unchanged value returns early, so no needless redraw happens. Changed(false) reports this
// item alone to the collection's Update.
void TGVPlannerColumn::SetHeader(const std::string& Value) {
  if (Value == FHeader) return;
  FHeader = Value;
  Changed(false);
}

void TGVPlannerColumn::SetBackColor(TColor Value) {
  if (Value == FBackColor) return;
  FBackColor = Value;
  Changed(false);
}

void TGVPlannerColumn::SetImageIndex(int Value) {
  if (Value == FImageIndex) return;
  FImageIndex = Value;
  Changed(false);
}

// Display rects are recalculated before the repaint, so it draws the new column layout. A
// collection with no planner only does the base update.
void TGVPlannerColumns::Update(TCollectionItem* Item) {
  TCollection::Update(Item);
  if (!Planner()) return;
  Planner()->CalcDisplayRects();
  Planner()->Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Resources

void TGVPlannerResource::Create(TCollection* Collection) {
  TCollectionItem::Create(Collection);
  FImageIndex = -1;
  FColor = clNone;
}

void TGVPlannerResource::SetName(const std::string& Value) {
  if (Value == FName) return;
  FName = Value;
  Changed(false);
}

void TGVPlannerResource::SetImageIndex(int Value) {
  if (Value == FImageIndex) return;
  FImageIndex = Value;
  Changed(false);
}

void TGVPlannerResource::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  Changed(false);
}

// An empty name falls back to the base item's display name.
std::string TGVPlannerResource::GetDisplayName() {
  return FName.empty() ? TCollectionItem::GetDisplayName() : FName;
}

// Going through SetName keeps the change notification.
void TGVPlannerResource::SetDisplayName(const std::string& Value) { SetName(Value); }

// All three fields are copied directly, followed by one Changed, so the planner is told once
// rather than three times. Any other destination goes to the base.
void TGVPlannerResource::AssignTo(TPersistent* Dest) {
  auto* dest = dynamic_cast<TGVPlannerResource*>(Dest);
  if (!dest) {
    TCollectionItem::AssignTo(Dest);
    return;
  }
  dest->FName = FName;
  dest->FImageIndex = FImageIndex;
  dest->FColor = FColor;
  dest->Changed(false);
}

// Resource changes go to the planner's ResourcesChange rather than a plain repaint.
void TGVPlannerResources::Update(TCollectionItem* Item) {
  TCollection::Update(Item);
  if (Planner()) Planner()->ResourcesChange();
}
