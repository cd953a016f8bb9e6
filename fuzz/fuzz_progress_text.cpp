// The installing page's texts for any number: the label never passes its buffer, and the
// fore image always names the fill picture.
#include <cstdint>
#include <cstring>

#include "core/progress_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint32_t words[2] = {};
  std::memcpy(words, data, size < sizeof words ? size : sizeof words);
  const auto percent = static_cast<std::int32_t>(words[0]);
  if (core::PercentLabel(percent).size() > core::kPercentLabelCapacity - 1) __builtin_trap();
  if (core::ProgressForeImage(percent).rfind(L"file='prg_full.png' source='0,0,", 0) != 0) __builtin_trap();
  std::uint32_t steps = 0;
  if (core::StepsPercent(words[0], words[1], &steps) != (words[1] != 0)) __builtin_trap();
  return 0;
}
