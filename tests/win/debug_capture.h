// Captures the module's debugger output lines by pointing its import of OutputDebugStringW
// at a recorder for the life of the object. Only calls made by the module are seen.
#pragma once

#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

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
