// What the installing page shows for a percentage, and the percentage of a step report:
//  - StepsPercent: steps done of steps in all, as a percentage
//  - ProgressPictureWidth, ProgressForeImage: the part of the fill picture the bar draws
//  - PercentLabel: the text beside the bar, cut to its buffer
//
// The arithmetic is unsigned 32-bit and truncating, as the script's numbers arrive; nothing
// clamps the percentage, the bar holds its own drawing within its range.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace core {

// The fill picture "prg_full.png" is this size; the bar itself is 440 x 8.
constexpr std::uint32_t kProgressPictureWidth = 443;
constexpr std::uint32_t kProgressPictureHeight = 9;
// The label's buffer, NUL included: at most nine characters show.
constexpr std::size_t kPercentLabelCapacity = 10;

// done x 100 / total; false (no percentage) for a total of 0.
bool StepsPercent(std::uint32_t done, std::uint32_t total, std::uint32_t* percent);

// percent x 443 / 100.
std::uint32_t ProgressPictureWidth(std::int32_t percent);

// "file='prg_full.png' source='0,0,W,9' dest='0,0,W,9'" with W the width above, written as a
// signed number as the bar's image-string reader takes it.
std::wstring ProgressForeImage(std::int32_t percent);

// The percentage in decimal followed by "%", cut to kPercentLabelCapacity - 1 characters.
std::wstring PercentLabel(std::int32_t percent);

}  // namespace core
