// Registry upkeep and the reboot check against Wine's real registry, in both views. Every test
// makes its own product keys and removes them, and puts "ShutdownTime" back as it found it.
#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/win/debug_capture.h"
#include "tests/win/fake_host.h"

namespace {

// Plants keys and values in the registry, calls one of the module's exports through FakeHost, then
// compares what is left on the stack, in the debug output and in the registry. A Place pairs a
// root with a view, and the small helpers create, fill and list keys through it. All tests but the
// last run on the ProductKeys fixture, which refuses to start over existing product keys and
// cleans each place afterwards. DeleteKeyCounter, like the debug capture, is given host_.Module(),
// and only after host_.Init().
constexpr wchar_t kVendorKey[] = L"Software\\Morvane";
constexpr wchar_t kProductKey[] = L"Software\\Morvane\\Vantrime";
constexpr wchar_t kWindowsKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Windows";

using Bytes = std::vector<BYTE>;

struct Place {
  HKEY root;
  REGSAM view;  // 0: the module's own (32-bit) view
};
const Place kUserPlace{HKEY_CURRENT_USER, 0};
const Place kMachine32{HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY};
const Place kMachine64{HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY};
// The order matters: TearDown matches vendorExisted_ to these places by position.
const Place kPlaces[] = {kUserPlace, kMachine32, kMachine64};

// Any failed open counts as absence, a refused access included.
bool KeyExists(const Place& place, const std::wstring& path) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(place.root, path.c_str(), 0, KEY_READ | place.view, &key) != ERROR_SUCCESS) return false;
  ::RegCloseKey(key);
  return true;
}

// Missing parents are made on the way, so a path ending in "b\child" creates "b" as well; a key
// already there is simply opened. A failed ASSERT leaves only this helper, and the calling test
// goes on.
void CreateKey(const Place& place, const std::wstring& path) {
  HKEY key = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(place.root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | place.view, nullptr,
                              &key, nullptr),
            ERROR_SUCCESS)
      << testing::PrintToString(path);
  ::RegCloseKey(key);
}

