// The one door through which the setup services reach the shell's file operation
// (SHFileOperationW):
//  - kShellPathLimit: the operation is made for paths shorter than MAX_PATH
//  - RunShellFileOperation: a copy or delete of one source, run only when every path it would
//    reach fits
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <cstddef>

// A path of this many characters or more never reaches the shell. Longer sources and targets
// overrun the shell's own buffers (seen: the return address overwritten by the path's text),
// and under Wine a folder tree that holds such a path inside makes the delete empty the
// process's current folder instead.
constexpr std::size_t kShellPathLimit = MAX_PATH;

// Entries the walk before an operation looks at. A tree the walk cannot finish within this
// many (a linked folder that loops back on itself, say) is refused rather than walked forever.
constexpr std::size_t kShellWalkEntryLimit = 200000;

// Runs FO_COPY or FO_DELETE on one source (a file, a folder or a pattern such as "dir\*") with
// `flags`, after walking everything the source names. Refused, with nothing touched and the
// shell never called, when: the source or the copy's destination is empty or reaches
// kShellPathLimit in its full form; the source names nothing; any path inside the tree, or
// any path the copy would make under its destination, reaches kShellPathLimit; a folder of the
// tree cannot be listed; the tree holds more than kShellWalkEntryLimit entries.
// Returns true exactly when the shell ran and returned 0.
bool RunShellFileOperation(UINT operation, const wchar_t* source, const wchar_t* destination,
                           FILEOP_FLAGS flags);
