// Channel and package identification from the installer's file name and command line.
//  - GetChannelNumber, GetChannelId, GetChannelIdForName, GetPackageId, GetPageType: text rules
//  - GetCmdLine: the tail of the process command line after the "sxx" marker
//  - SaveVipNum: the VIP number in the installer's name, stored in the settings file
#include <windows.h>

#include <shlobj.h>
#include <shlwapi.h>

#include <cwchar>
#include <string>

#include "core/channel_rules.h"
#include "plugin/frame.h"

namespace {

constexpr std::size_t kCommandLineArgumentCapacity = 1024;
constexpr std::size_t kFileNameCapacity = 260;
constexpr std::size_t kCommandLineTailCapacity = 260;
constexpr DWORD kInstallerPathCapacity = 1024;
constexpr std::size_t kSettingsPathCapacity = 1024;

constexpr wchar_t kChannelId[] = L"dovev";
constexpr const wchar_t* kSettingsFolders[] = {L"vantrime", L"OrinImeDeluxe", L"user", L"default.ini"};
constexpr wchar_t kVipSection[] = L"vipinfo";
constexpr wchar_t kVipKey[] = L"vipid";

// The running installer's full path; empty when it cannot be read whole, since a cut path
// would yield a VIP number the name does not hold.
std::wstring InstallerPath() {
  wchar_t path[kInstallerPathCapacity] = {};
  const DWORD length = ::GetModuleFileNameW(nullptr, path, kInstallerPathCapacity);
  // A path that filled the buffer was cut.
  if (length == 0 || length >= kInstallerPathCapacity) return std::wstring();
  return std::wstring(path, length);
}

// The settings file below the all-users application data folder; empty when that folder is
// unknown, so nothing lands beside a relative name in the Windows folder.
std::wstring SettingsFilePath() {
  wchar_t path[kSettingsPathCapacity] = {};
  if (!::SHGetSpecialFolderPathW(nullptr, path, CSIDL_COMMON_APPDATA, TRUE) || path[0] == 0) {
    return std::wstring();
  }
  for (const wchar_t* part : kSettingsFolders) {
    if (!::PathAppendW(path, part)) return std::wstring();
  }
  return path;
}

}  // namespace

PLUGIN_EXPORT(GetChannelNumber) {
  wchar_t commandLine[kCommandLineArgumentCapacity] = {};
  wchar_t fileName[kFileNameCapacity] = {};
  PopStringInto(commandLine);
  PopStringInto(fileName);
  const core::ChannelNumber channel = core::ReadChannelNumber(commandLine, fileName);
  pushstring(channel.flag ? L"1" : L"0");
  pushstring(channel.number.c_str());
}

PLUGIN_EXPORT(GetChannelId) { pushstring(kChannelId); }

PLUGIN_EXPORT(GetChannelIdForName) {
  wchar_t fileName[kFileNameCapacity] = {};
  PopStringInto(fileName);
  pushstring(core::ChannelIdForName(fileName).c_str());
}

PLUGIN_EXPORT(GetPackageId) {
  wchar_t fileName[kFileNameCapacity] = {};
  PopStringInto(fileName);
  pushstring(core::PackageIdForName(fileName).c_str());
}

PLUGIN_EXPORT(GetPageType) {
  wchar_t fileName[kFileNameCapacity] = {};
  PopStringInto(fileName);
  pushstring(core::IsBambooPage(fileName) ? L"1" : L"0");
}

PLUGIN_EXPORT(GetCmdLine) {
  const wchar_t* commandLine = ::GetCommandLineW();
  const auto tail = core::CommandLineTail(commandLine != nullptr ? commandLine : L"");
  // A tail longer than the result buffer keeps its first 259 characters.
  const std::wstring result = tail.value_or(std::wstring()).substr(0, kCommandLineTailCapacity - 1);
  pushstring(result.c_str());
}

PLUGIN_EXPORT(SaveVipNum) {
  const std::wstring installer = InstallerPath();
  if (installer.empty()) return;
  const auto vip = core::VipNumberFromPath(installer);
  if (!vip) return;
  const std::wstring settings = SettingsFilePath();
  if (settings.empty()) return;
  ::WritePrivateProfileStringW(kVipSection, kVipKey, vip->c_str(), settings.c_str());
}
