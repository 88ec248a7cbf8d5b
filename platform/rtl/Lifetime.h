// Lifetime tools for the platform's manual ownership model.
//
//   TOwned<T>        owns one object and calls Free on it when it goes (or on Reset).
//   ScopeExit(f)     runs f when the scope ends, on every path; a guard, not a try/finally.
//   UpdateGuard(o)   o->BeginUpdate() now, o->EndUpdate() when the scope ends.
//   TWeakRef<T>      a reference to a TObject that reads nullptr once the object is freed.
//   TListenerList<T> listeners that may be added or removed while the list is being walked.
//   GV_ASSERT(c)     an internal invariant; active in debug builds.
//
// A guard's action that raises while no exception is in flight lets its exception go on;
// while the scope is being left by an exception, the guard's own exception is dropped so the
// first one reaches the caller (the class library's finally, minus the replacement).
#pragma once

#include <cstddef>
#include <exception>
#include <type_traits>
#include <utility>
#include <vector>

#include <tembrel/platform/rtl/System.h>

namespace vcl {

// ---- invariants ---------------------------------------------------------------------------

// Reports a broken invariant on stderr and aborts. Never returns.
[[noreturn]] void AssertionFailure(const char* Condition, const char* File, int Line);

#if !defined(NDEBUG) || defined(GV_CHECKS)
#define GV_ASSERT(Condition) \
  ((Condition) ? static_cast<void>(0) : ::vcl::AssertionFailure(#Condition, __FILE__, __LINE__))
#else
#define GV_ASSERT(Condition) static_cast<void>(0)
#endif

// ---- owning pointer -----------------------------------------------------------------------

// Owns one object made by New and frees it when the TOwned goes. Move-only.
template <class T> class TOwned {
public:
  TOwned() = default;
  explicit TOwned(T* Obj) : FObj(Obj) {}
  TOwned(TOwned&& Other) noexcept : FObj(Other.Release()) {}
  TOwned& operator=(TOwned&& Other) noexcept {
    if (this != &Other) Reset(Other.Release());
    return *this;
  }
  TOwned(const TOwned&) = delete;
  TOwned& operator=(const TOwned&) = delete;
  ~TOwned() { Reset(); }

  T* Get() const { return FObj; }
  T* operator->() const { return FObj; }
  T& operator*() const { return *FObj; }
  explicit operator bool() const { return FObj != nullptr; }
  // Gives up ownership without freeing; returns the object.
  [[nodiscard]] T* Release() {
    T* p = FObj;
    FObj = nullptr;
    return p;
  }
  // Frees the owned object (if any) and owns Obj instead.
  void Reset(T* Obj = nullptr) {
    T* old = FObj;
    FObj = Obj;
    if (old) old->Free();
  }

private:
  T* FObj = nullptr;
};

// Makes a T with New and owns it.
template <class T, class... A> TOwned<T> MakeOwned(A&&... Args) {
  return TOwned<T>(New<T>(std::forward<A>(Args)...));
}

// ---- scope guards -------------------------------------------------------------------------

template <class F> class [[nodiscard]] TScopeExit {
public:
  // An action that cannot raise needs no count of the exceptions in flight (a call per guard,
  // which walks of listeners pay per notification).
  explicit TScopeExit(F Action) : FAction(std::move(Action)), FExceptions(Raises ? std::uncaught_exceptions() : 0) {}
  TScopeExit(TScopeExit&& Other) noexcept(std::is_nothrow_move_constructible_v<F>)
      : FAction(std::move(Other.FAction)), FExceptions(Other.FExceptions), FActive(Other.FActive) {
    Other.FActive = false;
  }
  TScopeExit(const TScopeExit&) = delete;
  TScopeExit& operator=(const TScopeExit&) = delete;
  TScopeExit& operator=(TScopeExit&&) = delete;
  ~TScopeExit() noexcept(false) {
    if (!FActive) return;
    FActive = false;
    if constexpr (!Raises) {
      FAction();
    } else if (std::uncaught_exceptions() > FExceptions) {
      try {
        FAction();
      } catch (...) {
        // The exception that is leaving the scope wins.
      }
    } else {
      FAction();
    }
  }
  // The action will not run.
  void Dismiss() { FActive = false; }

private:
  static constexpr bool Raises = !std::is_nothrow_invocable_v<F&>;
  F FAction;
  int FExceptions;
  bool FActive = true;
};

// Runs Action when the returned guard goes out of scope. Keep the guard in a named variable.
template <class F> [[nodiscard]] TScopeExit<F> ScopeExit(F Action) { return TScopeExit<F>(std::move(Action)); }

// BeginUpdate now, EndUpdate when the scope ends. T has BeginUpdate() and EndUpdate(). A scope
// guard whose action is the EndUpdate, so it ends the update as every guard runs its action.
template <class T> class [[nodiscard]] TUpdateGuard {
public:
  explicit TUpdateGuard(T* Target) : FEnd(Begin(Target)) {}
  TUpdateGuard(const TUpdateGuard&) = delete;
  TUpdateGuard& operator=(const TUpdateGuard&) = delete;

private:
  struct TEnd {
    T* Target;
    void operator()() const { Target->EndUpdate(); }
  };
  static TEnd Begin(T* Target) {
    Target->BeginUpdate();
    return TEnd{Target};
  }
  TScopeExit<TEnd> FEnd;
};

template <class T> [[nodiscard]] TUpdateGuard<T> UpdateGuard(T* Target) { return TUpdateGuard<T>(Target); }

// ---- weak references ----------------------------------------------------------------------

// Shared between an object and the weak references to it; lives while either needs it.
struct TLifeBlock {
  int Refs = 0;       // weak references plus one for the living object
  bool Alive = true;  // cleared as the object starts to be freed
};

// Drops one reference to Block and deletes it with the last. Out of line, so that the optimiser
// does not take a block shared by several copies for one freed under its feet.
void ReleaseLifeBlock(TLifeBlock* Block) noexcept;

// Points at a TObject and reads nullptr as soon as that object starts to be freed (Free) or is
// deleted. Copyable; costs one shared block per referenced object.
template <class T> class TWeakRef {
public:
  TWeakRef() = default;
  TWeakRef(std::nullptr_t) {}
  TWeakRef(T* Obj) { Assign(Obj); }
  TWeakRef(const TWeakRef& Other) : FObj(Other.FObj), FBlock(Other.FBlock) {
    if (FBlock) ++FBlock->Refs;
  }
  TWeakRef& operator=(const TWeakRef& Other) {
    if (this != &Other) {
      TLifeBlock* b = Other.FBlock;
      if (b) ++b->Refs;
      Drop();
      FObj = Other.FObj;
      FBlock = b;
    }
    return *this;
  }
  TWeakRef& operator=(T* Obj) {
    Drop();
    Assign(Obj);
    return *this;
  }
  ~TWeakRef() { Drop(); }

  // The object, or nullptr once it has started to be freed.
  T* Get() const { return FBlock && FBlock->Alive ? FObj : nullptr; }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  operator T*() const { return Get(); }
  void Clear() { Drop(); }

private:
  void Assign(T* Obj) {
    if (!Obj) return;
    FObj = Obj;
    FBlock = static_cast<const TObject*>(Obj)->LifeBlock();
    ++FBlock->Refs;
  }
  void Drop() {
    if (FBlock) ReleaseLifeBlock(FBlock);
    FBlock = nullptr;
    FObj = nullptr;
  }
  T* FObj = nullptr;
  TLifeBlock* FBlock = nullptr;
};

// ---- listener lists -----------------------------------------------------------------------

// An ordered list of listeners (pointers) that may be changed while it is being walked.
// ForEach calls Action for each listener present when the walk started and still present
// when its turn comes; listeners added during a walk are first called by the next walk.
// A listener is listed at most once.
template <class T> class TListenerList {
public:
  // Adds Listener at the end unless it is listed already. Returns true when added.
  bool Add(T* Listener) {
    if (!Listener || Contains(Listener)) return false;
    FItems.push_back(Listener);
    return true;
  }
  // Removes Listener; safe during a walk. Returns true when it was listed.
  bool Remove(T* Listener) {
    for (auto& p : FItems)
      if (p == Listener) {
        p = nullptr;
        ++FHoles;
        Compact();
        return true;
      }
    return false;
  }
  bool Contains(T* Listener) const {
    for (T* p : FItems)
      if (p == Listener) return true;
    return false;
  }
  // Number of listeners listed.
  std::size_t Count() const { return FItems.size() - FHoles; }
  bool Empty() const { return Count() == 0; }
  // The listener listed last, or nullptr when none.
  T* Last() const {
    for (auto it = FItems.rbegin(); it != FItems.rend(); ++it)
      if (*it) return *it;
    return nullptr;
  }
  // The listeners in order, as a copy.
  std::vector<T*> Snapshot() const {
    std::vector<T*> r;
    for (T* p : FItems)
      if (p) r.push_back(p);
    return r;
  }
  void Clear() {
    if (FWalking) {
      for (auto& p : FItems)
        if (p) {
          p = nullptr;
          ++FHoles;
        }
    } else {
      FItems.clear();
      FHoles = 0;
    }
  }
  // Calls Action(Listener) for each listener as described above. Exceptions go on; the list
  // stays consistent.
  template <class F> void ForEach(F&& Action) {
    std::size_t end = FItems.size();
    ++FWalking;
    auto done = ScopeExit([this]() noexcept {
      --FWalking;
      Compact();
    });
    for (std::size_t i = 0; i < end && i < FItems.size(); ++i)
      if (T* p = FItems[i]) Action(p);
  }

private:
  // In place: it allocates nothing, so it cannot fail.
  void Compact() noexcept {
    if (FWalking || FHoles == 0) return;
    std::size_t kept = 0;
    for (T* p : FItems)
      if (p) FItems[kept++] = p;
    FItems.resize(kept);
    FHoles = 0;
  }
  std::vector<T*> FItems;
  std::size_t FHoles = 0;
  int FWalking = 0;
};

}  // namespace vcl
