#include "core/display_scale.h"

#include <algorithm>
#include <climits>

namespace core {

namespace {

// Floor division for the negative edges a layout may hold (offsets from the far edge).
long long FloorDivide(long long numerator, long long denominator) {
  const long long quotient = numerator / denominator;
  return (numerator % denominator != 0 && (numerator < 0) != (denominator < 0)) ? quotient - 1
                                                                                 : quotient;
}

int HeldToInt(long long value) {
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

}  // namespace

int ClampDpi(int dpi) { return std::clamp(dpi, kMinimumDpi, kMaximumDpi); }

int DisplayScale::Edge(int value) const {
  return HeldToInt(FloorDivide(static_cast<long long>(value) * dpi_ + kLayoutDpi / 2, kLayoutDpi));
}

PixelRect DisplayScale::Rect(const PixelRect& layout) const {
  return PixelRect{Edge(layout.left), Edge(layout.top), Edge(layout.right), Edge(layout.bottom)};
}

int DisplayScale::UnitAt(int pixel) const {
  // The estimate is off by at most one either way: a unit spans at least one pixel.
  long long unit = FloorDivide(static_cast<long long>(pixel) * kLayoutDpi, dpi_);
  while (unit > INT_MIN && Edge(HeldToInt(unit)) > pixel) --unit;
  while (unit < INT_MAX && Edge(HeldToInt(unit + 1)) <= pixel) ++unit;
  return HeldToInt(unit);
}

int DisplayScale::EdgeCovering(int pixel) const {
  const int unit = UnitAt(pixel);
  return Edge(unit) >= pixel || unit == INT_MAX ? unit : unit + 1;
}

PixelRect DisplayScale::Covering(const PixelRect& pixels) const {
  if (pixels.IsEmpty()) return PixelRect{};
  return PixelRect{UnitAt(pixels.left), UnitAt(pixels.top), EdgeCovering(pixels.right),
                   EdgeCovering(pixels.bottom)};
}

std::wstring DoubleSizePictureName(std::wstring_view file) {
  const std::size_t separator = file.find_last_of(L"\\/");
  const std::size_t element = separator == std::wstring_view::npos ? 0 : separator + 1;
  const std::size_t dot = file.rfind(L'.');
  // A name that starts with its only dot (".png") has no extension.
  const bool hasExtension = dot != std::wstring_view::npos && dot > element;
  const std::size_t at = hasExtension ? dot : file.size();
  std::wstring name(file.substr(0, at));
  name += L"@2x";
  name += file.substr(at);
  return name;
}

}  // namespace core
