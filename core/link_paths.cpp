/*
 * Cuts a shortcut's target back to its folder, as a view into the caller's text.
 */
#include "core/link_paths.h"

namespace core {

std::wstring_view WorkingFolderOf(std::wstring_view target) {
  const std::size_t last = target.rfind(L'\\');
  return last == std::wstring_view::npos ? std::wstring_view{} : target.substr(0, last);
}

}  // namespace core
