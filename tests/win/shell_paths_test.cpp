// The shell's copy and delete get only paths shorter than 260 characters, through the exports
// that reach them: CopyFolderTo, CleanOldFolder, and the shared shell delete (through
// DeleteStartMenuLink, with the Start menu in a folder of the test's own):
//  - sources and destinations of 259, 260, 600 and 1,023 characters
//  - folder trees whose deepest path is 259, 260 or 600 characters long, with a file or an
//    empty folder at the bottom
// Every case runs with the current folder in a scratch folder full of canary files: handed a
// tree that holds a path of 260 characters or more, the shell's delete under Wine empties the
// current folder instead, and its copy writes what does not fit into it.
#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/win/debug_capture.h"
#include "tests/win/fake_host.h"
#include "tests/win/scratch.h"

namespace {

using scratch::Leaf;
using scratch::PathExists;

constexpr int kLargestStringSize = 8192;

std::string Narrow(const std::wstring& text) { return testing::PrintToString(text); }

class ShellPaths : public ::testing::Test {
 protected:
  ShellPaths() : host_(kLargestStringSize) { host_.Init(); }
  void SetUp() override { ASSERT_TRUE(current_.Moved()); }

  void Call(const char* name, std::initializer_list<std::wstring> arguments) {
    host_.PushMany(arguments);
    host_.Call(name);
    EXPECT_EQ(host_.Depth(), 0u) << name << " left the stack unbalanced";
  }

  // Every case ends here: the current folder must hold its canaries and nothing else.
  void ExpectCurrentFolderUntouched() {
    const std::wstring damage = current_.Damage();
    EXPECT_EQ(damage, L"") << Narrow(damage);
    if (!damage.empty()) {
      for (const auto& name : scratch::EntryNames(current_.path())) {
        if (name.rfind(L"canary", 0) != 0) scratch::RemoveTree(current_.path() + L"\\" + name);
      }
      current_.Refill();
    }
  }

