// Script callbacks: the script functions the main windows' workers have the host run.
//  - g_onSetup, g_onSetupPost, g_onUninstall: script positions as the host gives them
//  - InstallThreadProc, UninstallThreadProc: the worker routines
//  - StartInstallWorker, StartUninstallWorker: a worker that holds the module while it runs
//  - the exports: OnSetup, OnSetupPost, OnUninstall, OnRepair, OnInstallRecSoft,
//    GetCallbackWnd, GetCallbackMsg
#pragma once

#include <windows.h>

#include <atomic>

#include "plugin/host.h"

// Written by the hook exports on the script's thread and read by a worker just before each
// call, so a hook set after the worker started still counts when its turn comes. 0 is no
// function; the host takes the position less one.
extern std::atomic<int> g_onSetup;
extern std::atomic<int> g_onSetupPost;
extern std::atomic<int> g_onUninstall;

// The routines get the window's handle, never the window object: everything they reach of
// the window goes through its channel. Each returns 0 once its script functions have returned.
DWORD WINAPI InstallThreadProc(LPVOID window);
DWORD WINAPI UninstallThreadProc(LPVOID window);

// Starts the routine on a new thread with `window` as its parameter. The thread holds a
// reference on this module until it has ended, so the host cannot unload the module under
// script code that is still running. Null when no thread could be made.
HANDLE StartInstallWorker(HWND window);
HANDLE StartUninstallWorker(HWND window);

PLUGIN_EXPORT(OnSetup);
PLUGIN_EXPORT(OnSetupPost);
PLUGIN_EXPORT(OnUninstall);
PLUGIN_EXPORT(OnRepair);
PLUGIN_EXPORT(OnInstallRecSoft);
PLUGIN_EXPORT(GetCallbackWnd);
PLUGIN_EXPORT(GetCallbackMsg);
