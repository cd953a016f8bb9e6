// Picture parts stretched onto targets (declared in compositing.h):
//  - Taps, AxisTaps: which source pixels each target pixel covers along one axis, and how much
//  - AreaDivider32, AreaDivider64: the division of the sums by the source area
//  - row sinks: where finished rows go (drawn, kept, or kept and drawn)
//  - Average: the stretch row by row, over a kernel that takes the sums
//  - PortableKernel: the sums in plain integer arithmetic, for any part
//  - Sse2Kernel: the same sums with the processor's SSE2 unit, for parts whose weights fit it
//  - DrawPicturePart, ScalePicturePart
//
// Every target pixel is the overlap-weighted average of the source pixels it covers, rounded to
// nearest. Both implementations take the same whole-number sums, so they give the same pixels;
// the SSE2 one is used where the processor has the unit, since the first frame of a window
// stretches its whole background once. The file is built for size as the module is; the
// per-pixel helpers are marked always_inline, where -Os would leave a call in every pixel.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/compositing.h"

#if defined(__i386__) || defined(__x86_64__)
#include <emmintrin.h>
#define VOVAVIZO_HAS_SSE2_PATH 1
#endif

namespace core {

namespace {

// The source pixels one target pixel covers along one axis, with their overlaps. Measured in
// units of 1/targetLength source pixels, target pixel t covers [t * S, (t + 1) * S) and source
// pixel i covers [i * T, (i + 1) * T), so overlaps are whole numbers summing to S: no weight
// exceeds the source length.
struct Taps {
  std::vector<int> first;  // per target pixel: index of its first entry below
  std::vector<int> index;  // source pixel
  std::vector<std::uint32_t> weight;
};

// Target start and length are 64-bit: a hostile layout's rectangle may reach across more than
// the int range, whose wrapped width would make the walk below run for billions of steps.
Taps AxisTaps(int sourceStart, int sourceLength, long long targetStart, int from, int to,
              long long targetLength) {
  Taps taps;
  const long long s = sourceLength, t = targetLength;
  for (int position = from; position < to; ++position) {
    taps.first.push_back(static_cast<int>(taps.index.size()));
    const long long begin = (position - targetStart) * s;
    const long long end = begin + s;
    for (long long i = begin / t; i * t < end && i < s; ++i) {
      const long long overlap = std::min(end, (i + 1) * t) - std::max(begin, i * t);
      if (overlap <= 0) continue;
      taps.index.push_back(sourceStart + static_cast<int>(i));
      taps.weight.push_back(static_cast<std::uint32_t>(overlap));
    }
  }
  taps.first.push_back(static_cast<int>(taps.index.size()));
  return taps;
}

// Division by the source area, once per channel of every target pixel: the quotient of a
// multiply by the rounded-down reciprocal is at most one short, and one comparison settles it.
class AreaDivider32 {
 public:
  explicit AreaDivider32(std::uint32_t divisor)
      : divisor_(divisor),
        reciprocal_(divisor > 1 ? static_cast<std::uint32_t>((std::uint64_t{1} << 32) / divisor)
                                : 0) {}
  __attribute__((always_inline)) std::uint32_t operator()(std::uint32_t value) const {
    if (divisor_ == 1) return value;
    std::uint32_t quotient =
        static_cast<std::uint32_t>((static_cast<std::uint64_t>(value) * reciprocal_) >> 32);
    if (value - quotient * divisor_ >= divisor_) ++quotient;
    return quotient;
  }
  std::uint32_t Divisor() const { return divisor_; }
  std::uint32_t Reciprocal() const { return reciprocal_; }

