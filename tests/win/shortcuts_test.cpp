// Shortcut exports against Wine's real shell folders: links read back through the shell link
// object (target, working folder), replacement, deletion of the Start-menu folder, the folder
// GetStartMenuPath reports, the debug lines, COM on threads of every kind, and over-long
// arguments that must change nothing, and shell folders Windows cannot name.
#include <objbase.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "tests/win/debug_capture.h"
#include "tests/win/fake_host.h"
#include "tests/win/scratch.h"
#include "tests/win/shell_link_reader.h"
#include "tests/win/test_support.h"

namespace {

const std::wstring kMarker(44, L'*');

std::wstring SpecialFolder(int csidl) {
  wchar_t buffer[MAX_PATH] = {};
  ::SHGetSpecialFolderPathW(nullptr, buffer, csidl, TRUE);
  return buffer;
}

std::wstring Join(const std::wstring& folder, const std::wstring& part) {
  return folder + L"\\" + part;
}

bool Exists(const std::wstring& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void WriteFile(const std::wstring& path) {
  common::OwnedHandle file(
      ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  ASSERT_TRUE(file.IsOpen()) << testing::PrintToString(path);
}

// Test-side removal, so clean-up never depends on the code under test.
using scratch::RemoveTree;

// Removes a tree the test made, also when an assertion ends the test early.
struct TreeRemoval {
  std::wstring path;
  ~TreeRemoval() { RemoveTree(path); }
};

std::vector<std::wstring> Entries(const std::wstring& folder) { return scratch::EntryNames(folder); }

class Shortcuts : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.Init();
    RemoveTree(outer_);
    RemoveTree(desktopLink_);
  }
  void TearDown() override {
    RemoveTree(outer_);
    RemoveTree(desktopLink_);
  }

  // Calls an export with a sentinel below its arguments and checks it took exactly those.
  void CallWith(const char* name, std::initializer_list<std::wstring> arguments) {
    host_.Push(L"sentinel");
    host_.PushMany(arguments);
    host_.Call(name);
    EXPECT_EQ(host_.Drain(), std::vector<std::wstring>{L"sentinel"}) << name;
  }

  FakeHost host_{1024};
  const std::wstring programs_ = SpecialFolder(CSIDL_COMMON_PROGRAMS);
  const std::wstring outer_ = Join(programs_, L"Vantri输入法软件");
  const std::wstring inner_ = Join(outer_, L"Vantri输入法");
  const std::wstring startLink_ = Join(inner_, L"卸载Vantri输入法.lnk");
  const std::wstring desktopLink_ =
      Join(SpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY), L"Vantri输入法设置程序.lnk");
  const std::wstring settingsRoot_ = SpecialFolder(CSIDL_COMMON_APPDATA) + L"\\vantrime\\vantrime";
};

TEST_F(Shortcuts, ChineseNamesSurviveTheFileSystem) {
  // Without a UTF-8 locale Wine turns these names into question marks.
  ASSERT_TRUE(::CreateDirectoryW(outer_.c_str(), nullptr));
  const auto names = Entries(programs_);
  EXPECT_NE(std::find(names.begin(), names.end(), L"Vantri输入法软件"), names.end());
}

struct StartMenuCase {
  const wchar_t* installFolder;
  const wchar_t* target;
  const wchar_t* workingFolder;
};

const StartMenuCase kStartMenuCases[] = {
    {L"C:\\Program Files\\X\\2.0.0.1", L"C:\\Program Files\\X\\2.0.0.1\\Uninstall.exe",
     L"C:\\Program Files\\X\\2.0.0.1"},
    // The append does not double a separator that is already there.
    {L"C:\\Program Files\\X\\2.0.0.1\\", L"C:\\Program Files\\X\\2.0.0.1\\Uninstall.exe",
     L"C:\\Program Files\\X\\2.0.0.1"},
    {L"D:\\输入法\\3.1", L"D:\\输入法\\3.1\\Uninstall.exe", L"D:\\输入法\\3.1"},
    {L"C:\\", L"C:\\Uninstall.exe", L"C:"},
};

