#include "core/version.h"

#include "core/numbers.h"
#include "core/split.h"

namespace core {

namespace {
constexpr std::size_t kVersionPartCount = 4;
}

bool IsSecondVersionNewer(std::wstring_view first, std::wstring_view second) {
  const auto firstParts = SplitString(first, L".");
  if (firstParts.size() != kVersionPartCount) return true;
  const auto secondParts = SplitString(second, L".");
  if (secondParts.size() != kVersionPartCount) return false;
  for (std::size_t i = 0; i < kVersionPartCount; ++i) {
    const auto a = ParseVersionPart(firstParts[i]);
    const auto b = ParseVersionPart(secondParts[i]);
    if (b < a) return false;
    if (b > a) return true;
  }
  return false;
}

}  // namespace core
