// AccessibleWindow:
//  - what a control is to a screen reader: its kind, role, name, default action
//  - the accessibility library, loaded when first asked for
//  - the snapshot of the children's ids that a Clone of the list gives
//  - the object's life: references, the window's messages, disconnection
//  - ids: given at first sight, checked against the live tree at every use
//  - IDispatch, IAccessible, IEnumVARIANT
//  - WinEvents for the changes controls announce and for focus moves
#include "kit/accessible_window.h"

#include <algorithm>
#include <new>
#include <utility>

#include "core/markup.h"
#include "core/text_format.h"
#include "kit/button.h"
#include "kit/combo.h"
#include "kit/container.h"
#include "kit/control.h"
#include "kit/edit.h"
#include "kit/label.h"
#include "kit/paint_manager.h"
#include "kit/progress.h"
#include "kit/system_library.h"

namespace kit {

// ---- what a control is to a screen reader ---------------------------------------------------

namespace {

enum class Kind { kNone, kStaticText, kButton, kCheckBox, kComboBox, kEditableText, kProgressBar };

// Derived classes first: an option is a button, a button and an entry are labels.
Kind KindOf(const CControlUI& control) {
  if (dynamic_cast<const COptionUI*>(&control) != nullptr) return Kind::kCheckBox;
  if (dynamic_cast<const CButtonUI*>(&control) != nullptr) return Kind::kButton;
  if (dynamic_cast<const CProgressUI*>(&control) != nullptr) return Kind::kProgressBar;
  if (dynamic_cast<const CEditUI*>(&control) != nullptr ||
      dynamic_cast<const CRichEditUI*>(&control) != nullptr) {
    return Kind::kEditableText;
  }
  if (dynamic_cast<const CComboUI*>(&control) != nullptr) return Kind::kComboBox;
  if (dynamic_cast<const CLabelUI*>(&control) != nullptr) return Kind::kStaticText;
  return Kind::kNone;
}

long RoleOf(Kind kind) {
  switch (kind) {
    case Kind::kStaticText: return ROLE_SYSTEM_STATICTEXT;
    case Kind::kButton: return ROLE_SYSTEM_PUSHBUTTON;
    case Kind::kCheckBox: return ROLE_SYSTEM_CHECKBUTTON;
    case Kind::kComboBox: return ROLE_SYSTEM_COMBOBOX;
    case Kind::kEditableText: return ROLE_SYSTEM_TEXT;
    case Kind::kProgressBar: return ROLE_SYSTEM_PROGRESSBAR;
    case Kind::kNone: break;
  }
  return ROLE_SYSTEM_CLIENT;
}

// What a click does, as spoken; null for controls a click does nothing to.
const wchar_t* DefaultActionOf(const CControlUI& control) {
  switch (KindOf(control)) {
    case Kind::kButton: return AccessibleWindow::kActionPress;
    case Kind::kCheckBox:
      return static_cast<const COptionUI&>(control).IsSelected() ? AccessibleWindow::kActionUncheck
                                                                 : AccessibleWindow::kActionCheck;
    case Kind::kComboBox: return AccessibleWindow::kActionOpen;
    default: return nullptr;
  }
}

// The text as the user reads it: a label's markup tags are not spoken.
std::wstring ShownText(const CControlUI& control) {
  const auto* label = dynamic_cast<const CLabelUI*>(&control);
  if (label == nullptr || !label->IsShowHtml()) return control.GetText();
  std::wstring plain;
  for (const core::TextRun& run : core::ParseMarkup(control.GetText())) plain += run.text;
  return plain;
}

// Pre-order, as the layout reads: `visit` for every control under and including `top`.
template <typename Visit>
void ForEachControl(CControlUI* top, const Visit& visit) {
  if (top == nullptr) return;
  visit(*top);
  if (CContainerUI* container = top->AsContainer()) {
    for (int index = 0; index < container->GetCount(); ++index) {
      ForEachControl(container->GetItemAt(index), visit);
    }
  }
}

// As ForEachControl, but below `top` only into controls whose own visible flag is set.
template <typename Visit>
void ForEachShownBelow(CControlUI& top, const Visit& visit) {
  visit(top);
  if (CContainerUI* container = top.AsContainer()) {
    for (int index = 0; index < container->GetCount(); ++index) {
      CControlUI* child = container->GetItemAt(index);
      if (child != nullptr && child->IsVisible()) ForEachShownBelow(*child, visit);
    }
  }
}

// VariantInit's work, without the library.
void ClearVariant(VARIANT* out) { out->vt = VT_EMPTY; }

void SetLong(VARIANT* out, long value) {
  out->vt = VT_I4;
  out->lVal = value;
}

// "100%" and its NUL.
constexpr std::size_t kPercentCapacity = 8;

bool Listening(DWORD event) { return ::IsWinEventHookInstalled(event) != FALSE; }

// Posted to the window with a child id; registered, so that it meets no message of the kit, the
// module or the host's progress bar.
UINT DefaultActionMessage() {
  static const UINT message = ::RegisterWindowMessageW(L"kit.AccessibleWindow.DefaultAction");
  return message;
}

// A reference held while the object may be released by what it sets off.
class KeepAlive {
 public:
  explicit KeepAlive(IUnknown* object) : object_(object) { object_->AddRef(); }
  ~KeepAlive() { object_->Release(); }
  KeepAlive(const KeepAlive&) = delete;
  KeepAlive& operator=(const KeepAlive&) = delete;

