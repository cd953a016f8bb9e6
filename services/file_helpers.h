// File helpers shared by the setup services:
//  - PopPathInto: a pop that says whether the argument fitted its buffer whole
//  - RegisterDeleteAtRestart: a deletion on Windows' restart list
//  - GetUniqueTempName: the first free temporary name of a path
//  - MoveAsideForReboot: an existing file moved aside and deleted at restart
#pragma once

#include <windows.h>

#include <cstddef>

// The temporary-name buffer of MoveAsideForReboot.
constexpr std::size_t kMoveAsideTempCapacity = 260;

// Pops the top text into a zero-filled buffer of `capacity` code units. Returns false when the
// text did not fit whole (it arrives cut): the caller must then act on nothing, since a cut
// path names some other file. An empty stack gives the empty text and true.
bool PopPathInto(wchar_t* out, std::size_t capacity);

template <std::size_t N>
bool PopPathInto(wchar_t (&out)[N]) {
  return PopPathInto(out, N);
}

// MoveFileExW(path, null, MOVEFILE_DELAY_UNTIL_REBOOT).
bool RegisterDeleteAtRestart(const wchar_t* path);

// Writes into `out` the first name stem + n + ".tmp" (n = 1, 2, ...) that does not exist, the
// stem being `path` before its last ".". Returns false when there is no such name: `out` keeps
// what it held when the path holds no "." (or an argument is missing), and is left empty when
// the names no longer fit its `capacity`, so no existing name is ever handed back.
bool GetUniqueTempName(wchar_t* out, std::size_t capacity, const wchar_t* path);

// When `path` exists, renames it to its temporary name and registers that name for deletion
// at restart.
void MoveAsideForReboot(const wchar_t* path);
