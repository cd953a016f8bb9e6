// Owners of the system's small handles, each released exactly once, on every path out:
//  - OwnedHandle: a kernel object (file, snapshot, process, thread, token, event, mutex)
//  - FindSearch: one FindFirstFileW search
//  - LoadedModule: a loaded module, and its exports found by name
// Header-only; the window kit, the setup services and the tests share them.
#pragma once

#include <windows.h>

namespace common {

class OwnedHandle {
 public:
  // The system answers "no handle" with null (OpenProcess, CreateEventW) or with
  // INVALID_HANDLE_VALUE (CreateFileW, CreateToolhelp32Snapshot): both are held as none.
  explicit OwnedHandle(HANDLE handle = nullptr) : handle_(Normal(handle)) {}
  ~OwnedHandle() { Reset(); }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;

  // Closes the handle held and holds `handle` instead.
  void Reset(HANDLE handle = nullptr) {
    if (handle_ != nullptr) ::CloseHandle(handle_);
    handle_ = Normal(handle);
  }

  bool IsOpen() const { return handle_ != nullptr; }
  HANDLE Get() const { return handle_; }

 private:
  static HANDLE Normal(HANDLE handle) { return handle == INVALID_HANDLE_VALUE ? nullptr : handle; }

  HANDLE handle_;
};

class FindSearch {
 public:
  FindSearch(const wchar_t* pattern, WIN32_FIND_DATAW* entry)
      : handle_(::FindFirstFileW(pattern, entry)) {}
  ~FindSearch() {
    if (handle_ != INVALID_HANDLE_VALUE) ::FindClose(handle_);
  }
  FindSearch(const FindSearch&) = delete;
  FindSearch& operator=(const FindSearch&) = delete;

  // False when nothing matched (or the folder is not there): `entry` holds nothing then.
  bool Started() const { return handle_ != INVALID_HANDLE_VALUE; }
  bool Next(WIN32_FIND_DATAW* entry) { return ::FindNextFileW(handle_, entry) != FALSE; }

 private:
  HANDLE handle_;
};

class LoadedModule {
 public:
  explicit LoadedModule(HMODULE module) : module_(module) {}
  ~LoadedModule() {
    if (module_ != nullptr) ::FreeLibrary(module_);
  }
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  bool IsLoaded() const { return module_ != nullptr; }
  HMODULE Get() const { return module_; }

  // Null when the module or the export is not there. Through void(*)(): the one cast between
  // function types that compilers accept silently.
  template <typename Function>
  Function Find(const char* name) const {
    if (module_ == nullptr) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(module_, name)));
  }

 private:
  HMODULE module_;
};

}  // namespace common
