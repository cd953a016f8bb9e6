// The paint manager's font table:
//  - FontHandle: one owned GDI font
//  - the default GUI font every entry starts from, and the kit's own default entry
//  - the layout's numbered fonts, the default font number, descriptions
//  - bold and underlined variants, made once per number and kept
#include <algorithm>
#include <iterator>

#include "kit/paint_manager.h"

namespace kit {

// ---------------------------------------------------------------------------------------------
// FontHandle

FontHandle& FontHandle::operator=(FontHandle&& other) noexcept {
  if (this != &other) {
    Reset();
    font_ = other.font_;
    other.font_ = nullptr;
  }
  return *this;
}

void FontHandle::Reset() {
  if (font_ != nullptr) ::DeleteObject(font_);
  font_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// the default font

namespace {

LOGFONTW DefaultGuiFontDescription() {
  LOGFONTW description{};
  ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof description, &description);
  return description;
}

}  // namespace

CPaintManagerUI::FontEntry CPaintManagerUI::DefaultGuiFont() {
  FontEntry entry;
  entry.description = DefaultGuiFontDescription();
  entry.font = FontHandle(::CreateFontIndirectW(&entry.description));
  return entry;
}

HFONT CPaintManagerUI::DefaultFont() {
  if (defaultFontIndex_ >= 0 && defaultFontIndex_ < GetFontCount()) {
    return fonts_[static_cast<std::size_t>(defaultFontIndex_)].font.Get();
  }
  return defaultFont_.font.Get();
}

void CPaintManagerUI::SetDefaultFont(int index) { defaultFontIndex_ = index; }

// ---------------------------------------------------------------------------------------------
// numbered fonts

int CPaintManagerUI::AddFont(const FontRequest& request) {
  if (fonts_.size() >= kMaxFonts) return -1;
  FontEntry entry;
  entry.description = DefaultGuiFontDescription();
  entry.description.lfHeight = -request.size;
  entry.description.lfWidth = 0;
  entry.description.lfWeight = request.bold ? FW_BOLD : FW_NORMAL;
  entry.description.lfUnderline = request.underline ? TRUE : FALSE;
  entry.description.lfItalic = request.italic ? TRUE : FALSE;
  entry.description.lfCharSet = DEFAULT_CHARSET;
  const std::size_t length = std::min<std::size_t>(request.face.size(), LF_FACESIZE - 1);
  std::fill(std::begin(entry.description.lfFaceName), std::end(entry.description.lfFaceName), L'\0');
  std::copy_n(request.face.data(), length, entry.description.lfFaceName);
  entry.font = FontHandle(::CreateFontIndirectW(&entry.description));
  if (entry.font.Get() == nullptr) return -1;
  fonts_.push_back(std::move(entry));
  return static_cast<int>(fonts_.size()) - 1;
}

HFONT CPaintManagerUI::GetFont(int index) {
  if (index < 0 || index >= GetFontCount()) return DefaultFont();
  return fonts_[static_cast<std::size_t>(index)].font.Get();
}

bool CPaintManagerUI::DescribeFont(int index, LOGFONTW* description) {
  if (index >= 0 && index < GetFontCount()) {
    *description = fonts_[static_cast<std::size_t>(index)].description;
    return true;
  }
  if (defaultFontIndex_ >= 0 && defaultFontIndex_ < GetFontCount()) {
    *description = fonts_[static_cast<std::size_t>(defaultFontIndex_)].description;
    return true;
  }
  *description = defaultFont_.description;
  return true;
}

// ---------------------------------------------------------------------------------------------
// variants

HFONT CPaintManagerUI::GetFontVariant(int index, bool bold, bool underline) {
  if (index < 0 || index >= GetFontCount()) index = -1;
  const auto key = std::make_tuple(index, bold, underline);
  const auto known = fontVariants_.find(key);
  if (known != fontVariants_.end()) return known->second.Get();
  LOGFONTW description{};
  DescribeFont(index, &description);
  if (bold) description.lfWeight = FW_BOLD;
  if (underline) description.lfUnderline = TRUE;
  FontHandle variant(::CreateFontIndirectW(&description));
  // A variant the system refuses falls back to the plain font rather than to no text at all.
  if (variant.Get() == nullptr) return GetFont(index);
  const HFONT result = variant.Get();
  fontVariants_.emplace(key, std::move(variant));
  return result;
}

}  // namespace kit
