// The file and folder exports against Wine's real file system and restart list:
//  - copies that replace, a folder tree copied by the shell
//  - deletions at restart read back from PendingFileRenameOperations
//  - RenameFile's temporary names and debug lines
//  - CleanOldFolder in the shared data folder
//  - over-long arguments that must change nothing
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "services/file_helpers.h"
#include "tests/win/debug_capture.h"
#include "tests/win/fake_host.h"
#include "tests/win/pending_renames.h"
#include "tests/win/scratch.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::wstring>;

constexpr int kLargestStringSize = 8192;

void WriteText(const std::wstring& path, const std::string& text) {
  std::ofstream out(fs::path(path), std::ios::binary | std::ios::trunc);
  out << text;
}

std::string ReadText(const std::wstring& path) {
  std::ifstream in(fs::path(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// By Win32 calls, which take the long form of a path.
using scratch::RemoveTree;
std::vector<std::wstring> FolderEntries(const std::wstring& folder) { return scratch::EntryNames(folder); }

// A fresh folder under the temporary folder, removed with everything in it at the end.
class WorkFolder {
 public:
  WorkFolder() {
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    path_ = std::wstring(temp) + L"vovavizo_files_" + std::to_wstring(::GetCurrentProcessId());
    RemoveTree(Long(path_));  // what a run that crashed left behind
    ::CreateDirectoryW(path_.c_str(), nullptr);
  }
  ~WorkFolder() { RemoveTree(Long(path_)); }
  const std::wstring& path() const { return path_; }
  std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }
  // The same path in the form that passes the 260-character limit.
  static std::wstring Long(const std::wstring& path) { return L"\\\\?\\" + path; }

 private:
  std::wstring path_;
};

class Files : public ::testing::Test {
 protected:
  Files() : host_(kLargestStringSize) { host_.Init(); }
  // Calls an export with its arguments, the first one written popped first.
  void Call(const char* name, std::initializer_list<std::wstring> arguments) {
    host_.PushMany(arguments);
    host_.Call(name);
    EXPECT_EQ(host_.Depth(), 0u) << name << " left the stack unbalanced";
  }

  pending::Snapshot pending_;  // the restart list is given back as found after every test
  WorkFolder work_;
  FakeHost host_;
};

TEST_F(Files, CopyFileToReplacesAnExistingFile) {
  WriteText(work_ / L"source.txt", "new");
  WriteText(work_ / L"target.txt", "old");
  Call("CopyFileTo", {work_ / L"source.txt", work_ / L"target.txt"});
  EXPECT_EQ(ReadText(work_ / L"target.txt"), "new");
  Call("CopyFileTo", {work_ / L"source.txt", work_ / L"fresh.txt"});
  EXPECT_EQ(ReadText(work_ / L"fresh.txt"), "new");
}

TEST_F(Files, CopyFolderToCopiesTheTreeAndReplacesFiles) {
  fs::create_directories(fs::path(work_ / L"source\\sub\\deeper"));
  WriteText(work_ / L"source\\a.txt", "a");
  WriteText(work_ / L"source\\sub\\b.txt", "b");
  WriteText(work_ / L"source\\sub\\deeper\\c.txt", "c");

  // A folder to a destination that does not exist yet: the destination becomes its copy.
  Call("CopyFolderTo", {work_ / L"source", work_ / L"copy"});
  EXPECT_EQ(ReadText(work_ / L"copy\\a.txt"), "a");
  EXPECT_EQ(ReadText(work_ / L"copy\\sub\\b.txt"), "b");
  EXPECT_EQ(ReadText(work_ / L"copy\\sub\\deeper\\c.txt"), "c");

  // A pattern into an existing folder: what is there is replaced without a question.
  fs::create_directories(fs::path(work_ / L"existing"));
  WriteText(work_ / L"existing\\a.txt", "old");
  WriteText(work_ / L"existing\\keep.txt", "keep");
  Call("CopyFolderTo", {work_ / L"source\\*", work_ / L"existing"});
  EXPECT_EQ(ReadText(work_ / L"existing\\a.txt"), "a");
  EXPECT_EQ(ReadText(work_ / L"existing\\sub\\deeper\\c.txt"), "c");
  EXPECT_EQ(ReadText(work_ / L"existing\\keep.txt"), "keep");
}

TEST_F(Files, DeleteFileNextRegistersEachPathWithItsEmptyPartner) {
  WriteText(work_ / L"one.dll", "1");
  fs::create_directories(fs::path(work_ / L"empty"));
  Call("DeleteFileNext", {work_ / L"one.dll"});
  Call("DeleteFileNext", {work_ / L"empty"});
  host_.Call("DeleteFileNext");  // an empty stack: the empty path registers nothing
  EXPECT_EQ(pending_.Added(), pending::Deletions({work_ / L"one.dll", work_ / L"empty"}));
  EXPECT_TRUE(Exists(work_ / L"one.dll"));  // only at the restart
}

TEST_F(Files, DeleteFolderNextRegistersTheEntriesThenTheFolder) {
  const std::wstring folder = work_ / L"old";
  fs::create_directories(fs::path(folder + L"\\sub"));
  WriteText(folder + L"\\a.dll", "a");
  WriteText(folder + L"\\sub\\inner.txt", "inner");
  WriteText(folder + L"\\hidden.dat", "h");
  ::SetFileAttributesW((folder + L"\\hidden.dat").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  Call("DeleteFolderNext", {folder});
  const Lines added = pending_.Added();
  ASSERT_EQ(added.size(), 8u) << "three entries and the folder, each with its partner";
  // The entries come in the file system's order; the folder always comes last.
  std::set<std::wstring> entries;
  for (std::size_t i = 0; i < 6; i += 2) {
    entries.insert(added[i]);
    EXPECT_EQ(added[i + 1], L"") << i;
  }
  EXPECT_EQ(entries, (std::set<std::wstring>{pending::NtPath(folder + L"\\a.dll"),
                                             pending::NtPath(folder + L"\\hidden.dat"),
                                             pending::NtPath(folder + L"\\sub")}));
  EXPECT_EQ(Lines(added.begin() + 6, added.end()), pending::Deletions({folder}));
  ::SetFileAttributesW((folder + L"\\hidden.dat").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(Files, DeleteFolderNextOnEmptyMissingAndNoFolder) {
  fs::create_directories(fs::path(work_ / L"empty"));
  Call("DeleteFolderNext", {work_ / L"empty"});
  EXPECT_EQ(pending_.Added(), pending::Deletions({work_ / L"empty"}));
  Call("DeleteFolderNext", {work_ / L"missing"});
  EXPECT_EQ(pending_.Added(), pending::Deletions({work_ / L"empty", work_ / L"missing"}));
  // Empty: the pattern would have named the root of the current drive.
  Call("DeleteFolderNext", {L""});
  host_.Call("DeleteFolderNext");
  EXPECT_EQ(pending_.Added(), pending::Deletions({work_ / L"empty", work_ / L"missing"}));
}

TEST_F(Files, RenameFileMovesToTheFirstFreeTemporaryName) {
  WriteText(work_ / L"a.dll", "in use");
  WriteText(work_ / L"a1.tmp", "earlier");
  DebugOutputCapture debug(host_.Module());
  ASSERT_TRUE(debug.Hooked());
  Call("RenameFile", {work_ / L"a.dll"});
  EXPECT_FALSE(Exists(work_ / L"a.dll"));
  EXPECT_EQ(ReadText(work_ / L"a2.tmp"), "in use");
  EXPECT_EQ(ReadText(work_ / L"a1.tmp"), "earlier");
  EXPECT_EQ(pending_.Added(), pending::Deletions({work_ / L"a2.tmp"}));
  EXPECT_EQ(debug.Lines(), (Lines{L"rename temp file:", work_ / L"a2.tmp"}));
}

TEST_F(Files, RenameFileWithoutATemporaryNameOrFileMovesAndRegistersNothing) {
  // The work folder's own name holds no ".", so "readme" has no temporary name.
  ASSERT_EQ(work_.path().find(L'.'), std::wstring::npos);
  WriteText(work_ / L"readme", "text");
  DebugOutputCapture debug(host_.Module());
  Call("RenameFile", {work_ / L"readme"});
  EXPECT_EQ(ReadText(work_ / L"readme"), "text");
  EXPECT_EQ(debug.Lines(), (Lines{L"rename temp file:", L""}));

  // A file that is not there has nothing to move aside, so its free name is not registered.
  debug.Clear();
  Call("RenameFile", {work_ / L"gone.dll"});
  EXPECT_EQ(debug.Lines(), (Lines{L"rename temp file:", work_ / L"gone1.tmp"}));
  EXPECT_EQ(pending_.Added(), Lines{});
  EXPECT_FALSE(Exists(work_ / L"gone1.tmp"));
}

// The shared data folder is fixed; the test only runs where it does not exist yet, so that it
// never deletes anything it did not make.
TEST_F(Files, CleanOldFolderSparesTheNamedFoldersAndUser) {
  const std::wstring shared = L"C:\\ProgramData\\vantrime\\vantrime";
  const std::wstring parent = L"C:\\ProgramData\\vantrime";
  if (Exists(parent)) GTEST_SKIP() << "the shared data folder is in use on this machine";
  struct Remove {
    std::wstring path;
    ~Remove() { RemoveTree(path); }
  } removeParent{parent};
  for (const wchar_t* folder : {L"1.0.0.9", L"2.0.0.1", L"2.0.0.2", L"user", L"User", L".keep", L"2.0.0.10"}) {
    fs::create_directories(fs::path(shared + L"\\" + folder));
    WriteText(shared + L"\\" + folder + L"\\data.txt", "data");
  }
  fs::create_directories(fs::path(shared + L"\\1.0.0.9\\deep\\er"));
  for (const wchar_t* file : {L"2.0.0.1", L"user", L"log.txt", L".dotfile"}) WriteText(shared + L"\\" + file + L"", "f");
  // "2.0.0.1" and "user" above are files: the spared names protect folders only.
  fs::remove_all(fs::path(shared + L"\\2.0.0.1"));
  fs::remove_all(fs::path(shared + L"\\user"));
  fs::create_directories(fs::path(shared + L"\\2.0.0.1"));
  WriteText(shared + L"\\2.0.0.1\\data.txt", "data");
  fs::create_directories(fs::path(shared + L"\\user"));
  WriteText(shared + L"\\user\\data.txt", "data");
  WriteText(shared + L"\\2.0.0.2.ini", "f");

  Call("CleanOldFolder", {L"2.0.0.1", L"2.0.0.2"});
  std::set<std::wstring> left;
  for (const auto& entry : fs::directory_iterator(fs::path(shared))) left.insert(entry.path().filename().wstring());
  EXPECT_EQ(left, (std::set<std::wstring>{L"2.0.0.1", L"2.0.0.2", L"user", L".keep", L".dotfile"}));
  EXPECT_EQ(ReadText(shared + L"\\2.0.0.1\\data.txt"), "data");
  EXPECT_EQ(ReadText(shared + L"\\user\\data.txt"), "data");
  EXPECT_EQ(pending_.Added(), Lines{});
}

// A cut argument would name the victim; each export must leave it, and the restart list, alone.
TEST_F(Files, OverLongArgumentsChangeNothing) {
  // Paths of an exact length: the victim is what the argument becomes when cut to its buffer.
  auto victimOf = [&](std::size_t length, const std::wstring& suffix) {
    std::wstring path = work_.path();
    while (path.size() + 1 + 200 + suffix.size() < length) path += L"\\" + std::wstring(199, L'd');
    path += L"\\" + std::wstring(length - path.size() - 1 - suffix.size(), L'v') + suffix;
    EXPECT_EQ(path.size(), length);
    fs::create_directories(fs::path(WorkFolder::Long(path)).parent_path());
    return path;
  };
  struct Case {
    const char* name;
    std::size_t capacity;  // of the buffer the victim fills exactly (less the NUL)
    bool victimIsFolder;
    bool victimIsSecondArgument;
  };
  const Case cases[] = {
      {"DeleteFileNext", 260, false, false},   {"DeleteFolderNext", 260, true, false},
      {"RenameFile", 1024, false, false},      {"CopyFileTo", 1204, false, true},
      {"CopyFolderTo", 1204, true, true},      {"CopyFolderTo", 1024, false, false},
      {"CopyFileTo", 1024, false, false},
  };
  WriteText(work_ / L"source.txt", "source");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.capacity));
    const std::wstring victim = victimOf(c.capacity - 1, c.victimIsFolder ? L"" : L".dat");
    const std::wstring victimLong = WorkFolder::Long(victim);
    if (c.victimIsFolder) {
      fs::create_directories(fs::path(victimLong));
    } else {
      WriteText(victimLong, "victim");
    }
    const std::wstring argument = victim + L"\\x.y";
    if (!c.victimIsSecondArgument && std::string(c.name).rfind("Copy", 0) == 0) {
      Call(c.name, {argument, work_ / L"copied"});
      EXPECT_FALSE(Exists(work_ / L"copied"));
    } else if (c.victimIsSecondArgument) {
      Call(c.name, {work_ / L"source.txt", argument});
    } else {
      Call(c.name, {argument});
    }
    EXPECT_EQ(pending_.Added(), Lines{});
    if (c.victimIsFolder) {
      EXPECT_EQ(FolderEntries(victimLong), Lines{});
    } else {
      EXPECT_EQ(ReadText(victimLong), "victim");
    }
    RemoveTree(victimLong);
  }

  // Spared names that arrive cut no longer spare their folders: nothing is cleaned.
  const std::wstring longName(300, L'k');
  Call("CleanOldFolder", {longName, L"2.0.0.2"});
  Call("CleanOldFolder", {L"2.0.0.1", longName});
  EXPECT_EQ(pending_.Added(), Lines{});
}

// The composed paths of DeleteFolderNext: a pattern that does not fit refuses the whole call,
// an entry that does not fit stays out (and with it the folder stays, not empty).
TEST_F(Files, DeleteFolderNextComposedPathsThatDoNotFit) {
  std::wstring folder = work_.path() + L"\\";
  folder += std::wstring(258 - folder.size(), L'f');  // 258: "\*" makes 260, one too many
  fs::create_directories(fs::path(folder));
  WriteText(folder + L"\\a", "a");
  Call("DeleteFolderNext", {folder});
  EXPECT_EQ(pending_.Added(), Lines{});

  std::wstring shorter = work_.path() + L"\\";
  shorter += std::wstring(250 - shorter.size(), L's');
  fs::create_directories(fs::path(shorter));
  WriteText(shorter + L"\\ok", "fits: 253 code units");
  WriteText(WorkFolder::Long(shorter + L"\\much-too-long-for-the-buffer"), "does not fit");
  Call("DeleteFolderNext", {shorter});
  EXPECT_EQ(pending_.Added(), pending::Deletions({shorter + L"\\ok", shorter}));
}

}  // namespace
