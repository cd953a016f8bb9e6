// What a control tells its paint manager when something a screen reader announces changes: the
// kinds of change and the one receiver of them (the window's accessible object).
#pragma once

namespace kit {

class CControlUI;

enum class ControlChange {
  kText,        // the text: a name, or an entry's value
  kState,       // enabled, or an option's selection
  kValue,       // a progress bar's value
  kVisibility,  // the control's own visible flag (its subtree appears or goes with it)
};

class IControlChangeListener {
 public:
  // On the window thread, after the change has been made.
  virtual void OnControlChange(CControlUI& control, ControlChange change) = 0;

 protected:
  ~IControlChangeListener() = default;
};

}  // namespace kit
