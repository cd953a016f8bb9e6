// Small ZIP archives written in memory for the skin package's tests (host and win).
//  - FixtureMember: a member's stored name, its bytes and, for other methods than stored, the
//    compressed bytes to store
//  - ZipFixture, BuildZip: an archive and where its records sit, so a test can bend one field
//    and see the reader refuse the result
//  - Put16, Put32: little-endian writes into an archive
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct FixtureMember {
  std::string name;  // stored bytes, UTF-8
  std::string data;  // the member's content: its CRC and uncompressed size
  std::uint16_t method = 0;
  std::string compressed;  // what is stored when method is not 0
  const std::string& Payload() const { return method == 0 ? data : compressed; }
};

struct ZipFixture {
  std::vector<unsigned char> bytes;
  std::vector<std::size_t> localOffsets;
  std::vector<std::size_t> centralOffsets;
  std::size_t directoryOffset = 0;
  std::size_t endOffset = 0;
};

inline void Put16(std::vector<unsigned char>* bytes, std::size_t at, std::uint32_t value) {
  (*bytes)[at] = static_cast<unsigned char>(value);
  (*bytes)[at + 1] = static_cast<unsigned char>(value >> 8);
}

inline void Put32(std::vector<unsigned char>* bytes, std::size_t at, std::uint32_t value) {
  Put16(bytes, at, value & 0xFFFFu);
  Put16(bytes, at + 2, value >> 16);
}

inline std::uint32_t FixtureCrc32(const std::string& data) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : data) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

inline ZipFixture BuildZip(const std::vector<FixtureMember>& members, const std::string& comment = "") {
  ZipFixture zip;
  std::vector<unsigned char>& out = zip.bytes;
  const auto append16 = [&out](std::uint32_t value) {
    out.push_back(static_cast<unsigned char>(value));
    out.push_back(static_cast<unsigned char>(value >> 8));
  };
  const auto append32 = [&](std::uint32_t value) {
    append16(value & 0xFFFFu);
    append16(value >> 16);
  };
  const auto appendText = [&out](const std::string& text) { out.insert(out.end(), text.begin(), text.end()); };

  for (const FixtureMember& member : members) {
    zip.localOffsets.push_back(out.size());
    append32(0x04034b50);
    append16(20);  // version needed
    append16(0);   // flags
    append16(member.method);
    append32(0);   // time and date
    append32(FixtureCrc32(member.data));
    append32(static_cast<std::uint32_t>(member.Payload().size()));
    append32(static_cast<std::uint32_t>(member.data.size()));
    append16(static_cast<std::uint32_t>(member.name.size()));
    append16(0);
    appendText(member.name);
    appendText(member.Payload());
  }
  zip.directoryOffset = out.size();
  for (std::size_t i = 0; i < members.size(); ++i) {
    const FixtureMember& member = members[i];
    zip.centralOffsets.push_back(out.size());
    append32(0x02014b50);
    append16(20);  // made by
    append16(20);  // needed
    append16(0);
    append16(member.method);
    append32(0);
    append32(FixtureCrc32(member.data));
    append32(static_cast<std::uint32_t>(member.Payload().size()));
    append32(static_cast<std::uint32_t>(member.data.size()));
    append16(static_cast<std::uint32_t>(member.name.size()));
    append16(0);  // extra
    append16(0);  // comment
    append16(0);  // disk
    append16(0);  // internal attributes
    append32(0);  // external attributes
    append32(static_cast<std::uint32_t>(zip.localOffsets[i]));
    appendText(member.name);
  }
  zip.endOffset = out.size();
  append32(0x06054b50);
  append16(0);
  append16(0);
  append16(static_cast<std::uint32_t>(members.size()));
  append16(static_cast<std::uint32_t>(members.size()));
  append32(static_cast<std::uint32_t>(zip.endOffset - zip.directoryOffset));
  append32(static_cast<std::uint32_t>(zip.directoryOffset));
  append16(static_cast<std::uint32_t>(comment.size()));
  appendText(comment);
  return zip;
}