// Creates the key when it is missing. REG_BINARY puts no condition on the length, which lets a
// test store a time of the wrong size.
void SetBinary(const Place& place, const std::wstring& path, const wchar_t* name, const Bytes& value) {
  HKEY key = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(place.root, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE | place.view, nullptr,
                              &key, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(::RegSetValueExW(key, name, 0, REG_BINARY, value.data(), static_cast<DWORD>(value.size())),
            ERROR_SUCCESS);
  ::RegCloseKey(key);
}

// A key that cannot be opened gives the same empty list as a key without subkeys.
std::vector<std::wstring> Subkeys(const Place& place, const std::wstring& path) {
  std::vector<std::wstring> names;
  HKEY key = nullptr;
  if (::RegOpenKeyExW(place.root, path.c_str(), 0, KEY_READ | place.view, &key) != ERROR_SUCCESS) return names;
  wchar_t name[256];
  for (DWORD index = 0;; ++index) {
    // The call overwrites length with the size of the name it read, so the full room must be given
    // again each time: 255 characters, the longest key name, and the NUL.
    DWORD length = 256;
    if (::RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, length);
  }
  ::RegCloseKey(key);
  return names;
}

// FILETIME holds its low half first, hence the swapped order. TimeBytes(0x01D00001, 0) gives the
// bytes 00 00 00 00 01 00 D0 01.
Bytes TimeBytes(DWORD high, DWORD low) {
  FILETIME time{low, high};
  const auto* bytes = reinterpret_cast<const BYTE*>(&time);
  return Bytes(bytes, bytes + sizeof(time));
}

// The product keys of every place this module reads, absent at the start and removed at the
// end, with the vendor key removed too where the test made it.
class ProductKeys : public testing::Test {
 protected:
  void SetUp() override {
    // FAIL returns from SetUp with ready_ still false. The test body is then skipped, but TearDown
    // still runs and must not delete the keys found here.
    for (const Place& place : kPlaces) {
      // A key left by someone else is not ours to remove; say so rather than pass unseen.
      if (KeyExists(place, kProductKey)) FAIL() << "a product key is already present";
      vendorExisted_.push_back(KeyExists(place, kVendorKey));
    }
    ready_ = true;
  }
  void TearDown() override {
    if (!ready_) return;
    for (std::size_t i = 0; i < std::size(kPlaces); ++i) {
      const Place& place = kPlaces[i];
      HKEY vendor = nullptr;
      // RegDeleteTreeW has no parameter for the view, so the view is chosen by the handle it
      // starts from.
      if (::RegOpenKeyExW(place.root, kVendorKey, 0, KEY_ALL_ACCESS | place.view, &vendor) == ERROR_SUCCESS) {
        ::RegDeleteTreeW(vendor, L"Vantrime");
        ::RegCloseKey(vendor);
      }
      // Comes after the product tree is gone and the vendor handle closed, because a key that
      // still has subkeys cannot be deleted this way.
      if (!vendorExisted_[i]) ::RegDeleteKeyExW(place.root, kVendorKey, place.view, 0);
      EXPECT_FALSE(KeyExists(place, kProductKey));
      EXPECT_EQ(KeyExists(place, kVendorKey), vendorExisted_[i]);
    }
  }

  FakeHost host_;
  std::vector<bool> vendorExisted_;
  bool ready_ = false;
};

// Holds Windows' "ShutdownTime" as it was and writes it back, or removes it, at the end.
class ShutdownTimeGuard {
 public:
  ShutdownTimeGuard() {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kWindowsKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return;
    DWORD size = 0;
    // The first query yields type and size, the second fills a buffer of that size. For an absent
    // value saved_ stays empty, which makes the destructor delete whatever a test wrote.
    if (::RegQueryValueExW(key, L"ShutdownTime", nullptr, &type_, nullptr, &size) == ERROR_SUCCESS) {
      Bytes saved(size);
      if (::RegQueryValueExW(key, L"ShutdownTime", nullptr, &type_, saved.data(), &size) == ERROR_SUCCESS) {
        saved_ = saved;
      }
    }
    ::RegCloseKey(key);
  }
  ~ShutdownTimeGuard() { Set(saved_, type_); }

  // No value means delete it, which differs from storing zero bytes. The type parameter lets the
  // destructor restore the value under the type it was found with.
  void Set(const std::optional<Bytes>& value, DWORD type = REG_BINARY) {
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kWindowsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                          nullptr) != ERROR_SUCCESS) {
      ADD_FAILURE() << "the Windows key cannot be written";
      return;
    }
    if (value) {
      ::RegSetValueExW(key, L"ShutdownTime", 0, type, value->data(), static_cast<DWORD>(value->size()));
    } else {
      ::RegDeleteValueW(key, L"ShutdownTime");
    }
    ::RegCloseKey(key);
  }

 private:
  std::optional<Bytes> saved_;
  DWORD type_ = REG_BINARY;
};

using NeedRebootTest = ProductKeys;

