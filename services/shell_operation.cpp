// RunShellFileOperation and the walk in front of it:
//  - FullFormBelowLimit: a path as the shell resolves it, measured against the limit
//  - TreeWalk: every path under a source, with FindFirstFileW, before the shell sees one
//  - RunShellFileOperation: the checks, then the operation on one-path lists
#include "services/shell_operation.h"

#include <cwchar>
#include <string>
#include <vector>

#include "common/handles.h"
#include "core/path_text.h"
#include "services/file_helpers.h"

namespace {

// One path below the limit, its NUL and the list's closing NUL.
constexpr std::size_t kShellListCapacity = kShellPathLimit + 1;

// The full form of `path` (the shell resolves a relative path against the current folder) in
// `out`; false when the path is empty or either form reaches the limit.
bool FullFormBelowLimit(const wchar_t* path, wchar_t (&out)[kShellListCapacity]) {
  if (path == nullptr || path[0] == L'\0') return false;
  if (::wcsnlen(path, kShellPathLimit) >= kShellPathLimit) return false;
  const DWORD length = ::GetFullPathNameW(path, static_cast<DWORD>(kShellPathLimit), out, nullptr);
  return length > 0 && length < kShellPathLimit;
}

bool IsFolder(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

// Everything a copy or delete of one source reaches. A folder that a link makes loop back on
// itself is walked like any other: each round makes its paths longer, so the limit or the
// entry budget ends the walk.
class TreeWalk {
 public:
  // False when the operation must be refused: the source names nothing, or some path under
  // it reaches the limit, or some folder cannot be listed whole, or the budget runs out.
  bool Measure(const wchar_t* fullSource) {
    const core::ShellSource source = core::ReadShellSource(fullSource);
    lastComponent_ = source.lastComponent;
    const std::wstring path(source.path);
    if (source.pattern) {
      if (!ListMatches(path, path.substr(0, lastComponent_), Matches::Required)) return false;
    } else {
      const DWORD attributes = ::GetFileAttributesW(path.c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES || !Visit(path, attributes)) return false;
    }
    while (!folders_.empty()) {
      const std::wstring folder = std::move(folders_.back());
      folders_.pop_back();
      const std::wstring prefix = folder.back() == L'\\' ? folder : folder + L'\\';
      if (!ListMatches(prefix + L'*', prefix, Matches::Optional)) return false;
    }
    return true;
  }

  // The longest entry path from the source's last component on: what a copy writes under its
  // destination folder.
  std::size_t LongestCopiedPart() const { return longestCopiedPart_; }

 private:
  bool Visit(const std::wstring& path, DWORD attributes) {
    if (path.size() >= kShellPathLimit || ++entries_ > kShellWalkEntryLimit) return false;
    if (path.size() - lastComponent_ > longestCopiedPart_) longestCopiedPart_ = path.size() - lastComponent_;
    if (IsFolder(attributes)) folders_.push_back(path);
    return true;
  }

  // A pattern source that matches nothing leaves nothing to act on; a folder of the tree
  // without entries is only empty (some file systems list no "." there).
  enum class Matches { Required, Optional };

  // Visits every entry that `pattern` matches; `prefix` is their folder with its backslash.
  bool ListMatches(const std::wstring& pattern, const std::wstring& prefix, Matches matches) {
    const bool emptyIsFine = matches == Matches::Optional;
    WIN32_FIND_DATAW entry = {};
    common::FindSearch search(pattern.c_str(), &entry);
    if (!search.Started()) return emptyIsFine && ::GetLastError() == ERROR_FILE_NOT_FOUND;
    bool matched = false;
    do {
      if (core::IsDotEntry(entry.cFileName)) continue;
      matched = true;
      if (!Visit(prefix + entry.cFileName, entry.dwFileAttributes)) return false;
    } while (search.Next(&entry));
    // A listing that stopped for any other reason left entries unseen.
    if (::GetLastError() != ERROR_NO_MORE_FILES) return false;
    return matched || emptyIsFine;
  }

  std::vector<std::wstring> folders_;  // still to be listed
  std::size_t lastComponent_ = 0;
  std::size_t entries_ = 0;
  std::size_t longestCopiedPart_ = 0;
};

// Both paths are known to be shorter than the limit; the zero filling closes each list.
int ShellOperation(UINT operation, const wchar_t* source, const wchar_t* destination, FILEOP_FLAGS flags) {
  wchar_t from[kShellListCapacity] = {};
  wchar_t to[kShellListCapacity] = {};
  std::wmemcpy(from, source, ::wcsnlen(source, kShellPathLimit - 1));
  if (destination != nullptr) std::wmemcpy(to, destination, ::wcsnlen(destination, kShellPathLimit - 1));
  SHFILEOPSTRUCTW record = {};
  record.wFunc = operation;
  record.pFrom = from;
  record.pTo = destination != nullptr ? to : nullptr;
  record.fFlags = flags;
  return ::SHFileOperationW(&record);
}

}  // namespace

bool RunShellFileOperation(UINT operation, const wchar_t* source, const wchar_t* destination,
                           FILEOP_FLAGS flags) {
  const bool copies = operation == FO_COPY;
  if (!copies && operation != FO_DELETE) return false;
  wchar_t fullSource[kShellListCapacity] = {};
  if (!FullFormBelowLimit(source, fullSource)) return false;
  // An empty destination would make the shell copy into whatever folder is current.
  wchar_t fullDestination[kShellListCapacity] = {};
  if (copies && !FullFormBelowLimit(destination, fullDestination)) return false;
  // Out of memory for the walk ends the process, as any allocation of the module does.
  TreeWalk walk;
  if (!walk.Measure(fullSource)) return false;
  // The longest the copy can make: the destination folder, a backslash, then the source's
  // last component and what lies under it.
  if (copies && core::ReadShellSource(fullDestination).path.size() + 1 + walk.LongestCopiedPart() >=
                    kShellPathLimit) {
    return false;
  }
  return ShellOperation(operation, source, copies ? destination : nullptr, flags) == 0;
}
