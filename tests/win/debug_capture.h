// Captures the module's debugger output lines by pointing its import of OutputDebugStringW
// at a recorder for the life of the object. Only calls made by the module are seen. The import
// slot helpers serve tests that watch other calls of the module the same way.
#pragma once

#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

// The import address table slot through which `module` calls `dll`!`function`, or null.
void** FindImportSlot(HMODULE module, const char* dll, const char* function);
// Rewrites an import slot, so the module's next calls through it reach `value`.
void WriteSlot(void** slot, void* value);

// Points the module's import of one kernel32 function at a replacement for the life of the object.
class ImportRedirect {
 public:
  ImportRedirect(HMODULE module, const char* function, void* replacement)
      : slot_(FindImportSlot(module, "kernel32.dll", function)) {
    if (slot_ == nullptr) return;
    original_ = *slot_;
    WriteSlot(slot_, replacement);
  }
  ~ImportRedirect() {
    if (slot_ != nullptr) WriteSlot(slot_, original_);
  }
  ImportRedirect(const ImportRedirect&) = delete;
  ImportRedirect& operator=(const ImportRedirect&) = delete;
  bool Hooked() const { return slot_ != nullptr; }
  // The function the import reached before.
  void* Original() const { return original_; }

 private:
  void** slot_;
  void* original_ = nullptr;
};

// Points the module's import of the shell's special-folder lookup at one that always fails, for
// the object's life: what the module does when Windows names no folder.
class FailingFolderLookup {
 public:
  explicit FailingFolderLookup(HMODULE module)
      : slot_(FindImportSlot(module, "shell32.dll", "SHGetSpecialFolderPathW")) {
    if (slot_ != nullptr) {
      original_ = *slot_;
      WriteSlot(slot_, reinterpret_cast<void*>(&Fail));
    }
  }
  ~FailingFolderLookup() {
    if (slot_ != nullptr) WriteSlot(slot_, original_);
  }
  FailingFolderLookup(const FailingFolderLookup&) = delete;
  FailingFolderLookup& operator=(const FailingFolderLookup&) = delete;
  bool Hooked() const { return slot_ != nullptr; }

 private:
  static BOOL WINAPI Fail(HWND, LPWSTR, int, BOOL) { return FALSE; }
  void** slot_ = nullptr;
  void* original_ = nullptr;
};

class DebugOutputCapture {
 public:
  explicit DebugOutputCapture(HMODULE module);
  ~DebugOutputCapture();
  DebugOutputCapture(const DebugOutputCapture&) = delete;
  DebugOutputCapture& operator=(const DebugOutputCapture&) = delete;

  bool Hooked() const { return slot_ != nullptr; }
  std::vector<std::wstring> Lines() const;
  void Clear();

 private:
  static void WINAPI Record(LPCWSTR text);
  void** slot_ = nullptr;
  void* original_ = nullptr;
};
