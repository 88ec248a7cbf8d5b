// The design-time interface a package registers with: the component palette, property
// editors and the Register entry point of a package.
//
// A package's Register procedure, run when the IDE loads the package:
//
//   void Register() {
//     RegisterComponents("Samples", {ClassInfo<TClock>(), ClassInfo<TCalendar>()});
//     RegisterPropertyEditor(TypeInfo<std::string>(), ClassInfo<TClock>(), "TimeZone",
//                            TPropertyEditorClass::Of<TTimeZoneProperty>());
//   }
//   VCL_PACKAGE_REGISTER(Register)
//
// The IDE picks the editor of a property as the class library's does: among the editors
// registered for the property's type (or, for an object property, a base class of it) whose
// component class is empty or a base of the edited object's class and whose property name is
// empty or the property's, it prefers a component class to none, a property name to none, an
// exact type to a base class, the more derived type and the more derived component class, and
// among equals the one registered last. The standard editors of TPersistent and TComponent
// properties count as registered first; other kinds fall back to the standard editor of the kind.
#pragma once

#include <string>
#include <vector>

#include <tembrel/platform/classes/TypInfo.h>

namespace vcl {

class TInspector;
class TBitmap;

enum TPropertyAttribute {
  paValueList,
  paSubProperties,
  paDialog,
  paMultiSelect,
  paAutoUpdate,
  paSortList,
  paReadOnly,
  paRevertable
};
using TPropertyAttributes = TSet<TPropertyAttribute, 16>;

// Edits one property of the selected objects. Made and freed by the inspector for each use.
class TPropertyEditor : public TObject {
public:
  virtual void Create() {}

  // The edited objects (every selected one; index 0 is the first selected).
  TPersistent* GetComponent(int Index) const;
  int PropCount() const { return static_cast<int>(FInstances.size()); }
  const TPropInfo* GetPropInfo() const { return FProp; }
  std::string GetName() const { return FProp->Name; }
  TInspector* Designer() const { return FDesigner; }

  virtual TPropertyAttributes GetAttributes();
  // The value as text, of the first object.
  virtual std::string GetValue();
  // Sets the value of every object from text.
  virtual void SetValue(const std::string& Value);
  // Offers the values of the value list.
  virtual void GetValues(const TGetStrProc& /*Proc*/) {}
  // Runs the editor's dialog.
  virtual void Edit() {}
  // True when every object has the first one's value.
  virtual bool AllEqual();

  // Typed access to the first object's value and to every object's.
  std::string GetStrValue() const;
  void SetStrValue(const std::string& Value);
  int64_t GetOrdValue() const;
  void SetOrdValue(int64_t Value);
  double GetFloatValue() const;
  void SetFloatValue(double Value);
  // Tells the designer that the edited objects changed.
  void Modified();

private:
  friend class TInspector;
  TInspector* FDesigner = nullptr;
  std::vector<TPersistent*> FInstances;
  const TPropInfo* FProp = nullptr;
};

using TPropertyEditorClass = TClassOf<TPropertyEditor>;

// The standard editors of the property kinds.
class TStringProperty : public TPropertyEditor {
public:
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void SetValue(const std::string& Value) override;
};

class TIntegerProperty : public TPropertyEditor {
public:
  std::string GetValue() override;
  void SetValue(const std::string& Value) override;
};

class TColorProperty : public TIntegerProperty {
public:
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void SetValue(const std::string& Value) override;
  void GetValues(const TGetStrProc& Proc) override;
};

// Enumerations and Booleans.
class TEnumProperty : public TPropertyEditor {
public:
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void SetValue(const std::string& Value) override;
  void GetValues(const TGetStrProc& Proc) override;
};

class TSetProperty : public TPropertyEditor {
public:
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void SetValue(const std::string& Value) override;
};

class TFloatProperty : public TPropertyEditor {
public:
  std::string GetValue() override;
  void SetValue(const std::string& Value) override;
};

// Sub-objects and collections: shown as "(TClass)", edited through their own properties.
class TClassProperty : public TPropertyEditor {
public:
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
};

// Component references: the names of the form's components of the property's class.
class TComponentProperty : public TPropertyEditor {
public:
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void SetValue(const std::string& Value) override;
  void GetValues(const TGetStrProc& Proc) override;
};

// Events: the form's published methods of the event's signature.
class TMethodProperty : public TPropertyEditor {
public:
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void SetValue(const std::string& Value) override;
  void GetValues(const TGetStrProc& Proc) override;
};

// Puts Classes on the palette page Page, in the order given.
void RegisterComponents(const std::string& Page, const std::vector<TClassInfo*>& Classes);
// Registers EditorClass for the properties of type PropertyType of ComponentClass (nullptr:
// any class) named PropertyName (empty: any name).
void RegisterPropertyEditor(const TTypeInfo* PropertyType, TClassInfo* ComponentClass, const std::string& PropertyName,
                            TPropertyEditorClass EditorClass);

// The palette: pages in the order first registered, and each page's classes in order.
std::vector<std::string> PalettePages();
std::vector<TClassInfo*> PaletteClasses(const std::string& Page);
// The editor class the IDE takes for Prop of Instance.
TPropertyEditorClass GetEditorClass(const TPropInfo* Prop, TPersistent* Instance);
// The resource name of a class's palette bitmap of Size pixels: the class name in capitals,
// with the size appended for 16 and 32 ("TCLOCK16") and alone for 24 ("TCLOCK").
std::string PaletteBitmapName(const std::string& ClassName, int Size);
// Loads into Bitmap the palette bitmap of Size pixels (16, 24 or 32) of a class on the palette,
// from the bitmap resources of the module of the package that put it there (a library's module
// is its file name without "lib" and extension). False, with Bitmap untouched, when the class is
// not on the palette, the size is another or the module has no such bitmap.
bool LoadPaletteBitmap(const std::string& ClassName, int Size, TBitmap* Bitmap);
// Name of an editor class (for listings).
std::string EditorClassName(TPropertyEditorClass EditorClass);

// A package's Register procedure. A package library exports it with VCL_PACKAGE_REGISTER.
using TRegisterProc = void (*)();
#define VCL_PACKAGE_REGISTER(Proc) \
  extern "C" __attribute__((visibility("default"))) void vclRegisterPackage() { Proc(); }

// Runs a package's Register; what it registers belongs to the package Name. When Register
// raises, its registrations are dropped and the exception goes on. A package loads once.
void LoadDesignPackage(const std::string& Name, TRegisterProc Register);
// Opens a package library and runs its exported Register (EPackageError when it has none).
void LoadDesignPackageLibrary(const std::string& FileName);
// Drops everything the package registered.
void UnloadDesignPackage(const std::string& Name);
std::vector<std::string> LoadedDesignPackages();

VCL_EXCEPTION(EPackageError, Exception);

}  // namespace vcl
