// A window over one layout of the module's skin package, for the programs that need a skinned
// window without the module's own windows: the first-window benchmark and the nsis probe's
// demo owner. It does nothing on clicks.
#pragma once

#include <windows.h>

#include <string>

#include "kit/skin_package.h"
#include "kit/window_impl_base.h"

namespace testwindows {

class LayoutWindow : public kit::WindowImplBase {
 public:
  LayoutWindow(std::wstring className, std::wstring skinFile)
      : className_(std::move(className)), skinFile_(std::move(skinFile)) {}

 protected:
  LPCWSTR GetWindowClassName() const override { return className_.c_str(); }
  std::wstring GetSkinFolder() const override { return {}; }
  std::wstring GetSkinFile() const override { return skinFile_; }
  kit::ResourceType GetResourceType() const override { return kit::ResourceType::kZipResource; }
  LPCWSTR GetResourceID() const override { return MAKEINTRESOURCEW(kit::kSkinResourceId); }

 private:
  std::wstring className_;
  std::wstring skinFile_;
};

}  // namespace testwindows