TEST_F(NeedRebootTest, ComparesTheUninstallTimeOfTheNativeViewWithTheLastShutdown) {
  host_.Init();
  ShutdownTimeGuard shutdown;
  // The two times differ in both halves, so only a full 64-bit comparison orders them.
  const Bytes earlier = TimeBytes(0x01D00000, 0xFFFFFFFF);
  // One more than earlier: 0x01D00000FFFFFFFF is followed by 0x01D0000100000000. Comparing the low
  // halves alone would reverse the order.
  const Bytes later = TimeBytes(0x01D00001, 0x00000000);
  struct Case {
    const char* what;
    std::optional<Bytes> uninstall64;
    std::optional<Bytes> uninstall32;
    std::optional<Bytes> shutdownTime;
    const wchar_t* pushed;
  };
  // "1" needs an uninstall time strictly above the shutdown time, or no shutdown time at all. The
  // first eight of the nine bytes would read as 0x0807060504030201, far above earlier, so a value
  // cut to size would give "1"; the expected "0" shows the length counts.
  const Case cases[] = {
      {"no uninstall time", std::nullopt, std::nullopt, earlier, L"0"},
      {"uninstalled after the shutdown", later, std::nullopt, earlier, L"1"},
      {"uninstalled at the shutdown", later, std::nullopt, later, L"0"},
      {"shut down after the uninstallation", earlier, std::nullopt, later, L"0"},
      {"no shutdown time", earlier, std::nullopt, std::nullopt, L"1"},
      {"uninstall time of nine bytes", Bytes{1, 2, 3, 4, 5, 6, 7, 8, 0x7F}, std::nullopt, earlier, L"0"},
      {"uninstall time in the 32-bit view only", std::nullopt, later, earlier, L"0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both views are emptied because an uninstall time left by the previous case would decide this
    // one.
    for (const Place& place : {kMachine32, kMachine64}) {
      HKEY vendor = nullptr;
      if (::RegOpenKeyExW(place.root, kVendorKey, 0, KEY_ALL_ACCESS | place.view, &vendor) == ERROR_SUCCESS) {
        ::RegDeleteTreeW(vendor, L"Vantrime");
        ::RegCloseKey(vendor);
      }
    }
    if (c.uninstall64) SetBinary(kMachine64, kProductKey, L"UninstallTime", *c.uninstall64);
    if (c.uninstall32) SetBinary(kMachine32, kProductKey, L"UninstallTime", *c.uninstall32);
    shutdown.Set(c.shutdownTime);
    // Drain lists the top first, so the answer comes before the sentinel, and a sentinel still in
    // place shows that the export took no argument.
    host_.Push(L"sentinel");
    host_.Call("NeedReboot");
    EXPECT_EQ(host_.Drain(), (std::vector<std::wstring>{c.pushed, L"sentinel"}));
  }
}

using UninstallServerTest = ProductKeys;

TEST_F(UninstallServerTest, CountsTheSubkeysOfTheModulesOwnView) {
  host_.Init();
  DebugOutputCapture capture(host_.Module());
  ASSERT_TRUE(capture.Hooked());

  // PushMany leaves its first item on top. The two unused texts are consumed even when the key is
  // missing.
  host_.PushMany({L"unused", L"unused", L"sentinel"});
  host_.Call("UninstallServer");
  EXPECT_EQ(host_.Drain(), std::vector<std::wstring>{L"sentinel"});  // no key: nothing pushed
  EXPECT_EQ(capture.Lines(), std::vector<std::wstring>{L"hKey Error"});

  // Subkeys of the 64-bit view are another key's and do not count.
  for (const wchar_t* name : {L"\\a", L"\\b", L"\\c"}) CreateKey(kMachine64, std::wstring(kProductKey) + name);
  // The subkeys pile up from step to step: none and one give "0", two and three give "1". Had the
  // three keys of the 64-bit view counted, the first step would already give "1".
  const std::pair<const wchar_t*, const wchar_t*> steps[] = {{nullptr, L"0"}, {L"\\one", L"0"}, {L"\\two", L"1"}, {L"\\three", L"1"}};
  for (const auto& [subkey, pushed] : steps) {
    CreateKey(kMachine32, std::wstring(kProductKey) + (subkey ? subkey : L""));
    host_.PushMany({L"unused", L"unused", L"sentinel"});
    host_.Call("UninstallServer");
    EXPECT_EQ(host_.Drain(), (std::vector<std::wstring>{pushed, L"sentinel"})) << testing::PrintToString(std::wstring(subkey ? subkey : L""));
  }
}

using CleanOldVersionTest = ProductKeys;

// Deleting a subkey moves the later ones down an index. With 1 to 5 present, deleting "1" at index
// 0 and going on to index 1 would reach "3" and pass over "2". Spared names at the front, middle
// and end expose such slips.
TEST_F(CleanOldVersionTest, DeletesAllButTheSparedNamesWhereverTheyAreEnumerated) {
  host_.Init();
  DebugOutputCapture capture(host_.Module());
  ASSERT_TRUE(capture.Hooked());
  struct Case {
    const wchar_t* spared1;
    const wchar_t* spared2;
    std::vector<std::wstring> subkeys;  // a "\" makes a subkey of a subkey
    std::vector<std::wstring> remaining;
  };
  // The registry enumerates subkeys in name order, so the names place the spared ones.
  const Case cases[] = {
      {L"2.0.0.1", L"2.0.0.2", {L"1.0.0.5", L"2.0.0.1", L"2.0.0.2", L"3.0.0.0"}, {L"2.0.0.1", L"2.0.0.2"}},
      {L"0.1", L"0.2", {L"0.1", L"0.2", L"1", L"2", L"3"}, {L"0.1", L"0.2"}},
      {L"8", L"9", {L"1", L"2", L"3", L"8", L"9"}, {L"8", L"9"}},
      {L"2", L"4", {L"1", L"2", L"3", L"4", L"5"}, {L"2", L"4"}},
      {L"x", L"y", {L"1", L"2", L"3"}, {}},
      {L"ABC", L"", {L"abc", L"other"}, {}},  // spared names are compared case by case
      {L"x", L"y", {L"a", L"b\\child", L"c"}, {L"b"}},  // a key with subkeys stays
      // A name of 255 characters does not fit the name buffer: it is not read and stays.
      {L"x", L"y", {std::wstring(254, L'a'), std::wstring(255, L'b'), L"c"}, {std::wstring(255, L'b')}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.spared1)));
    CreateKey(kUserPlace, kProductKey);
    for (const auto& name : c.subkeys) CreateKey(kUserPlace, std::wstring(kProductKey) + L"\\" + name);
    capture.Clear();
    host_.PushMany({c.spared1, c.spared2, L"sentinel"});
    host_.Call("CleanOldVersion");
    EXPECT_EQ(host_.Drain(), std::vector<std::wstring>{L"sentinel"});
    // Compared in enumeration order, so remaining must be listed in name order.
    EXPECT_EQ(Subkeys(kUserPlace, kProductKey), c.remaining);
    // Every subkey is visited once, under its own name when that fits.
    std::vector<std::wstring> visited;
    // The expected debug lines follow the order of c.subkeys, spared names included. For "b\child"
    // only "b" is expected, since the child is not visited itself; without a backslash find gives
    // npos and the whole name is kept.
    for (const auto& name : c.subkeys) {
      const std::wstring top = name.substr(0, name.find(L'\\'));
      if (top.size() <= 254) visited.push_back(top);
    }
    EXPECT_EQ(capture.Lines(), visited);
    HKEY vendor = nullptr;
    // The product key goes after each case, so the next starts empty and the check below the loop
    // finds none.
    ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, kVendorKey, 0, KEY_ALL_ACCESS, &vendor), ERROR_SUCCESS);
    ::RegDeleteTreeW(vendor, L"Vantrime");
    ::RegCloseKey(vendor);
  }

  capture.Clear();
  host_.PushMany({L"a", L"b"});
  host_.Call("CleanOldVersion");  // no product key
  EXPECT_EQ(capture.Lines(), std::vector<std::wstring>{L"hKey Error"});
  EXPECT_EQ(host_.Depth(), 0u);
}

