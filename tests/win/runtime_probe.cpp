// One program, built twice: with the module's runtime pieces (runtime/module_runtime.cpp) and
// with the library's. Each case name runs one thing the runtime decides the outcome of; the
// runtime test requires both builds to print the same and end with the same code.
//
// Built like the module's code: no exceptions, no unwind tables. Normal results go to stdout,
// unbuffered, so a line printed before an ending is kept.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// Sizes no 32-bit process can have, read through volatile so the compiler cannot see them.
volatile std::size_t g_hugeSize = 0xFFFF0000u;
volatile int g_negativeCount = -1;
volatile std::size_t g_pastTheEnd = 5;
volatile std::size_t g_one = 1;

void OutOfMemory() {
  char* volatile block = new char[g_hugeSize];
  std::printf("allocated %p\n", static_cast<void*>(block));
}

void NothrowOutOfMemory() {
  char* block = new (std::nothrow) char[g_hugeSize];
  std::printf("nothrow gave %s\n", block == nullptr ? "null" : "a block");
  void* single = ::operator new(g_hugeSize, std::nothrow);
  std::printf("nothrow single gave %s\n", single == nullptr ? "null" : "a block");
}

void VectorTooLong() {
  std::vector<int> numbers;
  numbers.reserve(numbers.max_size() + g_one);
  std::printf("reserved %u\n", static_cast<unsigned>(numbers.capacity()));
}

void StringAt() {
  std::wstring text = L"ab";
  std::printf("%d\n", static_cast<int>(text.at(g_pastTheEnd)));
}

void StringSubstr() {
  std::wstring text = L"abc";
  std::printf("%u\n", static_cast<unsigned>(text.substr(g_pastTheEnd).size()));
}

void StringFromNull() {
  const wchar_t* volatile none = nullptr;
  std::wstring text(none);
  std::printf("%u\n", static_cast<unsigned>(text.size()));
}

// The compiled length check gives operator new a size it cannot meet.
void ArrayTooLong() {
  int* numbers = new int[g_negativeCount];
  std::printf("allocated %p\n", static_cast<void*>(numbers));
}

struct Shape {
  virtual ~Shape() = default;
};
struct Circle : Shape {};
struct Square : Shape {};

Shape* volatile g_square = nullptr;
Shape* volatile g_noShape = nullptr;

void BadCast() {
  Square square;
  g_square = &square;
  Circle& circle = dynamic_cast<Circle&>(*g_square);
  std::printf("cast %p\n", static_cast<void*>(&circle));
}

void TypeidOfNull() { std::printf("%s\n", typeid(*g_noShape).name()); }

void Terminate() {
  std::printf("before\n");
  std::terminate();
}

// ---- statics and thread_local: normal results that must come out the same

LONG g_initialisations = 0;

int SlowValue() {
  ::InterlockedIncrement(&g_initialisations);
  ::Sleep(50);
  return 42;
}

int SharedValue() {
  static const int value = SlowValue();
  return value;
}

constexpr int kThreads = 8;

DWORD WINAPI ReadShared(void* result) {
  *static_cast<int*>(result) = SharedValue();
  return 0;
}

void RunThreads(LPTHREAD_START_ROUTINE body, void* (*argument)(int)) {
  HANDLE threads[kThreads] = {};
  for (int i = 0; i < kThreads; ++i) threads[i] = ::CreateThread(nullptr, 0, body, argument(i), 0, nullptr);
  ::WaitForMultipleObjects(kThreads, threads, TRUE, INFINITE);
  for (HANDLE thread : threads) ::CloseHandle(thread);
}

int g_sharedResults[kThreads] = {};

void Statics() {
  RunThreads(ReadShared, [](int i) -> void* { return &g_sharedResults[i]; });
  std::printf("initialisations %ld\n", g_initialisations);
  for (int result : g_sharedResults) std::printf("%d ", result);
  std::printf("\n");
}

thread_local int t_counter = 5;
thread_local unsigned t_zeroed[3];
struct alignas(64) Wide {
  char bytes[64] = {1, 2, 3};
};
thread_local Wide t_wide;
thread_local std::uint32_t t_seen = 0;

int g_threadResults[kThreads][4] = {};

DWORD WINAPI UseThreadLocals(void* slot) {
  int* results = static_cast<int*>(slot);
  const int self = static_cast<int>(results - &g_threadResults[0][0]) / 4;
  for (int i = 0; i <= self; ++i) ++t_counter;
  t_zeroed[2] += static_cast<unsigned>(self);
  ::Sleep(20);  // the others run meanwhile: each must still see only its own copies
  results[0] = t_counter;
  results[1] = static_cast<int>(t_zeroed[0] + t_zeroed[2]);
  results[2] = (reinterpret_cast<std::uintptr_t>(&t_wide) % alignof(Wide)) == 0 ? t_wide.bytes[2] : -1;
  results[3] = static_cast<int>(t_seen);
  t_seen = 99;
  return 0;
}

void ThreadLocals() {
  t_counter = 1000;
  RunThreads(UseThreadLocals, [](int i) -> void* { return g_threadResults[i]; });
  for (const auto& results : g_threadResults) {
    std::printf("%d %d %d %d\n", results[0], results[1], results[2], results[3]);
  }
  std::printf("main %d %u\n", t_counter, t_zeroed[2]);
}

struct Case {
  const char* name;
  void (*run)();
};

constexpr Case kCases[] = {
    {"out_of_memory", OutOfMemory},     {"nothrow_out_of_memory", NothrowOutOfMemory},
    {"vector_too_long", VectorTooLong}, {"string_at", StringAt},
    {"string_substr", StringSubstr},    {"string_from_null", StringFromNull},
    {"array_too_long", ArrayTooLong},   {"bad_cast", BadCast},
    {"typeid_of_null", TypeidOfNull},   {"terminate", Terminate},
    {"statics", Statics},
    {"thread_locals", ThreadLocals},
};

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  if (argc != 2) return 2;
  for (const Case& c : kCases) {
    if (std::strcmp(c.name, argv[1]) == 0) {
      c.run();
      std::printf("returned\n");
      return 0;
    }
  }
  return 2;
}
