// CCommMessageBox:
//  - what the box tells the window base (class, layout, package, spoken names)
//  - the button forms
//  - the click table
#include "ui/comm_message_box.h"

#include <iterator>

#include "kit/control.h"
#include "kit/skin_package.h"
#include "ui/accessible_names.h"

namespace ui {

namespace {

constexpr wchar_t kClassName[] = L"OrinImeMessageBox";
constexpr wchar_t kLayout[] = L"ComboxInputSettingInst.xml";

// Closing with this code tells the caller to go on.
constexpr UINT kCloseCode = kMessageBoxClosed;

// The thread's quit message: the modal run ends with 0 and passes it on, so the caller's own
// loop ends too.
void RequestQuit() { ::PostQuitMessage(0); }

}  // namespace

// ---- what the box tells the window base -----------------------------------------------------

LPCWSTR CCommMessageBox::GetWindowClassName() const { return kClassName; }

std::wstring CCommMessageBox::GetSkinFolder() const { return std::wstring(); }

std::wstring CCommMessageBox::GetSkinFile() const { return kLayout; }

kit::ResourceType CCommMessageBox::GetResourceType() const { return kit::ResourceType::kZipResource; }

LPCWSTR CCommMessageBox::GetResourceID() const { return MAKEINTRESOURCEW(kit::kSkinResourceId); }

kit::AccessibleNameTable CCommMessageBox::GetAccessibleNames() const { return MessageBoxNames(); }

const kit::NotifyMap* CCommMessageBox::GetMessageMap() const {
  static constexpr kit::NotifyMapEntry kEntries[] = {
      {kit::kNotifyClick, L"", &kit::NotifyThunk<CCommMessageBox, &CCommMessageBox::OnClick>}};
  static const kit::NotifyMap kMap{WindowImplBase::BaseMessageMap(), kEntries, std::size(kEntries)};
  return &kMap;
}

// ---- the button forms -----------------------------------------------------------------------

void CCommMessageBox::SetButtonMode(int mode) {
  m_nButtonMode = mode;
  const bool twoButtons = mode == kButtonModeOkCancel;
  if (kit::CControlUI* onlyOk = m_PaintManager.FindControl(L"btnOnlyOk")) onlyOk->SetVisible(!twoButtons);
  if (kit::CControlUI* cancel = m_PaintManager.FindControl(L"btnCancel")) cancel->SetVisible(twoButtons);
  if (kit::CControlUI* ok = m_PaintManager.FindControl(L"btnOk")) ok->SetVisible(twoButtons);
}

// ---- the click table ------------------------------------------------------------------------
//
//   mode | m_bOkQuits | sender               | action
//   -----+------------+----------------------+----------------------
//    0   | false      | btnOk                | close with 2
//    0   | false      | btnCancel            | quit request
//    0   | true       | btnOk                | quit request
//    0   | true       | btnCancel            | close with 2
//    0   | either     | btnClose             | quit request
//    1   |            | btnOnlyOk, btnClose  | close with 2
//   other|            | any                  | nothing
//
// Senders are compared with the controls found by name, so a control of another name that
// happens to carry the same text does nothing.
void CCommMessageBox::OnClick(kit::TNotifyUI& msg) {
  kit::CControlUI* const sender = msg.pSender;
  if (sender == nullptr) return;
  const auto is = [&](const wchar_t* name) { return sender == m_PaintManager.FindControl(name); };

  if (m_nButtonMode == kButtonModeOkCancel) {
    if (is(L"btnClose")) {
      RequestQuit();
    } else if (is(L"btnOk")) {
      if (m_bOkQuits) RequestQuit(); else Close(kCloseCode);
    } else if (is(L"btnCancel")) {
      if (m_bOkQuits) Close(kCloseCode); else RequestQuit();
    }
  } else if (m_nButtonMode == kButtonModeOkOnly) {
    if (is(L"btnOnlyOk") || is(L"btnClose")) Close(kCloseCode);
  }
}

}  // namespace ui
