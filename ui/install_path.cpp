// The install window's path: where it is first filled, how the user changes it, and the
// checks of the install button.
//  - the default path
//  - the folder browser behind the path combo
//  - reading and writing the path, the registration test, the folder chain, the drive list
//  - the checks in order, with their message boxes
#include <objbase.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <cwchar>
#include <memory>
#include <utility>

#include "core/ascii.h"
#include "core/install_path_rules.h"
#include "core/text_format.h"
#include "kit/control.h"
#include "ui/comm_message_box.h"
#include "ui/input_setting.h"

namespace ui {

namespace {

constexpr wchar_t kInstallFolderName[] = L"vantrime";
constexpr wchar_t kBrowseTitle[] = L"请选择路径";
// BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE.
constexpr UINT kBrowseFlags = 0x51;
constexpr std::size_t kBrowsedPathCapacity = 4096;

constexpr wchar_t kKeyboardLayoutKeyFormat[] = L"System\\CurrentControlSet\\Control\\Keyboard Layouts\\%08X";
constexpr std::size_t kKeyboardLayoutKeyCapacity = 64;
constexpr wchar_t kImeFileValue[] = L"Ime File";
constexpr wchar_t kImeFileName[] = L"vantrime.ime";
// The input-method layouts of Chinese (PRC), 0804: E0200804 and the next 255, 0x10000 apart.
constexpr DWORD kFirstImeLayout = 0xE0200804u;
constexpr DWORD kImeLayoutStep = 0x10000u;
constexpr DWORD kImeLayoutCount = 256;
// The value is read through 512 bytes.
constexpr std::size_t kImeFileValueBytes = 512;

// Roots come as "C:\" and a NUL each, the list ends with one more NUL: all 26 drives fit. (A
// list of 100 characters would hold only 24, and a machine with more could never install.)
constexpr DWORD kDriveRootsCapacity = 26 * 4 + 1;

constexpr wchar_t kAlreadyInstalledText[] = L"您已安装了Vantri输入法，确认安装吗？";
constexpr RECT kAlreadyInstalledLogo = {29, 60, 64, 95};
constexpr RECT kAlreadyInstalledInfo = {64, 70, 334, 84};
constexpr wchar_t kInvalidPathText[] = L"您输入的路径不合法。";
constexpr RECT kInvalidPathLogo = {99, 60, 134, 95};
constexpr RECT kInvalidPathInfo = {134, 70, 274, 84};

struct ItemListFree {
  void operator()(ITEMIDLIST* item) const { ::CoTaskMemFree(item); }
};
using OwnedItemList = std::unique_ptr<ITEMIDLIST, ItemListFree>;

// One message box over the install window, in the calling order of the message box; its
// window is gone on return. Created hidden so that it first shows where it is centred.
UINT ShowMessageBox(HWND owner, int mode, const wchar_t* text, const RECT& logo, const RECT& info) {
  CCommMessageBox box;
  if (box.Create(owner, L"", kMainWindowStyle & ~static_cast<DWORD>(WS_VISIBLE), 0) == nullptr) return 0;
  box.CenterWindow();
  box.SetButtonMode(mode);
  if (mode == kButtonModeOkCancel) box.m_bOkQuits = false;
  kit::CPaintManagerUI& manager = box.GetPaintManager();
  if (kit::CControlUI* label = manager.FindControl(L"lbTipInfo")) {
    label->SetText(text);
    label->SetPos(info);
  }
  if (kit::CControlUI* icon = manager.FindControl(L"lbTipLogo")) icon->SetPos(logo);
  const UINT result = box.ShowModal();
  // After a quit request the box still exists; it goes before its object does.
  if (::IsWindow(box.GetHWND())) ::DestroyWindow(box.GetHWND());
  return result;
}

bool IsWow64() {
  using IsWow64ProcessFunction = BOOL(WINAPI*)(HANDLE, PBOOL);
  const HMODULE kernel = ::GetModuleHandleW(L"kernel32");
  if (kernel == nullptr) return false;
  const auto isWow64Process =
      reinterpret_cast<IsWow64ProcessFunction>(reinterpret_cast<void*>(::GetProcAddress(kernel, "IsWow64Process")));
  BOOL wow64 = FALSE;
  return isWow64Process != nullptr && isWow64Process(::GetCurrentProcess(), &wow64) != FALSE && wow64 != FALSE;
}

}  // namespace

// ---- the default path -----------------------------------------------------------------------

std::wstring CInputSetting::DefaultInstallPath() {
  wchar_t folder[kDefaultInstallPathCapacity] = {};
  // A 32-bit process under WOW64 is given the x86 program-files folder by either name.
  if (IsWow64()) {
    ::SHGetSpecialFolderPathW(nullptr, folder, CSIDL_PROGRAM_FILES, TRUE);
  } else {
    ::SHGetSpecialFolderPathW(nullptr, folder, CSIDL_PROGRAM_FILESX86, TRUE);
    if (folder[0] == L'\0') ::SHGetSpecialFolderPathW(nullptr, folder, CSIDL_PROGRAM_FILES, TRUE);
  }
  folder[kDefaultInstallPathCapacity - 1] = L'\0';
  std::wstring path(folder);
  if (path.empty() || path.back() != L'\\') path.push_back(L'\\');
  path += kInstallFolderName;
  // A path cut to the buffer would name another folder: then the user chooses one.
  if (path.size() >= kDefaultInstallPathCapacity) path.clear();
  return path;
}

void CInputSetting::FillDefaultInstallPath() { SetInstallPath(DefaultInstallPath()); }

// ---- the folder browser ---------------------------------------------------------------------

void CInputSetting::OnDropDown(kit::TNotifyUI& msg) {
  // Out of memory for the chosen path ends the process, as any of the module's allocations do.
  if (msg.pSender != nullptr && msg.pSender == Find(L"comSelectPath")) BrowseForInstallFolder();
}

// The browser runs its own modal loop on this thread: the window's other messages and its
// channel are served meanwhile.
void CInputSetting::BrowseForInstallFolder() {
  wchar_t chosen[kBrowsedPathCapacity] = {};
  if (GetHWND() != nullptr) {
    wchar_t displayName[MAX_PATH] = {};
    BROWSEINFOW browse = {};
    browse.hwndOwner = GetHWND();
    browse.pszDisplayName = displayName;
    browse.lpszTitle = kBrowseTitle;
    browse.ulFlags = kBrowseFlags;
    const OwnedItemList item(::SHBrowseForFolderW(&browse));
    if (item) ::SHGetPathFromIDListW(item.get(), chosen);
    chosen[kBrowsedPathCapacity - 1] = L'\0';
  }
  // Taken as chosen: the user picked the folder itself, so nothing is appended.
  if (chosen[0] != L'\0') SetInstallPath(chosen);
}

// ---- the path and what the checks ask -------------------------------------------------------

std::wstring CInputSetting::ReadInstallPath(bool* fits) const {
  std::wstring path;
  if (kit::CControlUI* edit = Find(L"edtSetInstallPath")) path = edit->GetText();
  const bool whole = path.size() < kInstallPathCapacity;
  if (!whole) path.resize(kInstallPathCapacity - 1);
  if (fits != nullptr) *fits = whole;
  return path;
}

void CInputSetting::SetInstallPath(const std::wstring& path) {
  if (kit::CControlUI* edit = Find(L"edtSetInstallPath")) edit->SetText(path);
}

bool CInputSetting::IsImeRegistered() {
  for (DWORD index = 0; index < kImeLayoutCount; ++index) {
    wchar_t key[kKeyboardLayoutKeyCapacity] = {};
    core::FormatText(key, kKeyboardLayoutKeyFormat, {kFirstImeLayout + index * kImeLayoutStep});
    // One more character than the value's bytes hold, so the text always ends.
    wchar_t imeFile[kImeFileValueBytes / sizeof(wchar_t) + 1] = {};
    DWORD bytes = kImeFileValueBytes;
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, key, kImeFileValue, RRF_RT_REG_SZ, nullptr, imeFile, &bytes) !=
        ERROR_SUCCESS) {
      continue;
    }
    if (core::EqualsIgnoringAsciiCase(imeFile, kImeFileName)) return true;
  }
  return false;
}

