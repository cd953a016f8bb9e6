// CInputSettingUnist:
//  - what the window tells the window base (class, layout, package)
//  - the page table
//  - the progress bar
//  - the click table, closing and the key filter
//  - 开始卸载: page 1 and the worker
//  - the channel: page changes, progress and the personal-data question from the worker
//  - g_pUninstallWindow, ShowUnInstall and its unattended run
#include "ui/input_setting_unist.h"

#include <iterator>

#include "core/progress_text.h"
#include "kit/button.h"
#include "kit/control.h"
#include "kit/label.h"
#include "kit/progress.h"
#include "kit/skin_package.h"
#include "plugin/callbacks.h"
#include "ui/accessible_names.h"
#include "ui/unattended_run.h"

ui::CInputSettingUnist* g_pUninstallWindow = nullptr;

namespace ui {

namespace {

constexpr wchar_t kClassName[] = L"vantrimeUninst";
constexpr wchar_t kLayout[] = L"InputSettingUninst.xml";
constexpr wchar_t kWindowTitle[] = L"卸载程序";

constexpr int kPageCount = 3;

// Which controls each page shows; every other control keeps what it has.
struct PageRow {
  const wchar_t* control;
  bool shown[kPageCount];
};
constexpr PageRow kPageRows[] = {
    // control                   reasons uninstalling finished
    {L"lbImage",                {true,   true,        true}},
    {L"lbImageText",            {true,   false,       false}},
    {L"WordDisappear",          {true,   false,       false}},
    {L"Conflict",               {true,   false,       false}},
    {L"Slow",                   {true,   false,       false}},
    {L"NotFriendly",            {true,   false,       false}},
    {L"WordWrong",              {true,   false,       false}},
    {L"otherReason",            {true,   false,       false}},
    {L"reasonEdit",             {true,   false,       false}},
    {L"ckDeletePersonalConfig", {true,   false,       false}},
    {L"btnUninstall",           {true,   false,       false}},
    {L"btnUseContinue",         {true,   false,       false}},
    {L"btnUnnstallFinish",      {false,  false,       true}},
    {L"lbInstallOn",            {false,  true,        false}},
    {L"prgInstall",             {false,  true,        false}},
};

// lbImage per page, in window coordinates: the layout's empty square on the reasons page (so a
// return to it looks as built), the picture's own size on the other two.
struct PagePicture {
  RECT rect;
  const wchar_t* image;
};
constexpr PagePicture kPagePictures[kPageCount] = {
    {{213, 90, 285, 162}, L""},
    {{41, 7, 406, 271}, L"lb_cry.png"},
    {{129, 38, 445, 263}, L"lb_finish.png"},
};

// lbImageText per page. It shows only on the reasons page: lb_cry.png and lb_finish.png carry
// their own speech bubbles (the farewell bubble says this very text), and at 49,192 the white
// line would lie across the white face of the picture. The label still gets each page's text,
// place, alignment and font, so the page as built is complete whichever way it is shown.
struct PageText {
  const wchar_t* text;
  const wchar_t* pos;
  const wchar_t* align;
  int font;
};
constexpr PageText kPageTexts[kPageCount] = {
    {L"请选择卸载原因帮助我们改进产品（多选）:", L"45,60,0,0", L"left", 1},
    {L"轻松快捷，智能的输入体验正在离你远去！", L"49,192,0,0", L"center", 2},
    {L"卸载完成，期待与你再次相见！", L"49,192,0,0", L"center", 2},
};

}  // namespace

// ---- what the window tells the window base -------------------------------------------------

LPCWSTR CInputSettingUnist::GetWindowClassName() const { return kClassName; }

std::wstring CInputSettingUnist::GetSkinFolder() const { return std::wstring(); }

std::wstring CInputSettingUnist::GetSkinFile() const { return kLayout; }

kit::ResourceType CInputSettingUnist::GetResourceType() const { return kit::ResourceType::kZipResource; }

LPCWSTR CInputSettingUnist::GetResourceID() const { return MAKEINTRESOURCEW(kit::kSkinResourceId); }

kit::AccessibleNameTable CInputSettingUnist::GetAccessibleNames() const { return UninstallWindowNames(); }

const kit::NotifyMap* CInputSettingUnist::GetMessageMap() const {
  static constexpr kit::NotifyMapEntry kEntries[] = {
      {kit::kNotifyClick, L"", &kit::NotifyThunk<CInputSettingUnist, &CInputSettingUnist::OnClick>}};
  static const kit::NotifyMap kMap{WindowImplBase::BaseMessageMap(), kEntries, std::size(kEntries)};
  return &kMap;
}

void CInputSettingUnist::InitWindow() {
  SetUninstallPage(kUninstallPageReasons);
  ::SetWindowPos(GetHWND(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// ---- the page table ------------------------------------------------------------------------

void CInputSettingUnist::SetUninstallPage(int page) {
  if (page < 0 || page >= kPageCount) return;
  for (const PageRow& row : kPageRows) {
    if (kit::CControlUI* control = m_PaintManager.FindControl(row.control)) control->SetVisible(row.shown[page]);
  }
  if (kit::CControlUI* edit = m_PaintManager.FindControl(L"reasonEdit"); edit != nullptr && page == kUninstallPageReasons) {
    edit->SetEnabled(true);
  }
  if (kit::CControlUI* image = m_PaintManager.FindControl(L"lbImage")) {
    image->SetPos(kPagePictures[page].rect);
    image->SetBkImage(kPagePictures[page].image);
  }
  if (kit::CControlUI* control = m_PaintManager.FindControl(L"lbImageText")) {
    const PageText& text = kPageTexts[page];
    control->SetText(text.text);
    control->SetAttribute(L"pos", text.pos);
    control->SetAttribute(L"align", text.align);
    if (auto* label = dynamic_cast<kit::CLabelUI*>(control)) label->SetFont(text.font);
  }
}

// ---- the progress bar ----------------------------------------------------------------------

void CInputSettingUnist::SetProgress(int value) {
  auto* bar = dynamic_cast<kit::CProgressUI*>(m_PaintManager.FindControl(L"prgInstall"));
  if (bar == nullptr) return;
  bar->SetValue(value);
  // The first call replaces the layout's cornered fill for good, as on the install window.
  bar->SetForeImage(core::ProgressForeImage(value));
}

bool CInputSettingUnist::IsDeletePersonalConfigSelected() const {
  const auto* option = dynamic_cast<const kit::COptionUI*>(m_PaintManager.FindControl(L"ckDeletePersonalConfig"));
  return option != nullptr && option->IsSelected();
}

// ---- the click table, closing and the key filter -------------------------------------------
//
//   sender             | action
//   -------------------+--------------------------------------------------
//   btnClose           | quit request: the run ends (any page)
//   btnMin             | minimise
//   btnUninstall       | page 1 and the worker, once per window
//   btnUseContinue     | quit request
//   btnUnnstallFinish  | quit request
//   anything else      | nothing (the options toggle by themselves)
//
// The reasons and the feedback text are the user's to fill in; nothing here reads them.
void CInputSettingUnist::OnClick(kit::TNotifyUI& msg) {
  kit::CControlUI* const sender = msg.pSender;
  if (sender == nullptr) return;
  const auto is = [&](const wchar_t* name) { return sender == m_PaintManager.FindControl(name); };

  if (is(L"btnClose") || is(L"btnUseContinue") || is(L"btnUnnstallFinish")) {
    EndRun();
  } else if (is(L"btnMin")) {
    SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  } else if (is(L"btnUninstall")) {
    StartUninstall();
  }
}

// The channel refuses the worker's calls from here on, so a question asked now gets the
// no-window answer at once; the window itself goes when the run's loop has ended.
void CInputSettingUnist::EndRun() { EndMainWindowRun(GetHWND()); }

LRESULT CInputSettingUnist::OnClose(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, bool& /*handled*/) {
  // Never destroyed here, under the run's loop: the run destroys the window once it ends.
  EndRun();
  return 0;
}

LRESULT CInputSettingUnist::MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  // The base filter would close the window; the key still reaches the focused control.
  if (message == WM_KEYDOWN && wParam == VK_ESCAPE) return 0;
  return WindowImplBase::MessageHandler(message, wParam, lParam, handled);
}

// ---- the uninstall -------------------------------------------------------------------------

void CInputSettingUnist::StartUninstall() {
  // The button hides with page 1; a click already queued, or Enter, must not start a second
  // worker.
  if (workerThread.IsOpen()) return;
  SetUninstallPage(kUninstallPageUninstalling);
  const HANDLE thread = StartUninstallWorker(GetHWND());
  if (thread == nullptr) {
    // Nothing runs the uninstall: the user may try again, or leave.
    SetUninstallPage(kUninstallPageReasons);
    return;
  }
  // The handle CreateThread gave is closed at once; the run waits on a copy that may only be
  // waited on. Without a copy the original is kept: the wait matters more.
  const HANDLE process = ::GetCurrentProcess();
  HANDLE copy = nullptr;
  if (::DuplicateHandle(process, thread, process, &copy, SYNCHRONIZE, FALSE, 0)) {
    ::CloseHandle(thread);
  } else {
    copy = thread;
  }
  workerThread.Reset(copy);
}

// ---- the channel ---------------------------------------------------------------------------

void CInputSettingUnist::OnChannelChange(int change, std::intptr_t value) {
  if (change == kChangeUninstallPage) SetUninstallPage(static_cast<int>(value));
}

void CInputSettingUnist::OnChannelProgress(int value) { SetProgress(value); }

void CInputSettingUnist::OnChannelQuery(int query, wchar_t* answer, std::size_t capacity) {
  if (query != kQueryDeletePersonalConfig || capacity < 2) return;
  answer[0] = IsDeletePersonalConfigSelected() ? L'1' : L'0';
  answer[1] = L'\0';
}

}  // namespace ui

// ---- ShowUnInstall -------------------------------------------------------------------------

namespace ui {
namespace {

// 开始卸载 with the reasons page as it first shows: ckDeletePersonalConfig as the layout sets it.
void RunUnattendedUninstall() {
  const bool deletePersonalConfig = LayoutOptionSelected(kLayout, L"ckDeletePersonalConfig");
  RunUnattended(MainWindowKind::kUninstall, {{kQueryDeletePersonalConfig, deletePersonalConfig ? L"1" : L"0"}},
                &UninstallThreadProc);
}

}  // namespace
}  // namespace ui

PLUGIN_EXPORT(ShowUnInstall) {
  if (ui::StartedUnattended()) {
    ui::RunUnattendedUninstall();
    return;
  }
  // An allocation failure during the run ends the process, as any of the module's do.
  ui::RunPublishedMainWindow<ui::CInputSettingUnist>(ui::MainWindowKind::kUninstall, g_pUninstallWindow,
                                                     ui::kWindowTitle);
}
