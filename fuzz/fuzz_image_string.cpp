// Image strings take any text without fault; a parsed name is never longer than the text.
#include <cstdint>

#include "core/image_string.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::wstring text = FuzzText(data, size);
  const core::ImageString image = core::ParseImageString(text);
  if (image.file.size() > text.size()) __builtin_trap();
  if (image.file != text && text.find(image.file) == std::wstring::npos) __builtin_trap();
  if (image.hasSource && image.source == core::Box{}) __builtin_trap();
  return 0;
}
