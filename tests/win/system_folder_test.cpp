// The IME files in the native system folder under WOW64 (Wine's system32, not syswow64):
//  - placing moves an existing file aside to its temporary name and registers it
//  - redirection is back on for the calling thread afterwards
//  - removal, the two folder queries, an over-long source folder
//  - a system folder the shell cannot give: nothing at the root of the current drive is touched
#include <windows.h>

#include <gtest/gtest.h>

#include <cwctype>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/win/debug_capture.h"
#include "tests/win/fake_host.h"
#include "tests/win/pending_renames.h"

namespace {

using Lines = std::vector<std::wstring>;

constexpr int kLargestStringSize = 8192;
// The first three letters of each name also serve as test data: the fixture writes "new van", "new
// lib" and "new DeR" into the source files, so a file's content shows where it came from.
const wchar_t* const kPlaced[] = {L"vantrime.ime", L"libcurl.dll", L"DeRovuvuvidoVidiri.dll"};

// The test's own view of the native folder.
class NativeView {
 public:
  // The switch applies to the calling thread alone, so an instance must be created and destroyed
  // on the same thread. Keep its scope short: code run inside it sees the native folder too.
  NativeView() { ::Wow64DisableWow64FsRedirection(&saved_); }
  ~NativeView() { ::Wow64RevertWow64FsRedirection(saved_); }
  NativeView(const NativeView&) = delete;
  NativeView& operator=(const NativeView&) = delete;

