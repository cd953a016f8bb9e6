#include "core/version.h"

#include <array>

#include "core/numbers.h"
#include "core/split.h"

namespace core {

namespace {

constexpr std::size_t kVersionPartCount = 4;

// The parts of a version as views into its text, without allocating: a comparison runs on
// every call of the export and only ever needs to know "exactly four" and their values.
struct VersionParts {
  std::array<std::wstring_view, kVersionPartCount> parts;
  std::size_t count = 0;
};

VersionParts CutVersion(std::wstring_view text) {
  VersionParts result;
  ForEachPiece(text, L".", [&](std::wstring_view piece) {
    if (result.count < kVersionPartCount) result.parts[result.count] = piece;
    ++result.count;
  });
  return result;
}

}  // namespace

bool IsSecondVersionNewer(std::wstring_view first, std::wstring_view second) {
  const VersionParts a = CutVersion(first);
  if (a.count != kVersionPartCount) return true;
  const VersionParts b = CutVersion(second);
  if (b.count != kVersionPartCount) return false;
  for (std::size_t i = 0; i < kVersionPartCount; ++i) {
    const auto x = ParseVersionPart(a.parts[i]);
    const auto y = ParseVersionPart(b.parts[i]);
    if (y < x) return false;
    if (y > x) return true;
  }
  return false;
}

}  // namespace core
