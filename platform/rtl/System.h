// Object model of the platform: TObject with its Create/Destroy chains, New and Free,
// class references, sets and events.
//
// Objects are made with New<T>(args...): the object is allocated with its final type and
// then its virtual Create(args...) runs, so a virtual call made during construction reaches
// the most derived override. When Create throws, New runs Destroy and frees the memory before
// the exception goes on. Objects end with Free(): BeforeDestruction, then the virtual Destroy
// chain (each class's destructor body, calling the base's Destroy last), then the memory.
// C++ constructors and destructors only initialise fields and release memory.
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>

namespace vcl {

struct TLifeBlock;

// Debug builds check that every object is made by New (or TClassOf::Create) and ended by Free:
// Free on an object New did not make, or an object destroyed without Free (a delete, an object
// on the stack or inside another), aborts with a message naming the fault.
#if !defined(NDEBUG) || defined(GV_CHECKS)
#define GV_LIFE_CHECKS 1
#endif

using Integer = int32_t;
using Cardinal = uint32_t;
using Int64 = int64_t;
using Word = uint16_t;
using Byte = uint8_t;

class TObject {
public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject();

  // The destructor body chain. Each override calls the base's Destroy last.
  virtual void Destroy() noexcept {}
  // Runs before Destroy; TComponent marks itself as being destroyed here.
  virtual void BeforeDestruction() {}
  // Runs after New's Create has completed.
  virtual void AfterConstruction() {}

  // Ends the object: BeforeDestruction, Destroy, release. Call through a non-null pointer;
  // vcl::Free(p) and FreeAndNil(p) accept null.
  void Free();

  // The class name as the class library spells it (for messages and form files).
  virtual std::string ClassName() const;
  // True when this object is a T or derives from it.
  template <class T> bool InheritsFrom() const { return dynamic_cast<const T*>(this) != nullptr; }

  // The block weak references to this object share (rtl/Lifetime.h); made on first use.
  TLifeBlock* LifeBlock() const;

private:
  template <class T, class... A> friend T* Construct(T* p, A&&... Args);
  enum TMadeState : uint8_t { msRaw, msMade, msEnding };
  // Tells the weak references that this object is gone, and lets go of the block.
  void EndLife() noexcept;
  mutable TLifeBlock* FLife = nullptr;
  TMadeState FMade = msRaw;  // how the object came and goes; checked under GV_LIFE_CHECKS
};

// Null-safe Free.
inline void Free(TObject* Obj) {
  if (Obj) Obj->Free();
}

template <class T> void FreeAndNil(T*& Obj) {
  T* p = Obj;
  Obj = nullptr;
  if (p) p->Free();
}

// Runs Create(args...) on a freshly allocated object; a failure ends and frees it.
template <class T, class... A> T* Construct(T* p, A&&... Args) {
  p->FMade = TObject::msMade;
  try {
    p->Create(std::forward<A>(Args)...);
    p->AfterConstruction();
  } catch (...) {
    p->FMade = TObject::msEnding;
    p->Destroy();
    delete p;
    throw;
  }
  return p;
}

// Allocates a T and runs its Create(args...). Construction failures free the object.
template <class T, class... A> T* New(A&&... Args) { return Construct(new T(), std::forward<A>(Args)...); }

// A class reference ("class of Base"): makes instances of a class chosen at run time through
// Base's virtual Create. Empty references compare equal to nullptr.
template <class Base> class TClassOf {
public:
  TClassOf() = default;
  TClassOf(std::nullptr_t) {}
  template <class T> static TClassOf Of() {
    static_assert(std::is_base_of_v<Base, T>);
    TClassOf c;
    c.FAlloc = []() -> Base* { return new T(); };
    c.FName = &typeid(T);
    return c;
  }
  template <class... A> Base* Create(A&&... Args) const { return Construct(FAlloc(), std::forward<A>(Args)...); }
  // True when obj is exactly of this class.
  bool IsClassOf(const Base* Obj) const { return FName && Obj && typeid(*Obj) == *FName; }
  explicit operator bool() const { return FAlloc != nullptr; }
  bool operator==(const TClassOf& Other) const {
    return FName == Other.FName || (FName && Other.FName && *FName == *Other.FName);
  }
  bool operator==(std::nullptr_t) const { return FAlloc == nullptr; }

private:
  Base* (*FAlloc)() = nullptr;
  const std::type_info* FName = nullptr;
};

// Demangled, namespace-free name of a type (what ClassName returns).
std::string TypeName(const std::type_info& Info);

// A set over an enumeration whose values are 0 .. N-1.
template <class E, std::size_t N = 64> class TSet {
public:
  constexpr TSet() = default;
  TSet(std::initializer_list<E> Items) {
    for (E e : Items) Include(e);
  }
  bool Contains(E e) const { return FBits.test(Index(e)); }
  TSet& Include(E e) {
    FBits.set(Index(e));
    return *this;
  }
  TSet& Exclude(E e) {
    FBits.reset(Index(e));
    return *this;
  }
  bool Empty() const { return FBits.none(); }
  TSet operator+(const TSet& o) const { return TSet(FBits | o.FBits); }
  TSet operator*(const TSet& o) const { return TSet(FBits & o.FBits); }
  TSet operator-(const TSet& o) const { return TSet(FBits & ~o.FBits); }
  TSet operator+(E e) const { return TSet(*this).Include(e); }
  TSet operator-(E e) const { return TSet(*this).Exclude(e); }
  TSet& operator+=(const TSet& o) {
    FBits |= o.FBits;
    return *this;
  }
  TSet& operator-=(const TSet& o) {
    FBits &= ~o.FBits;
    return *this;
  }
  TSet& operator+=(E e) { return Include(e); }
  TSet& operator-=(E e) { return Exclude(e); }
  bool operator==(const TSet& o) const { return FBits == o.FBits; }
  // Subset test, as the class library's <= on sets.
  bool operator<=(const TSet& o) const { return (FBits & ~o.FBits).none(); }
  uint64_t ToBits() const { return FBits.to_ullong(); }
  static TSet FromBits(uint64_t Bits) { return TSet(std::bitset<N>(Bits)); }

private:
  explicit TSet(const std::bitset<N>& b) : FBits(b) {}
  static std::size_t Index(E e) { return static_cast<std::size_t>(e); }
  std::bitset<N> FBits;
};

// An event: a method pointer of the class library. Empty means not assigned. The form-file
// reader binds handlers by name and keeps that name for the writer.
template <class Sig> class TEvent;
template <class R, class... A> class TEvent<R(A...)> {
public:
  TEvent() = default;
  TEvent(std::nullptr_t) {}
  template <class F, class = std::enable_if_t<std::is_invocable_r_v<R, F&, A...> &&
                                              !std::is_same_v<std::decay_t<F>, TEvent>>>
  TEvent(F&& f) : FFunc(std::forward<F>(f)) {}
  TEvent(std::function<R(A...)> f, std::string HandlerName)
      : FFunc(std::move(f)), FName(std::move(HandlerName)) {}

  bool Assigned() const { return static_cast<bool>(FFunc); }
  explicit operator bool() const { return Assigned(); }
  R operator()(A... Args) const { return FFunc(std::forward<A>(Args)...); }
  // Name of the handler method this event was bound to by name; empty otherwise.
  const std::string& HandlerName() const { return FName; }

private:
  std::function<R(A...)> FFunc;
  std::string FName;
};

using TNotifyEvent = TEvent<void(TObject* Sender)>;

}  // namespace vcl
