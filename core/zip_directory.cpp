// Reading a ZIP central directory held in memory.
//  - Record: little-endian fields
//  - DecodeName, IsContainedName: member names
//  - FindEndRecord, ZipDirectory::Read: locating and checking every record
//  - ZipDirectory::Find: lookup without regard to letter case
#include "core/zip_directory.h"

#include <algorithm>

namespace core {

namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::size_t kEndRecordBytes = 22;
constexpr std::size_t kCentralRecordBytes = 46;
constexpr std::size_t kLocalRecordBytes = 30;
constexpr std::size_t kMaxCommentBytes = 0xFFFF;

// Little-endian fields of a record known to lie wholly inside the buffer.
struct Record {
  const unsigned char* bytes;
  std::uint16_t U16(std::size_t at) const {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
  }
  std::uint32_t U32(std::size_t at) const {
    return static_cast<std::uint32_t>(U16(at)) | (static_cast<std::uint32_t>(U16(at + 2)) << 16);
  }
};

// The stored name as UTF-16 code units. Names without the UTF-8 flag are read as UTF-8 too: the
// tools that write archives today do so, and a name our layouts use is plain ASCII either way.
// False on malformed UTF-8 or a NUL, which would let two different names look alike.
bool DecodeName(const unsigned char* bytes, std::size_t size, std::wstring* name) {
  name->clear();
  std::size_t at = 0;
  while (at < size) {
    const unsigned char lead = bytes[at];
    std::uint32_t codePoint = 0;
    std::size_t length = 0;
    if (lead < 0x80) {
      codePoint = lead;
      length = 1;
    } else if ((lead & 0xE0) == 0xC0) {
      codePoint = lead & 0x1Fu;
      length = 2;
    } else if ((lead & 0xF0) == 0xE0) {
      codePoint = lead & 0x0Fu;
      length = 3;
    } else if ((lead & 0xF8) == 0xF0) {
      codePoint = lead & 0x07u;
      length = 4;
    } else {
      return false;
    }
    if (at + length > size) return false;
    for (std::size_t i = 1; i < length; ++i) {
      if ((bytes[at + i] & 0xC0) != 0x80) return false;
      codePoint = (codePoint << 6) | (bytes[at + i] & 0x3Fu);
    }
    static constexpr std::uint32_t kSmallestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint == 0 || codePoint < kSmallestOfLength[length] || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
      return false;
    }
    // Surrogate pairs even where wchar_t is 32 bits wide, so names compare alike everywhere.
    if (codePoint >= 0x10000) {
      codePoint -= 0x10000;
      name->push_back(static_cast<wchar_t>(0xD800 + (codePoint >> 10)));
      name->push_back(static_cast<wchar_t>(0xDC00 + (codePoint & 0x3FF)));
    } else {
      name->push_back(static_cast<wchar_t>(codePoint));
    }
    at += length;
  }
  return !name->empty();
}

// Absolute names and ".." steps would lead out of the folder the archive stands for.
bool IsContainedName(std::wstring_view name) {
  if (name.front() == L'/' || name.front() == L'\\') return false;
  if (name.size() >= 2 && name[1] == L':') return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find_first_of(L"/\\", start);
    if (end == std::wstring_view::npos) end = name.size();
    if (name.substr(start, end - start) == L"..") return false;
    start = end + 1;
  }
  return true;
}

wchar_t FoldAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool EqualIgnoringAsciiCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

// The end record is searched from the back; it must close the archive exactly, its comment
// included, so a signature that happens to stand inside a comment is not taken for it.
bool FindEndRecord(const unsigned char* data, std::size_t size, std::size_t* endOffset) {
  if (size < kEndRecordBytes) return false;
  const std::size_t last = size - kEndRecordBytes;
  const std::size_t first = last > kMaxCommentBytes ? last - kMaxCommentBytes : 0;
  for (std::size_t at = last + 1; at-- > first;) {
    const Record record{data + at};
    if (record.U32(0) == kEndSignature && at + kEndRecordBytes + record.U16(20) == size) {
      *endOffset = at;
      return true;
    }
  }
  return false;
}

}  // namespace

bool ZipDirectory::Read(const unsigned char* data, std::size_t size) {
  members_.clear();
  std::size_t endOffset = 0;
  if (data == nullptr || !FindEndRecord(data, size, &endOffset)) return false;
  const Record end{data + endOffset};
  const std::size_t count = end.U16(10);
  const std::size_t directorySize = end.U32(12);
  const std::size_t directoryOffset = end.U32(16);
  // Split archives and ZIP64 (whose markers are these all-ones values) are not supported.
  if (end.U16(4) != 0 || end.U16(6) != 0 || end.U16(8) != count || count == 0xFFFF ||
      end.U32(12) == 0xFFFFFFFFu || end.U32(16) == 0xFFFFFFFFu) {
    return false;
  }
  if (count > kMaxMembers) return false;
  if (directoryOffset > endOffset || directorySize != endOffset - directoryOffset) return false;

  std::vector<ZipMember> members;
  members.reserve(count);
  std::size_t at = directoryOffset;
  for (std::size_t index = 0; index < count; ++index) {
    if (endOffset - at < kCentralRecordBytes) return false;
    const Record central{data + at};
    if (central.U32(0) != kCentralSignature) return false;
    const std::size_t nameLength = central.U16(28);
    const std::size_t recordLength = kCentralRecordBytes + nameLength + central.U16(30) + central.U16(32);
    if (endOffset - at < recordLength) return false;
    if (central.U16(34) != 0) return false;  // member said to start on another disk

    ZipMember member;
    member.flags = central.U16(8);
    member.method = central.U16(10);
    member.crc32 = central.U32(16);
    member.compressedSize = central.U32(20);
    member.uncompressedSize = central.U32(24);
    if (!DecodeName(data + at + kCentralRecordBytes, nameLength, &member.name)) return false;
    if (!IsContainedName(member.name)) return false;
    if (member.method == 0 && !member.IsEncrypted() && member.compressedSize != member.uncompressedSize) {
      return false;
    }

    // The local header and the data after it must lie before the directory.
    const std::size_t localOffset = central.U32(42);
    if (localOffset > directoryOffset || directoryOffset - localOffset < kLocalRecordBytes) return false;
    const Record local{data + localOffset};
    if (local.U32(0) != kLocalSignature) return false;
    const std::size_t localNameLength = local.U16(26);
    const std::size_t headerLength = kLocalRecordBytes + localNameLength + local.U16(28);
    if (directoryOffset - localOffset < headerLength) return false;
    // A local header naming another member would make the data found here someone else's.
    if (localNameLength != nameLength ||
        !std::equal(data + localOffset + kLocalRecordBytes, data + localOffset + kLocalRecordBytes + nameLength,
                    data + at + kCentralRecordBytes)) {
      return false;
    }
    member.dataOffset = localOffset + headerLength;
    if (directoryOffset - member.dataOffset < member.compressedSize) return false;

    members.push_back(std::move(member));
    at += recordLength;
  }
  if (at != endOffset) return false;  // the directory's stated size holds more than its records
  members_ = std::move(members);
  return true;
}

const ZipMember* ZipDirectory::Find(std::wstring_view name) const {
  for (const ZipMember& member : members_) {
    if (EqualIgnoringAsciiCase(member.name, name)) return &member;
  }
  return nullptr;
}

}  // namespace core
