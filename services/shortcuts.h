// Shortcut making shared by the Start-menu and desktop exports.
//  - ComposedPath: a path built part by part that is never cut
//  - the product's link and folder names, the debug marker line
//  - CreateShellLink
//  - ComposeStartMenuLink / MakeStartMenuFolders
#pragma once

#include <windows.h>

#include <cstddef>

#include "plugin/host.h"

// Folder, target and link paths are composed in buffers of this size; the shell's append
// itself stops at MAX_PATH, and a longer result is refused rather than cut.
constexpr std::size_t kShortcutPathCapacity = 1024;
// The working folder lives in a buffer of this size.
constexpr std::size_t kWorkingFolderCapacity = 260;

inline constexpr wchar_t kStartMenuOuterFolder[] = L"Vantri输入法软件";
inline constexpr wchar_t kStartMenuInnerFolder[] = L"Vantri输入法";
inline constexpr wchar_t kUninstallLinkName[] = L"卸载Vantri输入法.lnk";
inline constexpr wchar_t kUninstallerName[] = L"Uninstall.exe";
inline constexpr wchar_t kDebugMarkerLine[] = L"********************************************";
static_assert(sizeof(kDebugMarkerLine) / sizeof(wchar_t) == 44 + 1);

// A path composed with the shell's append rule (one backslash between parts). Once a step
// fails (no special folder, or a result that might not fit) every later step fails too, and
// the caller acts on nothing.
class ComposedPath {
 public:
  // Starts at a special folder (CSIDL), created when missing.
  static ComposedPath AtSpecialFolder(int csidl);
  // Starts at a text that must fit the buffer whole.
  static ComposedPath At(const wchar_t* text);

  ComposedPath& Append(const wchar_t* part);
  bool Fits() const { return fits_; }
  const wchar_t* Text() const { return text_; }

 private:
  wchar_t text_[kShortcutPathCapacity] = {};
  bool fits_ = false;
};

// Writes the shortcut file `linkPath` for `targetPath` through the shell's link object, on a
// COM apartment of its own for the calling thread; writes nothing when COM cannot start.
void CreateShellLink(const wchar_t* linkPath, const wchar_t* targetPath);

// The Start-menu folders and the uninstall link path in them, composed and checked together
// before anything is created.
struct StartMenuLinkPaths {
  ComposedPath outer;
  ComposedPath inner;
  ComposedPath link;
  bool Fit() const { return outer.Fits() && inner.Fits() && link.Fits(); }
};
StartMenuLinkPaths ComposeStartMenuLink();
// Creates the outer and inner folder; existing ones are fine.
void MakeStartMenuFolders(const StartMenuLinkPaths& paths);

// The uninstall link from the install window's path and release folder; called by the script's
// install functions on the window's worker. Makes nothing without an open install window.
PLUGIN_EXPORT(CreateStartMenuLink);
