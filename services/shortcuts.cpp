// Shortcuts: the Start-menu uninstall link and the desktop settings link.
//  - ComposedPath
//  - CreateShellLink
//  - Start-menu folder composition
//  - exports: CreateStartMenuLink, SlientCreateStartMenuLink, SlientCreateDesktopLink,
//    DeleteStartMenuLink, DeleteDesktopLink, GetStartMenuPath
#include "services/shortcuts.h"

#include <objbase.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <cwchar>

#include "common/com_ref.h"
#include "core/link_paths.h"
#include "plugin/frame.h"
#include "services/shell_delete.h"
#include "ui/input_setting.h"
#include "ui/main_window_run.h"

namespace {

// The popped release folder name, NUL included.
constexpr std::size_t kReleaseFolderCapacity = 100;

inline constexpr wchar_t kDataFolder[] = L"vantrime";
inline constexpr wchar_t kBinFolder[] = L"bin";
inline constexpr wchar_t kSettingsProgramName[] = L"VantrimeSetting.exe";
inline constexpr wchar_t kSettingsLinkName[] = L"Vantri输入法设置程序.lnk";
inline constexpr wchar_t kSettingsCentreProgramName[] = L"RidAdarezoVevizi.exe";

// The install window's path is read through a buffer of the path capacity and used only when
// at most this many characters of it fit.
constexpr std::size_t kWindowPathLongest = kShortcutPathCapacity - 2;

// Pops the top text into `out` only when it fits whole; a longer text is still taken off the
// stack, so the script's later arguments stay where they were. An empty stack gives the empty
// text, which fits.
template <std::size_t N>
bool PopWholeInto(wchar_t (&out)[N]) {
  wchar_t probe[N + 1] = {};
  PopStringInto(probe);
  const std::size_t length = ::wcsnlen(probe, N + 1);
  std::wmemset(out, 0, N);
  if (length >= N) return false;
  std::wmemcpy(out, probe, length);
  return true;
}

void Debug(const wchar_t* text) { ::OutputDebugStringW(text); }

}  // namespace

// ---- ComposedPath ----

ComposedPath ComposedPath::AtSpecialFolder(int csidl) {
  ComposedPath path;
  path.fits_ = ::SHGetSpecialFolderPathW(nullptr, path.text_, csidl, TRUE) != FALSE &&
               path.text_[0] != L'\0';
  if (!path.fits_) path.text_[0] = L'\0';
  return path;
}

ComposedPath ComposedPath::At(const wchar_t* text) {
  ComposedPath path;
  const std::size_t length = text == nullptr ? 0 : ::wcsnlen(text, kShortcutPathCapacity);
  path.fits_ = length < kShortcutPathCapacity;
  if (path.fits_) std::wmemcpy(path.text_, text, length);
  return path;
}

ComposedPath& ComposedPath::Append(const wchar_t* part) {
  if (!fits_) return *this;
  // The append refuses a result past MAX_PATH; its buffer is then no path to act on.
  fits_ = ::PathAppendW(text_, part) != FALSE;
  if (!fits_) text_[0] = L'\0';
  return *this;
}

// ---- CreateShellLink ----

void CreateShellLink(const wchar_t* linkPath, const wchar_t* targetPath) {
  common::ComApartment com;
  if (!com.Ready()) return;
  common::ComRef<IShellLinkW> link;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(link.Receive())))) {
    return;
  }
  common::ComRef<IPersistFile> file;
  if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.Receive())))) return;

  wchar_t workingFolder[kWorkingFolderCapacity] = {};
  const std::wstring_view folder = core::WorkingFolderOf(targetPath);
  // The target fits the shell's limit, so its folder part always fits here.
  if (folder.size() < kWorkingFolderCapacity) {
    std::wmemcpy(workingFolder, folder.data(), folder.size());
  }
  link->SetPath(targetPath);
  link->SetWorkingDirectory(workingFolder);
  link->SetIconLocation(nullptr, 0);
  file->Save(linkPath, FALSE);
}

// ---- Start-menu folders ----

StartMenuLinkPaths ComposeStartMenuLink() {
  StartMenuLinkPaths paths{ComposedPath::AtSpecialFolder(CSIDL_COMMON_PROGRAMS), {}, {}};
  paths.outer.Append(kStartMenuOuterFolder);
  paths.inner = paths.outer;
  paths.inner.Append(kStartMenuInnerFolder);
  paths.link = paths.inner;
  paths.link.Append(kUninstallLinkName);
  return paths;
}

