// Decoded pictures and where they come from.
//  - Picture: premultiplied 32-bit pixels and whether any of them is translucent
//  - PictureDecoder: PNG (or any format the system's codecs know) to a Picture
//  - ScaledPartCache: stretched picture parts kept at the sizes they are drawn at, bounded
//  - PictureCache: one decoded copy per file name, looked up in the skin package first and then
//    as a file relative to the current folder, and its double-size copy in the package alone; a
//    name found nowhere is remembered as missing; with the scaled parts of those pictures
//  - SavePng: premultiplied pixels written as a PNG file (the skin viewer's output)
#pragma once

#include <wincodec.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/com_ref.h"
#include "core/compositing.h"

namespace kit {

class SkinPackage;

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  bool opaque = true;
  core::ConstPixelView View() const { return core::ConstPixelView{pixels.data(), width, height, width}; }
};

class PictureDecoder {
 public:
  // Pictures beyond this many pixels a side are refused rather than allocated.
  static constexpr unsigned kMaxSide = 8192;

  bool Decode(const std::vector<unsigned char>& bytes, Picture* picture);

 private:
  bool EnsureFactory();
  common::ComRef<IWICImagingFactory> factory_;
};

// A window draws the same stretched parts at every frame (backgrounds a little smaller than
// their pictures, button faces, the edges of a nine-part bar). A part drawn a second time is
// scaled once at that size and kept, and later frames only copy or blend it; a part drawn once
// (the first frame's, a progress fill of one step) is stretched straight onto the frame, which
// spares the first frame the making of a copy. Drawing from a kept part gives exactly the
// pixels of stretching afresh. Bounded: a few parts per picture (a nine-part picture keeps up
// to five stretched pieces per size), a number of parts and a pixel budget per window; the part
// used longest ago goes first, and a part larger than the budget is stretched at each draw.
class ScaledPartCache {
 public:
  static constexpr std::size_t kMaxPartsPerPicture = 10;
  static constexpr std::size_t kMaxParts = 48;
  // Four window-sized backgrounds of 520 x 391 and their buttons, in 4 MiB.
  static constexpr std::size_t kPixelBudget = 1048576;
  // Parts drawn once and not kept yet, remembered to be kept at their second drawing.
  static constexpr std::size_t kMaxSeenParts = 48;

  // Draws `source` of `picture` onto `target` within `clip`, as core::DrawPicturePart does.
  void Draw(const core::PixelView& view, const core::PixelRect& clip, const Picture& picture,
            const core::PixelRect& source, const core::PixelRect& target);
  void Clear();
  std::size_t PartCount() const { return parts_.size(); }
  std::size_t PixelCount() const { return pixels_; }
  std::size_t PartCountOf(const Picture& picture) const;

 private:
  struct Key {
    const Picture* picture = nullptr;
    core::PixelRect source;
    int width = 0;
    int height = 0;
    bool operator==(const Key& other) const {
      return picture == other.picture && source == other.source && width == other.width &&
             height == other.height;
    }
  };
  struct Part {
    Key key;
    std::uint64_t lastUse = 0;
    // Every pixel is written by the scaling: not cleared first.
    std::unique_ptr<std::uint32_t[]> pixels;
    std::size_t count = 0;
  };
  Part* Find(const Key& key);
  // True when the part was drawn before and not kept; remembers it otherwise.
  bool SeenBefore(const Key& key);
  // Room for a part of `pixels` more of `picture`: parts used longest ago go until it fits.
  void MakeRoom(const Picture& picture, std::size_t pixels);
  void Evict(std::size_t index);

  std::vector<std::unique_ptr<Part>> parts_;
  std::size_t pixels_ = 0;
  std::uint64_t clock_ = 0;
  Key seen_[kMaxSeenParts];
  std::size_t seenNext_ = 0;
};

class PictureCache {
 public:
  // Null when the picture is neither in `package` nor a readable file, or cannot be decoded.
  const Picture* Find(std::wstring_view file, const SkinPackage* package);
  // The double-size copy of picture `file` ("logo@2x.png" for "logo.png"), from `package`
  // alone; null when it has none.
  const Picture* FindDoubleSize(std::wstring_view file, const SkinPackage* package);
  void Clear() {
    // Kept parts point at the pictures: they go first.
    scaled_.Clear();
    pictures_.clear();
    doubleSizePictures_.clear();
  }
  // The names of the pictures found and decoded so far, in name order.
  std::vector<std::wstring> FoundNames() const;
  // Scaled parts of the pictures found here.
  ScaledPartCache& Scaled() { return scaled_; }
  const ScaledPartCache& Scaled() const { return scaled_; }

 private:
  using PictureMap = std::map<std::wstring, std::unique_ptr<Picture>, std::less<>>;
  const Picture* Lookup(std::wstring_view file, const SkinPackage* package, bool doubleSize);

  PictureDecoder decoder_;
  // Both by the picture's own file name, looked up without a copy of it at every paint.
  PictureMap pictures_;
  PictureMap doubleSizePictures_;
  ScaledPartCache scaled_;
};

// Writes the pixels, premultiplied as the kit draws them, as a straight-alpha PNG file.
bool SavePng(const core::ConstPixelView& pixels, const std::wstring& path);

}  // namespace kit
