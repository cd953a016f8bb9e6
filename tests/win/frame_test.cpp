// The call frame, the stack primitives and the frame-only exports, through a fake host.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/win/debug_capture.h"
#include "tests/win/fake_host.h"

namespace {

using PushIntFn = void(__cdecl*)(int);
using PopIntFn = int(__cdecl*)();
using PushStringFn = void(__cdecl*)(const wchar_t*);
using PopStringFn = int(__cdecl*)(wchar_t*);

constexpr char kSetRtlSymbol[] = "?SetRTL@@YAXPAUHWND__@@HPA_WPAPAU_stack_t@@PAUextra_parameters@@@Z";

template <typename T>
T Get(const FakeHost& host, const char* name) {
  auto function = reinterpret_cast<T>(host.Find(name));
  EXPECT_NE(function, nullptr) << name;
  return function;
}

// A private copy of the module has never seen Init, whatever the other tests did.
TEST(Frame, BeforeInitPopsFindNothingAndPushesAreDropped) {
  const std::wstring fresh = ProgramFolder() + L"VoVavizo_uninitialised.dll";
  ASSERT_TRUE(::CopyFileW((ProgramFolder() + L"VoVavizo.dll").c_str(), fresh.c_str(), FALSE));
  FakeHost host(1024, fresh.c_str());
  host.Push(L"sentinel");
  Get<PushIntFn>(host, "PushInt")(7);
  Get<PushStringFn>(host, "PushString")(L"dropped");
  EXPECT_EQ(Get<PopIntFn>(host, "PopInt")(), 0);
  wchar_t buffer[16] = L"unchanged";
  EXPECT_EQ(Get<PopStringFn>(host, "PopString")(buffer), 1);
  EXPECT_STREQ(buffer, L"unchanged");
  host.Call("CompareVersion");  // no frame: pops nothing, pushes nothing
  EXPECT_EQ(host.Drain(), std::vector<std::wstring>{L"sentinel"});
}

TEST(Frame, InitRegistersTheCallbackEveryTimeAndTheCallbackAnswersZero) {
  FakeHost host;
  host.Init();
  EXPECT_EQ(host.RegisterCalls(), 1);
  EXPECT_EQ(host.RegisteredModule(), host.Module());
  ASSERT_NE(host.RegisteredCallback(), nullptr);
  host.Init();  // a second Init records again and registers again
  EXPECT_EQ(host.RegisterCalls(), 2);
  for (int message : {int{NSPIM_UNLOAD}, int{NSPIM_GUIUNLOAD}, 7}) {
    EXPECT_EQ(host.RegisteredCallback()(message), 0u) << message;
  }
  host.Push(L"0x1F");
  EXPECT_EQ(Get<PopIntFn>(host, "PopInt")(), 31);
}

TEST(Frame, NativePrimitivesSpeakTheHostStack) {
  FakeHost host(16);
  host.Init();
  auto pushInt = Get<PushIntFn>(host, "PushInt");
  auto popInt = Get<PopIntFn>(host, "PopInt");
  auto pushString = Get<PushStringFn>(host, "PushString");
  auto popString = Get<PopStringFn>(host, "PopString");

  pushInt(-5);
  EXPECT_EQ(host.PopOr(), L"-5");
  EXPECT_EQ(popInt(), 0);  // empty stack
  EXPECT_EQ(host.Depth(), 0u);

  pushString(L"abcdefghijklmnopqrstuvwxyz");  // cut to string size - 1
  EXPECT_EQ(host.PopOr(), L"abcdefghijklmno");

  wchar_t buffer[16];
  std::wmemset(buffer, L'#', 16);
  buffer[15] = 0;
  EXPECT_EQ(popString(buffer), 1);
  EXPECT_EQ(std::wstring(buffer), std::wstring(15, L'#'));
  host.Push(L"hello");
  EXPECT_EQ(popString(buffer), 0);
  EXPECT_STREQ(buffer, L"hello");

  host.PushMany({L"-12abc", L"017"});
  EXPECT_EQ(popInt(), -12);
  EXPECT_EQ(popInt(), 15);
}

TEST(Frame, NumberArgumentsAreReadFromTheirFirst127Characters) {
  FakeHost host(1024);
  host.Init();
  // Hex keeps only the last eight digits read, so the 128th character shows where reading stopped.
  const std::wstring number = L"0x" + std::wstring(117, L'0') + L"12345678" + L"9ABC";
  ASSERT_EQ(number.size(), 131u);
  host.Push(number);
  EXPECT_EQ(Get<PopIntFn>(host, "PopInt")(), 0x12345678);
}

TEST(Frame, SetRtlIsReachedByItsDecoratedNameAndTakesOneNumber) {
  FakeHost host;
  host.Init();
  EXPECT_EQ(host.Find("SetRTL"), nullptr);
  host.PushMany({L"1", L"below"});
  host.Call(kSetRtlSymbol);
  EXPECT_EQ(host.Drain(), std::vector<std::wstring>{L"below"});
  host.Call(kSetRtlSymbol);  // empty stack: nothing to take, no fault
  EXPECT_EQ(host.Depth(), 0u);
}

TEST(Frame, OutPutMyStringWritesOneBoundedLine) {
  FakeHost host;
  host.Init();
  DebugOutputCapture capture(host.Module());
  ASSERT_TRUE(capture.Hooked());

  host.PushMany({L"C:\\a", L"b"});
  host.Call("OutPutMyString");
  host.Push(L"only");
  host.Call("OutPutMyString");
  host.Call("OutPutMyString");
  host.PushMany({std::wstring(600, L'x'), std::wstring(600, L'y')});
  host.Call("OutPutMyString");

  const auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], L"nsis path:C:\\a-b");
  EXPECT_EQ(lines[1], L"nsis path:only-");
  EXPECT_EQ(lines[2], L"nsis path:-");
  // Each argument is cut to 259 characters, the line to 259.
  EXPECT_EQ(lines[3], L"nsis path:" + std::wstring(249, L'x'));
  EXPECT_EQ(host.Depth(), 0u);
}

