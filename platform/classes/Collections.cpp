/*
 * Keeps the items of a collection in order. An item joins or leaves through SetCollection, which
 * calls InsertItem or RemoveItem. Those give each new item an ID from an ever-increasing counter,
 * call Notify, and then call Changed. Changed calls Update only while the update count is zero, so
 * BeginUpdate/EndUpdate and UpdateGuard gather many changes into one. EndUpdate calls Changed even
 * when other updates are still open. Freeing an item removes it from its collection, which is how
 * Delete and Clear shrink the list.
 */
#include "classes/Collections.h"

#include <algorithm>

#include "classes/TypInfo.h"
#include "rtl/Lifetime.h"

namespace vcl {

// ---------------------------------------------------------------------------------------------
// TCollectionItem

void TCollectionItem::Create(TCollection* Collection) { SetCollection(Collection); }

void TCollectionItem::Destroy() noexcept {
  SetCollection(nullptr);
  TPersistent::Destroy();
}

void TCollectionItem::SetCollection(TCollection* Value) {
  // Moving an item to another collection removes it first and then inserts it at the end, with a
  // new ID.
  if (FCollection == Value) return;
  if (FCollection) FCollection->RemoveItem(this);
  if (Value) Value->InsertItem(this);
}

int TCollectionItem::Index() const {
  if (!FCollection) return -1;
  auto& items = FCollection->FItems;
  auto it = std::find(items.begin(), items.end(), this);
  return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

void TCollectionItem::SetIndex(int Value) {
  int cur = Index();
  if (cur < 0 || cur == Value) return;
  auto& items = FCollection->FItems;
  if (Value < 0 || Value >= static_cast<int>(items.size())) ListIndexError(Value);
  // Erase and reinsert: moving B to index 2 in [A, B, C] gives [A, C, B].
  items.erase(items.begin() + cur);
  items.insert(items.begin() + Value, this);
  Changed(true);
}

std::string TCollectionItem::GetDisplayName() { return ClassName(); }

// Value is not stored here; the item only reports a change.
void TCollectionItem::SetDisplayName(const std::string& Value) { Changed(false); }

TPersistent* TCollectionItem::GetOwner() { return FCollection; }

std::string TCollectionItem::GetNamePath() {
  if (!FCollection) return ClassName();
  // For example, an owner path "Grid.Columns" and index 2 give "Grid.Columns[2]".
  return Format("%s[%d]", {FCollection->GetNamePath(), Index()});
}

void TCollectionItem::Changed(bool AllItems) {
  // AllItems passes nullptr to Update, meaning the whole collection changed.
  if (FCollection && FCollection->FUpdateCount == 0) FCollection->Update(AllItems ? nullptr : this);
}

// ---------------------------------------------------------------------------------------------
// TCollection

void TCollection::Create(TCollectionItemClass ItemClass) { FItemClass = ItemClass; }

void TCollection::Destroy() noexcept {
  // No Update while the collection ends.
  FUpdateCount = 1;
  Clear();
  TPersistent::Destroy();
}

// The new item's Create calls SetCollection, which appends it at the end.
TCollectionItem* TCollection::Add() { return FItemClass.Create(this); }

TCollectionItem* TCollection::Insert(int Index) {
  // Index may equal Count(), which means append. Otherwise the item is added at the end and then
  // moved.
  if (Index < 0 || Index > Count()) ListIndexError(Index);
  TCollectionItem* item = Add();
  item->SetIndex(Index);
  return item;
}

void TCollection::Delete(int Index) {
  TCollectionItem* item = Items(Index);
  // Notify receives cnDeleting here, and then cnExtracting when the freed item takes itself out
  // through RemoveItem.
  Notify(item, cnDeleting);
  item->Free();
}

void TCollection::Clear() {
  if (FItems.empty()) return;
  auto update = UpdateGuard(this);
  while (!FItems.empty()) FItems.back()->Free();
}

void TCollection::BeginUpdate() { ++FUpdateCount; }

void TCollection::EndUpdate() {
  GV_ASSERT(FUpdateCount > 0);
  // An unmatched EndUpdate trips the assert, and the count never drops below zero.
  if (FUpdateCount > 0) --FUpdateCount;
  Changed();
}

TCollectionItem* TCollection::Items(int Index) const {
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
  return FItems[static_cast<std::size_t>(Index)];
}

void TCollection::SetItem(int Index, TCollectionItem* Value) { Items(Index)->Assign(Value); }

// IDs are never reused, so an ID keeps finding its item after other items are moved or deleted.
// The search is linear.
TCollectionItem* TCollection::FindItemID(int ID) const {
  for (TCollectionItem* item : FItems)
    if (item->FID == ID) return item;
  return nullptr;
}

void TCollection::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TCollection*>(Source);
  // A source that is not a collection goes to TPersistent::Assign, which raises unless the
  // source's AssignTo handles it.
  if (!src) {
    TPersistent::Assign(Source);
    return;
  }
  auto update = UpdateGuard(this);
  Clear();
  // The old items are replaced by new ones, each assigned from the source item at the same index,
  // as one update.
  for (int i = 0; i < src->Count(); ++i) Add()->Assign(src->Items(i));
}

std::string TCollection::GetNamePath() {
  std::string result = ClassName();
  TPersistent* owner = GetOwner();
  if (!owner) return result;
  // The path is the owner's path, a dot and the collection's property name. It falls back to the
  // class name when any of those is missing or empty.
  std::string s = owner->GetNamePath();
  if (s.empty()) return result;
  std::string p = PropName();
  if (p.empty()) return result;
  return s + "." + p;
}

std::string TCollection::PropName() {
  TPersistent* owner = GetOwner();
  TClassInfo* info = owner ? ClassInfoOf(owner) : nullptr;
  if (!info) return "";
  for (const TPropInfo* p : info->Properties())
    if (p->Kind() == pkCollection && p->GetObj && p->GetObj(owner) == this) return p->Name;
  return "";
}

void TCollection::Changed() {
  if (FUpdateCount == 0) Update(nullptr);
}

void TCollection::InsertItem(TCollectionItem* Item) {
  FItems.push_back(Item);
  Item->FCollection = this;
  Item->FID = FNextID++;
  Notify(Item, cnAdded);
  Changed();
}

void TCollection::RemoveItem(TCollectionItem* Item) {
  // Notify runs while the item is still in the list. Changed runs after it has left.
  Notify(Item, cnExtracting);
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  if (it != FItems.end()) FItems.erase(it);
  Item->FCollection = nullptr;
  Changed();
}

// ---------------------------------------------------------------------------------------------
// TOwnedCollection

void TOwnedCollection::Create(TPersistent* AOwner, TCollectionItemClass ItemClass) {
  FOwner = AOwner;
  TCollection::Create(ItemClass);
}

}  // namespace vcl
