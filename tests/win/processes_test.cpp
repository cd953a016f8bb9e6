// KillProc against real child processes (copies of helpers/helper_idle.exe under chosen names)
// and, with the module's process calls redirected, its termination limit; the two folder
// getters against the shell's own answers.
#include <windows.h>

#include <shlobj.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "tests/win/debug_capture.h"
#include "tests/win/fake_host.h"
#include "tests/win/test_support.h"

namespace {

constexpr DWORD kEndWaitMilliseconds = 10000;
constexpr DWORD kListedWaitMilliseconds = 10000;
constexpr int kTerminatedExitCode = 0;  // KillProc ends processes with exit code 0

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
  return text;
}

// Processes listed under `name` (case ignored), as the system's process list gives them.
std::vector<DWORD> ListedProcesses(const std::wstring& name) {
  std::vector<DWORD> ids;
  common::OwnedHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.IsOpen()) return ids;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = ::Process32FirstW(snapshot.Get(), &entry); more;
       more = ::Process32NextW(snapshot.Get(), &entry)) {
    if (Lower(entry.szExeFile) == Lower(name)) ids.push_back(entry.th32ProcessID);
  }
  return ids;
}

// A started copy of the idle helper; ended and closed at the end of the test if still there.
class Child {
 public:
  explicit Child(const std::wstring& program) {
    std::wstring commandLine = L"\"" + program + L"\" 60000";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    if (::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                         nullptr, nullptr, &startup, &info)) {
      ::CloseHandle(info.hThread);
      process_ = info.hProcess;
    }
  }
  ~Child() {
    if (process_ == nullptr) return;
    if (::WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
      ::TerminateProcess(process_, 1);
      ::WaitForSingleObject(process_, kEndWaitMilliseconds);
    }
    ::CloseHandle(process_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool Started() const { return process_ != nullptr; }
  bool Running() const { return ::WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }
  // True when the child ended within the wait and was ended by a termination.
  bool EndsTerminated() const {
    if (::WaitForSingleObject(process_, kEndWaitMilliseconds) != WAIT_OBJECT_0) return false;
    DWORD code = 0;
    return ::GetExitCodeProcess(process_, &code) && code == kTerminatedExitCode;
  }

 private:
  HANDLE process_ = nullptr;
};

// A folder of our own for the copies, removed with them.
class ProcessesTest : public testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH] = {};
    ASSERT_NE(::GetTempPathW(MAX_PATH, temp), 0u);
    folder_ = std::wstring(temp) + L"vovavizo-kill-" + std::to_wstring(::GetCurrentProcessId()) + L"\\";
    ASSERT_TRUE(::CreateDirectoryW(folder_.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS);
    host_.Init();
  }
  void TearDown() override {
    children_.clear();
    // An image stays mapped a moment after its process has ended, so its file may not go at once.
    const DWORD start = ::GetTickCount();
    for (;;) {
      bool gone = true;
      for (const auto& copy : copies_) {
        gone = (::DeleteFileW(copy.c_str()) || ::GetLastError() == ERROR_FILE_NOT_FOUND) && gone;
      }
      if (gone || ::GetTickCount() - start > kEndWaitMilliseconds) break;
      ::Sleep(50);
    }
    ::RemoveDirectoryW((folder_ + L"sub").c_str());
    ::RemoveDirectoryW(folder_.c_str());
    EXPECT_EQ(::GetFileAttributesW(folder_.c_str()), INVALID_FILE_ATTRIBUTES);
  }

  // Starts `count` copies of the helper named `name`, and waits until the process list shows
  // them under that name.
  void Start(const std::wstring& name, int count) {
    const std::wstring copy = folder_ + name;
    const std::wstring helper = ProgramFolder() + L"helpers\\helper_idle.exe";
    ASSERT_TRUE(::CopyFileW(helper.c_str(), copy.c_str(), FALSE)) << testing::PrintToString(helper);
    copies_.push_back(copy);
    const std::size_t before = ListedProcesses(name).size();
    for (int i = 0; i < count; ++i) {
      children_.push_back(std::make_unique<Child>(copy));
      ASSERT_TRUE(children_.back()->Started());
    }
    const DWORD start = ::GetTickCount();
    while (ListedProcesses(name).size() < before + count) {
      ASSERT_LT(::GetTickCount() - start, kListedWaitMilliseconds) << "the children are not listed";
      ::Sleep(20);
    }
  }

  void KillProc(const std::wstring& name) {
    host_.PushMany({name, L"sentinel"});
    host_.Call("KillProc");
    EXPECT_EQ(host_.Drain(), std::vector<std::wstring>{L"sentinel"});
  }

  FakeHost host_{8192};
  std::wstring folder_;
  std::vector<std::wstring> copies_;
  std::vector<std::unique_ptr<Child>> children_;
};

