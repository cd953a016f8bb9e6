// Channel and package identification through the fake host: the stack contract of the seven
// exports, cuts at their buffers, GetCmdLine and SaveVipNum with the module's view of its own
// command line and path redirected, the settings file in Wine's real shared data folder.
#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/win/debug_capture.h"
#include "tests/win/fake_host.h"

namespace {

using Stack = std::vector<std::wstring>;

TEST(GetChannelNumber, PopsCommandLineThenFileNameAndLeavesTheNumberOnTop) {
  FakeHost host;
  host.Init();
  struct Case {
    const wchar_t* commandLine;
    const wchar_t* fileName;
    const wchar_t* number;
    const wchar_t* flag;
  };
  const Case cases[] = {
      {L"setup.exe /QUDAO=Abc", L"vantrime_latest.exe", L"abc", L"0"},
      {L"setup.exe /s /qudao=77", L"x.exe", L"77", L"1"},
      {L"setup.exe /qudao=11 /qudao=", L"vantrime_cl5566_full.exe", L"5566_full", L"1"},
      {L"setup.exe /s", L"vantrime_latest.exe", L"251001", L"0"},
      {L"", L"setup_2024_0601_0001.exe", L"250000", L"0"},
      {L"", L"Vantrime_latest.exe", L"", L"0"},
  };
  for (const auto& c : cases) {
    host.PushMany({c.commandLine, c.fileName, L"sentinel"});
    host.Call("GetChannelNumber");
    EXPECT_EQ(host.Drain(), (Stack{c.number, c.flag, L"sentinel"})) << testing::PrintToString(std::wstring(c.fileName));
  }
  host.Call("GetChannelNumber");  // empty stack
  EXPECT_EQ(host.Drain(), (Stack{L"", L"0"}));
}

TEST(GetChannelNumber, ACommandLineIsReadFromItsFirst1023CharactersAndAFileNameFrom259) {
  FakeHost host(8192);
  host.Init();
  const std::wstring padding(1023 - 10, L'p');
  // The option that starts inside the 1023 characters is cut to what fits.
  host.PushMany({padding + L" /qudao=123456", L"x.exe"});
  host.Call("GetChannelNumber");
  EXPECT_EQ(host.Drain(), (Stack{L"12", L"0"}));
  // The channel marker at the end of a long name lies past the 259 characters read.
  host.PushMany({L"", std::wstring(255, L'n') + L"vantrime_cl42.exe"});
  host.Call("GetChannelNumber");
  EXPECT_EQ(host.Drain(), (Stack{L"", L"0"}));
}

TEST(NameExports, PiecesAndMarkersOfTheFileName) {
  FakeHost host;
  host.Init();
  struct Case {
    const char* exportName;
    const wchar_t* fileName;
    const wchar_t* pushed;
  };
  const Case cases[] = {
      {"GetChannelIdForName", L"vantrime_ch042_pk7.exe", L"ch042"},
      {"GetChannelIdForName", L"vantrime__ch042.exe", L"ch042"},
      {"GetChannelIdForName", L"vantrime.exe", L"gw"},
      {"GetChannelIdForName", L"", L"gw"},
      {"GetPackageId", L"vantrime_ch042_pk7.exe", L"pk7"},
      {"GetPackageId", L"vantrime__ch042.exe", L""},
      {"GetPackageId", L"vantrime.exe", L""},
      {"GetPageType", L"vantrime-bamboo_3.exe", L"1"},
      {"GetPageType", L"vantrime_bamboo_3.exe", L"0"},
      {"GetPageType", L"", L"0"},
  };
  for (const auto& c : cases) {
    host.PushMany({c.fileName, L"sentinel"});
    host.Call(c.exportName);
    EXPECT_EQ(host.Drain(), (Stack{c.pushed, L"sentinel"})) << c.exportName << " " << testing::PrintToString(std::wstring(c.fileName));
  }
  host.Push(L"sentinel");
  host.Call("GetChannelId");
  EXPECT_EQ(host.Drain(), (Stack{L"dovev", L"sentinel"}));
}

std::wstring g_commandLine;
LPWSTR WINAPI FakeCommandLine() { return g_commandLine.data(); }

TEST(GetCmdLine, GivesTheTailFromOneCharacterIntoTheLastMarker) {
  FakeHost host(8192);
  host.Init();
  ImportHook redirect(host.Module(), "kernel32.dll", "GetCommandLineW", reinterpret_cast<void*>(&FakeCommandLine));
  ASSERT_TRUE(redirect.Hooked());
  struct Case {
    std::wstring commandLine;
    std::wstring pushed;
  };
  const Case cases[] = {
      {L"\"C:\\dl\\setup.exe\" sxx42", L"xx42"},
      {L"\"C:\\dl\\setup.exe\" sxx1 /s sxx2 --after", L"xx2 --after"},
      {L"\"C:\\dl\\setup.exe\" /s", L""},
      {L"\"C:\\dl\\setup.exe\" SXX1", L""},
      {L"\"C:\\sxx\\setup.exe\"", L"xx\\setup.exe\""},  // the program's own path counts too
      // A tail of 259 characters fits; a longer one keeps its first 259.
      {L"x sxx" + std::wstring(257, L't'), L"xx" + std::wstring(257, L't')},
      {L"x sxx" + std::wstring(600, L't'), L"xx" + std::wstring(257, L't')},
  };
  for (const auto& c : cases) {
    g_commandLine = c.commandLine;
    host.Push(L"sentinel");
    host.Call("GetCmdLine");
    EXPECT_EQ(host.Drain(), (Stack{c.pushed, L"sentinel"})) << testing::PrintToString(c.commandLine);
  }
}

TEST(GetCmdLine, ATailIsCutToTheEnginesStringSize) {
  FakeHost host(16);
  host.Init();
  ImportHook redirect(host.Module(), "kernel32.dll", "GetCommandLineW", reinterpret_cast<void*>(&FakeCommandLine));
  ASSERT_TRUE(redirect.Hooked());
  g_commandLine = L"setup.exe sxx0123456789abcdef";
  host.Call("GetCmdLine");
  EXPECT_EQ(host.Drain(), Stack{L"xx0123456789abc"});
}

// The module's own path, as GetModuleFileNameW would report it for this name: cut to the
// buffer with the NUL, and the buffer's size returned when it was cut.
std::wstring g_installerPath;
DWORD WINAPI FakeModuleFileName(HMODULE, LPWSTR buffer, DWORD size) {
  if (size == 0) return 0;
  const DWORD length = static_cast<DWORD>(g_installerPath.size());
  const DWORD copied = length < size ? length : size - 1;
  g_installerPath.copy(buffer, copied);
  buffer[copied] = 0;
  if (length >= size) {
    ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  return length;
}

// The settings folder below Wine's shared data folder, made by the test when asked and
// removed with everything in it at the end; the machine had no product folder before.
class SettingsFolder : public testing::Test {
 protected:
  void SetUp() override {
    wchar_t shared[MAX_PATH] = {};
    ASSERT_TRUE(::SHGetSpecialFolderPathW(nullptr, shared, CSIDL_COMMON_APPDATA, FALSE));
    product_ = std::wstring(shared) + L"\\vantrime";
    if (::GetFileAttributesW(product_.c_str()) != INVALID_FILE_ATTRIBUTES) {
      FAIL() << "the product's shared data folder is already present";
    }
    owned_ = true;
  }
  void TearDown() override {
    if (!owned_) return;
    ::DeleteFileW(File().c_str());
    ::RemoveDirectoryW((product_ + L"\\OrinImeDeluxe\\user").c_str());
    ::RemoveDirectoryW((product_ + L"\\OrinImeDeluxe").c_str());
    ::RemoveDirectoryW(product_.c_str());
    EXPECT_EQ(::GetFileAttributesW(product_.c_str()), INVALID_FILE_ATTRIBUTES);
  }
  void MakeFolders() {
    ::CreateDirectoryW(product_.c_str(), nullptr);
    ::CreateDirectoryW((product_ + L"\\OrinImeDeluxe").c_str(), nullptr);
    ASSERT_TRUE(::CreateDirectoryW((product_ + L"\\OrinImeDeluxe\\user").c_str(), nullptr));
  }
  std::wstring File() const { return product_ + L"\\OrinImeDeluxe\\user\\default.ini"; }
  std::wstring StoredVip() const {
    wchar_t value[256] = {};
    ::GetPrivateProfileStringW(L"vipinfo", L"vipid", L"<none>", value, 256, File().c_str());
    return value;
  }

  std::wstring product_;
  bool owned_ = false;
};

using SaveVipNumTest = SettingsFolder;

TEST_F(SaveVipNumTest, StoresTheTextBetweenTheLastUnderscoreAndTheLastExe) {
  FakeHost host;
  host.Init();
  ImportHook redirect(host.Module(), "kernel32.dll", "GetModuleFileNameW", reinterpret_cast<void*>(&FakeModuleFileName));
  ASSERT_TRUE(redirect.Hooked());
  ASSERT_NO_FATAL_FAILURE(MakeFolders());
  struct Case {
    std::wstring path;
    std::wstring stored;  // "<none>": nothing written
  };
  const Case cases[] = {
      {L"C:\\dl\\vantrime_setup_731.exe", L"731"},
      {L"C:\\dl\\vantrime_setup_731 (1).exe", L"731 (1)"},
      {L"C:\\my_files\\setup.exe", L"files\\setup"},
      {L"C:\\dl\\vantrime_.exe", L""},
      {L"C:\\dl\\vantrime.exe", L"<none>"},
      {L"C:\\dl\\vantrime_setup_731.EXE", L"<none>"},
      {L"C:\\a_b.exe\\setup", L"b"},
      {L"C:\\a.exe\\b_c", L"<none>"},
      {L"", L"<none>"},
      // 1023 characters are read whole; a path that fills the buffer was cut and is not read.
      {L"C:\\" + std::wstring(1023 - 3 - 8, L'd') + L"_731.exe", L"731"},
      {L"C:\\" + std::wstring(1024 - 3 - 8, L'd') + L"_731.exe", L"<none>"},
  };
  for (const auto& c : cases) {
    ::DeleteFileW(File().c_str());
    g_installerPath = c.path;
    host.Push(L"sentinel");
    host.Call("SaveVipNum");
    EXPECT_EQ(host.Drain(), Stack{L"sentinel"});
    EXPECT_EQ(StoredVip(), c.stored) << testing::PrintToString(c.path.substr(0, 60));
  }

  // An existing value is replaced and the file's other entries are kept.
  ASSERT_TRUE(::WritePrivateProfileStringW(L"other", L"kept", L"yes", File().c_str()));
  g_installerPath = L"C:\\dl\\vantrime_setup_9.exe";
  host.Call("SaveVipNum");
  g_installerPath = L"C:\\dl\\vantrime_setup_10.exe";
  host.Call("SaveVipNum");
  EXPECT_EQ(StoredVip(), L"10");
  wchar_t kept[16] = {};
  ::GetPrivateProfileStringW(L"other", L"kept", L"", kept, 16, File().c_str());
  EXPECT_STREQ(kept, L"yes");
}

TEST_F(SaveVipNumTest, WritesNothingWhereTheSettingsFolderIsMissing) {
  FakeHost host;
  host.Init();
  ImportHook redirect(host.Module(), "kernel32.dll", "GetModuleFileNameW", reinterpret_cast<void*>(&FakeModuleFileName));
  ASSERT_TRUE(redirect.Hooked());
  g_installerPath = L"C:\\dl\\vantrime_setup_731.exe";
  host.Call("SaveVipNum");
  EXPECT_EQ(::GetFileAttributesW(product_.c_str()), INVALID_FILE_ATTRIBUTES);  // no folder made
  ::CreateDirectoryW(product_.c_str(), nullptr);
  host.Call("SaveVipNum");
  EXPECT_EQ(::GetFileAttributesW((product_ + L"\\OrinImeDeluxe").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(SaveVipNumTest, WritesItsFileWithoutARecordedStack) {
  const std::wstring fresh = ProgramFolder() + L"VoVavizo_channel_uninitialised.dll";
  ASSERT_TRUE(::CopyFileW((ProgramFolder() + L"VoVavizo.dll").c_str(), fresh.c_str(), FALSE));
  {
    FakeHost host(1024, fresh.c_str());
    ImportHook redirect(host.Module(), "kernel32.dll", "GetModuleFileNameW", reinterpret_cast<void*>(&FakeModuleFileName));
    ASSERT_TRUE(redirect.Hooked());
    ASSERT_NO_FATAL_FAILURE(MakeFolders());
    g_installerPath = L"C:\\dl\\vantrime_setup_55.exe";
    host.Push(L"sentinel");
    host.Call("SaveVipNum");
    EXPECT_EQ(host.Drain(), Stack{L"sentinel"});
    EXPECT_EQ(StoredVip(), L"55");
  }
}

}  // namespace