struct VersionCase {
  const wchar_t* first;
  const wchar_t* second;
  const wchar_t* pushed;
};

const VersionCase kVersionCases[] = {
    {L"1.0.0.5", L"1.0.1.0", L"1"},   {L"1.0.1.0", L"1.0.1.0", L"0"},
    {L"2.0.0.0", L"1.9.9.9", L"0"},   {L"1.0.0.9", L"1.0.0.10", L"1"},
    {L"1.0.0.09", L"1.0.0.9", L"0"},  {L"1.0.0", L"9.9.9.9", L"1"},
    {L"1.0.0.0", L"1.0.0", L"0"},     {L"1.0.0.0.0", L"1.0", L"1"},
    {L"1..0.0.7", L"1.0.0.8", L"1"},  {L".1.0.0.7.", L"1.0.0.7", L"0"},
    {L"1.0.0.x", L"1.0.0.0", L"0"},   {L"1.0.0.3rc", L"1.0.0.4", L"1"},
    {L"1.0.0.-1", L"1.0.0.0", L"1"},  {L"1.0.0.99999999999", L"1.0.0.2147483647", L"0"},
    {L"", L"1.0.0.0", L"1"},
};

TEST(CompareVersion, AnswersTheTableAndTakesExactlyItsTwoArguments) {
  FakeHost host;
  host.Init();
  for (const auto& c : kVersionCases) {
    host.Push(L"sentinel");
    host.PushMany({c.first, c.second});
    host.Call("CompareVersion");
    EXPECT_EQ(host.PopOr(), c.pushed) << "first=" << testing::PrintToString(std::wstring(c.first));
    EXPECT_EQ(host.PopOr(), L"sentinel");
    EXPECT_EQ(host.Depth(), 0u);
  }
  host.Call("CompareVersion");  // empty stack: both read as empty
  EXPECT_EQ(host.Drain(), std::vector<std::wstring>{L"1"});
}

// Every host string size the engine ships: long arguments never overrun a buffer, results fit.
TEST(CompareVersion, OverLongArgumentsAtEveryStringSize) {
  for (int size : {16, 1024, 8192}) {
    FakeHost host(size);
    host.Init();
    // A version padded past 259 characters: cut to 259 it keeps its four parts.
    const std::wstring padded = L"1.0.0.7" + std::wstring(static_cast<std::size_t>(size), L' ');
    host.PushMany({padded, L"1.0.0.8"});
    host.Call("CompareVersion");
    EXPECT_EQ(host.Drain(), std::vector<std::wstring>{L"1"}) << size;

    const std::wstring huge(static_cast<std::size_t>(size) - 1, L'9');
    host.PushMany({huge, huge});
    host.Call("CompareVersion");
    EXPECT_EQ(host.Drain(), std::vector<std::wstring>{L"1"}) << size;  // one part: malformed
  }
}

}  // namespace
