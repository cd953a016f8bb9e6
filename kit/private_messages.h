// Every private window message number of the kit and of the module, in one place:
//  - the progress-bar messages the host sends a window while the script runs, as a test
//  - the install window's messages, numbers the scripts post and so fixed for good
//  - the kit's own messages, between the kit's windows only
//
// The host, given a window as the progress window of the script code it runs, sends it the
// progress-bar messages (WM_USER + 1 to + 17 and CCM_SETBKCOLOR). A private number equal to
// one of them would be acted on in the middle of a script run, so every number here is checked
// against them when the module is compiled.
#pragma once

#include <windows.h>

#include <commctrl.h>

namespace kit {

// ---- the host's progress-bar messages

// PBM_SETRANGE (WM_USER + 1) to PBM_GETSTATE (WM_USER + 17), the numbers between them kept for
// the progress bar too, and PBM_SETBKCOLOR, which is CCM_SETBKCOLOR.
constexpr bool IsProgressBarMessage(UINT message) {
  return (message >= PBM_SETRANGE && message <= PBM_GETSTATE) || message == PBM_SETBKCOLOR;
}

// ---- the install window's messages (scripts post these numbers)

// wParam: the percentage; 100 also finishes the installation.
inline constexpr UINT kInstallPercentMessage = WM_USER + 1000;
// Accepted and ignored.
inline constexpr UINT kInstallIgnoredMessage = WM_USER + 1001;
// wParam: the steps done; lParam: the steps in all. The number GetCallbackMsg gives the script.
inline constexpr UINT kInstallStepsMessage = WM_USER + 1002;

static_assert(kInstallPercentMessage == 2024 && kInstallIgnoredMessage == 2025 &&
                  kInstallStepsMessage == 2026,
              "scripts post these numbers as decimal text");

// ---- the kit's own messages (application range, clear of every system and host number)

// Text entry pop-up: the click that began the edit, sent on to its EDIT once the owner has let
// go of the mouse capture.
inline constexpr UINT kTextEntryForwardPress = WM_APP + 0x51;
// Text entry pop-up: its EDIT lost the focus; the edit ends outside the focus change.
inline constexpr UINT kTextEntryFocusLeft = WM_APP + 0x52;
// Window channel: changes or progress wait for the window thread.
inline constexpr UINT kChannelWork = WM_APP + 0x60;
// Window channel: a query waits for the window thread's answer.
inline constexpr UINT kChannelQuery = WM_APP + 0x61;

constexpr bool IsKitPrivateMessage(UINT message) {
  return message >= WM_APP && message <= 0xBFFF;
}

static_assert(IsKitPrivateMessage(kTextEntryForwardPress) &&
                  IsKitPrivateMessage(kTextEntryFocusLeft) && IsKitPrivateMessage(kChannelWork) &&
                  IsKitPrivateMessage(kChannelQuery),
              "the kit's own messages stay in the application range");
static_assert(!IsProgressBarMessage(kInstallPercentMessage) &&
                  !IsProgressBarMessage(kInstallIgnoredMessage) &&
                  !IsProgressBarMessage(kInstallStepsMessage) &&
                  !IsProgressBarMessage(kTextEntryForwardPress) &&
                  !IsProgressBarMessage(kTextEntryFocusLeft) &&
                  !IsProgressBarMessage(kChannelWork) && !IsProgressBarMessage(kChannelQuery),
              "no private message may be taken for one the host sends");

}  // namespace kit
