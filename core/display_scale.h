// From layout units to a display's pixels and back. Layouts are written for 96 dots per inch;
// a display of another DPI draws every unit dpi/96 pixels wide.
//  - kLayoutDpi, kMinimumDpi, kMaximumDpi, ClampDpi: the DPI values the kit takes
//  - DisplayScale: one DPI and its one rounding rule. Edges are scaled, never lengths, so
//    rectangles that touch in layout units touch on the screen too; pixels are read back as the
//    unit they lie in, so a hit test finds the control whose scaled rectangle holds the pixel
//  - UsesDoubleSizePictures, DoubleSizePictureName: the pictures drawn at twice their size
#pragma once

#include <string>
#include <string_view>

#include "core/placement.h"

namespace core {

constexpr int kLayoutDpi = 96;
// Windows offers 100 % to 500 %; anything outside (0 from a failed query, a stray registry
// value under Wine) is held to that range rather than shrinking or exploding the windows.
constexpr int kMinimumDpi = 96;
constexpr int kMaximumDpi = 480;
int ClampDpi(int dpi);

class DisplayScale {
 public:
  DisplayScale() = default;
  explicit DisplayScale(int dpi) : dpi_(ClampDpi(dpi)) {}

  int Dpi() const { return dpi_; }
  bool IsIdentity() const { return dpi_ == kLayoutDpi; }

  // The pixel edge of a layout edge: value x dpi / 96, halves rounded up, held to the int range.
  int Edge(int value) const;
  PixelRect Rect(const PixelRect& layout) const;
  // A length laid from 0, as a font height or a window size.
  int Length(int value) const { return Edge(value); }

  // The layout unit the pixel lies in: the largest u with Edge(u) <= pixel.
  int UnitAt(int pixel) const;
  // The smallest layout edge whose pixel edge reaches `pixel`.
  int EdgeCovering(int pixel) const;
  // The smallest layout rectangle whose pixels hold every pixel of `pixels`.
  PixelRect Covering(const PixelRect& pixels) const;

 private:
  int dpi_ = kLayoutDpi;
};

// From 150 % up a picture with a double-size copy in the package is drawn from that copy.
constexpr int kDoubleSizePictureDpi = 144;
inline bool UsesDoubleSizePictures(int dpi) { return ClampDpi(dpi) >= kDoubleSizePictureDpi; }

// "logo.png" -> "logo@2x.png": "@2x" before the last extension of the last path element, or at
// the end when it has none.
std::wstring DoubleSizePictureName(std::wstring_view file);

}  // namespace core