TEST_F(ProcessesTest, EndsEveryInstanceOfTheNameWhateverItsCase) {
  ASSERT_NO_FATAL_FAILURE(Start(L"abc.exe", 3));
  ASSERT_NO_FATAL_FAILURE(Start(L"abd.exe", 1));
  KillProc(L"ABC.EXE");
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(children_[i]->EndsTerminated()) << i;
  EXPECT_TRUE(children_[3]->Running());  // another name is left alone
}

TEST_F(ProcessesTest, EndsNothingWithoutTheWholeNameExtensionIncluded) {
  ASSERT_NO_FATAL_FAILURE(Start(L"abc.exe", 1));
  const std::wstring names[] = {L"abc", L"abc.ex", L"xabc.exe", L"abc.exe ", L"abc.exe.exe", L"",
                                L"no-such-program.exe", L"abc.exe" + std::wstring(400, L'x')};
  for (const auto& name : names) {
    KillProc(name);
    EXPECT_TRUE(children_[0]->Running()) << testing::PrintToString(name);
  }
  host_.Call("KillProc");  // empty stack: the empty name, which no process has
  EXPECT_EQ(host_.Depth(), 0u);
  EXPECT_TRUE(children_[0]->Running());
}

// KillProc runs in the setup's own process, whose name a script may well give: that process
// is never ended, the others of its name are. Played in a helper process whose exit code says
// whether it came back from the call.
TEST_F(ProcessesTest, NeverEndsItsOwnProcessButEndsOthersOfThatName) {
  constexpr DWORD kSurvived = 7;
  const std::wstring self = L"selfkill.exe";
  ASSERT_NO_FATAL_FAILURE(Start(self, 2));
  const std::wstring caller = folder_ + L"sub\\" + self;
  ASSERT_TRUE(::CreateDirectoryW((folder_ + L"sub").c_str(), nullptr));
  ASSERT_TRUE(::CopyFileW((ProgramFolder() + L"helpers\\helper_killproc.exe").c_str(), caller.c_str(), FALSE));
  copies_.push_back(caller);
  std::wstring commandLine = L"\"" + caller + L"\" \"" + ProgramFolder() + L"VoVavizo.dll\" SELFKILL.EXE";
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info = {};
  ASSERT_TRUE(::CreateProcessW(caller.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                               nullptr, nullptr, &startup, &info));
  const common::OwnedHandle process(info.hProcess);
  const common::OwnedHandle thread(info.hThread);
  EXPECT_EQ(::WaitForSingleObject(process.Get(), kEndWaitMilliseconds), WAIT_OBJECT_0);
  DWORD code = 0;
  ::GetExitCodeProcess(process.Get(), &code);
  EXPECT_EQ(code, kSurvived);
  EXPECT_TRUE(children_[0]->EndsTerminated());
  EXPECT_TRUE(children_[1]->EndsTerminated());
}

// The module's process-list and termination calls, redirected so that one process seems never
// to end: every pass finds it again, as with a process that is slow to go.
class EndlessProcess {
 public:
  explicit EndlessProcess(HMODULE module, bool openFails) {
    openFails_ = openFails;
    opens_ = terminations_ = privileges_ = 0;
    Hook(module, "kernel32.dll", "Process32FirstW", reinterpret_cast<void*>(&First));
    Hook(module, "kernel32.dll", "Process32NextW", reinterpret_cast<void*>(&Next));
    Hook(module, "kernel32.dll", "OpenProcess", reinterpret_cast<void*>(&Open));
    Hook(module, "kernel32.dll", "TerminateProcess", reinterpret_cast<void*>(&Terminate));
    adjust_ = reinterpret_cast<AdjustFunction>(
        Hook(module, "advapi32.dll", "AdjustTokenPrivileges", reinterpret_cast<void*>(&Adjust)));
  }
  ~EndlessProcess() {
    for (auto it = hooks_.rbegin(); it != hooks_.rend(); ++it) WriteSlot(it->first, it->second);
  }
  EndlessProcess(const EndlessProcess&) = delete;
  EndlessProcess& operator=(const EndlessProcess&) = delete;

  bool Hooked() const { return hooks_.size() == 5; }
  static int Opens() { return opens_; }
  static int Terminations() { return terminations_; }
  static int Privileges() { return privileges_; }

 private:
  static constexpr DWORD kGhostId = 0x7FFF0004;
  using AdjustFunction = BOOL(WINAPI*)(HANDLE, BOOL, PTOKEN_PRIVILEGES, DWORD, PTOKEN_PRIVILEGES, PDWORD);

