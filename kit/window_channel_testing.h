// What the window channel's tests need beyond its interface: the system's limit of posted
// messages played on a system that does not have it (Wine takes any number of posts).
#pragma once

#include <windows.h>

namespace kit::channel_testing {

using PostFunction = BOOL(WINAPI*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Used instead of PostMessageW for the channel's wake-up posts from now on; null goes back to
// PostMessageW.
void SetWakePoster(PostFunction post);

}  // namespace kit::channel_testing