TEST_F(Shortcuts, StartMenuLinkPointsAtTheUninstallerAndEachCallReplacesTheLast) {
  for (const auto& c : kStartMenuCases) {
    const std::string label = testing::PrintToString(std::wstring(c.installFolder));
    CallWith("SlientCreateStartMenuLink", {c.installFolder});
    const LinkContent link = ReadLink(startLink_);
    ASSERT_TRUE(link.loaded) << label;
    EXPECT_EQ(link.target, c.target) << label;
    EXPECT_EQ(link.workingFolder, c.workingFolder) << label;
    EXPECT_EQ(Entries(inner_), std::vector<std::wstring>{L"卸载Vantri输入法.lnk"}) << label;
  }
}

TEST_F(Shortcuts, StartMenuLinkWritesItsPathsBetweenMarkerLines) {
  DebugOutputCapture capture(host_.Module());
  ASSERT_TRUE(capture.Hooked());
  CallWith("SlientCreateStartMenuLink", {L"C:\\Program Files\\X\\2.0.0.1"});
  EXPECT_EQ(capture.Lines(), (std::vector<std::wstring>{
                                 kMarker, L"C:\\Program Files\\X\\2.0.0.1\\Uninstall.exe",
                                 startLink_, kMarker}));
}

TEST_F(Shortcuts, DesktopLinkPointsAtTheSettingsProgramOfTheRelease) {
  RemoveTree(Join(settingsRoot_, L"2.0.0.1"));
  DebugOutputCapture capture(host_.Module());
  ASSERT_TRUE(capture.Hooked());
  CallWith("SlientCreateDesktopLink", {L"2.0.0.1"});
  const std::wstring target = settingsRoot_ + L"\\2.0.0.1\\bin\\VantrimeSetting.exe";
  const LinkContent link = ReadLink(desktopLink_);
  ASSERT_TRUE(link.loaded);
  EXPECT_EQ(link.target, target);
  EXPECT_EQ(link.workingFolder, settingsRoot_ + L"\\2.0.0.1\\bin");
  EXPECT_EQ(capture.Lines(), (std::vector<std::wstring>{kMarker, target, desktopLink_, kMarker}));
  EXPECT_FALSE(Exists(Join(settingsRoot_, L"2.0.0.1")));  // no folder is made for the target

  // A second release replaces the link.
  CallWith("SlientCreateDesktopLink", {L"2.0.0.2"});
  EXPECT_EQ(ReadLink(desktopLink_).target, settingsRoot_ + L"\\2.0.0.2\\bin\\VantrimeSetting.exe");
}

TEST_F(Shortcuts, AnEmptyStackStillWritesTheShorterTarget) {
  host_.Call("SlientCreateDesktopLink");
  EXPECT_EQ(ReadLink(desktopLink_).target, settingsRoot_ + L"\\bin\\VantrimeSetting.exe");
  // A bare file name has no folder part: no working folder is made up for it.
  host_.Call("SlientCreateStartMenuLink");
  const LinkContent link = ReadLink(startLink_);
  ASSERT_TRUE(link.loaded);
  EXPECT_EQ(link.workingFolder, L"");
  EXPECT_EQ(host_.Depth(), 0u);
}

TEST_F(Shortcuts, DeleteStartMenuLinkRemovesTheInnerFolderWithAllItHoldsAndKeepsTheOuter) {
  CallWith("SlientCreateStartMenuLink", {L"C:\\Program Files\\X\\2.0.0.1"});
  ASSERT_TRUE(Exists(startLink_));
  WriteFile(Join(inner_, L"设置中心.lnk"));
  ASSERT_TRUE(::CreateDirectoryW(Join(inner_, L"sub").c_str(), nullptr));
  WriteFile(Join(inner_, L"sub\\deep.txt"));
  WriteFile(Join(outer_, L"keep.txt"));

  CallWith("DeleteStartMenuLink", {});
  EXPECT_FALSE(Exists(inner_));
  EXPECT_EQ(Entries(outer_), std::vector<std::wstring>{L"keep.txt"});

  CallWith("DeleteStartMenuLink", {});  // nothing left to delete: nothing happens
  EXPECT_EQ(Entries(outer_), std::vector<std::wstring>{L"keep.txt"});
}