 private:
  IUnknown* object_;
};

// ---- the accessibility library --------------------------------------------------------------

// Reached at run time, so that a process without a screen reader loads none of it. Kept in the
// process once loaded: what it hands out (the window's own object as the parent, the stubs of
// marshalled answers, strings the caller frees) outlives any call of ours.
class AccessibilityLibrary {
 public:
  AccessibilityLibrary() {
    oleacc_.Pin();
    oleaut32_.Pin();
  }

  LRESULT LresultFromObject(REFIID iid, WPARAM wParam, IUnknown* object) const {
    using Function = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);
    const auto function = oleacc_.Find<Function>("LresultFromObject");
    return function != nullptr ? function(iid, wParam, object) : E_NOTIMPL;
  }

  HRESULT AccessibleObjectFromWindow(HWND window, DWORD object, REFIID iid, void** out) const {
    using Function = HRESULT(WINAPI*)(HWND, DWORD, REFIID, void**);
    const auto function = oleacc_.Find<Function>("AccessibleObjectFromWindow");
    return function != nullptr ? function(window, object, iid, out) : E_NOTIMPL;
  }

  // Null when out of memory.
  BSTR AllocateString(std::wstring_view text) const {
    using Function = BSTR(WINAPI*)(const OLECHAR*, UINT);
    const auto function = oleaut32_.Find<Function>("SysAllocStringLen");
    return function != nullptr ? function(text.data(), static_cast<UINT>(text.size())) : nullptr;
  }

 private:
  SystemLibrary oleacc_{L"oleacc.dll"};
  SystemLibrary oleaut32_{L"oleaut32.dll"};
};

const AccessibilityLibrary& Accessibility() {
  static const AccessibilityLibrary library;
  return library;
}

HRESULT ToBstr(std::wstring_view text, BSTR* out) {
  *out = Accessibility().AllocateString(text);
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// ---- the snapshot Clone gives ---------------------------------------------------------------

// The children's ids at the time of the Clone; touches no control, so any thread may use it.
class ChildIdSnapshot final : public IEnumVARIANT {
 public:
  ChildIdSnapshot(std::vector<long> ids, std::size_t cursor) : ids_(std::move(ids)), cursor_(cursor) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IEnumVARIANT) {
      *object = static_cast<IEnumVARIANT*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    return static_cast<ULONG>(::InterlockedIncrement(&references_));
  }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = ::InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }
  HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* items, ULONG* fetched) override {
    if (fetched != nullptr) *fetched = 0;
    if (items == nullptr || (count > 1 && fetched == nullptr)) return E_INVALIDARG;
    ULONG taken = 0;
    for (; taken < count && cursor_ < ids_.size(); ++taken, ++cursor_) {
      ClearVariant(&items[taken]);
      SetLong(&items[taken], ids_[cursor_]);
    }
    if (fetched != nullptr) *fetched = taken;
    return taken == count ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
    const std::size_t left = ids_.size() - std::min(cursor_, ids_.size());
    cursor_ += std::min<std::size_t>(count, left);
    return count <= left ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    cursor_ = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** copy) override {
    if (copy == nullptr) return E_POINTER;
    *copy = new (std::nothrow) ChildIdSnapshot(ids_, cursor_);
    return *copy != nullptr ? S_OK : E_OUTOFMEMORY;
  }

 private:
  ~ChildIdSnapshot() = default;

  volatile LONG references_ = 1;
  std::vector<long> ids_;
  std::size_t cursor_;
};

}  // namespace

