// Numbers, splitting and version ordering take any text without fault.
#include <cstdint>

#include "core/numbers.h"
#include "core/split.h"
#include "core/version.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::wstring text = FuzzText(data, size);
  core::ParseScriptNumber(text);
  core::ParseVersionPart(text);
  std::size_t total = 0;
  for (const auto& piece : core::SplitString(text, L".")) total += piece.size();
  if (total > text.size()) __builtin_trap();
  const std::size_t half = text.size() / 2;
  const std::wstring_view all(text);
  const bool forward = core::IsSecondVersionNewer(all.substr(0, half), all.substr(half));
  const bool backward = core::IsSecondVersionNewer(all.substr(half), all.substr(0, half));
  // Two well-formed versions can't each be newer than the other.
  if (forward && backward && core::SplitString(all.substr(0, half), L".").size() == 4 &&
      core::SplitString(all.substr(half), L".").size() == 4) {
    __builtin_trap();
  }
  return 0;
}
