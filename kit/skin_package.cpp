// The skin package.
//  - InflateStream: a zlib stream released on every path
//  - SkinPackage::Open, SkinPackage::Read: directory and member extraction with size and CRC checks
//  - LoadSkinPackageResource: copying the module's "ZIPRES" resource
//  - HandOverSkinPackage, HandOverModulePackage, SharedSkinPackage: the module-wide package, first hand-over wins
//  - ReadPictureBytes: package first, then a loose file
#include "kit/skin_package.h"

#include <zlib.h>

#include <cstring>
#include <string>
#include <utility>

#include "common/handles.h"

namespace kit {

namespace {

constexpr std::uint16_t kMethodStored = 0;
constexpr std::uint16_t kMethodDeflate = 8;

class InflateStream {
 public:
  InflateStream() {
    // Negative window bits: ZIP members are raw deflate data without a zlib header.
    ready_ = ::inflateInit2(&stream_, -MAX_WBITS) == Z_OK;
  }
  ~InflateStream() {
    if (ready_) ::inflateEnd(&stream_);
  }
  InflateStream(const InflateStream&) = delete;
  InflateStream& operator=(const InflateStream&) = delete;

  // True only when `input` inflates to exactly `output` bytes and the stream ends there.
  bool InflateExactly(const unsigned char* input, std::size_t inputSize, unsigned char* output,
                      std::size_t outputSize) {
    if (!ready_) return false;
    stream_.next_in = const_cast<Bytef*>(input);  // zlib's interface is not const-correct
    stream_.avail_in = static_cast<uInt>(inputSize);
    stream_.next_out = output;
    stream_.avail_out = static_cast<uInt>(outputSize);
    const int result = ::inflate(&stream_, Z_FINISH);
    return result == Z_STREAM_END && stream_.total_out == outputSize;
  }

 private:
  z_stream stream_{};
  bool ready_ = false;
};

SkinPackage& ModulePackage() {
  // Lives until the module is unloaded; windows read it long after the window that handed it over.
  static SkinPackage package;
  return package;
}

}  // namespace

bool SkinPackage::Open(std::vector<unsigned char> archive) {
  archive_ = std::move(archive);
  open_ = directory_.Read(archive_.data(), archive_.size());
  if (!open_) archive_.clear();
  return open_;
}

bool SkinPackage::Read(std::wstring_view name, std::vector<unsigned char>* bytes, std::size_t limit) const {
  bytes->clear();
  if (!open_) return false;
  const core::ZipMember* member = directory_.Find(name);
  if (member == nullptr || member->IsEncrypted()) return false;
  if (member->uncompressedSize == 0 || member->uncompressedSize > limit) return false;
  if (member->method != kMethodStored && member->method != kMethodDeflate) return false;

  bytes->resize(member->uncompressedSize);
  const unsigned char* data = archive_.data() + member->dataOffset;
  bool extracted = false;
  if (member->method == kMethodStored) {
    // The directory reader has already checked that both sizes agree for stored members.
    std::memcpy(bytes->data(), data, member->uncompressedSize);
    extracted = true;
  } else {
    InflateStream stream;
    extracted = stream.InflateExactly(data, member->compressedSize, bytes->data(), bytes->size());
  }
  if (!extracted || ::crc32(::crc32(0L, Z_NULL, 0), bytes->data(), static_cast<uInt>(bytes->size())) != member->crc32) {
    bytes->clear();
    return false;
  }
  return true;
}

bool LoadSkinPackageResource(HINSTANCE module, std::vector<unsigned char>* archive, LPCWSTR name) {
  archive->clear();
  if (name == nullptr) return false;
  HRSRC resource = ::FindResourceExW(module, kSkinResourceType, name, kSkinResourceLanguage);
  if (resource == nullptr) return false;
  const DWORD size = ::SizeofResource(module, resource);
  HGLOBAL loaded = ::LoadResource(module, resource);
  if (size == 0 || loaded == nullptr) return false;
  // Resources are mapped with the module and need no release.
  const auto* bytes = static_cast<const unsigned char*>(::LockResource(loaded));
  if (bytes == nullptr) return false;
  archive->assign(bytes, bytes + size);
  return true;
}

bool HandOverSkinPackage(std::vector<unsigned char> archive) {
  SkinPackage& package = ModulePackage();
  if (package.IsOpen()) return true;
  return package.Open(std::move(archive));
}

bool HandOverModulePackage(HINSTANCE module) {
  std::vector<unsigned char> archive;
  if (!LoadSkinPackageResource(module, &archive)) return false;
  return HandOverSkinPackage(std::move(archive));
}

const SkinPackage* SharedSkinPackage() {
  const SkinPackage& package = ModulePackage();
  return package.IsOpen() ? &package : nullptr;
}

bool ReadPictureBytes(const SkinPackage* package, std::wstring_view name, std::vector<unsigned char>* bytes) {
  if (package != nullptr && package->Read(name, bytes)) return true;
  return !name.empty() && ReadWholeFile(std::wstring(name), SkinPackage::kMaxMemberBytes, bytes);
}

bool ReadWholeFile(const std::wstring& path, std::size_t limit, std::vector<unsigned char>* bytes) {
  bytes->clear();
  common::OwnedHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsOpen()) return false;
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.Get(), &size) || size.QuadPart <= 0 ||
      static_cast<unsigned long long>(size.QuadPart) > limit) {
    return false;
  }
  bytes->resize(static_cast<std::size_t>(size.QuadPart));
  DWORD read = 0;
  if (!::ReadFile(file.Get(), bytes->data(), static_cast<DWORD>(bytes->size()), &read, nullptr) ||
      read != bytes->size()) {
    bytes->clear();
    return false;
  }
  return true;
}

}  // namespace kit
