// The skin package: the ZIP archive of layouts and pictures the windows are built from.
//  - SkinPackage: one archive in memory, members inflated on request
//  - LoadSkinPackageResource: the module's own package, copied out of its resources
#pragma once

#include <windows.h>

#include <cstddef>
#include <string_view>
#include <vector>

#include "core/zip_directory.h"

namespace kit {

class SkinPackage {
 public:
  // Layouts larger than this are refused; pictures are held to the same bound.
  static constexpr std::size_t kMaxMemberBytes = 4194304;

  // Takes the archive and reads its directory. False, and the package is empty, when the
  // directory is unreadable.
  bool Open(std::vector<unsigned char> archive);
  bool IsOpen() const { return open_; }
  const core::ZipDirectory& Directory() const { return directory_; }

  // Inflates member `name` (found without regard to letter case) into `bytes`. False, with
  // `bytes` emptied, when the member is missing, empty, larger than `limit`, encrypted,
  // compressed other than stored or deflate, or its data does not inflate to its size and CRC.
  bool Read(std::wstring_view name, std::vector<unsigned char>* bytes,
            std::size_t limit = kMaxMemberBytes) const;

 private:
  std::vector<unsigned char> archive_;
  core::ZipDirectory directory_;
  bool open_ = false;
};

// The module's own package: resource type "ZIPRES" (a string type), name 105, language 2052.
// False, with `archive` emptied, when the resource is missing, cannot be loaded or is empty.
bool LoadSkinPackageResource(HINSTANCE module, std::vector<unsigned char>* archive);

}  // namespace kit
