// Decoded pictures and where they come from.
//  - Picture: premultiplied 32-bit pixels and whether any of them is translucent
//  - PictureDecoder: PNG (or any format the system's codecs know) to a Picture
//  - PictureCache: one decoded copy per file name, looked up in the skin package first and then
//    as a file relative to the current folder, and its double-size copy in the package alone; a
//    name found nowhere is remembered as missing
//  - SavePng: premultiplied pixels written as a PNG file (the skin viewer's output)
#pragma once

#include <wincodec.h>
#include <windows.h>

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

class PictureCache {
 public:
  // Null when the picture is neither in `package` nor a readable file, or cannot be decoded.
  const Picture* Find(std::wstring_view file, const SkinPackage* package);
  // The double-size copy of picture `file` ("logo@2x.png" for "logo.png"), from `package`
  // alone; null when it has none.
  const Picture* FindDoubleSize(std::wstring_view file, const SkinPackage* package);
  void Clear() {
    pictures_.clear();
    doubleSizePictures_.clear();
  }
  // The names of the pictures found and decoded so far, in name order.
  std::vector<std::wstring> FoundNames() const;

 private:
  using PictureMap = std::map<std::wstring, std::unique_ptr<Picture>, std::less<>>;
  const Picture* Lookup(std::wstring_view file, const SkinPackage* package, bool doubleSize);

  PictureDecoder decoder_;
  // Both by the picture's own file name, looked up without a copy of it at every paint.
  PictureMap pictures_;
  PictureMap doubleSizePictures_;
};

// Writes the pixels, premultiplied as the kit draws them, as a straight-alpha PNG file.
bool SavePng(const core::ConstPixelView& pixels, const std::wstring& path);

}  // namespace kit