void MakeStartMenuFolders(const StartMenuLinkPaths& paths) {
  ::CreateDirectoryW(paths.outer.Text(), nullptr);
  ::CreateDirectoryW(paths.inner.Text(), nullptr);
}

// ---- exports ----

// The settings program's path in a release's folder of the shared data folder.
ComposedPath SettingsProgramPath(const wchar_t* releaseFolder, const wchar_t* program) {
  ComposedPath target = ComposedPath::AtSpecialFolder(CSIDL_COMMON_APPDATA);
  target.Append(kDataFolder).Append(kDataFolder).Append(releaseFolder).Append(kBinFolder).Append(program);
  return target;
}

// Reads the install window's path and release folder name through its channel (this runs on
// the window's worker). Without an open window there is nothing to point the link at.
PLUGIN_EXPORT(CreateStartMenuLink) {
  wchar_t installFolder[kShortcutPathCapacity + 1] = {};
  wchar_t releaseFolder[ui::kReleaseFolderCapacity] = {};
  const ui::MainWindowKind install = ui::MainWindowKind::kInstall;
  if (!ui::AskMainWindow(install, ui::kQueryInstallPath, installFolder) ||
      !ui::AskMainWindow(install, ui::kQueryReleaseFolder, releaseFolder)) {
    return;
  }
  // A cut path would name another folder.
  if (::wcsnlen(installFolder, kShortcutPathCapacity + 1) > kWindowPathLongest) return;
  ComposedPath target = ComposedPath::At(installFolder);
  target.Append(releaseFolder).Append(kUninstallerName);
  const StartMenuLinkPaths paths = ComposeStartMenuLink();
  if (!target.Fits() || !paths.Fit()) return;
  MakeStartMenuFolders(paths);
  Debug(kDebugMarkerLine);
  Debug(paths.link.Text());
  Debug(kDebugMarkerLine);
  CreateShellLink(paths.link.Text(), target.Text());

  // The settings centre gets no shortcut: the setup does not say it installs that program, and
  // a link to a program that may not be there only misleads. Its path is still reported.
  const ComposedPath centre = SettingsProgramPath(releaseFolder, kSettingsCentreProgramName);
  if (!centre.Fits()) return;
  Debug(kDebugMarkerLine);
  Debug(centre.Text());
  Debug(kDebugMarkerLine);
}

PLUGIN_EXPORT(SlientCreateStartMenuLink) {
  wchar_t installFolder[kShortcutPathCapacity];
  if (!PopWholeInto(installFolder)) return;
  ComposedPath target = ComposedPath::At(installFolder);
  target.Append(kUninstallerName);
  const StartMenuLinkPaths paths = ComposeStartMenuLink();
  // Nothing is created unless every path fits: no half-made folders for a refused call.
  if (!target.Fits() || !paths.Fit()) return;
  MakeStartMenuFolders(paths);
  Debug(kDebugMarkerLine);
  Debug(target.Text());
  Debug(paths.link.Text());
  Debug(kDebugMarkerLine);
  CreateShellLink(paths.link.Text(), target.Text());
}

PLUGIN_EXPORT(SlientCreateDesktopLink) {
  wchar_t releaseFolder[kReleaseFolderCapacity];
  if (!PopWholeInto(releaseFolder)) return;
  ComposedPath target = SettingsProgramPath(releaseFolder, kSettingsProgramName);
  ComposedPath link = ComposedPath::AtSpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY);
  link.Append(kSettingsLinkName);
  if (!target.Fits() || !link.Fits()) return;
  Debug(kDebugMarkerLine);
  Debug(target.Text());
  Debug(link.Text());
  Debug(kDebugMarkerLine);
  CreateShellLink(link.Text(), target.Text());
}

PLUGIN_EXPORT(DeleteStartMenuLink) {
  const StartMenuLinkPaths paths = ComposeStartMenuLink();
  // Without the programs folder the inner path would be relative to whatever folder is current.
  if (!paths.inner.Fits()) return;
  ShellDeletePath(paths.inner.Text());
}

PLUGIN_EXPORT(DeleteDesktopLink) {
  ComposedPath link = ComposedPath::AtSpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY);
  link.Append(kSettingsLinkName);
  if (!link.Fits()) return;
  ShellDeletePath(link.Text());
}

PLUGIN_EXPORT(GetStartMenuPath) {
  ComposedPath outer = ComposedPath::AtSpecialFolder(CSIDL_COMMON_PROGRAMS);
  outer.Append(kStartMenuOuterFolder);
  pushstring(outer.Fits() ? outer.Text() : L"");
}
