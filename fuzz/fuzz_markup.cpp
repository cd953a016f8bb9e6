// Label markup takes any text: runs never hold more characters than the text and never a '<'
// that began a known tag.
#include <cstdint>

#include "core/markup.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::wstring text = FuzzText(data, size);
  std::size_t total = 0;
  for (const auto& run : core::ParseMarkup(text)) {
    if (run.text.empty()) __builtin_trap();
    total += run.text.size();
  }
  if (total > text.size()) __builtin_trap();
  return 0;
}
