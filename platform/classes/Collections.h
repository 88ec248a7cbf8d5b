// TCollection and TCollectionItem: an ordered list of items of one class that tells its
// virtual Update about every change, and TOwnedCollection, which knows its owner.
//
// An item's setter reports a change with Changed(False): the collection's Update(Item) runs,
// or nothing while an update bracket is open; EndUpdate of the outermost bracket then runs
// Update(nullptr) once. Adding, deleting, clearing, moving and Assign reach Update(nullptr).
#pragma once

#include <string>
#include <vector>

#include <tembrel/platform/classes/Classes.h>

namespace vcl {

class TCollection;

class TCollectionItem : public TPersistent {
public:
  // Joins Collection (when given).
  virtual void Create(TCollection* Collection);
  void Destroy() noexcept override;

  TCollection* Collection() const { return FCollection; }
  // Leaves the current collection and joins Value.
  virtual void SetCollection(TCollection* Value);
  int ID() const { return FID; }
  int Index() const;
  // Moves the item within its collection (EListError for an index outside it).
  virtual void SetIndex(int Value);
  std::string DisplayName() { return GetDisplayName(); }
  // The name the designer shows: the class name unless a descendant has a better one.
  virtual std::string GetDisplayName();
  virtual void SetDisplayName(const std::string& Value);

  TPersistent* GetOwner() override;
  std::string GetNamePath() override;

protected:
  // Reports a change of this item (or of all items) to the collection.
  void Changed(bool AllItems);

private:
  TCollection* FCollection = nullptr;
  int FID = 0;

  friend class TCollection;
};

using TCollectionItemClass = TClassOf<TCollectionItem>;

enum TCollectionNotification { cnAdded, cnExtracting, cnDeleting };

class TCollection : public TPersistent {
public:
  virtual void Create(TCollectionItemClass ItemClass);
  void Destroy() noexcept override;

  TCollectionItem* Add();
  TCollectionItem* Insert(int Index);
  void Delete(int Index);
  void Clear();
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  int Count() const { return static_cast<int>(FItems.size()); }
  TCollectionItem* Items(int Index) const;
  // Copies Value into the item at Index (Assign).
  void SetItem(int Index, TCollectionItem* Value);
  TCollectionItem* FindItemID(int ID) const;
  TCollectionItemClass ItemClass() const { return FItemClass; }

  // Copies every item of another collection, in one update bracket.
  void Assign(TPersistent* Source) override;
  // Owner's name path and the property that holds this collection ("Form1.Planner1.Resources").
  std::string GetNamePath() override;

protected:
  // Told about every change (nullptr: more than one item or the list itself changed).
  virtual void Update(TCollectionItem* /*Item*/) {}
  virtual void Notify(TCollectionItem* /*Item*/, TCollectionNotification /*Action*/) {}
  void Changed();
  // Name of the owner's published property that holds this collection, empty when none.
  std::string PropName();

private:
  void InsertItem(TCollectionItem* Item);
  void RemoveItem(TCollectionItem* Item);

  TCollectionItemClass FItemClass;
  std::vector<TCollectionItem*> FItems;
  int FUpdateCount = 0;
  int FNextID = 0;

  friend class TCollectionItem;
};

class TOwnedCollection : public TCollection {
public:
  using TCollection::Create;
  virtual void Create(TPersistent* AOwner, TCollectionItemClass ItemClass);
  TPersistent* GetOwner() override { return FOwner; }

private:
  TPersistent* FOwner = nullptr;
};

}  // namespace vcl