 private:
  std::uint32_t divisor_;
  std::uint32_t reciprocal_;
};

// Source parts too large for 32-bit sums: rare enough for a plain division.
struct AreaDivider64 {
  std::uint64_t divisor;
  std::uint64_t operator()(std::uint64_t value) const { return value / divisor; }
};

constexpr int kChannels = 4;

template <typename Sum, typename Divide>
__attribute__((always_inline)) inline std::uint32_t AveragePixel(const Sum* sums, Sum half,
                                                                 const Divide& divide) {
  return static_cast<std::uint32_t>(divide(sums[3] + half)) << 24 |
         static_cast<std::uint32_t>(divide(sums[2] + half)) << 16 |
         static_cast<std::uint32_t>(divide(sums[1] + half)) << 8 |
         static_cast<std::uint32_t>(divide(sums[0] + half));
}

void CompositeSpan(const std::uint32_t* from, std::uint32_t* to, int count, bool opaque) {
  if (opaque) {
    std::copy(from, from + count, to);
    return;
  }
  for (int i = 0; i < count; ++i) {
    // BlendOver's own answers for opaque and clear pixels and a cleared ground, in its order,
    // without the call: most pixels of a window's pictures are one or the other.
    const std::uint32_t pixel = from[i];
    const std::uint32_t alpha = pixel >> 24;
    if (alpha == 0xFFu) {
      to[i] = pixel;
    } else if (alpha != 0u) {
      to[i] = to[i] == 0u ? pixel : BlendOver(to[i], pixel);
    }
  }
}

// ---- row sinks: a stretch fills one target row at a time in the sink's row and hands it back.
// Called once a row, so a virtual call costs nothing worth a second copy of every stretch.

class RowSink {
 public:
  virtual std::uint32_t* Row(int row) = 0;
  virtual void Done(int row) = 0;

 protected:
  ~RowSink() = default;
};

// Rows of the visible area, copied or blended onto the view as each is done.
class DrawSink final : public RowSink {
 public:
  DrawSink(const PixelView& view, const PixelRect& area, bool opaque)
      : view_(view), area_(area), opaque_(opaque), row_(static_cast<std::size_t>(area.Width())) {}
  std::uint32_t* Row(int /*row*/) override { return row_.data(); }
  void Done(int row) override {
    CompositeSpan(row_.data(), view_.Row(area_.top + row) + area_.left, area_.Width(), opaque_);
  }

 private:
  PixelView view_;
  PixelRect area_;
  bool opaque_;
  std::vector<std::uint32_t> row_;
};

// Rows of the whole target kept in `out`, and those inside `drawing`'s area also drawn while
// they are fresh.
class KeepSink final : public RowSink {
 public:
  KeepSink(const PixelView& out, const PartDrawing* drawing, const PixelRect& visible)
      : out_(out), drawing_(drawing), visible_(visible) {}
  std::uint32_t* Row(int row) override { return out_.Row(row); }
  void Done(int row) override {
    if (drawing_ == nullptr) return;
    const int y = drawing_->target.top + row;
    if (y < visible_.top || y >= visible_.bottom) return;
    const int skip = visible_.left - drawing_->target.left;
    CompositeSpan(out_.Row(row) + skip, drawing_->view.Row(y) + visible_.left, visible_.Width(),
                  drawing_->pictureIsOpaque);
  }

 private:
  PixelView out_;
  const PartDrawing* drawing_;
  PixelRect visible_;
};

// ---- the stretch: the weights are products of a column and a row weight, so the sums are
// taken across each source row first and then down: the same whole numbers as summing pixel by
// pixel, in far fewer steps. Sums stay below area x 255 + area / 2. A kernel does the two sums;
// Average runs them row by row and divides.

template <typename Sum, typename Kernel, typename Divide>
void Average(const Kernel& kernel, const Taps& rows, int width, int height, Sum area,
             const Divide& divide, RowSink& sink) {
  const std::size_t rowSums = static_cast<std::size_t>(width) * kChannels;
  // Two source rows summed across (neighbouring target rows share one) and the target row.
  std::vector<Sum> sums(rowSums * 3);
  Sum* across[2] = {sums.data(), sums.data() + rowSums};
  int acrossRow[2] = {-1, -1};
  int newest = 0;
  auto summedAcross = [&](int sourceRow) -> const Sum* {
    int slot = acrossRow[0] == sourceRow ? 0 : acrossRow[1] == sourceRow ? 1 : -1;
    if (slot < 0) {
      slot = 1 - newest;
      kernel.SumAcross(sourceRow, across[slot]);
      acrossRow[slot] = sourceRow;
    }
    newest = slot;
    return across[slot];
  };
  Sum* down = sums.data() + 2 * rowSums;
  const Sum half = area / 2;
  for (int row = 0; row < height; ++row) {
    const int first = rows.first[row], end = rows.first[row + 1];
    if (end - first <= 2) {
      // Most target rows take one or two source rows: summed down and divided in one pass.
      const Sum* line0 = summedAcross(rows.index[first]);
      const Sum* line1 = end - first == 2 ? summedAcross(rows.index[first + 1]) : nullptr;
      kernel.FinishTwo(line0, rows.weight[first], line1, line1 ? rows.weight[first + 1] : 0, half,
                       divide, sink.Row(row));
    } else {
      for (int r = first; r < end; ++r) {
        kernel.AddDown(summedAcross(rows.index[r]), rows.weight[r], down, rowSums, r == first);
      }
      kernel.Finish(down, half, divide, sink.Row(row));
    }
    sink.Done(row);
  }
}

template <typename Sum>
class PortableKernel {
 public:
  PortableKernel(const ConstPixelView& picture, const Taps& columns, int width)
      : picture_(picture), columns_(columns), width_(width) {}