const wchar_t* AccessibleNameTable::Find(std::wstring_view controlName) const {
  for (std::size_t index = 0; index < count; ++index) {
    if (entries[index].controlName != nullptr && controlName == entries[index].controlName) {
      return entries[index].spokenName;
    }
  }
  return nullptr;
}

// ---- the object's life ----------------------------------------------------------------------

AccessibleWindow::AccessibleWindow(HWND window, CPaintManagerUI& manager, AccessibleNameTable names)
    : thread_(::GetCurrentThreadId()), window_(window), manager_(&manager), names_(names) {
  manager.SetChangeListener(this);
  manager.AddNotifier(this);
}

AccessibleWindow::~AccessibleWindow() = default;

bool AccessibleWindow::HandleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam,
                                           LRESULT* result) {
  if (!IsConnected()) return false;
  if (message == WM_GETOBJECT) {
    // The object id travels as a 32-bit signed number.
    if (static_cast<LONG>(static_cast<DWORD>(lParam)) != OBJID_CLIENT) return false;
    const LRESULT answer =
        Accessibility().LresultFromObject(IID_IAccessible, wParam, static_cast<IAccessible*>(this));
    // Without COM on this thread nothing can be marshalled; the system's own object answers.
    if (answer < 0) return false;
    *result = answer;
    return true;
  }
  // Registered messages lie in 0xC000 to 0xFFFF.
  if (message >= 0xC000 && message == DefaultActionMessage()) {
    const KeepAlive keep(static_cast<IAccessible*>(this));
    CarryOutDefaultAction(static_cast<long>(wParam));
    *result = 0;
    return true;
  }
  if (message == WM_SETFOCUS && Listening(EVENT_OBJECT_FOCUS)) {
    // The system has announced the window; the control holding the kit's focus is what the
    // user is on.
    const long id = FocusedChildId();
    if (id != 0) Raise(EVENT_OBJECT_FOCUS, id);
  }
  return false;
}

void AccessibleWindow::Disconnect() {
  if (!IsConnected()) return;
  const KeepAlive keep(static_cast<IAccessible*>(this));
  if (manager_->GetChangeListener() == this) manager_->SetChangeListener(nullptr);
  manager_->RemoveNotifier(this);
  manager_ = nullptr;
  window_ = nullptr;
  known_.clear();
  knownRoot_ = nullptr;
  // Proxies in other threads and processes answer as disconnected from now on.
  ::CoDisconnectObject(static_cast<IAccessible*>(this), 0);
}

HRESULT AccessibleWindow::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IAccessible) {
    *object = static_cast<IAccessible*>(this);
  } else if (iid == IID_IEnumVARIANT) {
    *object = static_cast<IEnumVARIANT*>(this);
  } else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

// COM may take and drop references from any thread.
ULONG AccessibleWindow::AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&references_)); }