void CInputSetting::CreateFolderChain(const std::wstring& path) {
  // The first prefix is the drive itself, which simply fails; every result is left alone, a
  // chain that could not be made shows up as a path that does not exist.
  for (const std::wstring& prefix : core::FolderChainPrefixes(path)) ::CreateDirectoryW(prefix.c_str(), nullptr);
}

std::wstring CInputSetting::GetDriveLetters() {
  wchar_t roots[kDriveRootsCapacity] = {};
  const DWORD written = ::GetLogicalDriveStringsW(kDriveRootsCapacity, roots);
  if (written == 0 || written >= kDriveRootsCapacity) return std::wstring();
  return core::DriveLettersOf(std::wstring_view(roots, written));
}

// Nothing is created for a path that cannot be whole: longer than its buffer, or too long for
// any folder of its own (its chain would be made up to the last folder that fits).
bool CInputSetting::CheckInstallPathText(const std::wstring& path) {
  if (path.size() >= kInstallPathCapacity || path.empty() || !core::HasDriveRootForm(path)) return false;
  if (path.size() > core::kLongestCreatableFolder) return false;
  CreateFolderChain(path);
  return ::PathFileExistsW(path.c_str()) != FALSE;
}

bool CInputSetting::CheckInstallPath() {
  bool fits = false;
  const std::wstring path = ReadInstallPath(&fits);
  return fits && CheckInstallPathText(path);
}

