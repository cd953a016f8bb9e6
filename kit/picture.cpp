// Decoded pictures: the decoder, the kept scaled parts, the cache by file name, the PNG writer.
#include "kit/picture.h"

#include <objbase.h>

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "core/display_scale.h"
#include "kit/skin_package.h"

namespace kit {

// The factory is made on the first decode and kept for later ones. When creation fails `factory_`
// stays empty, so the next call tries again. CoCreateInstance needs COM initialised on the calling
// thread; otherwise it fails and the decode answers false.
bool PictureDecoder::EnsureFactory() {
  if (factory_) return true;
  return SUCCEEDED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IWICImagingFactory,
                                      reinterpret_cast<void**>(factory_.Receive())));
}

// Turns an encoded file into premultiplied 32-bit pixels by chaining stream, decoder, frame and
// converter. A false answer can come after the size and zeroed pixels were already written, so the
// caller must discard the picture then, as Lookup does.
bool PictureDecoder::Decode(const std::vector<unsigned char>& bytes, Picture* picture) {
  if (bytes.empty() || bytes.size() > MAXDWORD || !EnsureFactory()) return false;
  common::ComRef<IWICStream> stream;
  // The stream reads the caller's bytes in place instead of copying them, so `bytes` must outlive
  // every object built on it here; all of them are locals. The cast only satisfies the signature.
  if (FAILED(factory_->CreateStream(stream.Receive())) ||
      FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()),
                                          static_cast<DWORD>(bytes.size())))) {
    return false;
  }
  common::ComRef<IWICBitmapDecoder> decoder;
  if (FAILED(factory_->CreateDecoderFromStream(stream.Get(), nullptr,
                                               WICDecodeMetadataCacheOnDemand, decoder.Receive()))) {
    return false;
  }
  common::ComRef<IWICBitmapFrameDecode> frame;
  // Only the first frame is read: an animated or multi-page file gives its first image.
  if (FAILED(decoder->GetFrame(0, frame.Receive()))) return false;
  common::ComRef<IWICFormatConverter> converter;
  if (FAILED(factory_->CreateFormatConverter(converter.Receive())) ||
      FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppPBGRA,
                                   WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom))) {
    return false;
  }
  UINT width = 0, height = 0;
  // The size is checked before anything is allocated, so a header claiming a huge picture costs no
  // memory.
  if (FAILED(converter->GetSize(&width, &height)) || width == 0 || height == 0 ||
      width > kMaxSide || height > kMaxSide) {
    return false;
  }
  picture->width = static_cast<int>(width);
  picture->height = static_cast<int>(height);
  picture->pixels.assign(static_cast<std::size_t>(width) * height, 0);
  const UINT stride = width * 4;
  if (FAILED(converter->CopyPixels(nullptr, stride, stride * height,
                                   reinterpret_cast<BYTE*>(picture->pixels.data())))) {
    return false;
  }
  picture->opaque = true;
  // One pixel with alpha below 255 settles the answer, so the scan stops there. Alpha is the top
  // byte of each value in this format.
  for (std::uint32_t pixel : picture->pixels) {
    if ((pixel >> 24) != 0xFFu) {
      picture->opaque = false;
      break;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// ScaledPartCache

void ScaledPartCache::Draw(const core::PixelView& view, const core::PixelRect& clip,
                           const Picture& picture, const core::PixelRect& source,
                           const core::PixelRect& target) {
  // A scaled part goes through three stages. Its first drawing scales straight from the picture
  // and remembers the key, the second scales it into a kept copy, and later ones copy those pixels
  // unscaled.
  const core::ConstPixelView whole = picture.View();
  const core::PixelRect visible = core::Intersect(core::Intersect(target, clip), view.Bounds());
  // A part wholly out of sight is neither remembered as seen nor marked as used. Past this point
  // the target is not empty, so its width and height are positive.
  if (visible.IsEmpty()) return;
  // 64-bit: a hostile layout's target may be wider than the int range.
  const long long width = static_cast<long long>(target.right) - target.left;
  const long long height = static_cast<long long>(target.bottom) - target.top;
  const bool ownSize = width == source.Width() && height == source.Height();
  constexpr long long kBudget = static_cast<long long>(kPixelBudget);
  // Each side is tested before the product, so the multiplication only ever sees two values within
  // the budget. A part at its own size needs no scaling, so keeping it would gain nothing.
  if (ownSize || source.IsEmpty() || width > kBudget || height > kBudget ||
      width * height > kBudget) {
    core::DrawPicturePart(view, clip, whole, picture.opaque, source, target);
    return;
  }
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  // The key holds the size but not the position: targets spanning 10 to 40 and 100 to 130 are both
  // 30 wide and can share one part. It identifies the picture by address, so a picture must not be
  // released while its parts are kept.
  const Key key{&picture, source, w, h};
  if (Part* part = Find(key)) {
    part->lastUse = ++clock_;
    core::DrawPicturePart(view, clip, core::ConstPixelView{part->pixels.get(), w, h, w},
                          picture.opaque, core::PixelRect{0, 0, w, h}, target);
    return;
  }
  // A size drawn only once, as while a window is being resized, never takes up room among the kept
  // parts.
  if (!SeenBefore(key)) {
    core::DrawPicturePart(view, clip, whole, picture.opaque, source, target);
    return;
  }
  const std::size_t pixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  MakeRoom(picture, pixels);
  auto part = std::make_unique<Part>();
  part->key = key;
  part->lastUse = ++clock_;
  // The pixels start uninitialised; the part is kept only if the scaling below succeeds.
  part->pixels.reset(new std::uint32_t[pixels]);
  part->count = pixels;
  // This drawing is done while the part is made, in the same pass.
  const core::PartDrawing drawing{view, clip, target, picture.opaque};
  if (!core::ScalePicturePart(whole, source, w, h, core::PixelView{part->pixels.get(), w, h, w},
                              &drawing)) {
    return;
  }
  // Counted only once the part is really kept, so `pixels_` stays the sum of the counts that Evict
  // later subtracts.
  pixels_ += pixels;
  parts_.push_back(std::move(part));
}

void ScaledPartCache::Clear() {
  parts_.clear();
  pixels_ = 0;
  // The remembered keys hold picture addresses too; left behind, they could match a new picture
  // allocated at an old address.
  std::fill(std::begin(seen_), std::end(seen_), Key{});
  seenNext_ = 0;
}

std::size_t ScaledPartCache::PartCountOf(const Picture& picture) const {
  std::size_t count = 0;
  for (const auto& part : parts_) count += part->key.picture == &picture ? 1 : 0;
  return count;
}

// The part stays owned by the cache, and the pointer holds only until that part is evicted or the
// cache cleared.
ScaledPartCache::Part* ScaledPartCache::Find(const Key& key) {
  for (const auto& part : parts_) {
    if (part->key == key) return part.get();
  }
  return nullptr;
}

bool ScaledPartCache::SeenBefore(const Key& key) {
  for (Key& seen : seen_) {
    if (seen == key) {
      // A match is used up, so a part evicted later must be drawn twice again before it is kept
      // anew.
      seen = Key{};
      return true;
    }
  }
  // The oldest remembered part makes way.
  seen_[seenNext_] = key;
  seenNext_ = (seenNext_ + 1) % kMaxSeenParts;
  return false;
}

// Enforces the limit per picture first, then the limits on all parts together. Draw has already
// refused parts larger than the whole budget, so emptying the cache is enough in the worst case.
void ScaledPartCache::MakeRoom(const Picture& picture, std::size_t pixels) {
  auto oldest = [&](bool samePicture) {
    // The list's size stands for "none found yet"; the loops below call this only while a matching
    // part exists.
    std::size_t found = parts_.size();
    for (std::size_t i = 0; i < parts_.size(); ++i) {
      if (samePicture && parts_[i]->key.picture != &picture) continue;
      if (found == parts_.size() || parts_[i]->lastUse < parts_[found]->lastUse) found = i;
    }
    return found;
  };
  while (PartCountOf(picture) >= kMaxPartsPerPicture) Evict(oldest(true));
  while (!parts_.empty() && (parts_.size() >= kMaxParts || pixels_ + pixels > kPixelBudget)) {
    Evict(oldest(false));
  }
}

void ScaledPartCache::Evict(std::size_t index) {
  // The count must be read before the erase destroys the part. Erasing shifts later indexes, which
  // is why MakeRoom searches afresh for each eviction.
  pixels_ -= parts_[index]->count;
  parts_.erase(parts_.begin() + static_cast<std::ptrdiff_t>(index));
}

// ---------------------------------------------------------------------------------------------
// PictureCache

const Picture* PictureCache::Find(std::wstring_view file, const SkinPackage* package) {
  return Lookup(file, package, false);
}

const Picture* PictureCache::FindDoubleSize(std::wstring_view file, const SkinPackage* package) {
  return Lookup(file, package, true);
}

// The package is not part of the map's key: once a name is known, its first result is answered
// whichever package is passed.
const Picture* PictureCache::Lookup(std::wstring_view file, const SkinPackage* package,
                                    bool doubleSize) {
  if (file.empty()) return nullptr;
  PictureMap& pictures = doubleSize ? doubleSizePictures_ : pictures_;
  const auto known = pictures.find(file);
  if (known != pictures.end()) return known->second.get();

  std::vector<unsigned char> bytes;
  // The copy is part of a skin, never a loose file of the current folder.
  const bool found = doubleSize ? package != nullptr &&
                                      package->Read(core::DoubleSizePictureName(file), &bytes)
                                : ReadPictureBytes(package, file, &bytes);
  auto picture = std::make_unique<Picture>();
  // A file that is found but cannot be decoded counts as missing.
  if (!found || !decoder_.Decode(bytes, picture.get())) picture.reset();
  // A missing picture is remembered too, so it is not looked for again at every paint.
  const Picture* result = picture.get();
  // Moving the owner does not move the picture, so the pointer taken before stays valid while the
  // entry lives.
  pictures.emplace(std::wstring(file), std::move(picture));
  return result;
}

std::vector<std::wstring> PictureCache::FoundNames() const {
  std::vector<std::wstring> names;
  // Null entries are remembered misses, not pictures.
  for (const auto& entry : pictures_) {
    if (entry.second) names.push_back(entry.first);
  }
  for (const auto& entry : doubleSizePictures_) {
    if (entry.second) names.push_back(core::DoubleSizePictureName(entry.first));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Writes straight alpha, so the premultiplied colours are divided by their alpha first.
bool SavePng(const core::ConstPixelView& pixels, const std::wstring& path) {
  if (pixels.pixels == nullptr || pixels.width <= 0 || pixels.height <= 0) return false;
  std::vector<std::uint32_t> straight;
  straight.reserve(static_cast<std::size_t>(pixels.width) * pixels.height);
  for (int y = 0; y < pixels.height; ++y) {
    const std::uint32_t* row = pixels.Row(y);
    for (int x = 0; x < pixels.width; ++x) {
      const std::uint32_t pixel = row[x];
      const std::uint32_t alpha = pixel >> 24;
      // Alpha 0 would divide by zero, and at 255 both forms are equal.
      if (alpha == 0 || alpha == 0xFF) {
        straight.push_back(alpha == 0 ? 0 : pixel);
        continue;
      }
      auto channel = [&](int shift) {
        // With alpha 128, a stored 64 becomes 64 * 255 / 128 = 127. A channel above its alpha,
        // such as 200, would give 398 and spill into the next channel, hence the cap at 255.
        const std::uint32_t value = ((pixel >> shift) & 0xFF) * 255 / alpha;
        return (value > 255 ? 255u : value) << shift;
      };
      straight.push_back((alpha << 24) | channel(16) | channel(8) | channel(0));
    }
  }
  common::ComRef<IWICImagingFactory> factory;
  common::ComRef<IWICStream> stream;
  common::ComRef<IWICBitmapEncoder> encoder;
  common::ComRef<IWICBitmapFrameEncode> frame;
  if (FAILED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(factory.Receive()))) ||
      FAILED(factory->CreateStream(stream.Receive())) ||
      FAILED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) ||
      FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Receive())) ||
      FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
      FAILED(encoder->CreateNewFrame(frame.Receive(), nullptr)) || FAILED(frame->Initialize(nullptr)) ||
      FAILED(frame->SetSize(static_cast<UINT>(pixels.width), static_cast<UINT>(pixels.height)))) {
    return false;
  }
  WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
  // The encoder may replace the requested format with one it supports; the pixels would then no
  // longer match it, so that counts as failure.
  if (FAILED(frame->SetPixelFormat(&format)) || format != GUID_WICPixelFormat32bppBGRA) return false;
  const UINT stride = static_cast<UINT>(pixels.width) * 4;
  // The order matters: pixels, then the frame's commit, then the encoder's. The first failure
  // skips the rest.
  return SUCCEEDED(frame->WritePixels(static_cast<UINT>(pixels.height), stride,
                                      stride * static_cast<UINT>(pixels.height),
                                      reinterpret_cast<BYTE*>(straight.data()))) &&
         SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

}  // namespace kit
