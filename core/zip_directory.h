// The central directory of a ZIP archive held in memory.
//  - ZipMember: one member's name, method, sizes and where its data starts
//  - ZipDirectory: reads and checks the directory, finds members by name without regard to case
//
// Only what a single-disk archive without ZIP64 records needs; anything that does not add up
// (sizes reaching past their records, data overlapping the directory, member names leading
// out of the archive's folder) makes the whole archive unreadable rather than partly trusted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace core {

struct ZipMember {
  std::wstring name;  // UTF-16 code units, decoded from the stored UTF-8 (ASCII for ours)
  std::uint16_t method = 0;  // 0 stored, 8 deflate; others are listed but not extractable
  std::uint16_t flags = 0;
  std::uint32_t crc32 = 0;
  std::uint32_t compressedSize = 0;
  std::uint32_t uncompressedSize = 0;
  std::size_t dataOffset = 0;  // from the start of the archive, past the local header
  bool IsEncrypted() const { return (flags & 1u) != 0; }
};

class ZipDirectory {
 public:
  // Far above the skin's few dozen members; a directory claiming more is not ours.
  static constexpr std::size_t kMaxMembers = 1024;

  // Reads the directory of the archive occupying data[0, size). On failure no member is kept.
  // The bytes are not copied: offsets refer to the caller's buffer.
  bool Read(const unsigned char* data, std::size_t size);

  // The first member whose name equals `name` with ASCII letters compared without case, or null.
  const ZipMember* Find(std::wstring_view name) const;

  const std::vector<ZipMember>& Members() const { return members_; }

 private:
  std::vector<ZipMember> members_;
};

}  // namespace core
