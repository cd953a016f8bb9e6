// In-process cost of exports called through a fake host: the module's own share of a call.
#include <windows.h>

#include <cstdio>

#include "tests/win/fake_host.h"

namespace {

constexpr int kCalls = 200000;

// `name` null: only the stack traffic of a call (two pushed arguments, one popped result).
double MicrosecondsPerCall(FakeHost& host, const char* name, void (*arguments)(FakeHost&)) {
  LARGE_INTEGER frequency, start, end;
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&start);
  for (int i = 0; i < kCalls; ++i) {
    arguments(host);
    if (name != nullptr) {
      host.Call(name);
    } else {
      host.Drain();
      host.Push(L"1");
    }
    host.Drain();
  }
  ::QueryPerformanceCounter(&end);
  return (end.QuadPart - start.QuadPart) * 1e6 / frequency.QuadPart / kCalls;
}

}  // namespace

int main() {
  FakeHost host(1024);
  host.Init();
  const double compare = MicrosecondsPerCall(host, "CompareVersion", [](FakeHost& h) {
    h.PushMany({L"3.1.0.1024", L"3.1.0.1100"});
  });
  const double bare = MicrosecondsPerCall(host, "OutPutMyString", [](FakeHost& h) {
    h.PushMany({L"a", L"b"});
  });
  const double stack = MicrosecondsPerCall(host, nullptr, [](FakeHost& h) {
    h.PushMany({L"3.1.0.1024", L"3.1.0.1100"});
  });
  std::printf("stack traffic of one call alone    %8.3f us/call (3 GlobalAlloc + 3 GlobalFree)\n", stack);
  std::printf("CompareVersion in-process          %8.3f us/call (fake host, stack work included)\n", compare);
  std::printf("OutPutMyString in-process          %8.3f us/call\n", bare);
  return 0;
}