// Counts the module's calls of RegDeleteKeyW while letting them through.
class DeleteKeyCounter {
 public:
  explicit DeleteKeyCounter(HMODULE module) : slot_(FindImportSlot(module, "advapi32.dll", "RegDeleteKeyW")) {
    if (slot_ == nullptr) return;
    original_ = reinterpret_cast<Function>(*slot_);
    // The original pointer and the zeroed count must be in place before the slot is redirected,
    // since Count uses both.
    calls_ = 0;
    WriteSlot(slot_, reinterpret_cast<void*>(&DeleteKeyCounter::Count));
  }
  ~DeleteKeyCounter() {
    if (slot_ != nullptr) WriteSlot(slot_, reinterpret_cast<void*>(original_));
  }
  bool Hooked() const { return slot_ != nullptr; }
  // Resets the count, so each check covers only the calls since the previous one.
  int Take() { return std::exchange(calls_, 0); }

 private:
  using Function = LSTATUS(WINAPI*)(HKEY, LPCWSTR);
  static LSTATUS WINAPI Count(HKEY key, LPCWSTR path) {
    ++calls_;
    return original_(key, path);
  }
  void** slot_;
  // Count is called as a plain Windows function without an object, so its state is static and only
  // one counter may be active at a time.
  static inline Function original_ = nullptr;
  static inline int calls_ = 0;
};

