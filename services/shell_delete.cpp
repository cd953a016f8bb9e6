// ShellDeletePath: the shell's FO_DELETE on one path, silent and permanent.
#include "services/shell_delete.h"

#include <shellapi.h>

#include <cwchar>

namespace {
// No progress, no questions, no error boxes; never FOF_ALLOWUNDO, so nothing goes to the bin.
constexpr FILEOP_FLAGS kSilentDeleteFlags =
    FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI;
static_assert(kSilentDeleteFlags == 0x0614);
constexpr std::size_t kLongestListedPath = kShellDeleteListCapacity - 2;
}  // namespace

bool ShellDeletePath(const wchar_t* path) {
  if (path == nullptr) return false;
  const std::size_t length = ::wcsnlen(path, kLongestListedPath + 1);
  if (length == 0 || length > kLongestListedPath) return false;
  // The zero filling is the list's closing NUL.
  wchar_t sources[kShellDeleteListCapacity] = {};
  std::wmemcpy(sources, path, length);
  SHFILEOPSTRUCTW operation = {};
  operation.hwnd = nullptr;
  operation.wFunc = FO_DELETE;
  operation.pFrom = sources;
  operation.pTo = nullptr;
  operation.fFlags = kSilentDeleteFlags;
  return ::SHFileOperationW(&operation) == 0;
}
