// The module's registry roots redirected to a test key of the current user, through the
// module's imports: what an export writes to the machine or the user root lands there.
#pragma once

#include <windows.h>

#include <shlwapi.h>

#include <string>

#include "tests/win/debug_capture.h"

// The module's two registry roots answered with keys under a test key of the current user:
// the product keys, the Windows key and whatever DeleteStartkey names all lie there.
class RedirectedRegistry {
 public:
  RedirectedRegistry(HMODULE module, const std::wstring& testKey)
      : testKey_(testKey),
        open_(module, "advapi32.dll", "RegOpenKeyExW", reinterpret_cast<void*>(&Open)),
        delete_(module, "advapi32.dll", "RegDeleteKeyW", reinterpret_cast<void*>(&Delete)),
        create_(module, "advapi32.dll", "RegCreateKeyExW", reinterpret_cast<void*>(&Create)) {
    ::RegCreateKeyExW(HKEY_CURRENT_USER, (testKey + L"\\machine").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &machine_, nullptr);
    ::RegCreateKeyExW(HKEY_CURRENT_USER, (testKey + L"\\user").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &user_,
                      nullptr);
  }
  ~RedirectedRegistry() {
    if (machine_ != nullptr) ::RegCloseKey(machine_);
    if (user_ != nullptr) ::RegCloseKey(user_);
    machine_ = user_ = nullptr;
    ::SHDeleteKeyW(HKEY_CURRENT_USER, testKey_.c_str());
  }
  bool Ready() const {
    return open_.Hooked() && delete_.Hooked() && create_.Hooked() && machine_ != nullptr && user_ != nullptr;
  }

  // Whether the redirected machine root holds the product's "UninstallTime", an 8-byte time.
  bool HoldsUninstallTime() const {
    FILETIME time = {};
    DWORD size = sizeof time;
    DWORD type = REG_NONE;
    return ::RegGetValueW(machine_, L"Software\\Morvane\\Vantrime", L"UninstallTime", RRF_RT_REG_BINARY, &type, &time,
                          &size) == ERROR_SUCCESS &&
           size == sizeof time;
  }

  // The product key with two version subkeys under both roots, as an installed product has.
  void MakeProductKeys() const {
    for (HKEY root : {machine_, user_}) {
      for (const wchar_t* version : {L"\\1.0.0.5", L"\\2.0.0.1"}) {
        HKEY key = nullptr;
        if (::RegCreateKeyExW(root, (std::wstring(L"Software\\Morvane\\Vantrime") + version).c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS) {
          ::RegCloseKey(key);
        }
      }
    }
  }

 private:
  // Until its test key is made a root is itself: a program that carries the module's sources
  // makes the test keys through the hooked imports.
  static HKEY Map(HKEY root) {
    if (root == HKEY_LOCAL_MACHINE && machine_ != nullptr) return machine_;
    if (root == HKEY_CURRENT_USER && user_ != nullptr) return user_;
    return root;
  }
  // The system's own functions, not the import slots: in a program that carries the module's
  // sources the slots are the hooks themselves.
  template <typename Function>
  static Function System(const char* name) {
    return reinterpret_cast<Function>(::GetProcAddress(::GetModuleHandleW(L"advapi32.dll"), name));
  }
  static LSTATUS WINAPI Open(HKEY root, LPCWSTR path, DWORD options, REGSAM access, PHKEY key) {
    static const auto open = System<decltype(&::RegOpenKeyExW)>("RegOpenKeyExW");
    return open(Map(root), path, options, access, key);
  }
  static LSTATUS WINAPI Delete(HKEY root, LPCWSTR path) {
    static const auto remove = System<decltype(&::RegDeleteKeyW)>("RegDeleteKeyW");
    return remove(Map(root), path);
  }
  static LSTATUS WINAPI Create(HKEY root, LPCWSTR path, DWORD reserved, LPWSTR className, DWORD options,
                               REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY key, LPDWORD disposition) {
    static const auto create = System<decltype(&::RegCreateKeyExW)>("RegCreateKeyExW");
    return create(Map(root), path, reserved, className, options, access, security, key, disposition);
  }

  static inline HKEY machine_ = nullptr;
  static inline HKEY user_ = nullptr;
  std::wstring testKey_;
  ImportHook open_;
  ImportHook delete_;
  ImportHook create_;
};
