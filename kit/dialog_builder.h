// The layout builder: a layout's XML read with the platform's XmlLite into a control tree.
//  - CDialogBuilder: from a member of the manager's skin package, or from bytes in memory
//  - CreateControlByElement: the kit's control for an element name
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "kit/control.h"
#include "kit/ui_types.h"

namespace kit {

class CPaintManagerUI;

// The control class an element name creates (names compare with letter case), or null for a
// name the kit does not know.
std::unique_ptr<CControlUI> CreateControlByElement(std::wstring_view element);

// The Window element sizes the window, sets its drag strip and transparency on the manager;
// Font elements add the manager's numbered fonts; the first control element becomes the root.
// For each control element, in document order: the control is created (the callback is asked
// for names the kit does not know; no control skips the element with its subtree), its
// children are built, it joins its parent, then its attributes apply in document order.
class CDialogBuilder {
 public:
  // Layouts beyond this size are refused unread.
  static constexpr std::size_t kMaxLayoutBytes = 4194304;
  // Deeper nesting than any window needs; a deeper layout is refused, not half built.
  static constexpr int kMaxNesting = 64;

  // Null when the member is missing, empty, too large, cannot be extracted, is not well-formed
  // or holds no control.
  std::unique_ptr<CControlUI> Create(std::wstring_view skinFile, IDialogBuilderCallback* callback,
                                     CPaintManagerUI* manager);
  // The same from a layout in memory (UTF-8, with or without a byte-order mark).
  std::unique_ptr<CControlUI> CreateFromBytes(const unsigned char* data, std::size_t size,
                                              IDialogBuilderCallback* callback,
                                              CPaintManagerUI* manager);
};

}  // namespace kit
