// Ending processes by executable name, and the special folders the script asks for.
//  - FindProcessByName: the first process of a fresh snapshot with that executable name
//  - KillProc: end every process of that name, one per snapshot
//  - GetProgramDataDir, GetUserTempPath
#include <windows.h>

#include <shlobj.h>
#include <shlwapi.h>
#include <tlhelp32.h>

#include "common/handles.h"
#include "core/ascii.h"
#include "plugin/frame.h"

namespace {

constexpr std::size_t kExecutableNameCapacity = 260;
// Counting from 1, the pass that finds the counter above this value is the last.
constexpr int kTerminationLimit = 100;
constexpr std::size_t kFolderCapacity = 1024;
constexpr wchar_t kUserDataFolder[] = L"OrinImeDeluxe";

using common::OwnedHandle;

// The setup's own process is never chosen: a script naming its own installer's file would
// otherwise end the setup half-way without a word.
DWORD FindProcessByName(const wchar_t* name) {
  OwnedHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.IsOpen()) return 0;
  const DWORD self = ::GetCurrentProcessId();
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = ::Process32FirstW(snapshot.Get(), &entry); more;
       more = ::Process32NextW(snapshot.Get(), &entry)) {
    if (entry.th32ProcessID != self && core::EqualsIgnoringAsciiCase(entry.szExeFile, name)) {
      return entry.th32ProcessID;
    }
  }
  return 0;
}

void EnableDebugPrivilege() {
  HANDLE rawToken = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &rawToken)) return;
  OwnedHandle token(rawToken);
  TOKEN_PRIVILEGES privileges = {};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  if (!::LookupPrivilegeValueW(nullptr, L"SeDebugPrivilege", &privileges.Privileges[0].Luid)) return;
  ::AdjustTokenPrivileges(token.Get(), FALSE, &privileges, sizeof(privileges), nullptr, nullptr);
}

// The folder, or the empty text when the system cannot give it.
void SpecialFolder(int csidl, wchar_t (&folder)[kFolderCapacity]) {
  if (!::SHGetSpecialFolderPathW(nullptr, folder, csidl, TRUE)) folder[0] = 0;
}

}  // namespace

PLUGIN_EXPORT(KillProc) {
  wchar_t name[kExecutableNameCapacity] = {};
  PopStringInto(name);
  int count = 1;
  for (DWORD id = FindProcessByName(name); id != 0; id = FindProcessByName(name)) {
    EnableDebugPrivilege();
    OwnedHandle process(::OpenProcess(PROCESS_TERMINATE, FALSE, id));
    if (!process.IsOpen()) return;
    ::TerminateProcess(process.Get(), 0);
    if (count > kTerminationLimit) return;
    ++count;
  }
}

PLUGIN_EXPORT(GetProgramDataDir) {
  wchar_t folder[kFolderCapacity] = {};
  SpecialFolder(CSIDL_COMMON_APPDATA, folder);
  pushstring(folder);
}

PLUGIN_EXPORT(GetUserTempPath) {
  wchar_t folder[kFolderCapacity] = {};
  SpecialFolder(CSIDL_APPDATA, folder);
  ::PathAppendW(folder, kUserDataFolder);
  pushstring(folder);
}
