// Registry upkeep around the product key and the reboot check.
//  - CleanOldVersion: delete the user's old version subkeys, sparing two
//  - UninstallServer: whether the machine-wide product key holds more than one subkey
//  - DeleteStartkey: delete one machine-wide key, retrying
//  - NeedReboot: whether Windows has not shut down since the recorded uninstallation
//  - GetServiceUninstall: the service uninstaller's path
//  - RecordUninstallTime: the moment an uninstallation finished, for NeedReboot
#include <windows.h>

#include <shlobj.h>
#include <shlwapi.h>

#include <cwchar>

#include "plugin/frame.h"
#include "services/product_key.h"

namespace {

constexpr std::size_t kArgumentCapacity = 260;
// Room for a registry key name (254 characters) and its NUL.
constexpr DWORD kSubkeyNameCapacity = 255;
constexpr int kDeleteAttempts = 300;
constexpr std::size_t kServicePathCapacity = 1024;

constexpr wchar_t kKeyError[] = L"hKey Error";
constexpr wchar_t kWindowsControlKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Windows";
constexpr wchar_t kShutdownTimeValueName[] = L"ShutdownTime";
constexpr const wchar_t* kServiceUninstallerParts[] = {L"vantrime", L"vantrimeService", L"Uninstall.exe"};

class RegistryKey {
 public:
  RegistryKey(HKEY root, const wchar_t* path, REGSAM access) {
    if (::RegOpenKeyExW(root, path, 0, access, &key_) != ERROR_SUCCESS) key_ = nullptr;
  }
  // Creates the key (and the keys above it) when it cannot be opened.
  static RegistryKey OpenOrCreate(HKEY root, const wchar_t* path, REGSAM openAccess, REGSAM createAccess) {
    RegistryKey key(root, path, openAccess);
    if (!key.IsOpen() && ::RegCreateKeyExW(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, createAccess,
                                           nullptr, &key.key_, nullptr) != ERROR_SUCCESS) {
      key.key_ = nullptr;
    }
    return key;
  }
  ~RegistryKey() {
    if (key_ != nullptr) ::RegCloseKey(key_);
  }
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  RegistryKey(RegistryKey&& other) noexcept : key_(other.key_) { other.key_ = nullptr; }

  bool IsOpen() const { return key_ != nullptr; }
  HKEY Handle() const { return key_; }

  DWORD SubkeyCount() const {
    DWORD count = 0;
    ::RegQueryInfoKeyW(key_, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr);
    return count;
  }

  // True only when the value exists and fits `time` (8 bytes); the type is not looked at.
  bool ReadTime(const wchar_t* valueName, FILETIME* time) const {
    DWORD size = sizeof(*time);
    return ::RegQueryValueExW(key_, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(time), &size) ==
           ERROR_SUCCESS;
  }

 private:
  HKEY key_ = nullptr;
};

// The product key opened for upkeep; a key that cannot be opened is said on the debug output.
bool OpenedForUpkeep(const RegistryKey& product) {
  if (!product.IsOpen()) ::OutputDebugStringW(kKeyError);
  return product.IsOpen();
}

}  // namespace

PLUGIN_EXPORT(CleanOldVersion) {
  wchar_t spared1[kArgumentCapacity] = {};
  wchar_t spared2[kArgumentCapacity] = {};
  PopStringInto(spared1);
  PopStringInto(spared2);
  RegistryKey product(HKEY_CURRENT_USER, kProductKeyName, KEY_ALL_ACCESS);
  if (!OpenedForUpkeep(product)) return;
  const DWORD count = product.SubkeyCount();
  // A deleted subkey's place is taken by the next one, so the index moves only past a kept one.
  DWORD index = 0;
  for (DWORD visited = 0; visited < count; ++visited) {
    wchar_t name[kSubkeyNameCapacity] = {};
    DWORD nameLength = kSubkeyNameCapacity;
    const bool read = ::RegEnumKeyExW(product.Handle(), index, name, &nameLength, nullptr, nullptr,
                                      nullptr, nullptr) == ERROR_SUCCESS;
    bool deleted = false;
    if (read) {
      ::OutputDebugStringW(name);
      if (std::wcscmp(name, spared1) != 0 && std::wcscmp(name, spared2) != 0) {
        deleted = ::RegDeleteKeyW(product.Handle(), name) == ERROR_SUCCESS;
      }
    }
    if (!deleted) ++index;
  }
}

PLUGIN_EXPORT(UninstallServer) {
  wchar_t unused[kArgumentCapacity] = {};
  PopStringInto(unused);
  PopStringInto(unused);
  RegistryKey product(HKEY_LOCAL_MACHINE, kProductKeyName, KEY_ALL_ACCESS);
  if (!OpenedForUpkeep(product)) return;
  pushstring(product.SubkeyCount() > 1 ? L"1" : L"0");
}

PLUGIN_EXPORT(DeleteStartkey) {
  // One character more than the argument's room shows a path that would have been cut: a cut
  // path names another key, which must not be deleted in its place.
  wchar_t path[kArgumentCapacity + 1] = {};
  PopStringInto(path);
  const std::size_t length = std::wcslen(path);
  // An empty path would name the hive's root itself.
  if (length == 0 || length >= kArgumentCapacity) return;
  for (int attempt = 0; attempt < kDeleteAttempts; ++attempt) {
    if (::RegDeleteKeyW(HKEY_LOCAL_MACHINE, path) == ERROR_SUCCESS) break;
  }
}

PLUGIN_EXPORT(NeedReboot) {
  FILETIME uninstallTime = {};
  FILETIME shutdownTime = {};
  bool uninstallRecorded = false;
  {
    RegistryKey product(HKEY_LOCAL_MACHINE, kProductKeyName, KEY_QUERY_VALUE | kUninstallTimeView);
    if (product.IsOpen()) uninstallRecorded = product.ReadTime(kUninstallTimeValueName, &uninstallTime);
  }
  {
    RegistryKey windows(HKEY_LOCAL_MACHINE, kWindowsControlKey, KEY_QUERY_VALUE);
    if (windows.IsOpen() && !windows.ReadTime(kShutdownTimeValueName, &shutdownTime)) shutdownTime = {};
  }
  pushstring(uninstallRecorded && ::CompareFileTime(&shutdownTime, &uninstallTime) < 0 ? L"1" : L"0");
}

PLUGIN_EXPORT(GetServiceUninstall) {
  wchar_t unused[kArgumentCapacity] = {};
  PopStringInto(unused);
  wchar_t path[kServicePathCapacity] = {};
  ::SHGetSpecialFolderPathW(nullptr, path, CSIDL_COMMON_APPDATA, TRUE);
  for (const wchar_t* part : kServiceUninstallerParts) ::PathAppendW(path, part);
  pushstring(path);
}

bool RecordUninstallTime() {
  SYSTEMTIME now = {};
  ::GetSystemTime(&now);
  FILETIME time = {};
  if (!::SystemTimeToFileTime(&now, &time)) return false;
  RegistryKey product = RegistryKey::OpenOrCreate(HKEY_LOCAL_MACHINE, kProductKeyName,
                                                  KEY_SET_VALUE | kUninstallTimeView,
                                                  KEY_SET_VALUE | KEY_QUERY_VALUE | kUninstallTimeView);
  return product.IsOpen() &&
         ::RegSetValueExW(product.Handle(), kUninstallTimeValueName, 0, kUninstallTimeValueType,
                          reinterpret_cast<const BYTE*>(&time), kUninstallTimeValueSize) == ERROR_SUCCESS;
}
