/*
 * Computes where controls, progress fills and pictures land, in integer pixels and without drawing
 * anything. Containers shrink their area and then float or stack children in it; a picture gets a
 * source and a target rectangle, which can then be cut into nine matching pieces. The functions
 * keep no state, and most results with no area are either the zero rectangle or collapsed onto one
 * edge.
 */
#include "core/placement.h"

#include <algorithm>

namespace core {

PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
  PixelRect result{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                   std::min(a.bottom, b.bottom)};
  if (result.IsEmpty()) return PixelRect{};
  return result;
}

PixelRect Union(const PixelRect& a, const PixelRect& b) {
  if (a.IsEmpty()) return b.IsEmpty() ? PixelRect{} : b;
  if (b.IsEmpty()) return a;
  return PixelRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                   std::max(a.bottom, b.bottom)};
}

PixelRect Shrink(const PixelRect& outer, const Margins& margins) {
  PixelRect result{outer.left + margins.left, outer.top + margins.top, outer.right - margins.right,
                   outer.bottom - margins.bottom};
  // An outer span of 0 to 10 with margins of 8 on both sides gives left 8 and right 2; right is
  // then raised to 8.
  result.right = std::max(result.right, result.left);
  result.bottom = std::max(result.bottom, result.top);
  return result;
}

PixelRect PlaceFloating(const PixelRect& parent, int x, int y, int width, int height) {
  // With a parent right edge of 800, x = -100 gives left 700. An offset of 0 counts as the near
  // edge, never the far one.
  const int left = x >= 0 ? parent.left + x : parent.right + x;
  const int top = y >= 0 ? parent.top + y : parent.bottom + y;
  return PixelRect{left, top, left + std::max(width, 0), top + std::max(height, 0)};
}

std::vector<PixelRect> StackVertically(const PixelRect& inner, const std::vector<StackItem>& items) {
  int fixedTotal = 0;
  int autoCount = 0;
  // The first pass adds up what is already spoken for, including the padding of children without a
  // fixed height, since the shared height can only be worked out once all are counted.
  for (const StackItem& item : items) {
    fixedTotal += item.padding.top + item.padding.bottom;
    if (item.fixedHeight > 0) {
      fixedTotal += item.fixedHeight;
    } else {
      ++autoCount;
    }
  }
  // An inner height of 101 with one fixed 30 and two unfixed children, no padding, gives 71 / 2 =
  // 35 each; the odd pixel stays unused at the bottom.
  const int shared = autoCount > 0 ? std::max(inner.Height() - fixedTotal, 0) / autoCount : 0;

  std::vector<PixelRect> placed;
  placed.reserve(items.size());
  int y = inner.top;
  for (const StackItem& item : items) {
    // Positions are not cut to `inner`: when fixed heights and padding exceed it, later children
    // run past its bottom.
    y += item.padding.top;
    const int height = item.fixedHeight > 0 ? item.fixedHeight : shared;
    const int left = inner.left + item.padding.left;
    const int width = item.fixedWidth > 0
                          ? item.fixedWidth
                          : std::max(inner.Width() - item.padding.left - item.padding.right, 0);
    placed.push_back(PixelRect{left, y, left + width, y + height});
    y += height + item.padding.bottom;
  }
  return placed;
}

int ClampProgress(int value) { return std::clamp(value, kProgressMinimum, kProgressMaximum); }

// A value of 33 on a bar 250 wide gives 8250 / 100 = 82.
int ProgressFillWidth(int value, int controlWidth) {
  if (controlWidth <= 0) return 0;
  // 64-bit product: a wide bar times 100 must not overflow before the division.
  return static_cast<int>(static_cast<long long>(ClampProgress(value)) * controlWidth /
                          kProgressMaximum);
}

PixelRect PictureSource(bool hasSource, const PixelRect& source, int pictureWidth,
                        int pictureHeight) {
  const PixelRect whole{0, 0, pictureWidth, pictureHeight};
  if (!hasSource || source == PixelRect{}) return whole;
  PixelRect cut = source;
  cut.right = std::min(cut.right, pictureWidth);
  cut.bottom = std::min(cut.bottom, pictureHeight);
  // This also raises a negative left or top to 0 and turns a source wholly outside the picture
  // into the zero rectangle.
  return Intersect(cut, whole);
}

PixelRect PictureTarget(const PixelRect& control, bool hasDest, const PixelRect& dest) {
  if (!hasDest) return control;
  PixelRect target{control.left + dest.left, control.top + dest.top, control.left + dest.right,
                   control.top + dest.bottom};
  // Only the far edges are cut; a negative dest left or top still starts outside the control.
  target.right = std::min(target.right, control.right);
  target.bottom = std::min(target.bottom, control.bottom);
  if (target.IsEmpty()) return PixelRect{};
  return target;
}

namespace {

// Splits one extent into three bands (near, middle, far); near and far are held within it.
struct Bands {
  // Band i runs from edges[i] to edges[i + 1].
  int edges[4];
};

Bands SplitExtent(int start, int end, int nearSize, int farSize) {
  const int length = std::max(end - start, 0);
  const int nearBand = std::clamp(nearSize, 0, length);
  // The near band is served first and the far one gets what is left: length 10 with sizes 8 and 5
  // gives bands of 8, 0 and 2.
  const int farBand = std::clamp(farSize, 0, length - nearBand);
  return Bands{{start, start + nearBand, end - farBand, end}};
}

}  // namespace

NinePieceSet NinePieces(const PixelRect& source, const PixelRect& target, const Margins& corner) {
  // The source is split first because the target bands are sized from its held corners. A source
  // 30 wide with corners of 10, drawn 100 wide, has target edges 0, 10, 90 and 100.
  const Bands sourceColumns = SplitExtent(source.left, source.right, corner.left, corner.right);
  const Bands sourceRows = SplitExtent(source.top, source.bottom, corner.top, corner.bottom);
  // The target corners take the source corners' sizes so they stay unscaled.
  const Bands targetColumns =
      SplitExtent(target.left, target.right, sourceColumns.edges[1] - sourceColumns.edges[0],
                  sourceColumns.edges[3] - sourceColumns.edges[2]);
  const Bands targetRows =
      SplitExtent(target.top, target.bottom, sourceRows.edges[1] - sourceRows.edges[0],
                  sourceRows.edges[3] - sourceRows.edges[2]);

  NinePieceSet set;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      PicturePiece piece{
          PixelRect{sourceColumns.edges[column], sourceRows.edges[row],
                    sourceColumns.edges[column + 1], sourceRows.edges[row + 1]},
          PixelRect{targetColumns.edges[column], targetRows.edges[row],
                    targetColumns.edges[column + 1], targetRows.edges[row + 1]}};
      // Kept pieces are packed to the front, so an index does not tell a piece's position. With
      // all corners 0 only the middle piece remains.
      if (piece.source.IsEmpty() || piece.target.IsEmpty()) continue;
      set.pieces[set.count++] = piece;
    }
  }
  return set;
}

}  // namespace core
