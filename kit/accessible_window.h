// Screen-reader access to a kit window. The kit draws every control itself, so the system finds
// no child windows to describe; this object describes the control tree instead.
//  - AccessibleName, AccessibleNameTable: the spoken names a window gives controls that show no
//    text of their own (picture-only buttons, entries, progress bars)
//  - AccessibleWindow: the window's client object (MSAA IAccessible, which the system also
//    offers through UI Automation), IEnumVARIANT over its children, and the WinEvents of the
//    changes controls announce
//
// The tree as a screen reader sees it: the window is a dialog named by its title; every button,
// option, combo, entry, progress bar and label with something to say is one child of it, in
// layout order (containers only group and are not shown; a label without text is a picture).
// A child's id is given at first sight and kept for the window's life; hidden children stay in
// the list, marked invisible.
#pragma once

#include <oleacc.h>
#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "kit/control_change.h"
#include "kit/ui_types.h"

namespace kit {

class CControlUI;
class CPaintManagerUI;

struct AccessibleName {
  // The control's layout name; empty: the window itself, used when its title is empty.
  const wchar_t* controlName;
  const wchar_t* spokenName;
};

struct AccessibleNameTable {
  const AccessibleName* entries = nullptr;
  std::size_t count = 0;

  // The spoken name for that layout name, or null when the table gives none.
  const wchar_t* Find(std::wstring_view controlName) const;
};

class AccessibleWindow final : public IAccessible,
                               public IEnumVARIANT,
                               public IControlChangeListener,
                               public INotifyUI {
 public:
  // Default actions as spoken.
  static constexpr wchar_t kActionPress[] = L"按下";
  static constexpr wchar_t kActionCheck[] = L"选中";
  static constexpr wchar_t kActionUncheck[] = L"取消选中";
  static constexpr wchar_t kActionOpen[] = L"打开";
  // More controls than any layout holds; controls past it are not described.
  static constexpr std::size_t kMaxChildren = 1024;
  // A longer title is cut when spoken.
  static constexpr int kMaxTitleCharacters = 1024;

  // On the window thread, which from then on is the only thread that may call it directly
  // (others go through the system's marshalling and reach it there). Starts with one reference,
  // the caller's, and listens to `manager` until Disconnect.
  AccessibleWindow(HWND window, CPaintManagerUI& manager, AccessibleNameTable names);

  // --- window thread
  // WM_GETOBJECT for the client, the posted default actions, the window gaining the keyboard
  // focus. True when the message is used up, with its result.
  bool HandleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // The window is going: stops listening, cuts off every client the system marshalled it to,
  // and answers CO_E_OBJNOTCONNECTED from then on. Safe to call twice.
  void Disconnect();
  bool IsConnected() const { return manager_ != nullptr; }
  // The id screen readers know the control by; 0 when it takes no part or the window is gone.
  long ChildIdOf(const CControlUI* control) { return IsConnected() ? IdOf(control) : 0; }

  // --- IUnknown (any thread)
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // --- IDispatch: no type information; clients use the IAccessible methods directly
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                   DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                   UINT* argumentError) override;

  // --- IAccessible (window thread; RPC_E_WRONG_THREAD elsewhere)
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override;
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override;
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override;
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override;
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override;
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override;
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override;
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override;
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override;
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override;
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override;
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override;
  // SELFLAG_TAKEFOCUS alone: the control takes the keyboard focus.
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override;
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                        VARIANT child) override;
  // Next, previous, first and last among the children on show.
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override;
  HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* child) override;
  // Checked here, carried out later from the window's own message loop (a click may open a
  // modal box, which must not run inside a screen reader's call) and checked again then.
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override;
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override;

  // --- IEnumVARIANT over the children's ids (window thread)
  HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* items, ULONG* fetched) override;
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override;
  HRESULT STDMETHODCALLTYPE Reset() override;
  HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** copy) override;

  // --- the kit's side
  void OnControlChange(CControlUI& control, ControlChange change) override;
  // "setfocus" and "killfocus" from the paint manager.
  void Notify(TNotifyUI& msg) override;

 private:
  ~AccessibleWindow();

  // RPC_E_WRONG_THREAD off the window thread, CO_E_OBJNOTCONNECTED once the window is gone.
  HRESULT CheckCaller() const;
  // The control of a child id in the current tree; null for CHILDID_SELF. False (the HRESULT
  // in `error`) for anything that is neither.
  bool Resolve(const VARIANT& child, CControlUI** control, HRESULT* error);
  // `body` after CheckCaller; AnswerAbout hands it the resolved child.
  template <typename Body>
  HRESULT Answer(const Body& body);
  template <typename Body>
  HRESULT AnswerAbout(const VARIANT& child, const Body& body);
  struct Child {
    long id;
    CControlUI* control;
    bool shown;
  };
  // Starts the ids afresh when the manager holds a new tree, in layout order.
  void SyncTree();
  // The id of a control, given at first sight; 0 when the control is not in the tree or takes
  // no part.
  long IdOf(const CControlUI* control);
  long Register(const CControlUI* control);
  // The children in layout order, those not on show included.
  std::vector<Child> Children();
  CControlUI* ControlOf(long id);
  bool IsChild(CControlUI& control) const;
  // The focused control's id; 0 when no child has the focus.
  long FocusedChildId();
  bool WindowHasFocus() const;
  std::wstring NameOf(CControlUI& control) const;
  long StateOf(CControlUI& control) const;
  long WindowState();
  // Whether a click on the control would reach it now.
  bool CanAct(const CControlUI& control) const;
  void LayOutIfNeeded();
  void CarryOutDefaultAction(long id);
  void Raise(DWORD event, long id) const;
  void RaiseVisibility(CControlUI& control);

  volatile LONG references_ = 1;
  const DWORD thread_;
  HWND window_;
  CPaintManagerUI* manager_;
  AccessibleNameTable names_;
  // Controls by id (index + 1). Only compared with controls found in the live tree, so a control
  // released since is never reached through it.
  std::vector<const CControlUI*> known_;
  // The tree `known_` was given for: a new root starts the ids afresh.
  const CControlUI* knownRoot_ = nullptr;
  // IEnumVARIANT's place among the children.
  std::size_t cursor_ = 0;
};

}  // namespace kit