TEST_F(Shortcuts, DeleteDesktopLinkRemovesOnlyTheSettingsLink) {
  const std::wstring neighbour = Join(SpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY), L"Vantri输入法.lnk");
  WriteFile(neighbour);
  CallWith("SlientCreateDesktopLink", {L"2.0.0.1"});
  ASSERT_TRUE(Exists(desktopLink_));
  CallWith("DeleteDesktopLink", {});
  EXPECT_FALSE(Exists(desktopLink_));
  CallWith("DeleteDesktopLink", {});  // absent: nothing happens, nothing is shown
  EXPECT_FALSE(Exists(desktopLink_));
  EXPECT_TRUE(Exists(neighbour));
  RemoveTree(neighbour);
}

TEST_F(Shortcuts, GetStartMenuPathPushesTheOuterFolder) {
  host_.Push(L"sentinel");
  host_.Call("GetStartMenuPath");
  EXPECT_EQ(host_.Drain(), (std::vector<std::wstring>{outer_, L"sentinel"}));
  EXPECT_EQ(outer_.back(), L'件');  // no trailing backslash
}

// Without the shell's folders the paths would be relative ones: nothing under the current
// folder may be made or deleted, and the folder query gives the empty text.
TEST_F(Shortcuts, WithoutTheShellFoldersNothingIsMadeOrDeleted) {
  wchar_t temp[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temp);
  const std::wstring work = std::wstring(temp) + L"vovavizo_no_folders";
  const std::wstring innerHere = Join(Join(work, L"Vantri输入法软件"), L"Vantri输入法");
  ::SHCreateDirectoryExW(nullptr, innerHere.c_str(), nullptr);
  WriteFile(Join(innerHere, L"keep.txt"));
  WriteFile(Join(work, L"Vantri输入法设置程序.lnk"));
  wchar_t current[MAX_PATH] = {};
  ::GetCurrentDirectoryW(MAX_PATH, current);
  ::SetCurrentDirectoryW(work.c_str());
  {
    FailingFolderLookup failing(host_.Module());
    ASSERT_TRUE(failing.Hooked());
    CallWith("DeleteStartMenuLink", {});
    CallWith("DeleteDesktopLink", {});
    CallWith("SlientCreateStartMenuLink", {L"C:\\Program Files\\X\\2.0.0.1"});
    CallWith("SlientCreateDesktopLink", {L"2.0.0.1"});
    host_.Push(L"sentinel");
    host_.Call("GetStartMenuPath");
    EXPECT_EQ(host_.Drain(), (std::vector<std::wstring>{L"", L"sentinel"}));
  }
  ::SetCurrentDirectoryW(current);
  EXPECT_TRUE(Exists(Join(innerHere, L"keep.txt")));
  WIN32_FILE_ATTRIBUTE_DATA desktopHere = {};
  EXPECT_TRUE(::GetFileAttributesExW(Join(work, L"Vantri输入法设置程序.lnk").c_str(), GetFileExInfoStandard,
                                     &desktopHere));
  EXPECT_EQ(desktopHere.nFileSizeLow, 0u);  // still the empty file, not a link written over it
  EXPECT_FALSE(Exists(Join(innerHere, L"卸载Vantri输入法.lnk")));
  EXPECT_FALSE(Exists(startLink_));
  RemoveTree(work);
}

// The export runs on a thread that has not met COM, as a thread the module starts would be:
// it initialises COM itself and leaves the thread as it found it.
TEST_F(Shortcuts, LinksAreMadeOnAThreadWithoutComAndComIsBalanced) {
  HRESULT after = S_OK;
  std::thread worker([&] {
    host_.Push(L"C:\\Program Files\\X\\2.0.0.1");
    host_.Call("SlientCreateStartMenuLink");
    APTTYPE type;
    APTTYPEQUALIFIER qualifier;
    after = ::CoGetApartmentType(&type, &qualifier);
  });
  worker.join();
  EXPECT_EQ(after, CO_E_NOTINITIALIZED);
  EXPECT_EQ(ReadLink(startLink_).target, L"C:\\Program Files\\X\\2.0.0.1\\Uninstall.exe");
}