ULONG AccessibleWindow::Release() {
  const LONG left = ::InterlockedDecrement(&references_);
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

HRESULT AccessibleWindow::CheckCaller() const {
  if (::GetCurrentThreadId() != thread_) return RPC_E_WRONG_THREAD;
  return IsConnected() ? S_OK : CO_E_OBJNOTCONNECTED;
}

// ---- ids ------------------------------------------------------------------------------------

void AccessibleWindow::SyncTree() {
  CControlUI* root = manager_->GetRoot();
  if (root == knownRoot_) return;
  known_.clear();
  knownRoot_ = root;
  ForEachControl(root, [&](CControlUI& control) { Register(&control); });
}

long AccessibleWindow::Register(const CControlUI* control) {
  if (KindOf(*control) == Kind::kNone) return 0;
  const auto known = std::find(known_.begin(), known_.end(), control);
  if (known != known_.end()) return static_cast<long>(known - known_.begin()) + 1;
  if (known_.size() >= kMaxChildren) return 0;
  known_.push_back(control);
  return static_cast<long>(known_.size());
}

long AccessibleWindow::IdOf(const CControlUI* control) {
  if (control == nullptr) return 0;
  SyncTree();
  const CControlUI* top = control;
  while (top->GetParent() != nullptr) top = top->GetParent();
  return top == knownRoot_ ? Register(control) : 0;
}

CControlUI* AccessibleWindow::ControlOf(long id) {
  SyncTree();
  if (id < 1 || static_cast<std::size_t>(id) > known_.size()) return nullptr;
  const CControlUI* wanted = known_[static_cast<std::size_t>(id) - 1];
  CControlUI* found = nullptr;
  ForEachControl(manager_->GetRoot(), [&](CControlUI& control) {
    if (&control == wanted) found = &control;
  });
  return found;
}

// Labels without text are pictures: a screen reader has nothing to say about them.
bool AccessibleWindow::IsChild(CControlUI& control) const {
  const Kind kind = KindOf(control);
  return kind != Kind::kNone && (kind != Kind::kStaticText || !NameOf(control).empty());
}

std::vector<AccessibleWindow::Child> AccessibleWindow::Children() {
  SyncTree();
  std::vector<Child> children;
  ForEachControl(manager_->GetRoot(), [&](CControlUI& control) {
    if (!IsChild(control)) return;
    const long id = Register(&control);
    if (id != 0) children.push_back(Child{id, &control, IsShownInTree(control)});
  });
  return children;
}

long AccessibleWindow::FocusedChildId() {
  CControlUI* focus = manager_->GetFocus();
  return focus != nullptr && IsChild(*focus) ? IdOf(focus) : 0;
}

bool AccessibleWindow::WindowHasFocus() const { return ::GetFocus() == window_; }

std::wstring AccessibleWindow::NameOf(CControlUI& control) const {
  if (!control.GetName().empty()) {
    if (const wchar_t* spoken = names_.Find(control.GetName())) return spoken;
  }
  // An entry's text is what the user typed: its value, not its name.
  if (KindOf(control) == Kind::kEditableText) return {};
  return ShownText(control);
}

long AccessibleWindow::StateOf(CControlUI& control) const {
  const bool shown = IsShownInTree(control) && ::IsWindowVisible(window_) != FALSE;
  const bool enabled = IsEnabledInTree(control) && ::IsWindowEnabled(window_) != FALSE;
  long state = 0;
  if (!shown) state |= STATE_SYSTEM_INVISIBLE;
  if (!enabled) state |= STATE_SYSTEM_UNAVAILABLE;
  if (shown && enabled && control.IsFocusable()) state |= STATE_SYSTEM_FOCUSABLE;
  if (manager_->GetFocus() == &control && WindowHasFocus()) state |= STATE_SYSTEM_FOCUSED;
  const Kind kind = KindOf(control);
  if (kind == Kind::kCheckBox && static_cast<COptionUI&>(control).IsSelected()) {
    state |= STATE_SYSTEM_CHECKED;
  }
  if (kind == Kind::kStaticText || kind == Kind::kProgressBar) state |= STATE_SYSTEM_READONLY;
  return state;
}

long AccessibleWindow::WindowState() {
  long state = STATE_SYSTEM_FOCUSABLE;
  if (::IsWindowVisible(window_) == FALSE) state |= STATE_SYSTEM_INVISIBLE;
  if (::IsWindowEnabled(window_) == FALSE) state |= STATE_SYSTEM_UNAVAILABLE;
  if (WindowHasFocus() && FocusedChildId() == 0) state |= STATE_SYSTEM_FOCUSED;
  return state;
}

bool AccessibleWindow::CanAct(const CControlUI& control) const {
  return IsShownInTree(control) && IsEnabledInTree(control) && ::IsWindowVisible(window_) != FALSE &&
         ::IsWindowEnabled(window_) != FALSE;
}

// Places are only right once a pending layout (after a page switch, before the next paint) is
// done.
void AccessibleWindow::LayOutIfNeeded() {
  if (manager_->IsUpdateNeeded()) manager_->DoLayout();
}

// ---- IDispatch ------------------------------------------------------------------------------

HRESULT AccessibleWindow::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT AccessibleWindow::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info != nullptr) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT AccessibleWindow::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

HRESULT AccessibleWindow::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                 UINT*) {
  return E_NOTIMPL;
}

