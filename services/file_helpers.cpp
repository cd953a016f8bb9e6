// PopPathInto, the restart deletion, GetUniqueTempName and MoveAsideForReboot.
#include "services/file_helpers.h"

#include <shlwapi.h>

#include <cwchar>

#include "core/temp_name.h"
#include "plugin/frame.h"

bool PopPathInto(wchar_t* out, std::size_t capacity) {
  std::size_t length = 0;
  if (g_stacktop != nullptr && *g_stacktop != nullptr && g_stringsize > 0) {
    // A node holds g_stringsize code units; never measure past them.
    length = ::wcsnlen((*g_stacktop)->text, static_cast<std::size_t>(g_stringsize));
  }
  PopStringInto(out, capacity);
  return length < capacity;
}

bool RegisterDeleteAtRestart(const wchar_t* path) {
  return ::MoveFileExW(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != FALSE;
}

bool GetUniqueTempName(wchar_t* out, std::size_t capacity, const wchar_t* path) {
  if (out == nullptr || path == nullptr || capacity == 0) return false;
  const auto stem = core::TempNameStem(path);
  if (!stem) return false;
  // The counter is unlimited in intent; it stops only where its names stop fitting or it wraps.
  for (unsigned counter = 1; counter != 0; ++counter) {
    if (!core::WriteTempName(*stem, counter, out, capacity)) break;
    if (!::PathFileExistsW(out)) return true;
  }
  std::wmemset(out, 0, capacity);
  return false;
}

void MoveAsideForReboot(const wchar_t* path) {
  if (path == nullptr || ::PathFileExistsW(path) != TRUE) return;
  wchar_t temp[kMoveAsideTempCapacity] = {};
  if (!GetUniqueTempName(temp, kMoveAsideTempCapacity, path)) return;
  // Only a name that now holds the moved file goes on the restart list: a free name registered
  // after a failed rename would delete whatever takes that name before the restart.
  if (::MoveFileExW(path, temp, 0)) RegisterDeleteAtRestart(temp);
}