// CoInitialize fails on a multithreaded apartment: no link, the folders stay, and the thread's
// own COM is not torn down.
TEST_F(Shortcuts, AFailedComStartWritesNoLink) {
  APTTYPE after = APTTYPE_STA;
  std::thread worker([&] {
    ASSERT_EQ(::CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    host_.Push(L"C:\\Program Files\\X\\2.0.0.1");
    host_.Call("SlientCreateStartMenuLink");
    APTTYPEQUALIFIER qualifier;
    ::CoGetApartmentType(&after, &qualifier);
    ::CoUninitialize();
  });
  worker.join();
  EXPECT_EQ(after, APTTYPE_MTA);
  EXPECT_TRUE(Exists(inner_));
  EXPECT_FALSE(Exists(startLink_));
}

struct OverLongCase {
  const char* label;
  int stringSize;
  const char* exportName;
  std::wstring argument;
};

// Each argument, cut to its buffer or to the shell's path limit, would still name a plausible
// file; so a cut would make a link nobody asked for.
TEST_F(Shortcuts, AnArgumentThatDoesNotFitChangesNothing) {
  const OverLongCase cases[] = {
      {"install folder past its 1024-character buffer", 8192, "SlientCreateStartMenuLink",
       L"C:\\" + std::wstring(1100, L'a')},
      {"install folder of exactly 1024 characters", 8192, "SlientCreateStartMenuLink",
       L"C:\\" + std::wstring(1021, L'a')},
      {"target past the shell's path limit", 1024, "SlientCreateStartMenuLink",
       L"C:\\" + std::wstring(243, L'a')},  // + "\Uninstall.exe" is 260 characters
      {"release folder name of 100 characters", 1024, "SlientCreateDesktopLink",
       L"2.0.0.1" + std::wstring(93, L'x')},
      {"release folder name far past its buffer", 8192, "SlientCreateDesktopLink",
       L"2.0.0.1" + std::wstring(5000, L'x')},
  };
  for (const auto& c : cases) {
    FakeHost host(c.stringSize);
    host.Init();
    DebugOutputCapture capture(host.Module());
    host.PushMany({L"sentinel"});
    host.Push(c.argument);
    host.Call(c.exportName);
    EXPECT_EQ(host.Drain(), std::vector<std::wstring>{L"sentinel"}) << c.label;
    EXPECT_TRUE(capture.Lines().empty()) << c.label;
    EXPECT_FALSE(Exists(outer_)) << c.label;
    EXPECT_FALSE(Exists(desktopLink_)) << c.label;
  }
}

// The longest arguments that do fit are taken whole.
TEST_F(Shortcuts, TheLongestArgumentsThatFitAreUsedWhole) {
  const std::wstring folder = L"C:\\" + std::wstring(242, L'a');  // target of 259 characters
  CallWith("SlientCreateStartMenuLink", {folder});
  const LinkContent link = ReadLink(startLink_);
  ASSERT_TRUE(link.loaded);
  EXPECT_EQ(link.target, folder + L"\\Uninstall.exe");
  EXPECT_EQ(link.workingFolder, folder);

  const std::wstring release = L"2.0.0.1" + std::wstring(92, L'x');  // 99 characters
  CallWith("SlientCreateDesktopLink", {release});
  EXPECT_EQ(ReadLink(desktopLink_).target,
            settingsRoot_ + L"\\" + release + L"\\bin\\VantrimeSetting.exe");
}

}  // namespace

// One registry value put back as it was (or removed when it was absent) at the end of scope.
class SavedRegistryValue {
 public:
  SavedRegistryValue(const wchar_t* key, const wchar_t* value) : value_(value) {
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key_) !=
        ERROR_SUCCESS) {
      key_ = nullptr;
      return;
    }
    DWORD size = sizeof(old_);
    had_ = ::RegQueryValueExW(key_, value_, nullptr, &oldType_, reinterpret_cast<BYTE*>(old_),
                              &size) == ERROR_SUCCESS;
    oldSize_ = size;
  }
  ~SavedRegistryValue() {
    if (key_ == nullptr) return;
    if (had_) {
      ::RegSetValueExW(key_, value_, 0, oldType_, reinterpret_cast<const BYTE*>(old_), oldSize_);
    } else {
      ::RegDeleteValueW(key_, value_);
    }
    ::RegCloseKey(key_);
  }
  SavedRegistryValue(const SavedRegistryValue&) = delete;
  SavedRegistryValue& operator=(const SavedRegistryValue&) = delete;

  bool Set(const std::wstring& text) const {
    return key_ != nullptr &&
           ::RegSetValueExW(key_, value_, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                            static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) ==
               ERROR_SUCCESS;
  }

 private:
  HKEY key_ = nullptr;
  const wchar_t* value_;
  bool had_ = false;
  DWORD oldType_ = 0;
  DWORD oldSize_ = 0;
  wchar_t old_[MAX_PATH * 2] = {};
};

