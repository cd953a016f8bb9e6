// The skin package: the ZIP archive of layouts and pictures the windows are built from.
//  - SkinPackage: one archive in memory, members inflated on request
//  - LoadSkinPackageResource: the module's own package, copied out of its resources
//  - ResourceModule: a module file mapped only to read its package, none of its code run
//  - HandOverSkinPackage, HandOverModulePackage, SharedSkinPackage: the one package the kit
//    reads for the module's lifetime
//  - ReadPictureBytes: a picture from the package, or else from a file in the current folder
//  - ReadWholeFile: a loose file read whole, within a size bound
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/handles.h"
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

// Where the module carries its package.
constexpr wchar_t kSkinResourceType[] = L"ZIPRES";
constexpr WORD kSkinResourceId = 105;
constexpr WORD kSkinResourceLanguage = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);  // 2052

// The module's own package: resource type "ZIPRES" (a string type), name 105 unless another is
// given, language 2052. False, with `archive` emptied, when the resource is missing, cannot be
// loaded or is empty.
bool LoadSkinPackageResource(HINSTANCE module, std::vector<unsigned char>* archive,
                             LPCWSTR name = MAKEINTRESOURCEW(kSkinResourceId));

// Gives the kit its package. The first archive that opens is kept until the module is unloaded
// and every later hand-over is ignored, so all windows read the first window's copy. True when
// the kit holds a package afterwards (this one or an earlier one).
bool HandOverSkinPackage(std::vector<unsigned char> archive);

// What a window does when it is created: copies `module`'s package resource and hands it over.
// False when the resource is missing, cannot be loaded or is empty (the window then stays
// without content, even when the kit already holds a package); otherwise as HandOverSkinPackage.
bool HandOverModulePackage(HINSTANCE module);

// The package handed over first, or null while the kit has none.
const SkinPackage* SharedSkinPackage();

// The bytes of picture `name`: the member of `package` (which may be null), else the file of
// that name relative to the process's current folder, up to kMaxMemberBytes. False, with
// `bytes` emptied, when neither holds it.
bool ReadPictureBytes(const SkinPackage* package, std::wstring_view name, std::vector<unsigned char>* bytes);

// The whole file at `path`, when it exists, is not empty and holds at most `limit` bytes. False,
// with `bytes` emptied, otherwise.
bool ReadWholeFile(const std::wstring& path, std::size_t limit, std::vector<unsigned char>* bytes);

// A module file mapped only for its resources (tools and benchmarks read a built module's
// package this way); released when the object goes.
class ResourceModule {
 public:
  explicit ResourceModule(const wchar_t* path)
      : module_(::LoadLibraryExW(path, nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
  HINSTANCE Get() const { return module_.Get(); }

 private:
  common::LoadedModule module_;
};

}  // namespace kit