bool CInputSetting::CorrectDriveOf(std::wstring* path) {
  if (path->empty()) return false;
  if (GetDriveLetters().find((*path)[0]) != std::wstring::npos) return true;
  (*path)[0] = core::FlipDriveLetterCase((*path)[0]);
  return GetDriveLetters().find((*path)[0]) != std::wstring::npos;
}

bool CInputSetting::AcceptUnattendedInstallPath(std::wstring path, std::wstring* accepted) {
  if (!CheckInstallPathText(path) || !CorrectDriveOf(&path)) return false;
  *accepted = std::move(path);
  return true;
}

// ---- the checks in order --------------------------------------------------------------------
//
//   check          | fails when                          | box (mode)          | then
//   ---------------+-------------------------------------+---------------------+-------------------
//   registration   | the IME is registered: a question   | OK/Cancel (0)       | 2 goes on; Cancel and
//                  |                                     |                     | close quit the setup;
//                  |                                     |                     | Escape and a system
//                  |                                     |                     | close stay on the page
//   path           | CheckInstallPath is false           | OK only (1)         | stop
//   drive          | the first character names no drive, | OK only (1)         | stop
//                  | even with its case flipped          |                     |
bool CInputSetting::PassesInstallChecks() {
  const HWND owner = GetHWND();
  if (IsImeRegistered() && ShowMessageBox(owner, kButtonModeOkCancel, kAlreadyInstalledText, kAlreadyInstalledLogo,
                                          kAlreadyInstalledInfo) != kMessageBoxClosed) {
    return false;
  }
  if (!CheckInstallPath()) {
    ShowMessageBox(owner, kButtonModeOkOnly, kInvalidPathText, kInvalidPathLogo, kInvalidPathInfo);
    return false;
  }
  std::wstring path = ReadInstallPath();
  if (path.empty()) return false;
  const std::wstring asTyped = path;
  const bool onADrive = CorrectDriveOf(&path);
  // The case change stays in the edit whether or not it found the drive.
  if (path != asTyped) SetInstallPath(path);
  if (!onADrive) {
    ShowMessageBox(owner, kButtonModeOkOnly, kInvalidPathText, kInvalidPathLogo, kInvalidPathInfo);
    return false;
  }
  return true;
}

}  // namespace ui
