// The product's registry key and the "UninstallTime" value, named once for the exports that
// read them and the uninstall window that writes the time.
#pragma once

#include <windows.h>

// Under HKEY_CURRENT_USER (old version subkeys) and HKEY_LOCAL_MACHINE (service subkeys and
// the uninstall time).
constexpr wchar_t kProductKeyName[] = L"Software\\Morvane\\Vantrime";

// The moment an uninstallation finished: REG_BINARY holding one FILETIME in UTC (from
// SystemTimeToFileTime), under HKEY_LOCAL_MACHINE in the 64-bit view on every Windows, so the
// 32-bit setup and the native system agree on one place. The writer creates the key if missing.
constexpr wchar_t kUninstallTimeValueName[] = L"UninstallTime";
constexpr DWORD kUninstallTimeValueType = REG_BINARY;
constexpr DWORD kUninstallTimeValueSize = sizeof(FILETIME);
constexpr REGSAM kUninstallTimeView = KEY_WOW64_64KEY;

// Writes the current UTC time as "UninstallTime", creating the product key when it is missing.
// False when the key can be neither opened nor created, or the value not written.
bool RecordUninstallTime();
