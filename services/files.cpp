// File and folder exports of the setup script:
//  - CopyFileTo, CopyFolderTo: copies that replace what is there
//  - DeleteFileNext, DeleteFolderNext: deletions at the next restart
//  - RenameFile: a file moved aside and deleted at restart
//  - CleanOldFolder: the shared data folder emptied but for the spared folders
// A path that does not fit its buffer whole is never acted on: its cut form names another file.
#include <windows.h>
#include <shellapi.h>

#include "common/handles.h"
#include "core/path_text.h"
#include "plugin/frame.h"
#include "services/file_helpers.h"
#include "services/shell_operation.h"

namespace {

constexpr std::size_t kCopySourceCapacity = 1024;
constexpr std::size_t kCopyDestinationCapacity = 1204;
constexpr std::size_t kDeletePathCapacity = 260;
constexpr std::size_t kRenamePathCapacity = 1024;
constexpr std::size_t kCleanPathCapacity = 260;

constexpr FILEOP_FLAGS kSilentShellFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI;
// Without FOF_NOERRORUI: the shell may still report a folder it cannot delete.
constexpr FILEOP_FLAGS kCleanShellFlags = FOF_SILENT | FOF_NOCONFIRMATION;

constexpr wchar_t kSharedDataFolder[] = L"C:\\ProgramData\\vantrime\\vantrime\\";
constexpr wchar_t kSharedDataPattern[] = L"*.*";

bool IsLinkedFolder(const WIN32_FIND_DATAW& entry) {
  return (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace

PLUGIN_EXPORT(CopyFileTo) {
  wchar_t source[kCopySourceCapacity] = {};
  wchar_t destination[kCopyDestinationCapacity] = {};
  const bool sourceFits = PopPathInto(source);
  const bool destinationFits = PopPathInto(destination);
  if (!sourceFits || !destinationFits) return;
  ::CopyFileW(source, destination, FALSE);
}

// The buffers take what the script may pass; the shell itself takes only paths below
// kShellPathLimit, and RunShellFileOperation refuses the rest.
PLUGIN_EXPORT(CopyFolderTo) {
  wchar_t source[kCopySourceCapacity] = {};
  wchar_t destination[kCopyDestinationCapacity] = {};
  const bool sourceFits = PopPathInto(source);
  const bool destinationFits = PopPathInto(destination);
  if (!sourceFits || !destinationFits) return;
  RunShellFileOperation(FO_COPY, source, destination, kSilentShellFlags);
}

PLUGIN_EXPORT(DeleteFileNext) {
  wchar_t path[kDeletePathCapacity] = {};
  if (!PopPathInto(path)) return;
  RegisterDeleteAtRestart(path);
}

PLUGIN_EXPORT(DeleteFolderNext) {
  wchar_t folder[kDeletePathCapacity] = {};
  if (!PopPathInto(folder)) return;
  // An empty folder would make the pattern "\*", the root of the current drive.
  if (folder[0] == L'\0') return;
  wchar_t pattern[kDeletePathCapacity] = {};
  if (!core::ComposePath(pattern, kDeletePathCapacity, {folder, L"\\*"})) return;
  {
    WIN32_FIND_DATAW entry = {};
    common::FindSearch search(pattern, &entry);
    if (search.Started()) {
      do {
        if (core::IsDotEntry(entry.cFileName)) continue;
        wchar_t entryPath[kDeletePathCapacity] = {};
        // An entry whose path does not fit stays; so does the folder, which is then not empty.
        if (!core::ComposePath(entryPath, kDeletePathCapacity, {folder, L"\\", entry.cFileName})) continue;
        RegisterDeleteAtRestart(entryPath);
      } while (search.Next(&entry));
    }
  }
  RegisterDeleteAtRestart(folder);
}

PLUGIN_EXPORT(RenameFile) {
  wchar_t path[kRenamePathCapacity] = {};
  if (!PopPathInto(path)) return;
  wchar_t temp[kRenamePathCapacity] = {};
  const bool moved = GetUniqueTempName(temp, kRenamePathCapacity, path) && ::MoveFileExW(path, temp, 0);
  ::OutputDebugStringW(L"rename temp file:");
  ::OutputDebugStringW(temp);
  // A free name registered after a failed move would delete whatever takes that name later.
  if (moved) RegisterDeleteAtRestart(temp);
}

PLUGIN_EXPORT(CleanOldFolder) {
  wchar_t firstSpared[kCleanPathCapacity] = {};
  wchar_t secondSpared[kCleanPathCapacity] = {};
  const bool firstFits = PopPathInto(firstSpared);
  const bool secondFits = PopPathInto(secondSpared);
  // A spared name arriving cut would no longer match its folder, which would then be deleted.
  if (!firstFits || !secondFits) return;
  wchar_t pattern[kCleanPathCapacity] = {};
  if (!core::ComposePath(pattern, kCleanPathCapacity, {kSharedDataFolder, kSharedDataPattern})) return;
  WIN32_FIND_DATAW entry = {};
  common::FindSearch search(pattern, &entry);
  if (!search.Started()) return;
  do {
    if (entry.cFileName[0] == L'.') continue;
    wchar_t entryPath[kCleanPathCapacity] = {};
    if (!core::ComposePath(entryPath, kCleanPathCapacity, {kSharedDataFolder, entry.cFileName})) continue;
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      if (core::IsSparedFolder(entry.cFileName, firstSpared, secondSpared)) continue;
      // Everyone may write in the shared data folder: a linked folder there loses only the
      // link, never the contents of the folder it points at.
      if (IsLinkedFolder(entry)) {
        ::RemoveDirectoryW(entryPath);
      } else {
        RunShellFileOperation(FO_DELETE, entryPath, nullptr, kCleanShellFlags);
      }
    } else {
      ::DeleteFileW(entryPath);
    }
  } while (search.Next(&entry));
}
