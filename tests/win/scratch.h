// Folders of a test's own for tests that let the module copy and delete:
//  - LongForm, PathExists, WriteFileAt, MakeFolders, RemoveTree, CountEntries: test-side file
//    work that takes paths of any length, so set-up and clean-up never rely on the module
//  - ScratchFolder: a fresh folder outside every checkout, removed with all in it
//  - CanaryCurrentFolder: the current folder moved to a scratch folder full of canary files
//  - MakeTreeReaching: a folder tree whose deepest path has an exact length
// Under Wine the Z: drive is the whole Unix file system and the shell's delete has been seen
// to empty the current folder instead of its target: whatever these tests delete, and the
// current folder while they do, lies in folders made here.
// Header-only so every test program can take it.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/handles.h"

namespace scratch {

// The form that passes the 260-character limit of the plain Win32 calls.
inline std::wstring LongForm(const std::wstring& path) {
  return path.rfind(L"\\\\?\\", 0) == 0 ? path : L"\\\\?\\" + path;
}

inline bool PathExists(const std::wstring& path) {
  return ::GetFileAttributesW(LongForm(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline bool WriteFileAt(const std::wstring& path, const std::string& text = "x") {
  const common::OwnedHandle file(
      ::CreateFileW(LongForm(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  if (!file.IsOpen()) return false;
  DWORD written = 0;
  return ::WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
         written == text.size();
}

// Every folder along `path`, made one component at a time.
inline bool MakeFolders(const std::wstring& path) {
  for (std::size_t at = path.find(L'\\', 3); ; at = path.find(L'\\', at + 1)) {
    const std::wstring part = path.substr(0, at);
    if (!PathExists(part) && !::CreateDirectoryW(LongForm(part).c_str(), nullptr)) return false;
    if (at == std::wstring::npos) return true;
  }
}

// The names in a folder but "." and "..".
inline std::vector<std::wstring> EntryNames(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW entry = {};
  common::FindSearch search(LongForm(folder + L"\\*").c_str(), &entry);
  if (!search.Started()) return names;
  do {
    const std::wstring name = entry.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (search.Next(&entry));
  std::sort(names.begin(), names.end());
  return names;
}

// Removes a file or a tree; a linked folder loses only its link.
inline void RemoveTree(const std::wstring& path) {
  const std::wstring longPath = LongForm(path);
  const DWORD attributes = ::GetFileAttributesW(longPath.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    ::SetFileAttributesW(longPath.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(longPath.c_str());
    return;
  }
  ::SetFileAttributesW(longPath.c_str(), FILE_ATTRIBUTE_DIRECTORY);
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    for (const auto& name : EntryNames(path)) RemoveTree(path + L"\\" + name);
  }
  ::RemoveDirectoryW(longPath.c_str());
}

// Files and folders under `folder`, at every depth.
inline std::size_t CountEntries(const std::wstring& folder) {
  std::size_t count = 0;
  for (const auto& name : EntryNames(folder)) {
    const std::wstring path = folder + L"\\" + name;
    ++count;
    const DWORD attributes = ::GetFileAttributesW(LongForm(path).c_str());
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) count += CountEntries(path);
  }
  return count;
}

// Where scratch folders go: Wine's view of the Unix temporary folder, which lies outside every
// checkout (the prefix's own temporary folder lives in the build tree); Windows' temporary
// folder elsewhere.
inline std::wstring ScratchRoot() {
  std::wstring unix;
  if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir != nullptr && tmpdir[0] == '/') {
    unix = std::wstring(tmpdir, tmpdir + std::char_traits<char>::length(tmpdir));
  } else {
    unix = L"/tmp";
  }
  std::replace(unix.begin(), unix.end(), L'/', L'\\');
  while (!unix.empty() && unix.back() == L'\\') unix.pop_back();
  const std::wstring viaWine = L"Z:" + unix;
  const DWORD attributes = ::GetFileAttributesW(viaWine.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return viaWine;
  wchar_t temp[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temp);
  std::wstring root = temp;
  while (!root.empty() && root.back() == L'\\') root.pop_back();
  return root;
}

class ScratchFolder {
 public:
  explicit ScratchFolder(const std::wstring& purpose) {
    static unsigned made = 0;
    path_ = ScratchRoot() + L"\\vovavizo-" + purpose + L"-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
            std::to_wstring(++made);
    RemoveTree(path_);  // what a run that crashed left behind under this process id
    ::CreateDirectoryW(path_.c_str(), nullptr);
  }
  ~ScratchFolder() { RemoveTree(path_); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::wstring& path() const { return path_; }
  std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }

 private:
  std::wstring path_;
};

// The current folder, for the object's life, is a scratch folder holding canary files: a
// shell operation that acts on the current folder instead of its target shows as missing
// canaries.
class CanaryCurrentFolder {
 public:
  static constexpr int kCanaries = 4;

  CanaryCurrentFolder() : folder_(L"current") {
    wchar_t previous[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, previous);
    previous_ = previous;
    Refill();
    moved_ = ::SetCurrentDirectoryW(folder_.path().c_str()) != FALSE;
  }
  ~CanaryCurrentFolder() {
    // Leaves the folder before it is removed; the folder it came from is written to no more.
    ::SetCurrentDirectoryW(previous_.c_str());
  }
  CanaryCurrentFolder(const CanaryCurrentFolder&) = delete;
  CanaryCurrentFolder& operator=(const CanaryCurrentFolder&) = delete;

  bool Moved() const { return moved_; }
  const std::wstring& path() const { return folder_.path(); }
  // Puts back what a failed check found missing, so one failure does not hide the next.
  void Refill() {
    for (int i = 0; i < kCanaries; ++i) WriteFileAt(folder_ / CanaryName(i), "canary");
  }
  // Empty when every canary is there and nothing else came.
  std::wstring Damage() const {
    std::vector<std::wstring> expected;
    for (int i = 0; i < kCanaries; ++i) expected.push_back(CanaryName(i));
    const std::vector<std::wstring> found = EntryNames(folder_.path());
    if (found == expected) return L"";
    std::wstring report = L"the current folder " + folder_.path() + L" now holds:";
    for (const auto& name : found) report += L" " + name;
    if (found.empty()) report += L" nothing (it was emptied)";
    return report;
  }

 private:
  static std::wstring CanaryName(int i) { return L"canary" + std::to_wstring(i) + L".txt"; }
  ScratchFolder folder_;
  std::wstring previous_;
  bool moved_ = false;
};

// Makes folders under `root` (components of at most 100 characters) down to an entry whose
// path is exactly `length` characters long: a file, or an empty folder. Returns that path, or
// the empty text when `length` is too short for one entry under `root`.
enum class Leaf { File, Folder };
inline std::wstring MakeTreeReaching(const std::wstring& root, std::size_t length, Leaf leaf) {
  constexpr std::size_t kComponent = 100;
  if (length < root.size() + 2 || !MakeFolders(root)) return L"";
  std::wstring folder = root;
  while (length - folder.size() > kComponent + 1 + 1) {
    folder += L"\\" + std::wstring(kComponent, L'd');
    if (!MakeFolders(folder)) return L"";
  }
  const std::wstring deepest = folder + L"\\" + std::wstring(length - folder.size() - 1, L'e');
  const bool made = leaf == Leaf::File ? WriteFileAt(deepest) : ::CreateDirectoryW(LongForm(deepest).c_str(), nullptr) != FALSE;
  return made ? deepest : L"";
}

}  // namespace scratch
