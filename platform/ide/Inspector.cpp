/*
 * Drives property editors over a selection kept as weak references, so an object freed while
 * selected drops out. Select frees every editor made so far, and so does Selection when an object
 * has gone, because an editor holds raw pointers to its instances. Rows and Editor create a fresh
 * editor on each call through MakeEditor, which records it in FEditors; it lives until the next
 * such freeing or Destroy. Paths go through Resolve, which walks each dotted segment over all
 * selected objects at once. Editor calls run inside Guard, which turns Exception or std::exception
 * into false plus a message in FLastError.
 */
#include "ide/Inspector.h"

#include <algorithm>

#include "classes/Streaming.h"

namespace vcl {

namespace {

// What the inspector shows of a value: a secret's text is masked.
std::string Shown(const TPropInfo* Prop, const std::string& Value) {
  // An empty secret stays empty, so the mask shows only when there is text to hide.
  return Prop && Prop->Secret && !Value.empty() ? std::string("********") : Value;
}

// The property Name as every object has it (same type), or nullptr.
const TPropInfo* CommonProperty(const std::vector<TPersistent*>& Objects, const std::string& Name) {
  // An empty Objects gives nullptr. A later object lacking Name, or giving it another PropType,
  // turns the whole answer into nullptr.
  const TPropInfo* first = nullptr;
  for (TPersistent* obj : Objects) {
    TClassInfo* info = ClassInfoOf(obj);
    const TPropInfo* p = info ? info->FindProperty(Name) : nullptr;
    if (!p || (first && p->PropType != first->PropType)) return nullptr;
    if (!first) first = p;
  }
  return first;
}

// Walk is depth first and visits each owned component before those it owns. C itself is never
// passed to Proc, which is why GetComponentNames reports the root separately.
void Walk(TComponent* C, const std::function<void(TComponent*)>& Proc) {
  for (int i = 0; i < C->ComponentCount(); ++i) {
    Proc(C->Components(i));
    Walk(C->Components(i), Proc);
  }
}

}  // namespace

void TInspector::Create(TComponent* Root) { FRoot = Root; }

void TInspector::Destroy() noexcept {
  // FEditors owns the editors, so they go before the base destroy.
  FreeEditors();
  TObject::Destroy();
}

void TInspector::FreeEditors() {
  for (TPropertyEditor* e : FEditors) e->Free();
  FEditors.clear();
}

void TInspector::Select(const std::vector<TPersistent*>& Selection) {
  // The old editors point at the old instances, so they must go before the selection changes.
  FreeEditors();
  FSelection.assign(Selection.begin(), Selection.end());
}

std::vector<TPersistent*> TInspector::Selection() {
  std::vector<TPersistent*> live;
  for (const TWeakRef<TPersistent>& r : FSelection)
    if (r) live.push_back(r.Get());
  // The selection is rewritten only when something dropped out, and the surviving objects keep
  // their order.
  if (live.size() != FSelection.size()) {
    // The editors may refer to the objects that went.
    FreeEditors();
    FSelection.assign(live.begin(), live.end());
  }
  return live;
}

template <class F> bool TInspector::Guard(F Action) {
  // FLastError is cleared first, so a true answer never leaves an old message behind. Exceptions
  // of other types propagate.
  FLastError.clear();
  try {
    Action();
    return true;
  } catch (const Exception& e) {
    FLastError = e.Message();
  } catch (const std::exception& e) {
    FLastError = e.what();
  }
  return false;
}

// Every segment but the last must be an object or collection property that all current objects
// share. Objects is then replaced by one sub-object per object. For "Font.Size" on two labels,
// Objects becomes their two Fonts and Size becomes Prop. Resolve answers false on an empty
// selection, a missing segment, or a null sub-object, and also when the path splits into no parts.
bool TInspector::Resolve(const std::string& Path, std::vector<TPersistent*>& Objects, const TPropInfo*& Prop) {
  Objects = Selection();
  Prop = nullptr;
  if (Objects.empty()) return false;
  std::vector<std::string> parts = SplitPropertyPath(Path);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const TPropInfo* p = CommonProperty(Objects, parts[i]);
    if (!p) return false;
    if (i + 1 == parts.size()) {
      Prop = p;
      return true;
    }
    if (p->Kind() != pkObject && p->Kind() != pkCollection) return false;
    std::vector<TPersistent*> subs;
    for (TPersistent* obj : Objects) {
      auto* sub = dynamic_cast<TPersistent*>(p->GetObj(obj));
      if (!sub) return false;
      subs.push_back(sub);
    }
    Objects = subs;
  }
  return false;
}

TPropertyEditor* TInspector::MakeEditor(const std::vector<TPersistent*>& Objects, const TPropInfo* Prop) {
  // Objects is never empty here: Resolve fails on an empty selection and Rows checks before this
  // point.
  TPropertyEditor* e = GetEditorClass(Prop, Objects[0]).Create();
  e->FDesigner = this;
  e->FInstances = Objects;
  e->FProp = Prop;
  FEditors.push_back(e);
  return e;
}

