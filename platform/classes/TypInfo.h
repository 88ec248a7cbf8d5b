// Published-property metadata and the class registry.
//
// A class publishes its properties once, at start-up, with DefineClass<T, Base>():
//
//   DefineClass<TPanel, TComponent>()
//       .Property("Caption", &TPanel::Caption, &TPanel::SetCaption)
//       .Property("Visible", &TPanel::Visible, &TPanel::SetVisible).Default(true)
//       .Property("Color", &TPanel::Color, &TPanel::SetColor).Type(ColorTypeInfo()).Default(clNone)
//       .Field("OnClick", &TPanel::FOnClick)
//       .Publish("Tag").Default(5);
//
// The kind of a property follows from the value its getter returns: bool, an enumeration
// (RegisterEnum), a TSet of one, an integer, a double, a string, a pointer to a TPersistent
// (a sub-object), a TCollection (a collection) or a TComponent (a component reference), or a
// TEvent (an event). Type() names an alias with its own meaning (TColor, TDateTime).
// The published list of a class is its base's, in order, followed by what the class itself
// publishes; a class that publishes an inherited property again (Publish, or Property with the
// same name) keeps its place and may give it another default or stored rule.
//
// Form-file rules: a property is written when its stored rule holds and its value is not the
// default: ordinal values with a declared default differ from it (without one they are always
// written), strings are not empty, floats are not zero, references and events are assigned.
// A property marked AlwaysStored() is written whenever its stored rule holds, whatever its value
// (a time of 0:00 that must survive the round trip).
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include <tembrel/platform/classes/Classes.h>

namespace vcl {

VCL_EXCEPTION(EPropertyError, Exception);
VCL_EXCEPTION(EClassNotFound, EReadError);

namespace rtlconsts {
extern const TResourceString SInvalidPropertyValue;  // "Invalid property value"
extern const TResourceString SUnknownProperty;       // "Property %s does not exist"
extern const TResourceString SClassNotFound;         // "Class %s not found"
extern const TResourceString SDuplicateClass;        // "A class named %s already exists"
extern const TResourceString SReadOnlyProperty;      // "Property %s is read-only"
extern const TResourceString SIncompatibleMethod;    // "Method %s is incompatible with %s"
extern const TResourceString SNotCreatable;          // "Class %s cannot be created"
}  // namespace rtlconsts

class TClassInfo;
class TCollection;
class TCollectionItem;

enum TTypeKind { tkInteger, tkEnumeration, tkSet, tkFloat, tkString, tkClass, tkMethod };

// The property kinds the form file and the inspector tell apart.
enum TPropKind {
  pkBoolean,
  pkInteger,
  pkEnumeration,
  pkSet,
  pkColor,
  pkString,
  pkFloat,
  pkDateTime,
  pkObject,
  pkCollection,
  pkComponent,
  pkEvent
};

using TGetStrProc = std::function<void(const std::string&)>;
// Identifier mapping of an integer type (colour names): true when a name/value is known.
using TIntToIdent = bool (*)(int64_t Value, std::string& Ident);
using TIdentToInt = bool (*)(const std::string& Ident, int64_t& Value);
using TGetIdents = void (*)(const TGetStrProc& Proc);

// A type as the metadata sees it. One instance per type, owned by the registry.
struct TTypeInfo {
  std::string Name;
  TTypeKind Kind = tkInteger;
  // tkInteger: range of the C++ type and the optional identifier mapping.
  int64_t MinValue = std::numeric_limits<int64_t>::min();
  int64_t MaxValue = std::numeric_limits<int64_t>::max();
  TIntToIdent ToIdent = nullptr;
  TIdentToInt FromIdent = nullptr;
  TGetIdents GetIdents = nullptr;
  // tkEnumeration: value names, value i being Names[i].
  std::vector<std::string> Names;
  // tkSet: the element type.
  const TTypeInfo* CompType = nullptr;
  // tkClass: the class.
  TClassInfo* ClassType = nullptr;
  // tkMethod: the handler signature.
  const std::type_info* Signature = nullptr;