  void SumAcross(int sourceRow, Sum* out) const {
    const std::uint32_t* line = picture_.Row(sourceRow);
    for (int column = 0; column < width_; ++column) {
      Sum blue = 0, green = 0, red = 0, alpha = 0;
      for (int c = columns_.first[column]; c < columns_.first[column + 1]; ++c) {
        const Sum weight = columns_.weight[c];
        const std::uint32_t pixel = line[columns_.index[c]];
        blue += weight * (pixel & 0xFFu);
        green += weight * ((pixel >> 8) & 0xFFu);
        red += weight * ((pixel >> 16) & 0xFFu);
        alpha += weight * (pixel >> 24);
      }
      Sum* at = out + static_cast<std::size_t>(column) * kChannels;
      at[0] = blue;
      at[1] = green;
      at[2] = red;
      at[3] = alpha;
    }
  }

  void AddDown(const Sum* line, Sum weight, Sum* down, std::size_t count, bool first) const {
    if (first) {
      for (std::size_t i = 0; i < count; ++i) down[i] = weight * line[i];
    } else {
      for (std::size_t i = 0; i < count; ++i) down[i] += weight * line[i];
    }
  }

  template <typename Divide>
  void Finish(const Sum* down, Sum half, const Divide& divide, std::uint32_t* out) const {
    for (int column = 0; column < width_; ++column) {
      out[column] = AveragePixel(down + static_cast<std::size_t>(column) * kChannels, half, divide);
    }
  }

  // One or two rows summed across (`line1` null for one), weighted, summed down and divided.
  template <typename Divide>
  void FinishTwo(const Sum* line0, Sum weight0, const Sum* line1, Sum weight1, Sum half,
                 const Divide& divide, std::uint32_t* out) const {
    for (int column = 0; column < width_; ++column) {
      const std::size_t at = static_cast<std::size_t>(column) * kChannels;
      Sum sums[kChannels];
      for (int channel = 0; channel < kChannels; ++channel) {
        sums[channel] = weight0 * line0[at + channel] + (line1 ? weight1 * line1[at + channel] : 0);
      }
      out[column] = AveragePixel(sums, half, divide);
    }
  }

