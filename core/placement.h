// Placement arithmetic of the window kit: where controls, pictures and fills land.
//  - PixelRect: a half-open rectangle (right and bottom excluded) and its set operations
//  - Margins, Shrink: inset, padding and text padding
//  - PlaceFloating, StackVertically: the two ways a container places its children
//  - ProgressFillWidth: the filled part of a progress bar
//  - PictureSource, PictureTarget, NinePieces: which part of a picture goes where
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace core {

struct PixelRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool operator==(const PixelRect& other) const {
    return left == other.left && top == other.top && right == other.right &&
           bottom == other.bottom;
  }
  bool operator!=(const PixelRect& other) const { return !(*this == other); }
};

// Empty when the two do not overlap (then all four fields are 0).
PixelRect Intersect(const PixelRect& a, const PixelRect& b);
// Smallest rectangle holding both; an empty operand does not widen the result.
PixelRect Union(const PixelRect& a, const PixelRect& b);

struct Margins {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// The rectangle less the margins; never inverted (an over-large margin leaves an empty rectangle
// at the far edge rather than one whose right lies left of its left).
PixelRect Shrink(const PixelRect& outer, const Margins& margins);

// A floating child: offset from the parent's top-left corner, a negative offset measured from
// the parent's right or bottom edge, and its fixed size (0 and below give an empty extent).
PixelRect PlaceFloating(const PixelRect& parent, int x, int y, int width, int height);

// One non-floating child of a vertical stack. A fixed size of 0 or less means "none".
struct StackItem {
  int fixedWidth = 0;
  int fixedHeight = 0;
  Margins padding;
};

// Stacks children from the top of `inner` downwards: fixed heights first, the rest shared
// equally by the children without one (never below 0); each is as wide as its fixed width, or
// as `inner` less its left and right padding.
std::vector<PixelRect> StackVertically(const PixelRect& inner, const std::vector<StackItem>& items);

// The bar's value is held within 0 to 100 and the fill rounds down.
constexpr int kProgressMinimum = 0;
constexpr int kProgressMaximum = 100;
int ClampProgress(int value);
int ProgressFillWidth(int value, int controlWidth);

// The part of a picture to draw: the whole picture when no source is given or all four are 0,
// otherwise the source with its right and bottom cut to the picture.
PixelRect PictureSource(bool hasSource, const PixelRect& source, int pictureWidth,
                        int pictureHeight);

// The target of a picture on a control: the whole control without a dest, else the dest moved
// to the control's corner with its right and bottom cut at the control's edges.
PixelRect PictureTarget(const PixelRect& control, bool hasDest, const PixelRect& dest);

// One piece of a picture drawing: this part of the picture, stretched onto that target.
struct PicturePiece {
  PixelRect source;
  PixelRect target;
};

// Nine-part drawing: corner strips unscaled, edges stretched along their length, the middle both
// ways. Corners larger than the source or target are reduced so the pieces never overlap.
// Pieces with an empty source or target are left out; `count` says how many are filled.
struct NinePieceSet {
  static constexpr std::size_t kCapacity = 9;
  std::array<PicturePiece, kCapacity> pieces{};
  std::size_t count = 0;
};
NinePieceSet NinePieces(const PixelRect& source, const PixelRect& target, const Margins& corner);

}  // namespace core