  // Index of an enumeration name (ASCII case folded), -1 when none.
  int IndexOfName(const std::string& S) const;
};

// Type information of a C++ type (see the file comment for the mapping).
TTypeInfo* TypeInfoFor(std::type_index Type, const std::function<void(TTypeInfo&)>& Init);
template <class V> TTypeInfo* TypeInfo();

// Types with a meaning of their own beside their C++ type.
TTypeInfo* BooleanTypeInfo();
TTypeInfo* ColorTypeInfo();      // TColor: an integer written by its name when it has one
TTypeInfo* DateTimeTypeInfo();   // TDateTime: a float
TTypeInfo* DateTypeInfo();       // TDate
TTypeInfo* TimeTypeInfo();       // TTime
// An integer alias with its own name (TImageIndex, TCursor ...), made on first use.
TTypeInfo* IntegerAlias(const std::string& Name);

// Installs the name mapping of an integer type; the graphics layer installs the colour names.
void RegisterIntegerConsts(TTypeInfo* Type, TIdentToInt FromIdent, TIntToIdent ToIdent,
                           TGetIdents GetIdents = nullptr);

// Names the values of an enumeration (values 0 .. N-1) for the form file and the inspector.
template <class E> void RegisterEnum(const std::string& Name, std::vector<std::string> Names);
// Names an event type (shown by the inspector).
template <class Ev> void RegisterEventType(const std::string& Name);

// ---------------------------------------------------------------------------------------------
// Properties

struct TPropInfo {
  std::string Name;
  TTypeInfo* PropType = nullptr;
  TClassInfo* Declarer = nullptr;
  bool Published = true;
  bool HasDefault = false;
  int64_t Default = 0;
  bool StoredConst = true;
  std::function<bool(TPersistent*)> StoredProc;
  // Written whatever its value (a float or date-time property without a default, 0 included).
  bool AlwaysStored = false;
  // A secret (a password): an inspector shows it masked.
  bool Secret = false;

  // Accessors by kind; the instance must be of the declaring class (EPropertyError otherwise).
  std::function<int64_t(TPersistent*)> GetOrd;
  std::function<void(TPersistent*, int64_t)> SetOrd;
  std::function<double(TPersistent*)> GetFloat;
  std::function<void(TPersistent*, double)> SetFloat;
  std::function<std::string(TPersistent*)> GetStr;
  std::function<void(TPersistent*, const std::string&)> SetStr;
  std::function<TObject*(TPersistent*)> GetObj;
  std::function<void(TPersistent*, TObject*)> SetObj;  // EPropertyError for an object of another class
  std::function<std::string(TPersistent*)> GetMethodName;
  std::function<bool(TPersistent*)> MethodAssigned;
  // Binds a handler made by a TMethodInfo (null clears); EPropertyError when incompatible.
  std::function<void(TPersistent*, const std::any*, const std::string&)> SetMethod;

  TPropKind Kind() const;
  bool Writable() const;
  // The stored rule (constant or predicate).
  bool IsStored(TPersistent* Instance) const;
  // True when the value equals the form-file default (see the file comment).
  bool IsDefaultValue(TPersistent* Instance) const;
};

// A published method of a class: form files bind event handlers to these by name.
struct TMethodInfo {
  std::string Name;
  const std::type_info* Signature = nullptr;
  // Makes the handler for an instance: std::any holding std::function<Signature>.
  std::function<std::any(TObject*)> Bind;
};

namespace typinfo_detail {
TPropInfo* Redeclare(TClassInfo* Info, const std::string& Name);
}

class TClassInfo {
public:
  const std::string& Name() const { return FName; }
  TClassInfo* Parent() const { return FParent; }
  bool Defined() const { return FDefined; }
  bool InheritsFrom(const TClassInfo* Other) const;
  bool IsInstance(const TObject* Obj) const { return FIsInstance && FIsInstance(Obj); }
  // True when Obj is exactly of this class.
  bool IsClassOf(const TObject* Obj) const { return FType && Obj && typeid(*Obj) == *FType; }
  bool IsComponentClass() const { return FIsComponent; }
  bool IsCollectionClass() const { return FIsCollection; }
  TTypeInfo* TypeInfo() const { return FTypeInfo; }

  // Makes a component of this class (EClassNotFound when it is not a creatable component class).
  TComponent* CreateComponent(TComponent* Owner) const;
  bool CanCreate() const { return static_cast<bool>(FFactory); }