// ---- IAccessible ----------------------------------------------------------------------------

bool AccessibleWindow::Resolve(const VARIANT& child, CControlUI** control, HRESULT* error) {
  *control = nullptr;
  if (child.vt != VT_I4) {
    *error = E_INVALIDARG;
    return false;
  }
  if (child.lVal == CHILDID_SELF) return true;
  *control = ControlOf(child.lVal);
  *error = E_INVALIDARG;
  return *control != nullptr;
}

// Every call starts alike: the caller's thread checked, and the window still there.
template <typename Body>
HRESULT AccessibleWindow::Answer(const Body& body) {
  if (const HRESULT caller = CheckCaller(); FAILED(caller)) return caller;
  return body();
}

// And a question about one child (null: the window itself) first finds the child.
template <typename Body>
HRESULT AccessibleWindow::AnswerAbout(const VARIANT& child, const Body& body) {
  return Answer([&]() -> HRESULT {
    CControlUI* control = nullptr;
    HRESULT error = S_OK;
    if (!Resolve(child, &control, &error)) return error;
    return body(control);
  });
}

HRESULT AccessibleWindow::get_accParent(IDispatch** parent) {
  if (parent == nullptr) return E_INVALIDARG;
  *parent = nullptr;
  return Answer([&]() -> HRESULT {
    // The client's parent is the window itself, as the system describes it.
    return Accessibility().AccessibleObjectFromWindow(window_, static_cast<DWORD>(OBJID_WINDOW),
                                                      IID_IDispatch, reinterpret_cast<void**>(parent));
  });
}

HRESULT AccessibleWindow::get_accChildCount(long* count) {
  if (count == nullptr) return E_INVALIDARG;
  *count = 0;
  return Answer([&]() -> HRESULT {
    *count = static_cast<long>(Children().size());
    return S_OK;
  });
}

HRESULT AccessibleWindow::get_accChild(VARIANT child, IDispatch** object) {
  if (object == nullptr) return E_INVALIDARG;
  *object = nullptr;
  // Every child is a simple element of this object, with no object of its own.
  return AnswerAbout(child, [&](CControlUI* control) { return control != nullptr ? S_FALSE : E_INVALIDARG; });
}

HRESULT AccessibleWindow::get_accName(VARIANT child, BSTR* name) {
  if (name == nullptr) return E_INVALIDARG;
  *name = nullptr;
  return AnswerAbout(child, [&](CControlUI* control) -> HRESULT {
    std::wstring text;
    if (control != nullptr) {
      text = NameOf(*control);
    } else {
      text.assign(static_cast<std::size_t>(kMaxTitleCharacters) + 1, L'\0');
      text.resize(static_cast<std::size_t>(
          std::max(::GetWindowTextW(window_, text.data(), kMaxTitleCharacters + 1), 0)));
      if (text.empty()) {
        if (const wchar_t* spoken = names_.Find(L"")) text = spoken;
      }
    }
    if (text.empty()) return S_FALSE;
    return ToBstr(text, name);
  });
}

HRESULT AccessibleWindow::get_accValue(VARIANT child, BSTR* value) {
  if (value == nullptr) return E_INVALIDARG;
  *value = nullptr;
  return AnswerAbout(child, [&](CControlUI* control) -> HRESULT {
    if (control == nullptr) return DISP_E_MEMBERNOTFOUND;
    switch (KindOf(*control)) {
      case Kind::kProgressBar: {
        // As drawn: the bar holds its value within 0 to 100.
        const int percent = std::clamp(static_cast<CProgressUI*>(control)->GetValue(), 0, 100);
        wchar_t text[kPercentCapacity] = {};
        const std::size_t length = core::FormatText(text, L"%d%%", {percent});
        return ToBstr(std::wstring_view(text, length), value);
      }
      case Kind::kEditableText: return ToBstr(control->GetText(), value);
      default: return DISP_E_MEMBERNOTFOUND;
    }
  });
}

// Descriptions, help and access keys: the kit has none, for any child.
HRESULT AccessibleWindow::get_accDescription(VARIANT child, BSTR* description) {
  if (description == nullptr) return E_INVALIDARG;
  *description = nullptr;
  return AnswerAbout(child, [](CControlUI*) { return S_FALSE; });
}

