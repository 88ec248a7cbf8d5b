// TRegistry over the registry files of a Wine prefix: system.reg holds HKEY_LOCAL_MACHINE,
// user.reg HKEY_CURRENT_USER, in Wine's own text format.
//
// A hive file is read when a key is opened and written back (whole, through a temporary file)
// after each change (writing a value as it is stored is no change), so the prefix stays
// readable by Wine. Lines of keys and values that were not changed are written back as they
// were read, so a file round-trips byte for byte. Key and value names are found ignoring ASCII case and keep the case they were created with. On a
// 64-bit prefix HKEY_LOCAL_MACHINE\Software is seen through Wow6432Node, as a 32-bit program
// sees it, unless KEY_WOW64_64KEY is asked for.
#pragma once

#include <memory>
#include <string>

#include <tembrel/platform/rtl/Lists.h>
#include <tembrel/platform/rtl/SysUtils.h>
#include <tembrel/platform/windows/Windows.h>

namespace vcl {

VCL_EXCEPTION(ERegistryException, Exception);

namespace regconsts {
extern const TResourceString SRegCreateFailed;   // "Failed to create key %s"
extern const TResourceString SRegGetDataFailed;  // "Failed to get data for '%s'"
extern const TResourceString SRegSetDataFailed;  // "Failed to set data for '%s'"
extern const TResourceString SInvalidRegType;    // "Invalid data type for '%s'"
extern const TResourceString SRegFileError;      // "Registry file %s is not valid: %s"
}  // namespace regconsts

using HKEY = uintptr_t;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002;
constexpr HKEY HKEY_USERS = 0x80000003;

using REGSAM = DWORD;
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
constexpr REGSAM KEY_READ = 0x00020019;
constexpr REGSAM KEY_WRITE = 0x00020006;
constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;

// Registry value types as Windows numbers them.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

class THiveFile;

class TRegistry : public TObject {
public:
  TRegistry();
  ~TRegistry() override;
  void Create();                  // KEY_ALL_ACCESS
  void Create(REGSAM AAccess);
  void Destroy() noexcept override;

  HKEY RootKey() const { return FRootKey; }
  void SetRootKey(HKEY Value);
  REGSAM Access() const { return FAccess; }
  void SetAccess(REGSAM Value) { FAccess = Value; }
  // The open key's path below the root, empty when none is open.
  const std::string& CurrentPath() const { return FCurrentPath; }
  bool HasCurrentKey() const { return FHive != nullptr; }

  // Opens Key (relative to the open key unless it starts with '\'); creates it and the keys
  // above it when CanCreate. False when it does not exist and may not be created.
  bool OpenKey(const std::string& Key, bool CanCreate);
  bool OpenKeyReadOnly(const std::string& Key);
  void CloseKey();

  bool ValueExists(const std::string& Name) const;
  TRegDataType GetDataType(const std::string& Name) const;
  // The text of a string or expandable-string value (not expanded); empty when the value
  // does not exist; ERegistryException for any other type.
  std::string ReadString(const std::string& Name) const;
  void WriteString(const std::string& Name, const std::string& Value);
  void WriteExpandString(const std::string& Name, const std::string& Value);
  void GetValueNames(TStringList* Strings) const;
  bool DeleteValue(const std::string& Name);

private:
  void CheckOpen(const std::string& Name) const;
  void WriteText(const std::string& Name, const std::string& Value, DWORD Type);
  std::string HiveFileName() const;
  std::string ViewPath(const std::string& Path, const THiveFile& Hive) const;

  HKEY FRootKey = HKEY_CURRENT_USER;
  REGSAM FAccess = KEY_ALL_ACCESS;
  std::string FCurrentPath;  // as asked for
  std::string FKeyPath;      // in the hive (after the 32-bit view)
  std::unique_ptr<THiveFile> FHive;
};

}  // namespace vcl