using DeleteStartkeyTest = ProductKeys;

TEST_F(DeleteStartkeyTest, DeletesAKeyOfItsOwnViewInAtMost300Attempts) {
  host_.Init();
  DeleteKeyCounter counter(host_.Module());
  ASSERT_TRUE(counter.Hooked());
  const std::wstring startKey = std::wstring(kProductKey) + L"\\StartKey";

  CreateKey(kMachine32, startKey);
  host_.PushMany({startKey, L"sentinel"});
  host_.Call("DeleteStartkey");
  EXPECT_EQ(host_.Drain(), std::vector<std::wstring>{L"sentinel"});
  EXPECT_FALSE(KeyExists(kMachine32, startKey));
  EXPECT_EQ(counter.Take(), 1);  // stops at the first success

  // RegDeleteKeyW refuses a key that has subkeys, so every attempt fails and the count shows the
  // full limit.
  CreateKey(kMachine32, startKey + L"\\child");
  host_.Push(startKey);
  host_.Call("DeleteStartkey");
  EXPECT_TRUE(KeyExists(kMachine32, startKey + L"\\child"));
  EXPECT_EQ(counter.Take(), 300);

  // A key of the 64-bit view only is out of reach.
  CreateKey(kMachine64, startKey + L"64");
  host_.Push(startKey + L"64");
  host_.Call("DeleteStartkey");
  EXPECT_TRUE(KeyExists(kMachine64, startKey + L"64"));
  EXPECT_EQ(counter.Take(), 300);
}

TEST_F(DeleteStartkeyTest, RefusesAnEmptyPathAndOneThatWouldBeCut) {
  host_.Init();
  DeleteKeyCounter counter(host_.Module());
  ASSERT_TRUE(counter.Hooked());
  // Cut to 259 characters this path would name the key below, which exists and is empty.
  const std::wstring parent = std::wstring(kProductKey) + L"\\" + std::wstring(259 - 26, L'p');
  ASSERT_EQ(parent.size(), 259u);
  CreateKey(kMachine32, parent);
  host_.Push(parent + L"x");
  host_.Call("DeleteStartkey");
  EXPECT_TRUE(KeyExists(kMachine32, parent));
  host_.Push(L"");
  host_.Call("DeleteStartkey");
  host_.Call("DeleteStartkey");  // empty stack
  // Nothing reached RegDeleteKeyW in the three calls: the path of 260 characters, the empty text
  // and the empty stack.
  EXPECT_EQ(counter.Take(), 0);
  EXPECT_EQ(host_.Depth(), 0u);

  host_.Push(parent);  // 259 characters fit
  host_.Call("DeleteStartkey");
  EXPECT_FALSE(KeyExists(kMachine32, parent));
}

// The test creates no such file, so the path is expected whether or not an uninstaller exists. It
// touches no registry key and needs no fixture.
TEST(GetServiceUninstall, GivesTheUninstallerBelowTheSharedDataFolder) {
  FakeHost host;
  host.Init();
  wchar_t folder[MAX_PATH] = {};
  ASSERT_TRUE(::SHGetSpecialFolderPathW(nullptr, folder, CSIDL_COMMON_APPDATA, FALSE));
  host.PushMany({L"unused", L"sentinel"});
  host.Call("GetServiceUninstall");
  EXPECT_EQ(host.Drain(), (std::vector<std::wstring>{std::wstring(folder) + L"\\vantrime\\vantrimeService\\Uninstall.exe",
                                                     L"sentinel"}));
}

}  // namespace
