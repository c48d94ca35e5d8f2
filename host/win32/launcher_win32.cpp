// The launcher on Windows: the "Settings" window with its ten controls, driven by the shared
// settings logic. Its message loop runs until "Offend!" posts the quit message.
#include <windows.h>

#include "base/fatal_error.h"
#include "base/process_exit.h"
#include "base/run_settings.h"
#include "host/launcher.h"
#include "host/launcher_logic.h"

namespace {

HWND settingsWindow = nullptr;

const char* controlClassName(LauncherControlKind kind) {
  switch (kind) {
    case LauncherControlKind::Label:
      return "Static";
    case LauncherControlKind::ChoiceList:
      return "ComboBox";
    case LauncherControlKind::CheckBox:
    case LauncherControlKind::PushButton:
      return "Button";
  }
  return "Static";
}

DWORD controlStyle(LauncherControlKind kind) {
  DWORD style = WS_CHILD | WS_VISIBLE;
  switch (kind) {
    case LauncherControlKind::Label:
      break;
    case LauncherControlKind::ChoiceList:
      // A drop-down list with an edit field: the viewer may also type into it.
      style |= CBS_DROPDOWN | CBS_HASSTRINGS;
      break;
    case LauncherControlKind::CheckBox:
      // A plain check box: the window procedure sets its mark.
      style |= BS_CHECKBOX;
      break;
    case LauncherControlKind::PushButton:
      style |= WS_TABSTOP | BS_DEFPUSHBUTTON;
      break;
  }
  return style;
}

bool isChoiceList(int controlId) {
  for (const LauncherControl& control : kLauncherControls) {
    if (control.controlId == controlId) return control.kind == LauncherControlKind::ChoiceList;
  }
  return false;
}

LRESULT CALLBACK settingsWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) endProcess(0);
  if (message == WM_CTLCOLORSTATIC) {
    // Labels and the check box draw their text straight on the dialog colour of the form.
    const HDC deviceContext = reinterpret_cast<HDC>(wParam);
    SetBkMode(deviceContext, TRANSPARENT);
    SetTextColor(deviceContext, GetSysColor(COLOR_BTNTEXT));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
  }
  if (message == WM_COMMAND) {
    // Every notification of a control re-reads its current selection.
    const int controlId = LOWORD(wParam);
    const HWND control = reinterpret_cast<HWND>(lParam);
    int selection = kNoSelection;
    if (isChoiceList(controlId)) {
      const LRESULT answer = SendMessageA(control, CB_GETCURSEL, 0, 0);
      selection = answer == CB_ERR ? kNoSelection : static_cast<int>(answer);
    }
    const LauncherCommandResult result = handleLauncherCommand(controlId, selection, runSettings);
    if (result.setMuteMark) {
      SendMessageA(control, BM_SETCHECK, result.muteChecked ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    if (result.closeLauncher) {
      DestroyWindow(settingsWindow);
      PostQuitMessage(0);
    }
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

void createControl(const LauncherControl& control, HINSTANCE instance) {
  const HWND handle = CreateWindowExA(
      0, controlClassName(control.kind), control.text, controlStyle(control.kind), control.x,
      control.y, control.width, control.height, settingsWindow,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.controlId)), instance, nullptr);
  if (control.kind != LauncherControlKind::ChoiceList) return;
  for (int i = 0; i < control.optionCount; ++i) {
    SendMessageA(handle, CB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(launcherOptionText(control.controlId, i)));
  }
  SendMessageA(handle, CB_SETCURSEL, static_cast<WPARAM>(control.defaultSelection), 0);
  applyCreationAssignment(control.controlId, runSettings);
}

}  // namespace

void runLauncher() {
  const HINSTANCE instance = GetModuleHandleA(nullptr);

  WNDCLASSA windowClass = {};
  windowClass.style = 0;
  windowClass.lpfnWndProc = settingsWindowProc;
  windowClass.cbClsExtra = 0;
  windowClass.cbWndExtra = 0;
  windowClass.hInstance = instance;
  windowClass.hIcon = nullptr;
  windowClass.hCursor = nullptr;
  // The system's dialog colour, so that the form looks like an ordinary dialog.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  windowClass.lpszMenuName = nullptr;
  windowClass.lpszClassName = kLauncherClassName;
  RegisterClassA(&windowClass);

  settingsWindow = CreateWindowExA(0, kLauncherClassName, kLauncherTitle, WS_OVERLAPPEDWINDOW,
                                   kLauncherX, kLauncherY, kLauncherWidth, kLauncherHeight,
                                   nullptr, nullptr, instance, nullptr);
  if (settingsWindow == nullptr) fatalError("The settings window could not be created.");
  for (const LauncherControl& control : kLauncherControls) createControl(control, instance);

  ShowWindow(settingsWindow, SW_SHOWNORMAL);
  UpdateWindow(settingsWindow);

  // No dialog keyboard handling: Tab does not move the focus, Enter presses nothing.
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}
