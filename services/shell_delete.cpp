// ShellDeletePath: the shell's FO_DELETE on one path, silent and permanent.
#include "services/shell_delete.h"

#include "services/shell_operation.h"

namespace {
// No progress, no questions, no error boxes; never FOF_ALLOWUNDO, so nothing goes to the bin.
constexpr FILEOP_FLAGS kSilentDeleteFlags =
    FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI;
static_assert(kSilentDeleteFlags == 0x0614);
}  // namespace

bool ShellDeletePath(const wchar_t* path) {
  return RunShellFileOperation(FO_DELETE, path, nullptr, kSilentDeleteFlags);
}
