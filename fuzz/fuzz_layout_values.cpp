// The layout's value forms take any text without fault.
#include <cstdint>

#include "core/layout_values.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::wstring text = FuzzText(data, size);
  // Every value needs at least one character of its own.
  if (core::ParseIntegerList(text).size() > text.size()) __builtin_trap();
  if (core::ParseBoolean(text) != (text == L"true")) __builtin_trap();
  core::ParseColour(text);
  const core::TextAlignment start{};
  const core::TextAlignment once = core::ApplyAlignWords(text, start);
  // The words act on what they find, so applying them twice changes nothing more.
  if (core::ApplyAlignWords(text, once) != once) __builtin_trap();
  return 0;
}
