// An object inspector for tests: select objects of a form, list their published properties
// with the editor that applies, read and set values, pick from value lists and run editors'
// dialogs. Exceptions raised by an editor are reported as the inspector reports them: the
// operation answers false and LastError holds the message.
//
// Properties are named by path: "Caption", or "Font.Size" for a property of a sub-object;
// the editor of a sub-object's property edits the sub-objects (GetComponent(0) is the first
// selected object's Font).
#pragma once

#include <string>
#include <vector>

#include <tembrel/platform/ide/DesignIntf.h>
#include <tembrel/platform/rtl/Lifetime.h>

namespace vcl {

class TInspector : public TObject {
public:
  // Root: the form being designed (component names and event handlers come from it).
  virtual void Create(TComponent* Root);
  void Destroy() noexcept override;

  TComponent* Root() const { return FRoot; }
  void Select(const std::vector<TPersistent*>& Selection);
  // The selected objects that still live; an object freed while selected drops out.
  std::vector<TPersistent*> Selection();

  struct TRow {
    std::string Name;
    std::string Editor;
    std::string Value;
    TPropertyAttributes Attributes;
  };
  // The published properties the selection shares, in order (for several objects only those
  // whose editor allows a multiple selection); Path lists a sub-object's properties.
  std::vector<TRow> Rows(const std::string& Path = "");

  // The editor of a listed property, owned by the inspector until the next selection;
  // nullptr (and LastError) when the path names no listed property.
  TPropertyEditor* Editor(const std::string& Path);
  // The value shown: empty when the objects' values differ; a secret's text as "********".
  std::string Value(const std::string& Path);
  bool SetValue(const std::string& Path, const std::string& Value);
  // The value list, sorted (ASCII case folded) when the editor asks for it.
  std::vector<std::string> Values(const std::string& Path);
  // Picks one of the value list's values (false when it is not offered).
  bool PickValue(const std::string& Path, const std::string& Value);
  bool Edit(const std::string& Path);
  const std::string& LastError() const { return FLastError; }

  // Services for editors.
  void Modified() { ++FModifiedCount; }
  int ModifiedCount() const { return FModifiedCount; }
  // Names of the root's components (and those they own) that are of Class, and the root's.
  void GetComponentNames(const TClassInfo* Class, const TGetStrProc& Proc) const;
  TComponent* GetComponent(const std::string& Name) const;
  std::string GetComponentName(TComponent* Component) const;

private:
  bool Resolve(const std::string& Path, std::vector<TPersistent*>& Objects, const TPropInfo*& Prop);
  TPropertyEditor* MakeEditor(const std::vector<TPersistent*>& Objects, const TPropInfo* Prop);
  void FreeEditors();
  template <class F> bool Guard(F Action);

  TComponent* FRoot = nullptr;
  std::vector<TWeakRef<TPersistent>> FSelection;
  std::vector<TPropertyEditor*> FEditors;
  std::string FLastError;
  int FModifiedCount = 0;
};

}  // namespace vcl