  // Made first: the current folder has moved before anything else is made or deleted.
  scratch::CanaryCurrentFolder current_;
  scratch::ScratchFolder work_{L"shell-work"};
  FakeHost host_;
};

// A path of exactly `length` characters under `folder`, in folders of 100 characters.
std::wstring PathOfLength(const std::wstring& folder, std::size_t length) {
  std::wstring path = folder;
  while (length - path.size() > 102) path += L"\\" + std::wstring(100, L'p');
  return path + L"\\" + std::wstring(length - path.size() - 1, L'q');
}

TEST_F(ShellPaths, CopyFolderToTakesSourcesBelow260Characters) {
  struct Case {
    std::size_t length;
    bool copied;
  };
  const Case cases[] = {{259, true}, {260, false}, {600, false}, {1023, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("source of " + std::to_string(c.length));
    const std::wstring source = PathOfLength(work_ / (L"src" + std::to_wstring(c.length)), c.length);
    ASSERT_EQ(source.size(), c.length);
    ASSERT_TRUE(scratch::MakeFolders(source.substr(0, source.rfind(L'\\'))));
    ASSERT_TRUE(scratch::WriteFileAt(source, "source"));
    const std::wstring destination = work_ / (L"dst" + std::to_wstring(c.length));
    Call("CopyFolderTo", {source, destination});
    EXPECT_EQ(PathExists(destination), c.copied);
    EXPECT_TRUE(PathExists(source));
    ExpectCurrentFolderUntouched();
  }
}

TEST_F(ShellPaths, CopyFolderToTakesDestinationsWhosePathsStayBelow260Characters) {
  const std::wstring source = work_ / L"src";
  ASSERT_TRUE(scratch::MakeFolders(source));
  ASSERT_TRUE(scratch::WriteFileAt(source + L"\\f"));
  struct Case {
    std::size_t length;
    bool copied;
  };
  // The copy may make destination\src\f: "\src\f" adds 6 characters.
  const Case cases[] = {{253, true}, {254, false}, {259, false}, {260, false}, {600, false}, {1023, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("destination of " + std::to_string(c.length));
    const std::wstring destination = PathOfLength(work_ / (L"dst" + std::to_wstring(c.length)), c.length);
    ASSERT_TRUE(scratch::MakeFolders(destination.substr(0, destination.rfind(L'\\'))));
    Call("CopyFolderTo", {source, destination});
    EXPECT_EQ(PathExists(destination), c.copied);
    if (c.copied) EXPECT_TRUE(PathExists(destination + L"\\f") || PathExists(destination + L"\\src\\f"));
    ExpectCurrentFolderUntouched();
  }
}

struct TreeCase {
  std::size_t deepest;  // the length of the deepest path in the tree
  Leaf leaf;
  bool acted;
};

std::string Describe(const TreeCase& c) {
  return "deepest path " + std::to_string(c.deepest) + (c.leaf == Leaf::File ? " (a file)" : " (an empty folder)");
}

// Copied under work\c, every path of the tree grows by 2: a source tree of 257 is the longest
// whose copy stays below 260.
TEST_F(ShellPaths, CopyFolderToRefusesTreesWithPathsThatDoNotFitOnEitherSide) {
  const TreeCase cases[] = {
      {257, Leaf::File, true},    {257, Leaf::Folder, true},  {258, Leaf::File, false},
      {258, Leaf::Folder, false}, {259, Leaf::File, false},   {260, Leaf::Folder, false},
      {600, Leaf::File, false},   {600, Leaf::Folder, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Describe(c));
    const std::wstring source = work_ / L"tree";
    ASSERT_NE(scratch::MakeTreeReaching(source, c.deepest, c.leaf), L"");
    scratch::WriteFileAt(source + L"\\top.txt");
    const std::size_t entries = scratch::CountEntries(source);
    const std::wstring destination = work_ / L"c";
    Call("CopyFolderTo", {source, destination});
    EXPECT_EQ(scratch::CountEntries(source), entries);
    if (c.acted) {
      EXPECT_EQ(scratch::CountEntries(destination), entries);
    } else {
      EXPECT_FALSE(PathExists(destination));
    }
    ExpectCurrentFolderUntouched();
    scratch::RemoveTree(source);
    scratch::RemoveTree(destination);
  }
}

const TreeCase kDeleteCases[] = {
    {259, Leaf::File, true},    {259, Leaf::Folder, true},  {260, Leaf::File, false},
    {260, Leaf::Folder, false}, {600, Leaf::File, false},   {600, Leaf::Folder, false},
};

TEST_F(ShellPaths, TheShellDeleteRefusesTreesThatHoldPathsOf260CharactersOrMore) {
  RedirectedFolderLookup folders(host_.Module(), work_.path());
  ASSERT_TRUE(folders.Hooked());
  const std::wstring inner =
      RedirectedFolderLookup::FolderOf(CSIDL_COMMON_PROGRAMS) + L"\\Vantri输入法软件\\Vantri输入法";
  for (const auto& c : kDeleteCases) {
    SCOPED_TRACE(Describe(c));
    ASSERT_NE(scratch::MakeTreeReaching(inner, c.deepest, c.leaf), L"");
    scratch::WriteFileAt(inner + L"\\卸载Vantri输入法.lnk");
    const std::size_t entries = scratch::CountEntries(inner);
    Call("DeleteStartMenuLink", {});
    if (c.acted) {
      EXPECT_FALSE(PathExists(inner));
    } else {
      EXPECT_EQ(scratch::CountEntries(inner), entries) << "a refused delete deletes nothing";
    }
    ExpectCurrentFolderUntouched();
    scratch::RemoveTree(inner);
  }
}

// The shared data folder is fixed; the test only runs where it does not exist yet, so that it
// never deletes anything it did not make.
TEST_F(ShellPaths, CleanOldFolderKeepsWholeTheFoldersTheShellCannotDelete) {
  const std::wstring parent = L"C:\\ProgramData\\vantrime";
  const std::wstring shared = parent + L"\\vantrime";
  if (PathExists(parent)) GTEST_SKIP() << "the shared data folder is in use on this machine";
  struct Remove {
    std::wstring path;
    ~Remove() { scratch::RemoveTree(path); }
  } removeParent{parent};
  for (const auto& c : kDeleteCases) {
    SCOPED_TRACE(Describe(c));
    const std::wstring old = shared + L"\\1.0.0.9";
    ASSERT_NE(scratch::MakeTreeReaching(old, c.deepest, c.leaf), L"");
    const std::size_t entries = scratch::CountEntries(old);
    ASSERT_TRUE(scratch::MakeFolders(shared + L"\\1.0.0.8"));
    scratch::WriteFileAt(shared + L"\\1.0.0.8\\a.dll");
    scratch::WriteFileAt(shared + L"\\old.log");
    Call("CleanOldFolder", {L"2.0.0.1", L"2.0.0.2"});
    if (c.acted) {
      EXPECT_FALSE(PathExists(old));
    } else {
      EXPECT_EQ(scratch::CountEntries(old), entries) << "a refused delete deletes nothing";
    }
    // The sweep goes on past a folder it keeps.
    EXPECT_FALSE(PathExists(shared + L"\\1.0.0.8"));
    EXPECT_FALSE(PathExists(shared + L"\\old.log"));
    ExpectCurrentFolderUntouched();
    scratch::RemoveTree(old);
  }
}

}  // namespace
