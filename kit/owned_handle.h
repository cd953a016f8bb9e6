// OwnedHandle: one kernel object handle (file, event, thread), closed exactly once.
#pragma once

#include <windows.h>

namespace kit {

class OwnedHandle {
 public:
  // Both failure values of the system's calls (null and INVALID_HANDLE_VALUE) hold nothing.
  explicit OwnedHandle(HANDLE handle = nullptr)
      : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  ~OwnedHandle() { Reset(); }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;

  // Closes the handle held and holds `handle` instead.
  void Reset(HANDLE handle = nullptr) {
    if (handle_ != nullptr) ::CloseHandle(handle_);
    handle_ = handle == INVALID_HANDLE_VALUE ? nullptr : handle;
  }

  bool IsOpen() const { return handle_ != nullptr; }
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace kit