  // Published properties in order (inherited first, redeclarations in place).
  const std::vector<const TPropInfo*>& Properties() const;
  // A published property by name (ASCII case folded); with AnyVisibility also declared ones.
  const TPropInfo* FindProperty(const std::string& Name, bool AnyVisibility = false) const;
  // A published method of this class or a base.
  const TMethodInfo* FindMethod(const std::string& Name) const;
  // Names of the methods with the given signature, own class first.
  void GetMethods(const std::type_info& Signature, const TGetStrProc& Proc) const;

private:
  template <class T> friend class TClassBuilder;
  template <class T> friend TClassInfo* ClassInfo();
  friend void SetComponentFactory(TClassInfo*, std::function<TComponent*(TComponent*)>);
  friend TClassInfo* ClassInfoFor(std::type_index, const std::function<void(TClassInfo&)>&);
  friend void DefineClassInfo(TClassInfo*, const std::string&, TClassInfo*);
  friend void TouchClassInfos();
  friend TPropInfo* typinfo_detail::Redeclare(TClassInfo*, const std::string&);

  std::string FName;
  TClassInfo* FParent = nullptr;
  bool FDefined = false;
  bool FIsComponent = false;
  bool FIsCollection = false;
  TTypeInfo* FTypeInfo = nullptr;
  bool (*FIsInstance)(const TObject*) = nullptr;
  const std::type_info* FType = nullptr;
  std::function<TComponent*(TComponent*)> FFactory;
  std::vector<std::unique_ptr<TPropInfo>> FOwn;
  std::vector<TMethodInfo> FMethods;
  mutable std::vector<const TPropInfo*> FCache;
  mutable unsigned FCacheGeneration = 0;
};

// The class info of a C++ class, made (undefined) on first use.
TClassInfo* ClassInfoFor(std::type_index Type, const std::function<void(TClassInfo&)>& Init);
template <class T> TClassInfo* ClassInfo();
// Lets the reader make components of Info's class.
void SetComponentFactory(TClassInfo* Info, std::function<TComponent*(TComponent*)> Factory);
// Marks Info as defined under Name with Parent (EComponentError for a name taken by another class).
void DefineClassInfo(TClassInfo* Info, const std::string& Name, TClassInfo* Parent);
// Invalidates the cached property lists after a definition changed.
void TouchClassInfos();

// A defined class by name (ASCII case folded), nullptr when none.
TClassInfo* FindClassInfo(const std::string& Name);
// A defined class by name; EClassNotFound "Class %s not found" when none.
TClassInfo* FindClass(const std::string& Name);
// The defined class of an object: its own class, else the most derived defined base.
TClassInfo* ClassInfoOf(const TObject* Obj);

// Typed access by property (the instance's class decides; EPropertyError when absent).
const TPropInfo* GetPropInfo(TPersistent* Instance, const std::string& Name);

// ---------------------------------------------------------------------------------------------
// Templates

namespace typinfo_detail {

template <class V> struct IsSet : std::false_type {};
template <class E, std::size_t N> struct IsSet<TSet<E, N>> : std::true_type {
  using Element = E;
};
template <class V> struct IsEvent : std::false_type {};
template <class R, class... A> struct IsEvent<TEvent<R(A...)>> : std::true_type {
  using Signature = R(A...);
  using Function = std::function<R(A...)>;
};

template <class M> struct MemberFn;
template <class R, class C, class... A> struct MemberFn<R (C::*)(A...)> {
  using Class = C;
  using Signature = R(A...);
};
template <class R, class C, class... A> struct MemberFn<R (C::*)(A...) const> {
  using Class = C;
  using Signature = R(A...);
};

template <class Sig> struct Binder;
template <class R, class... A> struct Binder<R(A...)> {
  template <class C, class M> static std::any Make(C* Self, M Member) {
    return std::function<R(A...)>([Self, Member](A... Args) -> R { return (Self->*Member)(std::forward<A>(Args)...); });
  }
};

[[noreturn]] void WrongInstance(const std::string& Prop);
[[noreturn]] void InvalidValue();
void SetDefault(TPropInfo* Prop, int64_t Value);
TPropInfo* Redeclare(TClassInfo* Info, const std::string& Name);

template <class D> int64_t OrdOf(D Value) {
  if constexpr (IsSet<D>::value) return static_cast<int64_t>(Value.ToBits());
  else return static_cast<int64_t>(Value);
}

}  // namespace typinfo_detail

template <class T> TClassInfo* ClassInfo() {
  return ClassInfoFor(typeid(T), [](TClassInfo& c) {
    c.FName = TypeName(typeid(T));
    c.FType = &typeid(T);
    c.FIsComponent = std::is_base_of_v<TComponent, T>;
    c.FIsCollection = std::is_base_of_v<TCollection, T>;
    c.FIsInstance = [](const TObject* Obj) { return dynamic_cast<const T*>(Obj) != nullptr; };
    c.FTypeInfo = TypeInfoFor(std::type_index(typeid(T*)), [&c](TTypeInfo& t) {
      t.Name = c.FName;
      t.Kind = tkClass;
      t.ClassType = &c;
    });
  });
}

template <class V> TTypeInfo* TypeInfo() {
  using namespace typinfo_detail;
  if constexpr (std::is_same_v<V, bool>) {
    return BooleanTypeInfo();
  } else if constexpr (std::is_enum_v<V>) {
    return TypeInfoFor(typeid(V), [](TTypeInfo& t) {
      t.Name = TypeName(typeid(V));
      t.Kind = tkEnumeration;
    });
  } else if constexpr (IsSet<V>::value) {
    return TypeInfoFor(typeid(V), [](TTypeInfo& t) {
      t.Kind = tkSet;
      t.CompType = TypeInfo<typename IsSet<V>::Element>();
      t.Name = "set of " + TypeName(typeid(typename IsSet<V>::Element));
    });
  } else if constexpr (std::is_integral_v<V>) {
    return TypeInfoFor(typeid(V), [](TTypeInfo& t) {
      t.Name = std::is_same_v<V, int32_t> ? std::string("Integer") : TypeName(typeid(V));
      t.Kind = tkInteger;
      t.MinValue = static_cast<int64_t>(std::numeric_limits<V>::min());
      t.MaxValue = std::numeric_limits<V>::max() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                       ? std::numeric_limits<int64_t>::max()
                       : static_cast<int64_t>(std::numeric_limits<V>::max());
    });
  } else if constexpr (std::is_floating_point_v<V>) {
    return TypeInfoFor(typeid(V), [](TTypeInfo& t) {
      t.Name = std::is_same_v<V, double> ? std::string("Double") : TypeName(typeid(V));
      t.Kind = tkFloat;
    });
  } else if constexpr (std::is_same_v<V, std::string>) {
    return TypeInfoFor(typeid(V), [](TTypeInfo& t) {
      t.Name = "string";
      t.Kind = tkString;
    });
  } else if constexpr (std::is_pointer_v<V>) {
    using C = std::remove_cv_t<std::remove_pointer_t<V>>;
    static_assert(std::is_base_of_v<TPersistent, C>, "object properties hold TPersistent descendants");
    return ClassInfo<C>()->TypeInfo();
  } else if constexpr (IsEvent<V>::value) {
    return TypeInfoFor(typeid(V), [](TTypeInfo& t) {
      t.Name = TypeName(typeid(V));
      t.Kind = tkMethod;
      t.Signature = &typeid(typename IsEvent<V>::Signature);
    });
  } else {
    static_assert(sizeof(V) == 0, "unsupported property type");
  }
}

template <class E> void RegisterEnum(const std::string& Name, std::vector<std::string> Names) {
  TTypeInfo* t = TypeInfo<E>();
  t->Name = Name;
  t->Names = std::move(Names);
}

template <class Ev> void RegisterEventType(const std::string& Name) { TypeInfo<Ev>()->Name = Name; }

// Declares the published properties and methods of T (see the file comment). Modifiers
// (Default, NoDefault, Stored, AlwaysStored, Secret, Type, PublishedWhen) apply to the property declared last.
template <class T> class TClassBuilder {
public:
  explicit TClassBuilder(TClassInfo* Info) : FInfo(Info) {}

  template <class G, class S> TClassBuilder& Property(const std::string& Name, G Get, S Set) {
    using V = std::remove_cvref_t<std::invoke_result_t<G&, T*>>;
    TPropInfo* p = Add(Name, TypeInfo<V>());
    Accessors<V>(p, Get);
    Setter<V>(p, Set);
    return *this;
  }
  // A read-only object or collection property: the reader fills the object in place.
  template <class G> TClassBuilder& Property(const std::string& Name, G Get) {
    using V = std::remove_cvref_t<std::invoke_result_t<G&, T*>>;
    static_assert(std::is_pointer_v<V>, "only object properties may be read-only");
    TPropInfo* p = Add(Name, TypeInfo<V>());
    Accessors<V>(p, Get);
    return *this;
  }
  // A property read and written straight through a field of T.
  template <class U, class C> TClassBuilder& Field(const std::string& Name, U C::*Member) {
    static_assert(std::is_base_of_v<C, T>);
    return Property(
        Name, [Member](T* Self) -> const U& { return Self->*Member; },
        [Member](T* Self, const U& Value) { Self->*Member = Value; });
  }
  // Publishes an inherited property (declared or published by a base) at this place.
  TClassBuilder& Publish(const std::string& Name) {
    FLast = typinfo_detail::Redeclare(FInfo, Name);
    return *this;
  }

  template <class D> TClassBuilder& Default(D Value) {
    typinfo_detail::SetDefault(FLast, typinfo_detail::OrdOf(Value));
    return *this;
  }
  TClassBuilder& NoDefault() {
    FLast->HasDefault = false;
    return *this;
  }
  TClassBuilder& Stored(bool Value) {
    FLast->StoredConst = Value;
    FLast->StoredProc = nullptr;
    return *this;
  }
  template <class P> TClassBuilder& Stored(P Pred) {
    FLast->StoredConst = true;
    FLast->StoredProc = [Pred](TPersistent* Obj) { return static_cast<bool>(std::invoke(Pred, Cast(Obj, ""))); };
    return *this;
  }
  // The property is written whenever its stored rule holds, whatever its value (also 0 or its
  // default).
  TClassBuilder& AlwaysStored() {
    FLast->AlwaysStored = true;
    return *this;
  }
  // Marks the property as a secret, which an inspector shows masked.
  TClassBuilder& Secret() {
    FLast->Secret = true;
    return *this;
  }
  // Gives the property an alias type of the same kind (TColor for an integer, TDateTime for a float).
  TClassBuilder& Type(TTypeInfo* AType) {
    if (AType->Kind != FLast->PropType->Kind) throw EPropertyError("Type " + AType->Name + " does not fit " + FLast->Name);
    FLast->PropType = AType;
    return *this;
  }
  // Declares the property without publishing it when Value is false (the package version
  // decides some): it is then neither read, written nor listed.
  TClassBuilder& PublishedWhen(bool Value) {
    FLast->Published = Value;
    TouchClassInfos();
    return *this;
  }

  // Runs Steps(*this): a run of declarations that several classes share, kept in one place.
  template <class F> TClassBuilder& With(F Steps) {
    Steps(*this);
    return *this;
  }

  // A published method, bound to by event properties in form files whose root is a T.
  template <class M> TClassBuilder& Method(const std::string& Name, M Member) {
    using Traits = typinfo_detail::MemberFn<M>;
    static_assert(std::is_base_of_v<typename Traits::Class, T>);
    TMethodInfo m;
    m.Name = Name;
    m.Signature = &typeid(typename Traits::Signature);
    m.Bind = [Member](TObject* Obj) -> std::any {
      T* self = dynamic_cast<T*>(Obj);
      if (!self) typinfo_detail::WrongInstance("method");
      return typinfo_detail::Binder<typename Traits::Signature>::Make(self, Member);
    };
    FInfo->FMethods.push_back(std::move(m));
    return *this;
  }

  TClassInfo* Info() const { return FInfo; }

private:
  static T* Cast(TPersistent* Obj, const std::string& Prop) {
    T* t = dynamic_cast<T*>(Obj);
    if (!t) typinfo_detail::WrongInstance(Prop);
    return t;
  }

  TPropInfo* Add(const std::string& Name, TTypeInfo* Type) {
    auto p = std::make_unique<TPropInfo>();
    p->Name = Name;
    p->PropType = Type;
    p->Declarer = FInfo;
    FLast = p.get();
    FInfo->FOwn.push_back(std::move(p));
    TouchClassInfos();
    return FLast;
  }

  template <class V, class G> void Accessors(TPropInfo* p, G Get) {
    using namespace typinfo_detail;
    std::string name = p->Name;
    if constexpr (std::is_same_v<V, bool> || std::is_enum_v<V> || std::is_integral_v<V>) {
      p->GetOrd = [Get, name](TPersistent* Obj) { return static_cast<int64_t>(std::invoke(Get, Cast(Obj, name))); };
    } else if constexpr (IsSet<V>::value) {
      p->GetOrd = [Get, name](TPersistent* Obj) { return static_cast<int64_t>(std::invoke(Get, Cast(Obj, name)).ToBits()); };
    } else if constexpr (std::is_floating_point_v<V>) {
      p->GetFloat = [Get, name](TPersistent* Obj) { return static_cast<double>(std::invoke(Get, Cast(Obj, name))); };
    } else if constexpr (std::is_same_v<V, std::string>) {
      p->GetStr = [Get, name](TPersistent* Obj) { return std::string(std::invoke(Get, Cast(Obj, name))); };
    } else if constexpr (std::is_pointer_v<V>) {
      p->GetObj = [Get, name](TPersistent* Obj) -> TObject* { return std::invoke(Get, Cast(Obj, name)); };
    } else if constexpr (IsEvent<V>::value) {
      p->GetMethodName = [Get, name](TPersistent* Obj) { return std::string(std::invoke(Get, Cast(Obj, name)).HandlerName()); };
      p->MethodAssigned = [Get, name](TPersistent* Obj) { return std::invoke(Get, Cast(Obj, name)).Assigned(); };
    }
  }

  template <class V, class S> void Setter(TPropInfo* p, S Set) {
    using namespace typinfo_detail;
    std::string name = p->Name;
    if constexpr (std::is_same_v<V, bool>) {
      p->SetOrd = [Set, name](TPersistent* Obj, int64_t v) { std::invoke(Set, Cast(Obj, name), v != 0); };
    } else if constexpr (std::is_enum_v<V> || std::is_integral_v<V>) {
      p->SetOrd = [Set, name](TPersistent* Obj, int64_t v) { std::invoke(Set, Cast(Obj, name), static_cast<V>(v)); };
    } else if constexpr (IsSet<V>::value) {
      p->SetOrd = [Set, name](TPersistent* Obj, int64_t v) {
        std::invoke(Set, Cast(Obj, name), V::FromBits(static_cast<uint64_t>(v)));
      };
    } else if constexpr (std::is_floating_point_v<V>) {
      p->SetFloat = [Set, name](TPersistent* Obj, double v) { std::invoke(Set, Cast(Obj, name), static_cast<V>(v)); };
    } else if constexpr (std::is_same_v<V, std::string>) {
      p->SetStr = [Set, name](TPersistent* Obj, const std::string& v) { std::invoke(Set, Cast(Obj, name), v); };
    } else if constexpr (std::is_pointer_v<V>) {
      p->SetObj = [Set, name](TPersistent* Obj, TObject* v) {
        V typed = dynamic_cast<V>(v);
        if (v && !typed) InvalidValue();
        std::invoke(Set, Cast(Obj, name), typed);
      };
    } else if constexpr (IsEvent<V>::value) {
      using F = typename IsEvent<V>::Function;
      p->SetMethod = [Set, name](TPersistent* Obj, const std::any* Bound, const std::string& Handler) {
        if (!Bound) {
          std::invoke(Set, Cast(Obj, name), V());
          return;
        }
        const F* f = std::any_cast<F>(Bound);
        if (!f) throw EPropertyError(Format(rtlconsts::SIncompatibleMethod, {Handler, name}));
        std::invoke(Set, Cast(Obj, name), V(*f, Handler));
      };
    }
  }

  TClassInfo* FInfo;
  TPropInfo* FLast = nullptr;
};

// Defines T (derived from Base) under Name (default: its class name) and returns the builder
// for its published properties. Defining T again starts its declarations afresh.
template <class T, class Base> TClassBuilder<T> DefineClass(const std::string& Name = "") {
  static_assert(std::is_base_of_v<Base, T> && std::is_base_of_v<TPersistent, T>);
  TClassInfo* info = ClassInfo<T>();
  TClassInfo* parent = std::is_same_v<T, Base> ? nullptr : ClassInfo<Base>();
  DefineClassInfo(info, Name.empty() ? TypeName(typeid(T)) : Name, parent);
  TClassBuilder<T> b(info);
  if constexpr (std::is_base_of_v<TComponent, T> && !std::is_abstract_v<T> && std::is_default_constructible_v<T>)
    SetComponentFactory(info, [](TComponent* Owner) -> TComponent* { return New<T>(Owner); });
  return b;
}

}  // namespace vcl
