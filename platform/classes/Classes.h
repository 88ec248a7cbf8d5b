// TPersistent and TComponent: assignment, ownership, names, component state, loading and the
// free-notification protocol.
//
// An owner frees its components when it ends, the last one first. Removal notifications
// (Notification(this, opRemove)) are sent from TComponent::Destroy, that is after the
// descendant's destructor body has run but while the whole object is still valid: first to
// every component that asked for a free notification, then, after the owned components are
// freed, to the owner, which passes it on to all its components.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include <tembrel/platform/rtl/Lists.h>
#include <tembrel/platform/rtl/SysUtils.h>

namespace vcl {

class TPersistent : public TObject {
public:
  // Copies Source into this object: Source->AssignTo(this) unless a descendant knows Source.
  virtual void Assign(TPersistent* Source);
  virtual TPersistent* GetOwner() { return nullptr; }
  virtual std::string GetNamePath();

protected:
  // Raises EConvertError "Cannot assign a X to a Y".
  virtual void AssignTo(TPersistent* Dest);
  [[noreturn]] void AssignError(TPersistent* Source);
};

enum TOperation { opInsert, opRemove };

enum TComponentStateItem {
  csLoading,
  csReading,
  csWriting,
  csDestroying,
  csDesigning,
  csAncestor,
  csUpdating,
  csFixups,
  csFreeNotification,
  csInline,
  csDesignInstance
};
using TComponentState = TSet<TComponentStateItem, 16>;

enum TComponentStyleItem { csInheritable, csCheckPropAvail, csSubComponent, csTransient };
using TComponentStyle = TSet<TComponentStyleItem, 8>;

class TComponent;
using TComponentClass = TClassOf<TComponent>;

class TComponent : public TPersistent {
public:
  // The constructor body: takes its place among the owner's components.
  virtual void Create(TComponent* AOwner);
  void Destroy() noexcept override;
  void BeforeDestruction() override;

  TComponent* Owner() const { return FOwner; }
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int Index) const;
  int ComponentIndex() const;
  TComponent* FindComponent(const std::string& AName) const;

  const std::string& Name() const { return FName; }
  // Checks the name (an identifier or empty; unique among the owner's components).
  virtual void SetName(const std::string& NewName);
  intptr_t Tag() const { return FTag; }
  void SetTag(intptr_t Value) { FTag = Value; }

  TComponentState ComponentState() const { return FComponentState; }
  TComponentStyle ComponentStyle() const { return FComponentStyle; }
  void SetSubComponent(bool IsSubComponent);

  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);
  void DestroyComponents();
  // Marks this component and every component it owns as being destroyed.
  void Destroying();

  // Asks AComponent to tell this component when it ends, and the other way round.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  // Design state for this component and those it owns.
  void SetDesigning(bool Value, bool SetChildren = true);
  // Loading protocol of the form-file reader.
  void SetLoading(bool Value);
  virtual void Loaded();
  // The component this one is a child of beyond ownership (a control's parent); nullptr for a
  // component that is only owned, as the base is.
  virtual TComponent* GetParentComponent() const { return nullptr; }
  // The form-file reader gives a component the component it is nested in. The base ignores it
  // (only owned); a control takes it as parent or raises when it cannot be placed there.
  virtual void SetParentComponent(TComponent* /*Value*/) {}
  // The components whose parent component this one is, in their order; none in the base.
  virtual std::vector<TComponent*> ChildComponents() const { return {}; }

  TPersistent* GetOwner() override { return FOwner; }
  std::string GetNamePath() override { return FName; }
  std::string ClassName() const override;

protected:
  // Told when AComponent is inserted into or removed from the tree, or ends. The base passes
  // it to every owned component (an insertion not while this component is reading its form)
  // and drops AComponent's free notification on removal.
  virtual void Notification(TComponent* AComponent, TOperation Operation);
  virtual void ValidateRename(TComponent* AComponent, const std::string& CurName,
                              const std::string& NewName);
  void ValidateInsert(TComponent* /*AComponent*/) {}
  void SetComponentState(TComponentStateItem Item, bool On);

private:
  void Insert(TComponent* AComponent);
  void Remove(TComponent* AComponent);
  void RemoveNotification(TComponent* AComponent);
  void SendNotification(TComponent* AComponent, TOperation Operation);
  void IndexName(TComponent* AComponent);
  void UnindexName(TComponent* AComponent);

  // A notification walk over FComponents in progress; Remove moves its positions.
  struct TWalk {
    std::size_t Next;
    std::size_t End;
  };

  TComponent* FOwner = nullptr;
  std::string FName;
  intptr_t FTag = 0;
  std::vector<TComponent*> FComponents;
  std::unordered_map<std::string, TComponent*> FNameIndex;  // the named ones, by upper-cased name
  std::vector<TWalk> FWalks;                                // the walks in progress, innermost last
  std::vector<TComponent*> FFreeNotifies;
  TComponentState FComponentState;
  TComponentStyle FComponentStyle;

  friend class TComponentAccess;
};

// Lets platform code (the form-file reader, test harnesses) call the protected notification.
class TComponentAccess {
public:
  static void Notify(TComponent* Target, TComponent* AComponent, TOperation Operation) {
    Target->Notification(AComponent, Operation);
  }
  static void SetState(TComponent* Target, TComponentStateItem Item, bool On) {
    Target->SetComponentState(Item, On);
  }
};

}  // namespace vcl