HRESULT AccessibleWindow::get_accHelp(VARIANT child, BSTR* help) {
  if (help == nullptr) return E_INVALIDARG;
  *help = nullptr;
  return AnswerAbout(child, [](CControlUI*) { return S_FALSE; });
}

HRESULT AccessibleWindow::get_accHelpTopic(BSTR* file, VARIANT child, long* topic) {
  if (file == nullptr || topic == nullptr) return E_INVALIDARG;
  *file = nullptr;
  *topic = 0;
  return AnswerAbout(child, [](CControlUI*) { return S_FALSE; });
}

HRESULT AccessibleWindow::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) {
  if (shortcut == nullptr) return E_INVALIDARG;
  *shortcut = nullptr;
  return AnswerAbout(child, [](CControlUI*) { return S_FALSE; });
}

HRESULT AccessibleWindow::get_accRole(VARIANT child, VARIANT* role) {
  if (role == nullptr) return E_INVALIDARG;
  ClearVariant(role);
  return AnswerAbout(child, [&](CControlUI* control) {
    SetLong(role, control != nullptr ? RoleOf(KindOf(*control)) : ROLE_SYSTEM_DIALOG);
    return S_OK;
  });
}

HRESULT AccessibleWindow::get_accState(VARIANT child, VARIANT* state) {
  if (state == nullptr) return E_INVALIDARG;
  ClearVariant(state);
  return AnswerAbout(child, [&](CControlUI* control) {
    SetLong(state, control != nullptr ? StateOf(*control) : WindowState());
    return S_OK;
  });
}

HRESULT AccessibleWindow::get_accFocus(VARIANT* child) {
  if (child == nullptr) return E_INVALIDARG;
  ClearVariant(child);
  return Answer([&]() -> HRESULT {
    if (!WindowHasFocus()) return S_FALSE;
    const long id = FocusedChildId();
    SetLong(child, id != 0 ? id : CHILDID_SELF);
    return S_OK;
  });
}

// Nothing in a kit window is selected in the list sense.
HRESULT AccessibleWindow::get_accSelection(VARIANT* children) {
  if (children == nullptr) return E_INVALIDARG;
  ClearVariant(children);
  return Answer([] { return S_FALSE; });
}

HRESULT AccessibleWindow::get_accDefaultAction(VARIANT child, BSTR* action) {
  if (action == nullptr) return E_INVALIDARG;
  *action = nullptr;
  return AnswerAbout(child, [&](CControlUI* control) -> HRESULT {
    const wchar_t* spoken = control != nullptr ? DefaultActionOf(*control) : nullptr;
    return spoken != nullptr ? ToBstr(spoken, action) : DISP_E_MEMBERNOTFOUND;
  });
}

HRESULT AccessibleWindow::accSelect(long flags, VARIANT child) {
  return AnswerAbout(child, [&](CControlUI* control) -> HRESULT {
    if (flags != SELFLAG_TAKEFOCUS) return DISP_E_MEMBERNOTFOUND;
    if (control != nullptr && (!control->IsFocusable() || !CanAct(*control))) return S_FALSE;
    if (::GetFocus() != window_) ::SetFocus(window_);
    // Moving the focus may open a control's text entry; that runs no loop of its own.
    manager_->SetFocus(control);
    return IsConnected() && manager_->GetFocus() == control ? S_OK : S_FALSE;
  });
}

HRESULT AccessibleWindow::accLocation(long* left, long* top, long* width, long* height,
                                      VARIANT child) {
  if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) return E_INVALIDARG;
  *left = *top = *width = *height = 0;
  return AnswerAbout(child, [&](CControlUI* control) {
    LayOutIfNeeded();
    RECT place{};
    if (control != nullptr) {
      // Screen readers point at the screen: the control's scaled rectangle.
      place = manager_->ToPixels(control->GetPos());
    } else {
      ::GetClientRect(window_, &place);
    }
    POINT origin{0, 0};
    ::ClientToScreen(window_, &origin);
    *left = origin.x + place.left;
    *top = origin.y + place.top;
    *width = place.right - place.left;
    *height = place.bottom - place.top;
    return S_OK;
  });
}

