// A window of the kit built from one layout of a module's skin package, for the tests of the
// failed layout read.
//   helper_window_layout.exe MODULE.dll LAYOUT
// Ends with 0 when the window was built, and with the kit's own exit code when the layout could
// not be read; 2 to 5 mean the helper itself could not get that far.
#include <objbase.h>
#include <windows.h>

#include <string>

#include "kit/paint_manager.h"
#include "kit/window_impl_base.h"

namespace {

class LayoutWindow : public kit::WindowImplBase {
 public:
  explicit LayoutWindow(std::wstring layout) : layout_(std::move(layout)) {}

 protected:
  LPCWSTR GetWindowClassName() const override { return L"KitLayoutHelper"; }
  std::wstring GetSkinFolder() const override { return L""; }
  std::wstring GetSkinFile() const override { return layout_; }
  kit::ResourceType GetResourceType() const override { return kit::ResourceType::kZipResource; }
  LPCWSTR GetResourceID() const override { return MAKEINTRESOURCEW(105); }

 private:
  std::wstring layout_;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  // The layout reader and the picture decoder are COM components.
  ::CoInitialize(nullptr);
  const HMODULE module = ::LoadLibraryW(argv[1]);
  if (module == nullptr) return 3;
  kit::CPaintManagerUI::SetInstance(module);
  LayoutWindow window(argv[2]);
  if (window.Create(nullptr, L"", 0x96C80000, 0) == nullptr) return 4;
  return window.GetPaintManager().GetRoot() != nullptr ? 0 : 5;
}
