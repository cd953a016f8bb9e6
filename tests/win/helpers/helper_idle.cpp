// A process that only waits, for tests that end processes by name. Copied to names such as
// abc.exe. It leaves by itself after a while with exit code 3, so a run that fails to end it
// leaves nothing behind and is told apart from a termination (exit code 0).
#include <windows.h>

#include <cwchar>

namespace {
constexpr DWORD kDefaultLifeMilliseconds = 60000;
constexpr int kExitedByItself = 3;
}  // namespace

int wmain(int argc, wchar_t** argv) {
  const DWORD life = argc > 1 ? static_cast<DWORD>(std::wcstoul(argv[1], nullptr, 10)) : kDefaultLifeMilliseconds;
  ::Sleep(life);
  return kExitedByItself;
}
