/*
 * Holds the process-wide design registry of property editors, palette entries and loaded packages,
 * implements the base and standard property editors, and picks an editor for a property.
 * LoadDesignPackage sets the registry's current package before a package's Register runs, so
 * RegisterComponents and RegisterPropertyEditor tag each entry with its owner, and DropPackage can
 * later remove exactly those entries. Editors read the value of the first edited object and write
 * every edited object, then report the change to the inspector. GetEditorClass filters the
 * registered editors, ranks the survivors with Better, and falls back to a standard editor chosen
 * by the property's kind.
 */
#include "ide/DesignIntf.h"

#include <dlfcn.h>

#include <algorithm>

#include "graphics/Graphics.h"
#include "ide/Inspector.h"
#include "rtl/Lifetime.h"

namespace vcl {

namespace {

// One editor registration. A null ComponentClass or an empty PropertyName matches any class or
// name. Package is the package that was loading when the entry was made, and is empty for entries
// made outside a load.
struct TEditorEntry {
  const TTypeInfo* PropertyType;
  TClassInfo* ComponentClass;
  std::string PropertyName;
  TPropertyEditorClass EditorClass;
  std::string Package;
};

// One palette registration; Package has the same meaning as in TEditorEntry.
struct TPaletteEntry {
  std::string Page;
  TClassInfo* Class;
  std::string Package;
};

struct TDesignRegistry {
  std::vector<TEditorEntry> Editors;
  std::vector<TPaletteEntry> Palette;
  std::vector<std::string> Packages;
  // Empty whenever no package's Register is running.
  std::string Current;  // the package whose Register runs
};

// Built on first use as a function-local static. The two seed entries have an empty package, so
// DropPackage never removes them.
TDesignRegistry& Design() {
  static TDesignRegistry r = [] {
    // The standard editors of object types take part in the choice like registered ones,
    // so that an editor registered for TPersistent does not take over component references.
    TDesignRegistry d;
    d.Editors.push_back({TypeInfo<TPersistent*>(), nullptr, "", TPropertyEditorClass::Of<TClassProperty>(), ""});
    d.Editors.push_back({TypeInfo<TComponent*>(), nullptr, "", TPropertyEditorClass::Of<TComponentProperty>(), ""});
    return d;
  }();
  return r;
}

// Shared by the editors' SetValue methods for text that names no valid value.
[[noreturn]] void InvalidValue() { throw EPropertyError(rtlconsts::SInvalidPropertyValue); }

bool IsClassType(const TTypeInfo* T) { return T && T->Kind == tkClass && T->ClassType; }

// Does the registered type fit the property's type?
bool TypeFits(const TTypeInfo* Registered, const TTypeInfo* Prop) {
  if (Registered == Prop) return true;
  // Either the identical type object, or both are class types and the property's class inherits
  // from the registered one.
  return IsClassType(Registered) && IsClassType(Prop) && Prop->ClassType->InheritsFrom(Registered->ClassType);
}

// Is P a better match than C for a property of type PropType?
bool Better(const TEditorEntry& P, const TEditorEntry& C, const TTypeInfo* PropType) {
  if (!C.ComponentClass && P.ComponentClass) return true;
  if (C.PropertyName.empty() && !P.PropertyName.empty()) return true;
  if (C.PropertyType != PropType && P.PropertyType == PropType) return true;
  if (P.PropertyType != C.PropertyType && IsClassType(P.PropertyType) && IsClassType(C.PropertyType) &&
      P.PropertyType->ClassType->InheritsFrom(C.PropertyType->ClassType))
    return true;
  return P.ComponentClass && C.ComponentClass && P.ComponentClass != C.ComponentClass &&
         P.ComponentClass->InheritsFrom(C.ComponentClass);
}

// Kinds not listed here get the base editor, whose value shows as "(unknown)".
TPropertyEditorClass DefaultEditor(const TPropInfo* Prop) {
  switch (Prop->Kind()) {
    case pkBoolean:
    case pkEnumeration:
      return TPropertyEditorClass::Of<TEnumProperty>();
    case pkInteger:
      return TPropertyEditorClass::Of<TIntegerProperty>();
    case pkColor:
      return TPropertyEditorClass::Of<TColorProperty>();
    case pkSet:
      return TPropertyEditorClass::Of<TSetProperty>();
    case pkString:
      return TPropertyEditorClass::Of<TStringProperty>();
    case pkFloat:
    case pkDateTime:
      return TPropertyEditorClass::Of<TFloatProperty>();
    case pkObject:
    case pkCollection:
      return TPropertyEditorClass::Of<TClassProperty>();
    case pkComponent:
      return TPropertyEditorClass::Of<TComponentProperty>();
    case pkEvent:
      return TPropertyEditorClass::Of<TMethodProperty>();
  }
  return TPropertyEditorClass::Of<TPropertyEditor>();
}

void DropPackage(const std::string& Name) {
  auto& d = Design();
  // An empty Name removes no entries, so registrations made outside any package survive. It still
  // erases an empty name from Packages.
  std::erase_if(d.Editors, [&](const TEditorEntry& e) { return !Name.empty() && e.Package == Name; });
  std::erase_if(d.Palette, [&](const TPaletteEntry& e) { return !Name.empty() && e.Package == Name; });
  std::erase(d.Packages, Name);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TPropertyEditor

TPersistent* TPropertyEditor::GetComponent(int Index) const {
  // An index outside the selection raises, so reading a value with no edited objects raises too.
  if (Index < 0 || Index >= PropCount()) ListIndexError(Index);
  return FInstances[static_cast<std::size_t>(Index)];
}

TPropertyAttributes TPropertyEditor::GetAttributes() { return {paMultiSelect, paRevertable}; }

std::string TPropertyEditor::GetValue() { return "(unknown)"; }

void TPropertyEditor::SetValue(const std::string& Value) {}

// GetValue only reads index 0, so each object is compared by narrowing FInstances to that object
// alone. The copy of the list and the ScopeExit put the full selection back even when a GetValue
// throws.
bool TPropertyEditor::AllEqual() {
  if (PropCount() < 2) return true;
  std::string first = GetValue();
  const std::vector<TPersistent*> all = FInstances;
  auto restore = ScopeExit([&] { FInstances = all; });
  bool equal = true;
  for (std::size_t i = 1; i < all.size() && equal; ++i) {
    FInstances = {all[i]};
    equal = GetValue() == first;
  }
  return equal;
}

// The getters read the first object. The setters write every object and then call Modified once.
std::string TPropertyEditor::GetStrValue() const { return FProp->GetStr(GetComponent(0)); }

void TPropertyEditor::SetStrValue(const std::string& Value) {
  for (TPersistent* obj : FInstances) FProp->SetStr(obj, Value);
  Modified();
}

int64_t TPropertyEditor::GetOrdValue() const { return FProp->GetOrd(GetComponent(0)); }

void TPropertyEditor::SetOrdValue(int64_t Value) {
  for (TPersistent* obj : FInstances) FProp->SetOrd(obj, Value);
  Modified();
}

double TPropertyEditor::GetFloatValue() const { return FProp->GetFloat(GetComponent(0)); }

void TPropertyEditor::SetFloatValue(double Value) {
  for (TPersistent* obj : FInstances) FProp->SetFloat(obj, Value);
  Modified();
}

void TPropertyEditor::Modified() {
  // Without an inspector, a change goes unreported.
  if (FDesigner) FDesigner->Modified();
}

// ---------------------------------------------------------------------------------------------
// Standard editors

TPropertyAttributes TStringProperty::GetAttributes() { return {paMultiSelect, paRevertable}; }
std::string TStringProperty::GetValue() { return GetStrValue(); }
void TStringProperty::SetValue(const std::string& Value) { SetStrValue(Value); }

std::string TIntegerProperty::GetValue() { return IntToStr(GetOrdValue()); }

// Text is trimmed before parsing, and the type's MinValue and MaxValue bound the result. For a
// type of 0..255, "300" raises EPropertyError and "abc" raises EConvertError.
void TIntegerProperty::SetValue(const std::string& Value) {
  int64_t v = 0;
  if (!TryStrToInt64(Trim(Value), v)) throw EConvertError(Format(rtlconsts::SInvalidInteger, {Value}));
  const TTypeInfo* t = GetPropInfo()->PropType;
  if (v < t->MinValue || v > t->MaxValue)
    throw EPropertyError(Format("Value must be between %d and %d", {t->MinValue, t->MaxValue}));
  SetOrdValue(v);
}

TPropertyAttributes TColorProperty::GetAttributes() { return {paMultiSelect, paValueList, paRevertable}; }

std::string TColorProperty::GetValue() {
  const TTypeInfo* t = GetPropInfo()->PropType;
  int64_t v = GetOrdValue();
  std::string ident;
  if (t->ToIdent && t->ToIdent(v, ident)) return ident;
  // With no identifier, the low 32 bits are shown as 8 hex digits, so -1 gives "$FFFFFFFF".
  return "$" + IntToHex(static_cast<uint32_t>(v), 8);
}

// Tried in order: an identifier of the type, then "$" hex, then decimal through the integer editor
// with its range check.
void TColorProperty::SetValue(const std::string& Value) {
  const TTypeInfo* t = GetPropInfo()->PropType;
  int64_t v = 0;
  if (t->FromIdent && t->FromIdent(Trim(Value), v)) {
    SetOrdValue(v);
    return;
  }
  std::string s = Trim(Value);
  if (!s.empty() && s[0] == '$') {
    if (!TryStrToInt64("0x" + s.substr(1), v) || v < 0 || v > 0xFFFFFFFFLL) InvalidValue();
    // Values up to 0xFFFFFFFF are stored as their 32-bit signed pattern, so "$FFFFFFFF" stores -1
    // and GetValue turns it back into the same text.
    SetOrdValue(static_cast<int32_t>(static_cast<uint32_t>(v)));
    return;
  }
  TIntegerProperty::SetValue(s);
}

void TColorProperty::GetValues(const TGetStrProc& Proc) {
  const TTypeInfo* t = GetPropInfo()->PropType;
  if (t->GetIdents) t->GetIdents(Proc);
}

TPropertyAttributes TEnumProperty::GetAttributes() { return {paMultiSelect, paValueList, paSortList, paRevertable}; }

std::string TEnumProperty::GetValue() {
  const auto& names = GetPropInfo()->PropType->Names;
  int64_t v = GetOrdValue();
  // An ordinal with no name is shown as its number.
  return v >= 0 && v < static_cast<int64_t>(names.size()) ? names[static_cast<std::size_t>(v)] : IntToStr(v);
}

void TEnumProperty::SetValue(const std::string& Value) {
  // The name's index in the type's name list becomes the ordinal.
  int i = GetPropInfo()->PropType->IndexOfName(Trim(Value));
  if (i < 0) InvalidValue();
  SetOrdValue(i);
}

void TEnumProperty::GetValues(const TGetStrProc& Proc) {
  for (const std::string& n : GetPropInfo()->PropType->Names) Proc(n);
}

TPropertyAttributes TSetProperty::GetAttributes() { return {paMultiSelect, paSubProperties, paRevertable}; }

// Bit i selects element name i, up to 64 elements. For bits 5 (binary 101) and names {a,b,c}, the
// result is "[a,c]".
std::string TSetProperty::GetValue() {
  const auto& names = GetPropInfo()->PropType->CompType->Names;
  uint64_t bits = static_cast<uint64_t>(GetOrdValue());
  std::string s;
  for (std::size_t i = 0; i < names.size() && i < 64; ++i)
    if (bits & (uint64_t(1) << i)) s += (s.empty() ? "" : ",") + names[i];
  return "[" + s + "]";
}

// Needs the surrounding brackets. "[]" and "[ ]" give the empty set because the loop stops at once
// on blank contents. Names are split at commas and trimmed, and a repeated name sets the same bit
// again.
void TSetProperty::SetValue(const std::string& Value) {
  std::string s = Trim(Value);
  if (s.size() < 2 || s.front() != '[' || s.back() != ']') InvalidValue();
  s = s.substr(1, s.size() - 2);
  uint64_t bits = 0;
  const TTypeInfo* comp = GetPropInfo()->PropType->CompType;
  std::size_t start = 0;
  while (!Trim(s).empty() && start <= s.size()) {
    std::size_t comma = s.find(',', start);
    std::string name = Trim(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    int i = comp->IndexOfName(name);
    if (i < 0 || i >= 64) InvalidValue();
    bits |= uint64_t(1) << i;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  SetOrdValue(static_cast<int64_t>(bits));
}

std::string TFloatProperty::GetValue() { return FloatToStr(GetFloatValue()); }

void TFloatProperty::SetValue(const std::string& Value) { SetFloatValue(StrToFloat(Trim(Value))); }

TPropertyAttributes TClassProperty::GetAttributes() { return {paMultiSelect, paSubProperties, paReadOnly}; }

// Read-only; the sub-object is edited through its own properties.
std::string TClassProperty::GetValue() { return "(" + GetPropInfo()->PropType->Name + ")"; }

TPropertyAttributes TComponentProperty::GetAttributes() {
  return {paMultiSelect, paValueList, paSortList, paRevertable};
}

std::string TComponentProperty::GetValue() {
  auto* c = dynamic_cast<TComponent*>(GetPropInfo()->GetObj(GetComponent(0)));
  // With an inspector, the inspector names the component; otherwise the component's own Name is
  // used, or an empty string for a null reference.
  return Designer() ? Designer()->GetComponentName(c) : (c ? c->Name() : std::string());
}

// An empty name clears the reference on every object. Without an inspector, any non-empty name is
// invalid, and a component not of the property's class is refused. The value is written through
// SetObj rather than the ordinal setters, so Modified is called here.
void TComponentProperty::SetValue(const std::string& Value) {
  std::string name = Trim(Value);
  TComponent* c = nullptr;
  if (!name.empty()) {
    c = Designer() ? Designer()->GetComponent(name) : nullptr;
    if (!c || !GetPropInfo()->PropType->ClassType->IsInstance(c)) InvalidValue();
  }
  for (int i = 0; i < PropCount(); ++i) GetPropInfo()->SetObj(GetComponent(i), c);
  Modified();
}

void TComponentProperty::GetValues(const TGetStrProc& Proc) {
  if (Designer()) Designer()->GetComponentNames(GetPropInfo()->PropType->ClassType, Proc);
}

TPropertyAttributes TMethodProperty::GetAttributes() { return {paMultiSelect, paValueList, paSortList}; }

std::string TMethodProperty::GetValue() { return GetPropInfo()->GetMethodName(GetComponent(0)); }

void TMethodProperty::SetValue(const std::string& Value) {
  std::string name = Trim(Value);
  // An empty name unhooks the event on every object.
  if (name.empty()) {
    for (int i = 0; i < PropCount(); ++i) GetPropInfo()->SetMethod(GetComponent(i), nullptr, "");
    Modified();
    return;
  }
  // The method is looked up on the inspector's root and bound to the root once. Every edited
  // object gets that same binding together with the method's name.
  TComponent* root = Designer() ? Designer()->Root() : nullptr;
  TClassInfo* info = ClassInfoOf(root);
  const TMethodInfo* m = info ? info->FindMethod(name) : nullptr;
  if (!m) throw EPropertyError(Format(rtlconsts::SUnknownProperty, {name}));
  std::any bound = m->Bind(root);
  for (int i = 0; i < PropCount(); ++i) GetPropInfo()->SetMethod(GetComponent(i), &bound, m->Name);
  Modified();
}

void TMethodProperty::GetValues(const TGetStrProc& Proc) {
  TComponent* root = Designer() ? Designer()->Root() : nullptr;
  TClassInfo* info = ClassInfoOf(root);
  // No inspector or no root means no values are offered.
  if (info) info->GetMethods(*GetPropInfo()->PropType->Signature, Proc);
}

// ---------------------------------------------------------------------------------------------
// Registration

void RegisterComponents(const std::string& Page, const std::vector<TClassInfo*>& Classes) {
  auto& d = Design();
  // Nothing checks for duplicates, so a class registered twice appears twice on its page.
  for (TClassInfo* c : Classes) d.Palette.push_back({Page, c, d.Current});
}

void RegisterPropertyEditor(const TTypeInfo* PropertyType, TClassInfo* ComponentClass, const std::string& PropertyName,
                            TPropertyEditorClass EditorClass) {
  auto& d = Design();
  // Appending keeps the registration order, which GetEditorClass uses to break ties.
  d.Editors.push_back({PropertyType, ComponentClass, PropertyName, EditorClass, d.Current});
}

std::vector<std::string> PalettePages() {
  std::vector<std::string> pages;
  for (const TPaletteEntry& e : Design().Palette)
    if (std::none_of(pages.begin(), pages.end(), [&](const std::string& p) { return p == e.Page; }))
      pages.push_back(e.Page);
  return pages;
}

std::vector<TClassInfo*> PaletteClasses(const std::string& Page) {
  std::vector<TClassInfo*> classes;
  for (const TPaletteEntry& e : Design().Palette)
    if (e.Page == Page) classes.push_back(e.Class);
  return classes;
}

std::string PaletteBitmapName(const std::string& ClassName, int Size) {
  std::string name = UpperCase(ClassName);
  // Size 24 gives the bare name, so "TClock" with 16 gives "TCLOCK16".
  return Size == 24 ? name : name + IntToStr(Size);
}

bool LoadPaletteBitmap(const std::string& ClassName, int Size, TBitmap* Bitmap) {
  if (Size != 16 && Size != 24 && Size != 32) return false;
  const auto& palette = Design().Palette;
  auto entry = std::find_if(palette.begin(), palette.end(),
                            [&](const TPaletteEntry& e) { return SameText(e.Class->Name(), ClassName); });
  if (entry == palette.end()) return false;
  // A package "/opt/p/libclock.so.1" gives "clock". A name without '/' is used whole, because npos
  // + 1 wraps to 0, and a name without "lib" or a dot stays as it is.
  std::string module = entry->Package.substr(entry->Package.find_last_of('/') + 1);
  if (module.starts_with("lib") && module.find('.') != std::string::npos) module = module.substr(3, module.find('.') - 3);
  HINSTANCE instance = ModuleHandle(module);
  std::string name = PaletteBitmapName(ClassName, Size);
  if (!FindBitmapResource(instance, name)) return false;
  Bitmap->LoadFromResourceName(instance, name);
  return true;
}

TPropertyEditorClass GetEditorClass(const TPropInfo* Prop, TPersistent* Instance) {
  TClassInfo* objClass = ClassInfoOf(Instance);
  const auto& editors = Design().Editors;
  const TEditorEntry* best = nullptr;
  // The scan goes from the last registration back. A later entry is only replaced when Better
  // prefers another strictly, so among equals the last registered wins, and the seed entries lose
  // ties.
  for (auto it = editors.rbegin(); it != editors.rend(); ++it) {
    const TEditorEntry& p = *it;
    if (!TypeFits(p.PropertyType, Prop->PropType)) continue;
    // An entry for a component class needs the edited object's class to inherit from it.
    if (p.ComponentClass && !(objClass && objClass->InheritsFrom(p.ComponentClass))) continue;
    if (!p.PropertyName.empty() && !SameText(p.PropertyName, Prop->Name)) continue;
    if (!best || Better(p, *best, Prop->PropType)) best = &p;
  }
  return best ? best->EditorClass : DefaultEditor(Prop);
}

std::string EditorClassName(TPropertyEditorClass EditorClass) {
  // A temporary editor is made only to ask its class name; TOwned frees it.
  TOwned<TPropertyEditor> e(EditorClass.Create());
  return e->ClassName();
}

void LoadDesignPackage(const std::string& Name, TRegisterProc Register) {
  auto& d = Design();
  // A name already loaded returns without running Register again.
  if (std::find(d.Packages.begin(), d.Packages.end(), Name) != d.Packages.end()) return;
  d.Packages.push_back(Name);
  std::string previous = d.Current;
  d.Current = Name;
  // The drop guard is declared after the restore guard, so on failure it runs first, while Current
  // still names the package. It also removes the name pushed above.
  auto restore = ScopeExit([&] { d.Current = previous; });
  // A failed registration leaves nothing of the package behind.
  auto drop = ScopeExit([&] { DropPackage(Name); });
  Register();
  drop.Dismiss();
}

void LoadDesignPackageLibrary(const std::string& FileName) {
  // RTLD_NOW makes unresolved symbols fail here instead of at first call. RTLD_LOCAL keeps the
  // library's symbols out of global lookup.
  void* handle = dlopen(FileName.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) throw EPackageError(Format("Cannot load package %s: %s", {FileName, std::string(dlerror())}));
  // The symbol that VCL_PACKAGE_REGISTER exports.
  auto proc = reinterpret_cast<TRegisterProc>(dlsym(handle, "vclRegisterPackage"));
  if (!proc) {
    dlclose(handle);
    throw EPackageError(Format("%s is not a design package: it exports no Register procedure", {FileName}));
  }
  // The library stays loaded: its classes and editors are in use from now on.
  LoadDesignPackage(FileName, proc);
}

// Only the registrations and the name go; a loaded library stays open.
void UnloadDesignPackage(const std::string& Name) { DropPackage(Name); }

// Returns a copy, in load order.
std::vector<std::string> LoadedDesignPackages() { return Design().Packages; }

}  // namespace vcl