 private:
  const ConstPixelView& picture_;
  const Taps& columns_;
  int width_;
};

#if VOVAVIZO_HAS_SSE2_PATH

// The column taps two at a time, as the unit's 16-bit multiply-add takes them. A target
// pixel's taps are neighbouring source pixels, so each pair is read as the two pixels from
// `start` on; a lone tap is paired with a neighbour inside the picture row at weight 0.
struct TapPairs {
  std::vector<int> first;
  std::vector<int> start;
  std::vector<std::uint32_t> weights;  // weight of pixel `start` | weight of the next << 16
  bool onePairEach = true;             // pair p belongs to target pixel p
};

// The picture must be at least two pixels wide.
TapPairs PairUp(const Taps& taps, int pictureWidth) {
  TapPairs pairs;
  const std::size_t count = taps.first.size() - 1;
  for (std::size_t position = 0; position < count; ++position) {
    pairs.first.push_back(static_cast<int>(pairs.weights.size()));
    for (int c = taps.first[position]; c < taps.first[position + 1]; c += 2) {
      const int index = taps.index[c];
      if (c + 1 < taps.first[position + 1]) {
        pairs.start.push_back(index);
        pairs.weights.push_back(taps.weight[c] | taps.weight[c + 1] << 16);
      } else if (index + 1 < pictureWidth) {
        pairs.start.push_back(index);
        pairs.weights.push_back(taps.weight[c]);
      } else {
        pairs.start.push_back(index - 1);
        pairs.weights.push_back(taps.weight[c] << 16);
      }
    }
  }
  pairs.first.push_back(static_cast<int>(pairs.weights.size()));
  pairs.onePairEach = pairs.weights.size() == count;
  return pairs;
}

// The 16-bit multiply-add takes signed weights; the row multiply below takes unsigned ones.
// No weight exceeds its source length.
constexpr int kMaxSse2ColumnWeight = 32767;
constexpr int kMaxSse2RowWeight = 65535;

// Four 32-bit lanes times one weight below 65,536, kept to 32 bits: the product of the low
// halves plus that of the high halves moved up 16, which is the product modulo 2^32 (and the
// whole product, since the sums never pass 2^32).
__attribute__((target("sse2"), always_inline)) inline __m128i MultiplyLanes(__m128i lanes,
                                                                            __m128i weight) {
  const __m128i low = _mm_mullo_epi16(lanes, weight);
  const __m128i carried = _mm_slli_epi32(_mm_mulhi_epu16(lanes, weight), 16);
  return _mm_add_epi32(low, carried);
}

// The bit pattern of an unsigned 16-bit weight in every half lane; the multiplies read it
// unsigned.
__attribute__((target("sse2"), always_inline)) inline __m128i RowWeight(std::uint32_t weight) {
  return _mm_set1_epi16(static_cast<short>(weight));
}

__attribute__((target("sse2"), always_inline)) inline __m128i LoadLanes(const std::uint32_t* sums) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums));
}

__attribute__((target("sse2"), always_inline)) inline void StoreLanes(std::uint32_t* sums,
                                                                      int column, __m128i lanes) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + static_cast<std::size_t>(column) * kChannels),
                   lanes);
}

// Four lanes of values below 256 as the bytes of one pixel, B lowest.
__attribute__((target("sse2"), always_inline)) inline std::uint32_t PackBytes(__m128i lanes) {
  const __m128i words = _mm_packs_epi32(lanes, lanes);
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}

// AreaDivider32 on four lanes: the reciprocal's quotient of lanes 0 and 2, then of lanes 1 and
// 3, and one correction by comparison.
class LaneDivider {
 public:
  __attribute__((target("sse2"))) explicit LaneDivider(const AreaDivider32& divide)
      : one_(divide.Divisor() == 1),
        reciprocal_(_mm_set1_epi32(static_cast<int>(divide.Reciprocal()))),
        divisor_(_mm_set1_epi32(static_cast<int>(divide.Divisor()))),
        belowDivisor_(_mm_set1_epi32(static_cast<int>(divide.Divisor() - 1))),
        highHalves_(_mm_set_epi32(-1, 0, -1, 0)) {}

  __attribute__((target("sse2"), always_inline)) __m128i operator()(__m128i sums) const {
    if (one_) return sums;
    const __m128i even = _mm_srli_epi64(_mm_mul_epu32(sums, reciprocal_), 32);
    const __m128i odd =
        _mm_and_si128(_mm_mul_epu32(_mm_srli_epi64(sums, 32), reciprocal_), highHalves_);
    const __m128i quotients = _mm_or_si128(even, odd);
    // Quotients are below 256, so each fits both 16-bit halves of its lane as a weight.
    const __m128i products =
        MultiplyLanes(divisor_, _mm_or_si128(quotients, _mm_slli_epi32(quotients, 16)));
    // Remainders stay below twice the divisor, well inside the signed comparison's range.
    const __m128i oneShort = _mm_cmpgt_epi32(_mm_sub_epi32(sums, products), belowDivisor_);
    return _mm_sub_epi32(quotients, oneShort);
  }

 private:
  bool one_;
  __m128i reciprocal_, divisor_, belowDivisor_, highHalves_;
};

class Sse2Kernel {
 public:
  Sse2Kernel(const ConstPixelView& picture, const Taps& columns, int width)
      : picture_(picture), columns_(PairUp(columns, picture.width)), width_(width) {}

