// The IME file and its two libraries in the native system folder:
//  - RedirectionOff: WOW64 file-system redirection off for one export, on one thread
//  - MoveFileToSystemx64, DeleteFileFromSystemx64: placing and removing with redirection off
//  - GetSytemDir, GetSytemX86Dir: the two system folder paths for the script
#include <windows.h>
#include <shlobj.h>

#include "common/handles.h"
#include "core/path_text.h"
#include "plugin/frame.h"
#include "services/file_helpers.h"

namespace {

constexpr std::size_t kSystemFolderCapacity = 260;
constexpr std::size_t kSourceFolderCapacity = 1024;
constexpr std::size_t kSourceFileCapacity = 1024;
constexpr std::size_t kSystemFileCapacity = 260;

constexpr wchar_t kImeFileName[] = L"vantrime.ime";
// In the order they are placed.
constexpr const wchar_t* kPlacedFileNames[] = {kImeFileName, L"libcurl.dll", L"DeRovuvuvidoVidiri.dll"};

// Redirection off for the life of the object and back on the same thread when it goes, on
// every path out of an export. The functions are looked up at run time so that the module
// also loads where the kernel lacks them; there it does nothing. The saved state lives in the
// object, so two threads never revert with each other's value.
class RedirectionOff {
 public:
  RedirectionOff() {
    using Disable = BOOL(WINAPI*)(PVOID*);
    if (auto disable = kernel_.Find<Disable>("Wow64DisableWow64FsRedirection")) {
      disable(&saved_);
    }
  }
  ~RedirectionOff() {
    using Revert = BOOL(WINAPI*)(PVOID);
    if (auto revert = kernel_.Find<Revert>("Wow64RevertWow64FsRedirection")) {
      revert(saved_);
    }
  }
  RedirectionOff(const RedirectionOff&) = delete;
  RedirectionOff& operator=(const RedirectionOff&) = delete;

 private:
  common::LoadedModule kernel_{::LoadLibraryW(L"Kernel32.dll")};
  PVOID saved_ = nullptr;  // the "redirection on" state, should switching off fail
};

// False when the shell gives no folder: composed on an empty folder, the file names would name
// files at the root of the current drive.
bool GetSystemFolder(wchar_t (&out)[kSystemFolderCapacity], int folderId) {
  return ::SHGetSpecialFolderPathW(nullptr, out, folderId, TRUE) != FALSE && out[0] != L'\0';
}

}  // namespace

PLUGIN_EXPORT(MoveFileToSystemx64) {
  wchar_t sourceFolder[kSourceFolderCapacity] = {};
  if (!PopPathInto(sourceFolder)) return;
  // The folder is asked for before redirection goes off: the shell may load libraries on the
  // way, and with redirection off it would look for them among the 64-bit ones.
  wchar_t systemFolder[kSystemFolderCapacity] = {};
  if (!GetSystemFolder(systemFolder, CSIDL_SYSTEM)) return;
  RedirectionOff redirectionOff;
  for (const wchar_t* name : kPlacedFileNames) {
    wchar_t target[kSystemFileCapacity] = {};
    wchar_t source[kSourceFileCapacity] = {};
    if (!core::ComposePath(target, kSystemFileCapacity, {systemFolder, L"\\", name}) ||
        !core::ComposePath(source, kSourceFileCapacity, {sourceFolder, L"\\", name})) {
      continue;
    }
    MoveAsideForReboot(target);
    ::CopyFileW(source, target, FALSE);
  }
}

PLUGIN_EXPORT(DeleteFileFromSystemx64) {
  wchar_t systemFolder[kSystemFolderCapacity] = {};
  if (!GetSystemFolder(systemFolder, CSIDL_SYSTEM)) return;
  RedirectionOff redirectionOff;
  wchar_t imePath[kSystemFileCapacity] = {};
  if (!core::ComposePath(imePath, kSystemFileCapacity, {systemFolder, L"\\", kImeFileName})) return;
  ::DeleteFileW(imePath);
  // Still there when it is in use: moved aside and deleted at restart.
  MoveAsideForReboot(imePath);
}

PLUGIN_EXPORT(GetSytemDir) {
  wchar_t folder[kSystemFolderCapacity] = {};
  if (!GetSystemFolder(folder, CSIDL_SYSTEM)) folder[0] = L'\0';
  pushstring(folder);
}

PLUGIN_EXPORT(GetSytemX86Dir) {
  wchar_t folder[kSystemFolderCapacity] = {};
  if (!GetSystemFolder(folder, CSIDL_SYSTEMX86)) folder[0] = L'\0';
  pushstring(folder);
}