HRESULT AccessibleWindow::accNavigate(long direction, VARIANT start, VARIANT* end) {
  if (end == nullptr) return E_INVALIDARG;
  ClearVariant(end);
  return AnswerAbout(start, [&](CControlUI* control) -> HRESULT {
    const std::vector<Child> children = Children();
    auto shown = [](const Child& child) { return child.shown; };
    switch (direction) {
      case NAVDIR_FIRSTCHILD:
      case NAVDIR_LASTCHILD: {
        // A child is a simple element: it has no children of its own.
        if (control != nullptr) return S_FALSE;
        const Child* picked = nullptr;
        for (const Child& child : children) {
          if (!child.shown) continue;
          picked = &child;
          if (direction == NAVDIR_FIRSTCHILD) break;
        }
        if (picked == nullptr) return S_FALSE;
        SetLong(end, picked->id);
        return S_OK;
      }
      case NAVDIR_NEXT:
      case NAVDIR_PREVIOUS: {
        // The client's own siblings are the window's business, not this object's.
        if (control == nullptr) return S_FALSE;
        const auto at = std::find_if(children.begin(), children.end(),
                                     [&](const Child& child) { return child.control == control; });
        if (at == children.end()) return S_FALSE;
        if (direction == NAVDIR_NEXT) {
          const auto next = std::find_if(std::next(at), children.end(), shown);
          if (next == children.end()) return S_FALSE;
          SetLong(end, next->id);
        } else {
          const auto previous = std::find_if(std::make_reverse_iterator(at), children.rend(), shown);
          if (previous == children.rend()) return S_FALSE;
          SetLong(end, previous->id);
        }
        return S_OK;
      }
      case NAVDIR_UP:
      case NAVDIR_DOWN:
      case NAVDIR_LEFT:
      case NAVDIR_RIGHT:
        return DISP_E_MEMBERNOTFOUND;
      default:
        return E_INVALIDARG;
    }
  });
}

HRESULT AccessibleWindow::accHitTest(long left, long top, VARIANT* child) {
  if (child == nullptr) return E_INVALIDARG;
  ClearVariant(child);
  return Answer([&]() -> HRESULT {
    POINT point{left, top};
    ::ScreenToClient(window_, &point);
    RECT client{};
    ::GetClientRect(window_, &client);
    if (::IsWindowVisible(window_) == FALSE || ::PtInRect(&client, point) == FALSE) return S_FALSE;
    LayOutIfNeeded();
    // A part drawn inside a control (a label on a button) stands for the control.
    for (CControlUI* at = manager_->FindControlAt(manager_->ToLayout(point)); at != nullptr;
         at = at->GetParent()) {
      if (!IsChild(*at)) continue;
      const long id = IdOf(at);
      if (id == 0) break;
      SetLong(child, id);
      return S_OK;
    }
    SetLong(child, CHILDID_SELF);
    return S_OK;
  });
}

HRESULT AccessibleWindow::accDoDefaultAction(VARIANT child) {
  return AnswerAbout(child, [&](CControlUI* control) -> HRESULT {
    if (control == nullptr || DefaultActionOf(*control) == nullptr) return DISP_E_MEMBERNOTFOUND;
    // A hidden or disabled control, or one in a window that takes no input (its modal box is
    // open), refuses as it refuses a click.
    if (!CanAct(*control)) return E_FAIL;
    const UINT message = DefaultActionMessage();
    if (message == 0 ||
        ::PostMessageW(window_, message, static_cast<WPARAM>(child.lVal), 0) == FALSE) {
      return E_FAIL;
    }
    return S_OK;
  });
}

HRESULT AccessibleWindow::put_accName(VARIANT, BSTR) {
  return Answer([] { return E_NOTIMPL; });
}

HRESULT AccessibleWindow::put_accValue(VARIANT, BSTR) {
  return Answer([] { return DISP_E_MEMBERNOTFOUND; });
}

void AccessibleWindow::CarryOutDefaultAction(long id) {
  CControlUI* control = ControlOf(id);
  // The window may have changed since the action was asked for.
  if (control == nullptr || DefaultActionOf(*control) == nullptr || !CanAct(*control)) return;
  manager_->ActivateControl(control, ActivationSource::kCode);
}

// ---- IEnumVARIANT ---------------------------------------------------------------------------