  __attribute__((target("sse2"))) void SumAcross(int sourceRow, std::uint32_t* out) const {
    const std::uint32_t* line = picture_.Row(sourceRow);
    if (columns_.onePairEach) {
      // Enlarging, or shrinking by less than half: one pair per target pixel, in step.
      for (int column = 0; column < width_; ++column)
        StoreLanes(out, column, PairSum(line, column));
      return;
    }
    for (int column = 0; column < width_; ++column) {
      __m128i total = _mm_setzero_si128();
      for (int p = columns_.first[column]; p < columns_.first[column + 1]; ++p) {
        total = _mm_add_epi32(total, PairSum(line, p));
      }
      StoreLanes(out, column, total);
    }
  }

  // Two pixels as B0 G0 R0 A0 B1 G1 R1 A1, then B0 B1 G0 G1 R0 R1 A0 A1 against
  // w0 w1 w0 w1 ...: each lane one channel's two taps.
  __attribute__((target("sse2"), always_inline)) __m128i PairSum(const std::uint32_t* line,
                                                                 int pair) const {
    const __m128i two = _mm_unpacklo_epi8(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(line + columns_.start[pair])),
        _mm_setzero_si128());
    const __m128i paired = _mm_unpacklo_epi16(two, _mm_srli_si128(two, 8));
    const __m128i weights = _mm_set1_epi32(static_cast<int>(columns_.weights[pair]));
    return _mm_madd_epi16(paired, weights);
  }

  __attribute__((target("sse2"))) void AddDown(const std::uint32_t* line, std::uint32_t weight,
                                               std::uint32_t* down, std::size_t count,
                                               bool first) const {
    const __m128i weights = RowWeight(weight);
    for (std::size_t i = 0; i < count; i += kChannels) {
      const __m128i product = MultiplyLanes(LoadLanes(line + i), weights);
      __m128i* at = reinterpret_cast<__m128i*>(down + i);
      _mm_storeu_si128(at, first ? product : _mm_add_epi32(_mm_loadu_si128(at), product));
    }
  }

  __attribute__((target("sse2"))) void Finish(const std::uint32_t* down, std::uint32_t half,
                                              const AreaDivider32& divide,
                                              std::uint32_t* out) const {
    const LaneDivider lanes(divide);
    const __m128i halves = _mm_set1_epi32(static_cast<int>(half));
    for (int column = 0; column < width_; ++column) {
      const std::size_t at = static_cast<std::size_t>(column) * kChannels;
      out[column] = PackBytes(lanes(_mm_add_epi32(LoadLanes(down + at), halves)));
    }
  }

  __attribute__((target("sse2"))) void FinishTwo(const std::uint32_t* line0, std::uint32_t weight0,
                                                 const std::uint32_t* line1, std::uint32_t weight1,
                                                 std::uint32_t half, const AreaDivider32& divide,
                                                 std::uint32_t* out) const {
    const LaneDivider lanes(divide);
    const __m128i halves = _mm_set1_epi32(static_cast<int>(half));
    const __m128i weights0 = RowWeight(weight0);
    if (line1 == nullptr) {
      for (int column = 0; column < width_; ++column) {
        const std::size_t at = static_cast<std::size_t>(column) * kChannels;
        const __m128i sums = MultiplyLanes(LoadLanes(line0 + at), weights0);
        out[column] = PackBytes(lanes(_mm_add_epi32(sums, halves)));
      }
      return;
    }
    const __m128i weights1 = RowWeight(weight1);
    for (int column = 0; column < width_; ++column) {
      const std::size_t at = static_cast<std::size_t>(column) * kChannels;
      const __m128i sums = _mm_add_epi32(MultiplyLanes(LoadLanes(line0 + at), weights0),
                                         MultiplyLanes(LoadLanes(line1 + at), weights1));
      out[column] = PackBytes(lanes(_mm_add_epi32(sums, halves)));
    }
  }

 private:
  const ConstPixelView& picture_;
  TapPairs columns_;
  int width_;
};

bool HasSse2() {
#if defined(__x86_64__)
  return true;
#else
  static const bool present = __builtin_cpu_supports("sse2");
  return present;
#endif
}

