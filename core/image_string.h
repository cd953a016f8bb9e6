// Image strings: how a layout or the code names a picture and the part of it to draw.
//  - Box: four integers l, t, r, b as written
//  - ImageString, ParseImageString: a bare member name or key='value' pairs
#pragma once

#include <string>
#include <string_view>

namespace core {

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const Box& other) const {
    return left == other.left && top == other.top && right == other.right &&
           bottom == other.bottom;
  }
  bool operator!=(const Box& other) const { return !(*this == other); }
};

struct ImageString {
  std::wstring file;
  // A source of all zeros means the whole picture, the same as none: hasSource is then false.
  bool hasSource = false;
  Box source;
  bool hasDest = false;
  Box dest;
  bool hasCorner = false;
  Box corner;
};

// Either a bare member name ("btn_close_norm.png", kept exactly as written) or pairs
// key='value' with the keys file, source, dest and corner. A pair is followed by one space when
// another follows; reading stops at the first pair not followed by a space, or at anything that
// is not a well-formed pair. White space before a key, line breaks included, is skipped. Keys
// the module does not use are passed over; a later pair overrides an earlier one. A text whose
// first item is no well-formed pair is a bare name.
ImageString ParseImageString(std::wstring_view text);

}  // namespace core