HRESULT AccessibleWindow::Next(ULONG count, VARIANT* items, ULONG* fetched) {
  if (fetched != nullptr) *fetched = 0;
  if (items == nullptr || (count > 1 && fetched == nullptr)) return E_INVALIDARG;
  return Answer([&]() -> HRESULT {
    const std::vector<Child> children = Children();
    ULONG taken = 0;
    for (; taken < count && cursor_ < children.size(); ++taken, ++cursor_) {
      ClearVariant(&items[taken]);
      SetLong(&items[taken], children[cursor_].id);
    }
    if (fetched != nullptr) *fetched = taken;
    return taken == count ? S_OK : S_FALSE;
  });
}

HRESULT AccessibleWindow::Skip(ULONG count) {
  return Answer([&]() -> HRESULT {
    const std::size_t total = Children().size();
    const std::size_t left = total - std::min(cursor_, total);
    cursor_ += std::min<std::size_t>(count, left);
    return count <= left ? S_OK : S_FALSE;
  });
}

HRESULT AccessibleWindow::Reset() {
  return Answer([&] {
    cursor_ = 0;
    return S_OK;
  });
}

HRESULT AccessibleWindow::Clone(IEnumVARIANT** copy) {
  if (copy == nullptr) return E_INVALIDARG;
  *copy = nullptr;
  return Answer([&]() -> HRESULT {
    std::vector<long> ids;
    for (const Child& child : Children()) ids.push_back(child.id);
    *copy = new (std::nothrow) ChildIdSnapshot(std::move(ids), cursor_);
    return *copy != nullptr ? S_OK : E_OUTOFMEMORY;
  });
}

// ---- WinEvents ------------------------------------------------------------------------------

void AccessibleWindow::Raise(DWORD event, long id) const {
  ::NotifyWinEvent(event, window_, OBJID_CLIENT, id);
}

// Each event is looked for before anything is worked out, so that without a screen reader a
// change costs one question to the system.
void AccessibleWindow::OnControlChange(CControlUI& control, ControlChange change) {
  if (!IsConnected()) return;
  switch (change) {
    case ControlChange::kText: {
      const Kind kind = KindOf(control);
      if (kind == Kind::kNone) return;
      const DWORD event = kind == Kind::kEditableText ? EVENT_OBJECT_VALUECHANGE : EVENT_OBJECT_NAMECHANGE;
      // A name from the window's table does not follow the text.
      if (event == EVENT_OBJECT_NAMECHANGE && !control.GetName().empty() &&
          names_.Find(control.GetName()) != nullptr) {
        return;
      }
      if (!Listening(event)) return;
      if (const long id = IdOf(&control)) Raise(event, id);
      return;
    }
    case ControlChange::kState:
    case ControlChange::kValue: {
      const DWORD event =
          change == ControlChange::kState ? EVENT_OBJECT_STATECHANGE : EVENT_OBJECT_VALUECHANGE;
      if (!Listening(event)) return;
      if (const long id = IdOf(&control)) Raise(event, id);
      return;
    }
    case ControlChange::kVisibility:
      RaiseVisibility(control);
      return;
  }
}

// A control shown or hidden takes with it every child below it that its own flags let show.
void AccessibleWindow::RaiseVisibility(CControlUI& control) {
  const DWORD event = control.IsVisible() ? EVENT_OBJECT_SHOW : EVENT_OBJECT_HIDE;
  if (!Listening(event)) return;
  // Under a hidden container nothing comes into sight or goes out of it.
  if (control.GetParent() != nullptr && !IsShownInTree(*control.GetParent())) return;
  ForEachShownBelow(control, [&](CControlUI& below) {
    if (!IsChild(below)) return;
    if (const long id = IdOf(&below)) Raise(event, id);
  });
}

void AccessibleWindow::Notify(TNotifyUI& msg) {
  if (!IsConnected() || msg.pSender == nullptr || !WindowHasFocus() ||
      !Listening(EVENT_OBJECT_FOCUS)) {
    return;
  }
  if (msg.sType == kNotifySetFocus) {
    if (manager_->GetFocus() == msg.pSender && IsChild(*msg.pSender)) {
      if (const long id = IdOf(msg.pSender)) Raise(EVENT_OBJECT_FOCUS, id);
    }
  } else if (msg.sType == kNotifyKillFocus && manager_->GetFocus() == nullptr) {
    // The focus left the controls for the window itself.
    Raise(EVENT_OBJECT_FOCUS, CHILDID_SELF);
  }
}

}  // namespace kit
