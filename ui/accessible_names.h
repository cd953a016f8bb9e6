// What screen readers say for the controls of the module's windows that show no text of their
// own (kit::WindowImplBase::GetAccessibleNames): picture-only buttons, the path entry and its
// browse combo, the progress bars, the feedback box.
//  - MessageBoxNames: the message box, whose window title is empty
//  - InstallWindowNames, UninstallWindowNames: the two main windows
#pragma once

#include <iterator>

#include "kit/accessible_window.h"

namespace ui {

inline kit::AccessibleNameTable MessageBoxNames() {
  static constexpr kit::AccessibleName kNames[] = {
      // The text of the box's title strip.
      {L"", L"Vantri输入法"},
      {L"btnClose", L"关闭"},
  };
  return {kNames, std::size(kNames)};
}

inline kit::AccessibleNameTable InstallWindowNames() {
  static constexpr kit::AccessibleName kNames[] = {
      {L"btnMinPageStart", L"最小化"},  {L"btnClosePageStart", L"关闭"},
      {L"btnMinPageOn", L"最小化"},     {L"btnClosePageOn", L"关闭"},
      // The arrow beside 自定义, which opens and closes the same panel.
      {L"btnCustom", L"自定义选项"},
      // The combo's drop-down opens the folder browser; the entry over it holds the path.
      {L"comSelectPath", L"浏览"},      {L"edtSetInstallPath", L"安装路径"},
      {L"prgInstall", L"安装进度"},
  };
  return {kNames, std::size(kNames)};
}

inline kit::AccessibleNameTable UninstallWindowNames() {
  static constexpr kit::AccessibleName kNames[] = {
      {L"btnMin", L"最小化"},
      {L"btnClose", L"关闭"},
      {L"prgInstall", L"卸载进度"},
      {L"reasonEdit", L"您的宝贵意见"},
  };
  return {kNames, std::size(kNames)};
}

}  // namespace ui
