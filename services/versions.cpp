// CompareVersion: four-part version ordering on the script's stack.
#include "core/version.h"
#include "plugin/frame.h"

namespace {
constexpr std::size_t kVersionArgumentCapacity = 260;
}

PLUGIN_EXPORT(CompareVersion) {
  wchar_t first[kVersionArgumentCapacity] = {};
  wchar_t second[kVersionArgumentCapacity] = {};
  PopStringInto(first);
  PopStringInto(second);
  pushstring(core::IsSecondVersionNewer(first, second) ? L"1" : L"0");
}
