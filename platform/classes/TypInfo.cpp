/*
 * Keeps one process-wide registry of type and class metadata. Type infos are keyed by C++ type,
 * integer aliases by upper-case name, and class infos by C++ type, with a separate list of the
 * defined classes in definition order. A lookup by type makes its entry on first use. Every
 * definition change bumps a generation counter, and that invalidates each class's cached published
 * list, which Properties rebuilds from its parent's list plus its own declarations. The built-in
 * classes are defined before the first name lookup, property listing or class-of lookup. Names are
 * compared with SameText throughout.
 */
#include "classes/TypInfo.h"

#include <cmath>
#include <map>

#include "classes/Collections.h"

namespace vcl {

namespace rtlconsts {
const TResourceString SInvalidPropertyValue = {"SInvalidPropertyValue", "Invalid property value"};
const TResourceString SUnknownProperty = {"SUnknownProperty", "Property %s does not exist"};
const TResourceString SClassNotFound = {"SClassNotFound", "Class %s not found"};
const TResourceString SDuplicateClass = {"SDuplicateClass", "A class named %s already exists"};
const TResourceString SReadOnlyProperty = {"SReadOnlyProperty", "Property %s is read-only"};
const TResourceString SIncompatibleMethod = {"SIncompatibleMethod", "Method %s is incompatible with %s"};
const TResourceString SNotCreatable = {"SNotCreatable", "Class %s cannot be created"};
}  // namespace rtlconsts

namespace {

// Entries are owned through unique_ptr in node-based maps, so the pointers handed out stay valid
// as the registry grows. Generation starts at 1 so that a new TClassInfo, whose cache generation
// is 0, never counts as current.
struct TRegistry {
  std::map<std::type_index, std::unique_ptr<TTypeInfo>> Types;
  std::map<std::string, std::unique_ptr<TTypeInfo>> Aliases;  // by upper-case name
  std::map<std::type_index, std::unique_ptr<TClassInfo>> Classes;
  std::vector<TClassInfo*> Defined;  // in definition order
  unsigned Generation = 1;
};

// A function-local static is built on its first call, so definitions made from static initialisers
// in any translation unit find it ready.
TRegistry& Registry() {
  static TRegistry r;
  return r;
}

// Tags for the alias types that share a C++ type with another.
struct TColorTag {};
struct TDateTimeTag {};
struct TDateTag {};
struct TTimeTag {};

// Each tag type gets its own tkFloat entry, so TDateTime, TDate and TTime are distinct pointers
// from double's entry; Kind tells them apart only by that identity.
TTypeInfo* FloatAlias(std::type_index Tag, const char* Name) {
  return TypeInfoFor(Tag, [Name](TTypeInfo& t) {
    t.Name = Name;
    t.Kind = tkFloat;
  });
}

// TPersistent names itself as its base, which DefineClass turns into no parent. Name is never
// written through its property, and a Tag of 0 counts as default and is left out.
void DefineBuiltins() {
  DefineClass<TPersistent, TPersistent>();
  DefineClass<TComponent, TPersistent>()
      .Property("Name", &TComponent::Name, &TComponent::SetName)
      .Stored(false)
      .Property("Tag", &TComponent::Tag, &TComponent::SetTag)
      .Default(0);
  DefineClass<TCollection, TPersistent>();
  DefineClass<TOwnedCollection, TCollection>();
  DefineClass<TCollectionItem, TPersistent>();
}

// Defines the platform's own classes before the first lookup.
void EnsureBuiltins() {
  static bool done = false;
  if (done) return;
  // The flag is set before defining, so a nested call made during the definitions returns at once
  // instead of recursing.
  done = true;
  DefineBuiltins();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Types

int TTypeInfo::IndexOfName(const std::string& S) const {
  // Linear search: when two names fold to the same text, the first index wins.
  for (std::size_t i = 0; i < Names.size(); ++i)
    if (SameText(Names[i], S)) return static_cast<int>(i);
  return -1;
}

// The entry is stored before Init runs, so an Init that looks the same type up again gets this
// entry rather than making a second one. Later calls ignore their Init.
TTypeInfo* TypeInfoFor(std::type_index Type, const std::function<void(TTypeInfo&)>& Init) {
  auto& types = Registry().Types;
  auto it = types.find(Type);
  if (it != types.end()) return it->second.get();
  auto t = std::make_unique<TTypeInfo>();
  TTypeInfo* p = t.get();
  types.emplace(Type, std::move(t));
  Init(*p);
  return p;
}

TTypeInfo* BooleanTypeInfo() {
  return TypeInfoFor(typeid(bool), [](TTypeInfo& t) {
    t.Name = "Boolean";
    t.Kind = tkEnumeration;
    t.Names = {"False", "True"};
  });
}

TTypeInfo* ColorTypeInfo() {
  return TypeInfoFor(typeid(TColorTag), [](TTypeInfo& t) {
    t.Name = "TColor";
    t.Kind = tkInteger;
    t.MinValue = std::numeric_limits<int32_t>::min();
    t.MaxValue = std::numeric_limits<int32_t>::max();
    // The names (clRed, clBtnFace ...) are installed by the graphics layer.
  });
}

TTypeInfo* DateTimeTypeInfo() { return FloatAlias(typeid(TDateTimeTag), "TDateTime"); }
TTypeInfo* DateTypeInfo() { return FloatAlias(typeid(TDateTag), "TDate"); }
TTypeInfo* TimeTypeInfo() { return FloatAlias(typeid(TTimeTag), "TTime"); }

// Keyed case-insensitively: "TCursor" and "TCURSOR" give one entry, whose Name keeps the first
// caller's spelling.
TTypeInfo* IntegerAlias(const std::string& Name) {
  auto& aliases = Registry().Aliases;
  std::string key = UpperCase(Name);
  auto it = aliases.find(key);
  if (it != aliases.end()) return it->second.get();
  auto t = std::make_unique<TTypeInfo>();
  t->Name = Name;
  t->Kind = tkInteger;
  t->MinValue = std::numeric_limits<int32_t>::min();
  t->MaxValue = std::numeric_limits<int32_t>::max();
  TTypeInfo* p = t.get();
  aliases.emplace(key, std::move(t));
  return p;
}

// Replaces any mapping installed earlier.
void RegisterIntegerConsts(TTypeInfo* Type, TIdentToInt FromIdent, TIntToIdent ToIdent, TGetIdents GetIdents) {
  Type->FromIdent = FromIdent;
  Type->ToIdent = ToIdent;
  Type->GetIdents = GetIdents;
}

// ---------------------------------------------------------------------------------------------
// Properties

TPropKind TPropInfo::Kind() const {
  // Alias types are recognised by pointer identity. An integer property given
  // Type(ColorTypeInfo()) yields pkColor, while a plain int32 property, whose entry comes from
  // TypeInfo<int32_t>, yields pkInteger.
  switch (PropType->Kind) {
    case tkInteger:
      return PropType == ColorTypeInfo() ? pkColor : pkInteger;
    case tkEnumeration:
      return PropType == BooleanTypeInfo() ? pkBoolean : pkEnumeration;
    case tkSet:
      return pkSet;
    case tkFloat:
      return PropType == DateTimeTypeInfo() || PropType == DateTypeInfo() || PropType == TimeTypeInfo() ? pkDateTime
                                                                                                       : pkFloat;
    case tkString:
      return pkString;
    case tkClass:
      // A class that is both a component and a collection counts as a component.
      if (PropType->ClassType->IsComponentClass()) return pkComponent;
      if (PropType->ClassType->IsCollectionClass()) return pkCollection;
      return pkObject;
    case tkMethod:
      return pkEvent;
  }
  return pkInteger;
}

// A read-only object property, declared with a getter only, has no SetObj, so it reports false
// here.
bool TPropInfo::Writable() const {
  switch (PropType->Kind) {
    case tkInteger:
    case tkEnumeration:
    case tkSet:
      return static_cast<bool>(SetOrd);
    case tkFloat:
      return static_cast<bool>(SetFloat);
    case tkString:
      return static_cast<bool>(SetStr);
    case tkClass:
      return static_cast<bool>(SetObj);
    case tkMethod:
      return static_cast<bool>(SetMethod);
  }
  return false;
}

// A predicate takes precedence; Stored(bool) clears any predicate, so at most one rule is set.
bool TPropInfo::IsStored(TPersistent* Instance) const { return StoredProc ? StoredProc(Instance) : StoredConst; }

bool TPropInfo::IsDefaultValue(TPersistent* Instance) const {
  if (AlwaysWrite) return false;
  // Ordinals count as default only when a default was declared. For example, with Tag's default of
  // 0, a Tag of 0 is skipped, while an ordinal without a default is always written. Objects and
  // collections never count as default.
  switch (Kind()) {
    case pkBoolean:
    case pkInteger:
    case pkEnumeration:
    case pkSet:
    case pkColor:
      return HasDefault && GetOrd(Instance) == Default;
    case pkString:
      return GetStr(Instance).empty();
    case pkFloat:
    case pkDateTime:
      return GetFloat(Instance) == 0;
    case pkComponent:
      return GetObj(Instance) == nullptr;
    case pkEvent:
      return !MethodAssigned(Instance);
    case pkObject:
    case pkCollection:
      return false;
  }
  return false;
}

namespace typinfo_detail {

void WrongInstance(const std::string& Prop) {
  throw EPropertyError(Format("Instance of the wrong class for %s", {Prop}));
}

void InvalidValue() { throw EPropertyError(rtlconsts::SInvalidPropertyValue); }

// Only ordinal kinds take a default. A set's default is the bit pattern OrdOf makes of it.
void SetDefault(TPropInfo* Prop, int64_t Value) {
  TTypeKind k = Prop->PropType->Kind;
  if (k != tkInteger && k != tkEnumeration && k != tkSet)
    throw EPropertyError(Format("Property %s cannot have a default", {Prop->Name}));
  Prop->HasDefault = true;
  Prop->Default = Value;
  TouchClassInfos();
}

// The copy keeps the nearest inherited declaration's accessors, default and stored rule, but it
// belongs to Info and is published. Later modifiers change only the copy, and Properties puts it
// in the inherited slot.
TPropInfo* Redeclare(TClassInfo* Info, const std::string& Name) {
  const TPropInfo* inherited = Info->Parent() ? Info->Parent()->FindProperty(Name, true) : nullptr;
  if (!inherited) throw EPropertyError(Format(rtlconsts::SUnknownProperty, {Name}));
  auto p = std::make_unique<TPropInfo>(*inherited);
  p->Declarer = Info;
  p->Published = true;
  TPropInfo* result = p.get();
  Info->FOwn.push_back(std::move(p));
  TouchClassInfos();
  return result;
}

}  // namespace typinfo_detail

// ---------------------------------------------------------------------------------------------
// Classes

TClassInfo* ClassInfoFor(std::type_index Type, const std::function<void(TClassInfo&)>& Init) {
  auto& classes = Registry().Classes;
  auto it = classes.find(Type);
  if (it != classes.end()) return it->second.get();
  auto c = std::make_unique<TClassInfo>();
  TClassInfo* p = c.get();
  classes.emplace(Type, std::move(c));
  Init(*p);
  return p;
}

// The duplicate check skips Info itself, so defining a class again under its own name is allowed.
// Own properties, methods and factory are cleared so that declarations start afresh. Info joins
// Defined only once, which keeps its first position.
void DefineClassInfo(TClassInfo* Info, const std::string& Name, TClassInfo* Parent) {
  auto& reg = Registry();
  for (TClassInfo* c : reg.Defined)
    if (c != Info && SameText(c->FName, Name)) throw EComponentError(Format(rtlconsts::SDuplicateClass, {Name}));
  Info->FName = Name;
  Info->FTypeInfo->Name = Name;
  Info->FParent = Parent;
  Info->FOwn.clear();
  Info->FMethods.clear();
  Info->FFactory = nullptr;
  if (!Info->FDefined) reg.Defined.push_back(Info);
  Info->FDefined = true;
  TouchClassInfos();
}

void SetComponentFactory(TClassInfo* Info, std::function<TComponent*(TComponent*)> Factory) {
  Info->FFactory = std::move(Factory);
}

void TouchClassInfos() { ++Registry().Generation; }

// A class inherits from itself as well.
bool TClassInfo::InheritsFrom(const TClassInfo* Other) const {
  for (const TClassInfo* c = this; c; c = c->FParent)
    if (c == Other) return true;
  return false;
}

TComponent* TClassInfo::CreateComponent(TComponent* Owner) const {
  if (!FFactory) throw EClassNotFound(Format(rtlconsts::SNotCreatable, {FName}));
  return FFactory(Owner);
}

// Example: the parent lists [Name, Tag], and the class declares Caption and then Publish("Tag");
// the result is [Name, Tag (own copy), Caption]. An unpublished own declaration with an inherited
// name removes that entry. The reference returned is the cache member, so its contents change when
// a later call rebuilds it.
const std::vector<const TPropInfo*>& TClassInfo::Properties() const {
  EnsureBuiltins();
  unsigned gen = Registry().Generation;
  if (FCacheGeneration == gen) return FCache;
  std::vector<const TPropInfo*> list;
  if (FParent) list = FParent->Properties();
  for (const auto& own : FOwn) {
    auto it = std::find_if(list.begin(), list.end(), [&](const TPropInfo* p) { return SameText(p->Name, own->Name); });
    if (it != list.end()) {
      if (own->Published) *it = own.get();
      else list.erase(it);
    } else if (own->Published) {
      list.push_back(own.get());
    }
  }
  FCache = std::move(list);
  FCacheGeneration = gen;
  return FCache;
}

// With AnyVisibility, own declarations are searched newest first, so a redeclaration hides earlier
// ones, unpublished ones included, before the parent is searched.
const TPropInfo* TClassInfo::FindProperty(const std::string& Name, bool AnyVisibility) const {
  if (!AnyVisibility) {
    for (const TPropInfo* p : Properties())
      if (SameText(p->Name, Name)) return p;
    return nullptr;
  }
  for (auto it = FOwn.rbegin(); it != FOwn.rend(); ++it)
    if (SameText((*it)->Name, Name)) return it->get();
  return FParent ? FParent->FindProperty(Name, true) : nullptr;
}

// The most derived class wins, and within a class the first declaration with the name wins.
const TMethodInfo* TClassInfo::FindMethod(const std::string& Name) const {
  for (const TClassInfo* c = this; c; c = c->FParent)
    for (const TMethodInfo& m : c->FMethods)
      if (SameText(m.Name, Name)) return &m;
  return nullptr;
}

// A method is reported only if FindMethod resolves its name to that same entry, so a name hidden
// by a derived class or by an earlier declaration is listed once.
void TClassInfo::GetMethods(const std::type_info& Signature, const TGetStrProc& Proc) const {
  for (const TClassInfo* c = this; c; c = c->FParent)
    for (const TMethodInfo& m : c->FMethods)
      if (*m.Signature == Signature && FindMethod(m.Name) == &m) Proc(m.Name);
}

// Only defined classes are searched; infos made by ClassInfo<T> just for type lookups are never
// found by name.
TClassInfo* FindClassInfo(const std::string& Name) {
  EnsureBuiltins();
  for (TClassInfo* c : Registry().Defined)
    if (SameText(c->Name(), Name)) return c;
  return nullptr;
}

TClassInfo* FindClass(const std::string& Name) {
  TClassInfo* c = FindClassInfo(Name);
  if (!c) throw EClassNotFound(Format(rtlconsts::SClassNotFound, {Name}));
  return c;
}

// The object's exact type is used when it is defined. Otherwise the deepest defined class it is an
// instance of is used: one three parents deep beats one two deep. With strict >, ties go to the
// class defined first. The result is null when nothing matches.
TClassInfo* ClassInfoOf(const TObject* Obj) {
  if (!Obj) return nullptr;
  EnsureBuiltins();
  auto& reg = Registry();
  auto it = reg.Classes.find(std::type_index(typeid(*Obj)));
  if (it != reg.Classes.end() && it->second->Defined()) return it->second.get();
  TClassInfo* best = nullptr;
  int bestDepth = -1;
  for (TClassInfo* c : reg.Defined) {
    if (!c->IsInstance(Obj)) continue;
    int depth = 0;
    for (TClassInfo* p = c->Parent(); p; p = p->Parent()) ++depth;
    if (depth > bestDepth) {
      best = c;
      bestDepth = depth;
    }
  }
  return best;
}

// Only published properties are found. A null instance, or one whose class is unknown, raises
// EPropertyError like an unknown name.
const TPropInfo* GetPropInfo(TPersistent* Instance, const std::string& Name) {
  TClassInfo* info = ClassInfoOf(Instance);
  const TPropInfo* p = info ? info->FindProperty(Name) : nullptr;
  if (!p) throw EPropertyError(Format(rtlconsts::SUnknownProperty, {Name}));
  return p;
}

}  // namespace vcl