  void* Hook(HMODULE module, const char* dll, const char* function, void* replacement) {
    void** slot = FindImportSlot(module, dll, function);
    if (slot == nullptr) return nullptr;
    void* original = *slot;
    hooks_.emplace_back(slot, original);
    WriteSlot(slot, replacement);
    return original;
  }
  static BOOL WINAPI First(HANDLE, LPPROCESSENTRY32W entry) {
    entry->th32ProcessID = kGhostId;
    std::wcscpy(entry->szExeFile, L"ghost.exe");
    return TRUE;
  }
  static BOOL WINAPI Next(HANDLE, LPPROCESSENTRY32W) {
    ::SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  static HANDLE WINAPI Open(DWORD, BOOL, DWORD id) {
    ++opens_;
    if (openFails_ || id != kGhostId) return nullptr;
    // A real handle the module may close; it stands for the ghost and is never terminated.
    return ::OpenProcess(SYNCHRONIZE, FALSE, ::GetCurrentProcessId());
  }
  static BOOL WINAPI Terminate(HANDLE, UINT) {
    ++terminations_;
    return TRUE;
  }
  static BOOL WINAPI Adjust(HANDLE token, BOOL all, PTOKEN_PRIVILEGES list, DWORD size, PTOKEN_PRIVILEGES old,
                            PDWORD needed) {
    ++privileges_;
    return adjust_(token, all, list, size, old, needed);
  }

  std::vector<std::pair<void**, void*>> hooks_;
  static inline AdjustFunction adjust_ = nullptr;
  static inline bool openFails_ = false;
  static inline int opens_ = 0;
  static inline int terminations_ = 0;
  static inline int privileges_ = 0;
};

TEST(KillProcLimit, EndsAtMost101TimesAndStopsAtAProcessItCannotOpen) {
  FakeHost host;
  host.Init();
  struct Case {
    const char* what;
    bool openFails;
    int opens;
    int terminations;
  };
  const Case cases[] = {
      {"a process found again on every pass", false, 101, 101},
      {"a process that cannot be opened", true, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EndlessProcess ghost(host.Module(), c.openFails);
    ASSERT_TRUE(ghost.Hooked());
    host.Push(L"GHOST.exe");
    host.Call("KillProc");
    EXPECT_EQ(EndlessProcess::Opens(), c.opens);
    EXPECT_EQ(EndlessProcess::Terminations(), c.terminations);
    // The debug privilege is asked for before every opening.
    EXPECT_EQ(EndlessProcess::Privileges(), c.opens);
    EXPECT_EQ(host.Depth(), 0u);
  }
}

std::wstring ShellFolder(int csidl) {
  wchar_t folder[MAX_PATH] = {};
  EXPECT_TRUE(::SHGetSpecialFolderPathW(nullptr, folder, csidl, FALSE));
  return folder;
}

TEST(SpecialFolders, GiveTheSharedAndTheRoamingDataFolders) {
  FakeHost host;
  host.Init();
  const std::wstring shared = ShellFolder(CSIDL_COMMON_APPDATA);
  const std::wstring roaming = ShellFolder(CSIDL_APPDATA);
  const std::wstring product = roaming + L"\\OrinImeDeluxe";
  const bool productExisted = ::GetFileAttributesW(product.c_str()) != INVALID_FILE_ATTRIBUTES;

  host.Push(L"sentinel");
  host.Call("GetProgramDataDir");
  EXPECT_EQ(host.Drain(), (std::vector<std::wstring>{shared, L"sentinel"}));

  host.Push(L"sentinel");
  host.Call("GetUserTempPath");
  const auto pushed = host.Drain();
  EXPECT_EQ(pushed, (std::vector<std::wstring>{product, L"sentinel"}));
  // In the roaming data folder, not in the temporary folder, and not created.
  wchar_t temp[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temp);
  EXPECT_NE(pushed[0].rfind(temp, 0), 0u);
  EXPECT_EQ(::GetFileAttributesW(product.c_str()) != INVALID_FILE_ATTRIBUTES, productExisted);
}

TEST(SpecialFolders, ResultsAreCutToTheEnginesStringSize) {
  FakeHost host(16);
  host.Init();
  host.Call("GetProgramDataDir");
  host.Call("GetUserTempPath");
  EXPECT_EQ(host.Drain(), (std::vector<std::wstring>{(ShellFolder(CSIDL_APPDATA) + L"\\OrinImeDeluxe").substr(0, 15),
                                                     ShellFolder(CSIDL_COMMON_APPDATA).substr(0, 15)}));
}

}  // namespace