// Points the all-users programs folder at a folder of the test's choosing for the life of the
// object, through the registry value the shell reads; the shell's cache of the answer is put
// back too.
class ProgramsFolderOverride {
 public:
  explicit ProgramsFolderOverride(const std::wstring& folder) : set_(source_.Set(folder)) {}
  bool Set() const { return set_; }

 private:
  SavedRegistryValue cache_{
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
      L"Common Programs"};
  SavedRegistryValue source_{
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
      L"Common Programs"};
  bool set_;
};

// A programs folder of `length` characters under a scratch root, created folder by folder.
std::wstring DeepFolder(const std::wstring& root, std::size_t length) {
  std::wstring folder = root;
  ::CreateDirectoryW(folder.c_str(), nullptr);
  while (folder.size() < length) {
    const std::size_t room = length - folder.size() - 1;
    folder += L"\\" + std::wstring(room < 60 ? room : 60, L'd');
    ::CreateDirectoryW(folder.c_str(), nullptr);
  }
  return folder;
}

// Start-menu paths at the shell's limit: the inner folder of 259 characters is still deleted
// whole; one character more and nothing is acted on, not even a folder whose name a cut path
// would give.
TEST(ShortcutsNearThePathLimit, TheStartMenuFolderIsDeletedWholeOrNotAtAll) {
  const std::wstring root = SpecialFolder(CSIDL_COMMON_APPDATA) + L"\\vvz_shortcuts";
  RemoveTree(root);
  RemoveTree(root + L"2");
  const TreeRemoval removeRoot{root};
  const TreeRemoval removeSecondRoot{root + L"2"};
  const std::size_t nameParts = std::wstring(L"\\Vantri输入法软件\\Vantri输入法").size();
  {
    const std::wstring programs = DeepFolder(root, MAX_PATH - 1 - nameParts);
    ProgramsFolderOverride redirect(programs);
    ASSERT_TRUE(redirect.Set());
    ASSERT_EQ(SpecialFolder(CSIDL_COMMON_PROGRAMS), programs) << "the shell ignores the override";
    FakeHost host;
    host.Init();

    const std::wstring outer = Join(programs, L"Vantri输入法软件");
    const std::wstring inner = Join(outer, L"Vantri输入法");
    ASSERT_EQ(inner.size(), std::size_t{MAX_PATH - 1});
    // The link itself would lie past the limit: no folder is made for it.
    host.Push(L"C:\\X");
    host.Call("SlientCreateStartMenuLink");
    EXPECT_FALSE(Exists(outer));

    host.Call("GetStartMenuPath");
    EXPECT_EQ(host.PopOr(), outer);

    ASSERT_TRUE(::CreateDirectoryW(outer.c_str(), nullptr));
    // Empty: an entry inside would itself lie past the shell's limit.
    ASSERT_TRUE(::CreateDirectoryW(inner.c_str(), nullptr));
    host.Call("DeleteStartMenuLink");
    EXPECT_FALSE(Exists(inner));
    EXPECT_TRUE(Exists(outer));
  }
  {
    const std::wstring programs = DeepFolder(root + L"2", MAX_PATH - nameParts);
    ProgramsFolderOverride redirect(programs);
    ASSERT_TRUE(redirect.Set());
    FakeHost host;
    host.Init();
    const std::wstring outer = Join(programs, L"Vantri输入法软件");
    const std::wstring cut = Join(outer, L"Vantri输入");  // the inner path less its last character
    ASSERT_TRUE(::CreateDirectoryW(outer.c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(cut.c_str(), nullptr));
    WriteFile(Join(cut, L"keep.txt"));
    host.Call("DeleteStartMenuLink");
    EXPECT_TRUE(Exists(Join(cut, L"keep.txt")));
    EXPECT_TRUE(Exists(outer));
  }
}
