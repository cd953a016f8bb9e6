// The temporary-name rule and path composition take any text without fault, and never write a
// name that differs from the rule or runs past its buffer; the shell-source reading only ever
// cuts trailing backslashes and points into the last component.
#include <cstdint>
#include <cwchar>
#include <string>

#include "core/path_text.h"
#include "core/temp_name.h"
#include "fuzz/fuzz_input.h"

namespace {
constexpr std::size_t kBufferCapacity = 64;

// Compares by length: the fuzzed text may hold NUL code units of its own.
bool Holds(const wchar_t* out, const std::wstring& expected) {
  return std::wstring(out, expected.size()) == expected && out[expected.size()] == L'\0';
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const unsigned counter = data[0] * 4099u + data[1];
  const std::size_t capacity = data[0] % (kBufferCapacity + 1);
  const std::wstring path = FuzzText(data + 2, size - 2);

  const auto stem = core::TempNameStem(path);
  if (stem) {
    if (stem->size() >= path.size() || path[stem->size()] != L'.') __builtin_trap();
    if (path.find(L'.', stem->size() + 1) != std::wstring::npos) __builtin_trap();
    if (path.compare(0, stem->size(), *stem) != 0) __builtin_trap();
  } else if (path.find(L'.') != std::wstring::npos) {
    __builtin_trap();
  }

  // One canary unit past the capacity catches any overrun.
  wchar_t out[kBufferCapacity + 1];
  std::wmemset(out, L'#', kBufferCapacity + 1);
  const std::wstring_view usedStem = stem ? *stem : std::wstring_view(path);
  const std::wstring expected = std::wstring(usedStem) + std::to_wstring(counter) + L".tmp";
  if (core::WriteTempName(usedStem, counter, out, capacity)) {
    if (expected.size() >= capacity || !Holds(out, expected)) __builtin_trap();
  } else if (expected.size() < capacity || (capacity > 0 && out[0] != L'#')) {
    __builtin_trap();
  }
  if (out[capacity] != L'#') __builtin_trap();

  std::wmemset(out, L'#', kBufferCapacity + 1);
  const std::wstring_view all(path);
  const std::wstring_view left = all.substr(0, all.size() / 2);
  const std::wstring_view right = all.substr(all.size() / 2);
  if (core::ComposePath(out, capacity, {left, L"\\", right})) {
    if (path.size() + 1 >= capacity || !Holds(out, std::wstring(left) + L"\\" + std::wstring(right))) __builtin_trap();
  } else if ((path.size() + 1 < capacity) || (capacity > 0 && out[0] != L'\0')) {
    __builtin_trap();
  }
  if (out[capacity] != L'#') __builtin_trap();

  const core::ShellSource source = core::ReadShellSource(all);
  if (all.substr(0, source.path.size()) != source.path) __builtin_trap();
  for (wchar_t unit : all.substr(source.path.size())) {
    if (unit != L'\\') __builtin_trap();
  }
  const bool driveRoot = source.path.size() == 3 && source.path[1] == L':';
  if (source.path.size() > 1 && source.path.back() == L'\\' && !driveRoot) __builtin_trap();
  if (source.lastComponent > source.path.size()) __builtin_trap();
  const std::wstring_view last = source.path.substr(source.lastComponent);
  if (last.find(L'\\') != std::wstring_view::npos) __builtin_trap();
  if (source.pattern != (last.find_first_of(L"*?") != std::wstring_view::npos)) __builtin_trap();
  return 0;
}
