#include "core/progress_text.h"

namespace core {

namespace {

constexpr std::uint32_t kHundred = 100;

std::wstring Decimal(std::int64_t value) {
  if (value == 0) return L"0";
  const bool negative = value < 0;
  std::uint64_t magnitude = negative ? static_cast<std::uint64_t>(-value) : static_cast<std::uint64_t>(value);
  std::wstring digits;
  while (magnitude != 0) {
    digits.insert(digits.begin(), static_cast<wchar_t>(L'0' + magnitude % 10));
    magnitude /= 10;
  }
  if (negative) digits.insert(digits.begin(), L'-');
  return digits;
}

}  // namespace

bool StepsPercent(std::uint32_t done, std::uint32_t total, std::uint32_t* percent) {
  if (total == 0) return false;
  *percent = done * kHundred / total;
  return true;
}

std::uint32_t ProgressPictureWidth(std::int32_t percent) {
  return static_cast<std::uint32_t>(percent) * kProgressPictureWidth / kHundred;
}

std::wstring ProgressForeImage(std::int32_t percent) {
  const std::wstring width = Decimal(static_cast<std::int32_t>(ProgressPictureWidth(percent)));
  const std::wstring height = Decimal(kProgressPictureHeight);
  return L"file='prg_full.png' source='0,0," + width + L"," + height + L"' dest='0,0," + width +
         L"," + height + L"'";
}

std::wstring PercentLabel(std::int32_t percent) {
  std::wstring label = Decimal(percent) + L"%";
  if (label.size() > kPercentLabelCapacity - 1) label.resize(kPercentLabelCapacity - 1);
  return label;
}

}  // namespace core