std::vector<TInspector::TRow> TInspector::Rows(const std::string& Path) {
  std::vector<TRow> rows;
  std::vector<TPersistent*> objects = Selection();
  if (!Path.empty()) {
    const TPropInfo* p = nullptr;
    // A path must end at an object or collection property. Its sub-objects then replace the
    // selection, and if any object's sub-object is null, Rows gives no rows.
    if (!Resolve(Path, objects, p) || (p->Kind() != pkObject && p->Kind() != pkCollection)) return rows;
    std::vector<TPersistent*> subs;
    for (TPersistent* obj : objects) subs.push_back(dynamic_cast<TPersistent*>(p->GetObj(obj)));
    if (std::find(subs.begin(), subs.end(), nullptr) != subs.end()) return rows;
    objects = subs;
  }
  if (objects.empty()) return rows;
  TClassInfo* info = ClassInfoOf(objects[0]);
  if (!info) return rows;
  // Rows are listed in the first object's class order. CommonProperty drops any property the
  // others lack or type differently.
  for (const TPropInfo* p : info->Properties()) {
    if (!CommonProperty(objects, p->Name)) continue;
    TPropertyEditor* e = MakeEditor(objects, p);
    TPropertyAttributes attrs;
    std::string value;
    // If the editor throws, attrs and value keep their defaults. A single object still gets its
    // row, while for several objects the missing paMultiSelect drops it.
    Guard([&] {
      attrs = e->GetAttributes();
      value = Shown(p, e->AllEqual() ? e->GetValue() : std::string());
    });
    // The editor made for a skipped row stays in FEditors until the next selection.
    if (objects.size() > 1 && !attrs.Contains(paMultiSelect)) continue;
    rows.push_back({p->Name, e->ClassName(), value, attrs});
  }
  return rows;
}

TPropertyEditor* TInspector::Editor(const std::string& Path) {
  std::vector<TPersistent*> objects;
  const TPropInfo* p = nullptr;
  FLastError.clear();
  if (!Resolve(Path, objects, p)) {
    // An unresolved path and a multi-selection the editor refuses give the same message, so both
    // look like an unlisted property, consistent with Rows.
    FLastError = Format(rtlconsts::SUnknownProperty, {Path});
    return nullptr;
  }
  TPropertyEditor* e = MakeEditor(objects, p);
  if (objects.size() > 1) {
    TPropertyAttributes attrs;
    if (!Guard([&] { attrs = e->GetAttributes(); })) return nullptr;
    if (!attrs.Contains(paMultiSelect)) {
      FLastError = Format(rtlconsts::SUnknownProperty, {Path});
      return nullptr;
    }
  }
  return e;
}

std::string TInspector::Value(const std::string& Path) {
  TPropertyEditor* e = Editor(Path);
  std::string value;
  if (e) Guard([&] { value = Shown(e->GetPropInfo(), e->AllEqual() ? e->GetValue() : std::string()); });
  return value;
}

bool TInspector::SetValue(const std::string& Path, const std::string& Value) {
  TPropertyEditor* e = Editor(Path);
  return e && Guard([&] {
           // Read-only is signalled by a throw inside Guard, so it reports through LastError like
           // an editor's own exception.
           if (e->GetAttributes().Contains(paReadOnly)) throw EPropertyError(Format(rtlconsts::SReadOnlyProperty, {Path}));
           e->SetValue(Value);
         });
}

std::vector<std::string> TInspector::Values(const std::string& Path) {
  std::vector<std::string> values;
  TPropertyEditor* e = Editor(Path);
  if (!e) return values;
  Guard([&] {
    TPropertyAttributes attrs = e->GetAttributes();
    // Without paValueList the answer is an empty list with LastError clear.
    if (!attrs.Contains(paValueList)) return;
    e->GetValues([&](const std::string& s) { values.push_back(s); });
    // stable_sort keeps entries that CompareText finds equal in the editor's order.
    if (attrs.Contains(paSortList))
      std::stable_sort(values.begin(), values.end(),
                       [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  });
  return values;
}

bool TInspector::PickValue(const std::string& Path, const std::string& Value) {
  std::vector<std::string> values = Values(Path);
  // Editor and Guard clear FLastError, so a non-empty message here means Values failed. An editor
  // with no value list offers nothing, so any pick fails.
  if (!FLastError.empty()) return false;
  // The match is exact and case-sensitive, even when the list was sorted with case folded.
  if (std::none_of(values.begin(), values.end(), [&](const std::string& v) { return v == Value; })) {
    FLastError = LoadResString(rtlconsts::SInvalidPropertyValue);
    return false;
  }
  return SetValue(Path, Value);
}

bool TInspector::Edit(const std::string& Path) {
  TPropertyEditor* e = Editor(Path);
  return e && Guard([&] { e->Edit(); });
}

void TInspector::GetComponentNames(const TClassInfo* Class, const TGetStrProc& Proc) const {
  if (!FRoot) return;
  if (Class->IsInstance(FRoot) && !FRoot->Name().empty()) Proc(FRoot->Name());
  Walk(FRoot, [&](TComponent* c) {
    // Names are the root-relative paths GetComponentName gives, not a component's bare Name.
    std::string name = GetComponentName(c);
    if (Class->IsInstance(c) && !name.empty()) Proc(name);
  });
}

TComponent* TInspector::GetComponent(const std::string& Name) const { return FindNestedComponent(FRoot, Name); }

std::string TInspector::GetComponentName(TComponent* Component) const { return GetComponentPath(FRoot, Component); }

}  // namespace vcl
