// Captures the module's debugger output lines by pointing its import of OutputDebugStringW
// at a recorder for the life of the object. Only calls made by the module are seen. The import
// slot helpers serve tests that watch other calls of the module the same way:
//  - FindImportSlot / WriteSlot, ImportHook
//  - FailingFolderLookup, RedirectedFolderLookup: the shell's special folders as a test wants
//  - DebugOutputCapture
#pragma once

#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

// The import address table slot through which `module` calls `dll`!`function`, or null.
void** FindImportSlot(HMODULE module, const char* dll, const char* function);
// Rewrites an import slot, so the module's next calls through it reach `value`.
void WriteSlot(void** slot, void* value);

// One import of the module pointed at `replacement` for the object's life.
class ImportHook {
 public:
  ImportHook(HMODULE module, const char* dll, const char* function, void* replacement)
      : slot_(FindImportSlot(module, dll, function)) {
    if (slot_ != nullptr) {
      original_ = *slot_;
      WriteSlot(slot_, replacement);
    }
  }
  ~ImportHook() {
    if (slot_ != nullptr) WriteSlot(slot_, original_);
  }
  ImportHook(const ImportHook&) = delete;
  ImportHook& operator=(const ImportHook&) = delete;
  bool Hooked() const { return slot_ != nullptr; }
  // The function the import reached before.
  void* Original() const { return original_; }

 private:
  void** slot_ = nullptr;
  void* original_ = nullptr;
};

// Points the module's import of the shell's special-folder lookup at one that always fails, for
// the object's life: what the module does when Windows names no folder.
class FailingFolderLookup {
 public:
  explicit FailingFolderLookup(HMODULE module)
      : hook_(module, "shell32.dll", "SHGetSpecialFolderPathW", reinterpret_cast<void*>(&Fail)) {}
  bool Hooked() const { return hook_.Hooked(); }

 private:
  static BOOL WINAPI Fail(HWND, LPWSTR, int, BOOL) { return FALSE; }
  ImportHook hook_;
};

// Answers the module's special-folder lookups with folders under `root` (one per CSIDL, made
// when the module asks for creation), so exports that act on the Start menu, the desktop or
// the system folder act in a test's own folder. One object at a time.
class RedirectedFolderLookup {
 public:
  RedirectedFolderLookup(HMODULE module, const std::wstring& root);
  ~RedirectedFolderLookup();
  RedirectedFolderLookup(const RedirectedFolderLookup&) = delete;
  RedirectedFolderLookup& operator=(const RedirectedFolderLookup&) = delete;
  bool Hooked() const { return hook_.Hooked(); }
  // The folder the module is given for `csidl`.
  static std::wstring FolderOf(int csidl);

 private:
  static BOOL WINAPI Lookup(HWND owner, LPWSTR out, int csidl, BOOL create);
  ImportHook hook_;
};

class DebugOutputCapture {
 public:
  explicit DebugOutputCapture(HMODULE module);
  ~DebugOutputCapture();
  DebugOutputCapture(const DebugOutputCapture&) = delete;
  DebugOutputCapture& operator=(const DebugOutputCapture&) = delete;

  bool Hooked() const { return hook_.Hooked(); }
  std::vector<std::wstring> Lines() const;
  void Clear();

 private:
  static void WINAPI Record(LPCWSTR text);
  ImportHook hook_;
};