 private:
  PVOID saved_ = nullptr;
};

std::wstring SystemFolder() {
  wchar_t folder[MAX_PATH] = {};
  ::GetSystemDirectoryW(folder, MAX_PATH);
  return folder;
}

std::wstring Wow64Folder() {
  wchar_t folder[MAX_PATH] = {};
  ::GetSystemWow64DirectoryW(folder, MAX_PATH);
  return folder;
}

void WriteText(const std::wstring& path, const std::string& text) {
  std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
  out << text;
}

// Empty when the file is not there.
std::string ReadText(const std::wstring& path) {
  // A stream that failed to open gives no characters, so a missing file and an empty one look the
  // same. Tests that care about presence use Exists.
  std::ifstream in(path.c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring Lower(std::wstring text) {
  for (auto& unit : text) unit = static_cast<wchar_t>(std::towlower(unit));
  return text;
}

// Redirection is on exactly when switching it off reports the "was on" state.
bool RedirectionIsOn() {
  PVOID previous = nullptr;
  // A failed switch means there is no redirection to speak of, so it counts as off. Inside a live
  // NativeView the reported state is not null, which also gives false.
  if (!::Wow64DisableWow64FsRedirection(&previous)) return false;
  ::Wow64RevertWow64FsRedirection(previous);
  return previous == nullptr;
}

class SystemFolderTest : public ::testing::Test {
 protected:
  SystemFolderTest() : host_(kLargestStringSize) {
    BOOL wow64 = FALSE;
    ::IsWow64Process(::GetCurrentProcess(), &wow64);
    wow64_ = wow64 != FALSE;
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    source_ = std::wstring(temp) + L"vovavizo_system_" + std::to_wstring(::GetCurrentProcessId());
    ::CreateDirectoryW(source_.c_str(), nullptr);
    // The names are plain ASCII, so narrowing their first three characters loses nothing.
    for (const wchar_t* name : kPlaced) WriteText(source_ + L"\\" + name, "new " + std::string(name, name + 3));
    // Leftovers of an interrupted run would shift the results: with a vantrime1.tmp already
    // present, the next free name would be vantrime2.tmp.
    Tidy();
    host_.Init();
  }
  ~SystemFolderTest() override {
    Tidy();
    for (const wchar_t* name : kPlaced) ::DeleteFileW((source_ + L"\\" + name).c_str());
    ::RemoveDirectoryW(source_.c_str());
  }

  // Removes every file these tests may leave in the native system folder.
  void Tidy() {
    NativeView native;
    for (const wchar_t* name : kPlaced) ::DeleteFileW((SystemFolder() + L"\\" + name).c_str());
    // Only the numbered names of the IME are covered here. A test that makes libcurl1.tmp or
    // DeRovuvuvidoVidiri1.tmp deletes it itself.
    for (int n = 1; n <= 4; ++n) {
      ::DeleteFileW((SystemFolder() + L"\\vantrime" + std::to_wstring(n) + L".tmp").c_str());
    }
  }

  // This only builds a path. Which folder it reaches depends on the thread's redirection at the
  // moment the path is used, not when it is built.
  std::wstring Native(const std::wstring& name) const { return SystemFolder() + L"\\" + name; }

  void Place(const std::wstring& source) {
    host_.Push(source);
    host_.Call("MoveFileToSystemx64");
    // Depth zero shows that the call took its one argument off the host's stack and left no result
    // there.
    EXPECT_EQ(host_.Depth(), 0u);
  }

  // Declared first, so the snapshot exists before the host is built and before the constructor's
  // body touches a file. Added is then measured from the start of the test.
  pending::Snapshot pending_;
  FakeHost host_;
  std::wstring source_;
  bool wow64_ = false;
};

TEST_F(SystemFolderTest, PlacesTheThreeFilesNativelyAndMovesTheOldOneAside) {
  if (!wow64_) GTEST_SKIP() << "needs a 64-bit system";
  {
    // The scope has to close before Place. Otherwise the call would start with redirection already
    // off, and RedirectionIsOn would see the test's own switch.
    NativeView native;
    WriteText(Native(L"vantrime.ime"), "old ime");
  }
  Place(source_);
  EXPECT_TRUE(RedirectionIsOn());
  // With redirection on, this program's system32 is syswow64: none of the files went there.
  for (const wchar_t* name : kPlaced) {
    EXPECT_FALSE(Exists(Wow64Folder() + L"\\" + name)) << name;
    // No NativeView is open here, so the same path that names the native file is redirected and
    // must find nothing.
    EXPECT_FALSE(Exists(Native(name))) << name << " seen through the redirected view";
  }
  {
    NativeView native;
    EXPECT_EQ(ReadText(Native(L"vantrime.ime")), "new van");
    EXPECT_EQ(ReadText(Native(L"libcurl.dll")), "new lib");
    EXPECT_EQ(ReadText(Native(L"DeRovuvuvidoVidiri.dll")), "new DeR");
    EXPECT_EQ(ReadText(Native(L"vantrime1.tmp")), "old ime");
  }
  // One entry only: the two libraries were not there before, so nothing of theirs had to be moved
  // aside.
  EXPECT_EQ(pending_.Added(), pending::Deletions({Native(L"vantrime1.tmp")}));

  // A second placement before the restart: the next free name, and each library aside too.
  Place(source_);
  EXPECT_TRUE(RedirectionIsOn());
  {
    NativeView native;
    // vantrime1.tmp still holds "old ime", so the file from the first placement goes to number 2.
    // Each library had no temporary file yet and starts at 1.
    EXPECT_EQ(ReadText(Native(L"vantrime2.tmp")), "new van");
    EXPECT_EQ(ReadText(Native(L"vantrime.ime")), "new van");
    EXPECT_EQ(ReadText(Native(L"libcurl1.tmp")), "new lib");
    EXPECT_EQ(ReadText(Native(L"DeRovuvuvidoVidiri1.tmp")), "new DeR");
    ::DeleteFileW(Native(L"libcurl1.tmp").c_str());
    ::DeleteFileW(Native(L"DeRovuvuvidoVidiri1.tmp").c_str());
  }
  // The snapshot is still the one from the start of the test, so the entry of the first placement
  // comes before the three of the second.
  EXPECT_EQ(pending_.Added(),
            pending::Deletions({Native(L"vantrime1.tmp"), Native(L"vantrime2.tmp"), Native(L"libcurl1.tmp"),
                                Native(L"DeRovuvuvidoVidiri1.tmp")}));
}

TEST_F(SystemFolderTest, AMissingSourceStillMovesTheOldFileAside) {
  if (!wow64_) GTEST_SKIP() << "needs a 64-bit system";
  {
    NativeView native;
    WriteText(Native(L"libcurl.dll"), "old lib");
  }
  Place(source_ + L"\\missing");
  EXPECT_TRUE(RedirectionIsOn());
  NativeView native;
  // The move aside does not wait for a successful copy: with nothing to copy, the old library is
  // gone from its name and survives only as libcurl1.tmp.
  EXPECT_FALSE(Exists(Native(L"libcurl.dll")));
  EXPECT_EQ(ReadText(Native(L"libcurl1.tmp")), "old lib");
  ::DeleteFileW(Native(L"libcurl1.tmp").c_str());
  EXPECT_EQ(pending_.Added(), pending::Deletions({Native(L"libcurl1.tmp")}));
}

TEST_F(SystemFolderTest, DeleteRemovesOnlyTheImeAndRegistersNothingWhenFree) {
  if (!wow64_) GTEST_SKIP() << "needs a 64-bit system";
  Place(source_);
  host_.Call("DeleteFileFromSystemx64");
  EXPECT_TRUE(RedirectionIsOn());
  {
    NativeView native;
    EXPECT_FALSE(Exists(Native(L"vantrime.ime")));
    // A file not in use is deleted directly, without passing through a temporary name, hence no
    // registration below either.
    EXPECT_FALSE(Exists(Native(L"vantrime1.tmp")));
    EXPECT_TRUE(Exists(Native(L"libcurl.dll")));
    EXPECT_TRUE(Exists(Native(L"DeRovuvuvidoVidiri.dll")));
  }
  host_.Call("DeleteFileFromSystemx64");  // absent: nothing happens
  EXPECT_EQ(pending_.Added(), Lines{});
  EXPECT_EQ(host_.Depth(), 0u);
}

TEST_F(SystemFolderTest, AnOverLongSourceFolderChangesNothing) {
  if (!wow64_) GTEST_SKIP() << "needs a 64-bit system";
  {
    NativeView native;
    WriteText(Native(L"vantrime.ime"), "old ime");
  }
  // Cut to its 1,024-unit buffer, this would name an existing folder: the source folder.
  Place(source_ + std::wstring(1100 - source_.size(), L'\\'));
  // A missing source would still move the old file aside, as the test above shows. So the absence
  // of vantrime1.tmp below proves that the call stopped at the length and did not go on with a
  // shortened path.
  Place(source_ + L"\\" + std::wstring(1100, L'x'));
  EXPECT_TRUE(RedirectionIsOn());
  NativeView native;
  EXPECT_EQ(ReadText(Native(L"vantrime.ime")), "old ime");
  EXPECT_FALSE(Exists(Native(L"vantrime1.tmp")));
  EXPECT_EQ(pending_.Added(), Lines{});
}

TEST_F(SystemFolderTest, FolderQueriesPushTheTwoSystemFolders) {
  // The sentinel lies under the results. Finding it third shows that each query pushed exactly one
  // string and popped none.
  host_.Push(L"sentinel");
  host_.Call("GetSytemDir");
  host_.Call("GetSytemX86Dir");
  // The newest string comes first: index 0 is from GetSytemX86Dir, index 1 from GetSytemDir. On a
  // 32-bit system both name the same folder, so this test needs no skip.
  const Lines pushed = host_.Drain();
  ASSERT_EQ(pushed.size(), 3u);
  EXPECT_EQ(Lower(pushed[0]), Lower(wow64_ ? Wow64Folder() : SystemFolder()));
  EXPECT_EQ(Lower(pushed[1]), Lower(SystemFolder()));
  EXPECT_EQ(pushed[2], L"sentinel");
  EXPECT_TRUE(RedirectionIsOn());
}

TEST_F(SystemFolderTest, WithoutASystemFolderNothingAtTheDriveRootIsTouched) {
  wchar_t current[MAX_PATH] = {};
  ::GetCurrentDirectoryW(MAX_PATH, current);
  ::SetCurrentDirectoryW(source_.c_str());
  wchar_t root[MAX_PATH] = {};
  ::GetFullPathNameW(L"\\", MAX_PATH, root, nullptr);
  // An empty system folder joined with "\vantrime.ime" gives a path at the root of the current
  // drive, which is the file to protect. The root already ends in a backslash, so none is added.
  const std::wstring rootIme = std::wstring(root) + L"vantrime.ime";
  const bool rootImeExisted = Exists(rootIme);
  if (!rootImeExisted) WriteText(rootIme, "root ime");
  // Read back rather than assumed, so the comparison also holds for a file that was there before
  // or could not be written.
  const std::string before = ReadText(rootIme);
  {
    FailingFolderLookup failing(host_.Module());
    ASSERT_TRUE(failing.Hooked());
    Place(source_);
    host_.Call("DeleteFileFromSystemx64");
    host_.Push(L"sentinel");
    host_.Call("GetSytemDir");
    host_.Call("GetSytemX86Dir");
    // A failed lookup still pushes one empty string per query, so a script that pops a result does
    // not take someone else's value.
    EXPECT_EQ(host_.Drain(), (Lines{L"", L"", L"sentinel"}));
  }
  ::SetCurrentDirectoryW(current);
  EXPECT_EQ(ReadText(rootIme), before);
  EXPECT_FALSE(Exists(std::wstring(root) + L"vantrime1.tmp"));
  EXPECT_FALSE(Exists(std::wstring(root) + L"libcurl.dll"));
  EXPECT_EQ(pending_.Added(), Lines{});
  // A file that was at the root before the test stays there.
  if (!rootImeExisted) ::DeleteFileW(rootIme.c_str());
  ::DeleteFileW((std::wstring(root) + L"vantrime1.tmp").c_str());
}

}  // namespace
