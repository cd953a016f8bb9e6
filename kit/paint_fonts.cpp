// The paint manager's font table:
//  - FontHandle: one owned GDI font
//  - the default GUI font every entry starts from, and the kit's own default entry
//  - the layout's numbered fonts, the default font number, descriptions
//  - bold and underlined variants, made once per number and kept
//  - the display scale: every layout font made at its height in pixels, made again when it
//    changes; the default GUI font is the system's, already made for the DPI it reports
//
// Each entry keeps what the layout asked for (its height in layout units) and the font made from
// it at the manager's scale, so text is drawn by the system at the scaled size rather than
// stretched afterwards.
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

void CPaintManagerUI::FontEntry::Make(const core::DisplayScale& scale) {
  description = requested;
  description.lfHeight = requested.lfHeight < 0 ? -scale.Length(-requested.lfHeight)
                                                : scale.Length(requested.lfHeight);
  font = FontHandle(::CreateFontIndirectW(&description));
}

CPaintManagerUI::FontEntry CPaintManagerUI::DefaultGuiFont() {
  // Taken as it is at every scale: the system makes it for the DPI it tells this process
  // (seen under Wine: 12 pixels at 96 DPI, 24 at 192), so scaling it again would double it.
  FontEntry entry;
  entry.requested = entry.description = DefaultGuiFontDescription();
  entry.font = FontHandle(::CreateFontIndirectW(&entry.description));
  return entry;
}

HFONT CPaintManagerUI::DefaultFont() {
  if (defaultFontIndex_ >= 0 && defaultFontIndex_ < GetFontCount() &&
      fonts_[static_cast<std::size_t>(defaultFontIndex_)].font.Get() != nullptr) {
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
  LOGFONTW& requested = entry.requested;
  requested = DefaultGuiFontDescription();
  requested.lfHeight = -request.size;
  requested.lfWidth = 0;
  requested.lfWeight = request.bold ? FW_BOLD : FW_NORMAL;
  requested.lfUnderline = request.underline ? TRUE : FALSE;
  requested.lfItalic = request.italic ? TRUE : FALSE;
  requested.lfCharSet = DEFAULT_CHARSET;
  const std::size_t length = std::min<std::size_t>(request.face.size(), LF_FACESIZE - 1);
  std::fill(std::begin(requested.lfFaceName), std::end(requested.lfFaceName), L'\0');
  std::copy_n(request.face.data(), length, requested.lfFaceName);
  entry.Make(scale_);
  if (entry.font.Get() == nullptr) return -1;
  fonts_.push_back(std::move(entry));
  return static_cast<int>(fonts_.size()) - 1;
}

HFONT CPaintManagerUI::GetFont(int index) {
  if (index < 0 || index >= GetFontCount()) return DefaultFont();
  const HFONT font = fonts_[static_cast<std::size_t>(index)].font.Get();
  return font != nullptr ? font : DefaultFont();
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

// ---------------------------------------------------------------------------------------------
// the display scale

void CPaintManagerUI::SetDpi(int dpi) {
  const core::DisplayScale scale(dpi);
  if (scale.Dpi() == scale_.Dpi()) return;
  scale_ = scale;
  // Variants are made from the entries' descriptions: they go first, and come back on demand.
  fontVariants_.clear();
  // An entry the system refuses at the new height keeps no font and draws with the default.
  for (FontEntry& entry : fonts_) entry.Make(scale_);
  ResizeClient(clientSize_, scale_.Length(clientSize_.cx), scale_.Length(clientSize_.cy));
}

}  // namespace kit