#endif  // VOVAVIZO_HAS_SSE2_PATH

StretchUnit g_stretchUnit = StretchUnit::kFastest;

// `area` (within the target, in the target's coordinates) of `source` stretched onto the
// target; each finished row of it goes to `sink`, numbered from the area's top.
void StretchInto(const ConstPixelView& picture, const PixelRect& source, long long targetLeft,
                 long long targetTop, long long targetWidth, long long targetHeight,
                 const PixelRect& area, RowSink& sink) {
  const Taps columns =
      AxisTaps(source.left, source.Width(), targetLeft, area.left, area.right, targetWidth);
  const Taps rows =
      AxisTaps(source.top, source.Height(), targetTop, area.top, area.bottom, targetHeight);
  // 32-bit sums hold every source part the kit draws (up to about 4,100 x 4,100 pixels), the
  // rounding half included; 64-bit ones the rest.
  const std::uint64_t area64 = static_cast<std::uint64_t>(source.Width()) * source.Height();
  const int width = area.Width(), height = area.Height();
  if (area64 * 255u + area64 / 2 > 0xFFFFFFFFu) {
    const PortableKernel<std::uint64_t> kernel(picture, columns, width);
    Average<std::uint64_t>(kernel, rows, width, height, area64, AreaDivider64{area64}, sink);
    return;
  }
  const std::uint32_t area32 = static_cast<std::uint32_t>(area64);
#if VOVAVIZO_HAS_SSE2_PATH
  if (g_stretchUnit == StretchUnit::kFastest && HasSse2() && picture.width >= 2 &&
      source.Width() <= kMaxSse2ColumnWeight && source.Height() <= kMaxSse2RowWeight) {
    const Sse2Kernel kernel(picture, columns, width);
    Average<std::uint32_t>(kernel, rows, width, height, area32, AreaDivider32(area32), sink);
    return;
  }
#endif
  const PortableKernel<std::uint32_t> kernel(picture, columns, width);
  Average<std::uint32_t>(kernel, rows, width, height, area32, AreaDivider32(area32), sink);
}

bool IsInside(const PixelRect& part, const ConstPixelView& picture) {
  return !part.IsEmpty() && Intersect(part, PixelRect{0, 0, picture.width, picture.height}) == part;
}

}  // namespace

void UseStretchUnit(StretchUnit unit) { g_stretchUnit = unit; }

void DrawPicturePart(const PixelView& view, const PixelRect& clip, const ConstPixelView& picture,
                     bool pictureIsOpaque, const PixelRect& source, const PixelRect& target) {
  if (target.IsEmpty() || !IsInside(source, picture)) return;
  const PixelRect area = Intersect(Intersect(target, clip), view.Bounds());
  if (area.IsEmpty()) return;

  const long long targetWidth = static_cast<long long>(target.right) - target.left;
  const long long targetHeight = static_cast<long long>(target.bottom) - target.top;
  if (source.Width() == targetWidth && source.Height() == targetHeight) {
    for (int y = area.top; y < area.bottom; ++y) {
      const std::uint32_t* from =
          picture.Row(source.top + y - target.top) + source.left - target.left;
      CompositeSpan(from + area.left, view.Row(y) + area.left, area.Width(), pictureIsOpaque);
    }
    return;
  }
  DrawSink sink(view, area, pictureIsOpaque);
  StretchInto(picture, source, target.left, target.top, targetWidth, targetHeight, area, sink);
}

bool ScalePicturePart(const ConstPixelView& picture, const PixelRect& source, int width, int height,
                      const PixelView& out, const PartDrawing* alsoDraw) {
  if (width <= 0 || height <= 0 || out.width < width || out.height < height ||
      !IsInside(source, picture)) {
    return false;
  }
  PixelRect visible;
  if (alsoDraw != nullptr) {
    visible = Intersect(Intersect(alsoDraw->target, alsoDraw->clip), alsoDraw->view.Bounds());
    if (alsoDraw->target.Width() != width || alsoDraw->target.Height() != height) return false;
  }
  KeepSink sink(out, visible.IsEmpty() ? nullptr : alsoDraw, visible);
  StretchInto(picture, source, 0, 0, width, height, PixelRect{0, 0, width, height}, sink);
  return true;
}

}  // namespace core
