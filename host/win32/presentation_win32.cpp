// The presentation on Windows: a borderless popup window of the run's size at the screen's
// top-left corner, a full-screen display mode of that size, a double-buffered WGL context
// and the window procedure that turns Escape, the right button and Space into actions.
#include <windows.h>

#include <string>

#include "base/fatal_error.h"
#include "base/process_exit.h"
#include "gl/gl_api.h"
#include "gl/shared_gl_contexts.h"
#include "host/presentation.h"
#include "host/viewer_actions.h"
#include "host/window_titles.h"

namespace {

constexpr const char* kWindowClassName = "Quarzel Demo Window";

// Kept for the whole run; nothing of it is ever released.
HWND window = nullptr;
HDC deviceContext = nullptr;
HGLRC glContext = nullptr;

// The viewer's keys; every key-down acts, auto-repeated ones included.
void performKeyAction(WPARAM key) {
  switch (key) {
    case VK_ESCAPE:
      performViewerAction(ViewerAction::End);
      break;
    case VK_SPACE:
      performViewerAction(ViewerAction::TogglePause);
      break;
    case VK_LEFT:
      performViewerAction(ViewerAction::SeekBack);
      break;
    case VK_RIGHT:
      performViewerAction(ViewerAction::SeekOn);
      break;
    case VK_HOME:
      performViewerAction(ViewerAction::ToStart);
      break;
    default:
      break;
  }
}

LRESULT CALLBACK presentationWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      performKeyAction(wParam);
      break;
    // The right button, the system's close command (Alt+F4, the task bar) and a destroy
    // without a close request (from outside the process; the run itself never destroys the
    // window) all end the run as Escape does, the frame in flight finished first (the
    // window still exists while these messages run), instead of leaving the loop drawing
    // into a destroyed window.
    case WM_RBUTTONDOWN:
    case WM_CLOSE:
    case WM_DESTROY:
      performViewerAction(ViewerAction::End);
      break;
    default:
      break;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

void registerWindowClass(HINSTANCE instance) {
  WNDCLASSEXA windowClass = {};
  windowClass.cbSize = sizeof(WNDCLASSEXA);
  windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_OWNDC;
  windowClass.lpfnWndProc = presentationWindowProc;
  windowClass.cbClsExtra = 0;
  windowClass.cbWndExtra = 0;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconA(nullptr, IDI_WINLOGO);
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = nullptr;
  windowClass.lpszMenuName = nullptr;
  windowClass.lpszClassName = kWindowClassName;
  windowClass.hIconSm = nullptr;
  RegisterClassExA(&windowClass);
}

// The registry's mode back: the desktop's own.
void giveDesktopModeBack() { ChangeDisplaySettingsA(nullptr, 0); }

// A mode change that is not stored in the registry. Windows gives the desktop its mode back
// when the process ends, Wine does not: every ending gives it back itself. If the display
// refuses the mode, the window of the chosen size stays.
void switchDisplayMode(int width, int height) {
  DEVMODEA mode;
  ZeroMemory(&mode, sizeof mode);
  mode.dmSize = sizeof(DEVMODEA);
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  mode.dmPelsWidth = static_cast<DWORD>(width);
  mode.dmPelsHeight = static_cast<DWORD>(height);
  if (ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL) setProcessEndHook(giveDesktopModeBack);
}

PIXELFORMATDESCRIPTOR pixelFormatDescriptor() {
  PIXELFORMATDESCRIPTOR descriptor;
  ZeroMemory(&descriptor, sizeof descriptor);
  descriptor.nSize = sizeof(PIXELFORMATDESCRIPTOR);
  descriptor.nVersion = 1;
  descriptor.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  descriptor.iPixelType = PFD_TYPE_RGBA;
  descriptor.cColorBits = 32;
  descriptor.cDepthBits = 24;
  descriptor.cStencilBits = 8;
  descriptor.iLayerType = PFD_MAIN_PLANE;
  return descriptor;
}

void* lookUpGlFunction(const char* name) {
  return reinterpret_cast<void*>(wglGetProcAddress(name));
}

// Win32 error text for the fatal message, e.g. "The pixel format is invalid. (2000)".
std::string lastErrorText() {
  const DWORD code = GetLastError();
  char text[256] = {};
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, code, 0, text, sizeof text, nullptr);
  std::string result(text, length);
  while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == ' ')) {
    result.pop_back();
  }
  return result + " (" + std::to_string(code) + ")";
}

// The GL context the production cannot run without: a failure here ends the run with a
// clear message instead of drawing nothing.
void createGlContext() {
  const PIXELFORMATDESCRIPTOR descriptor = pixelFormatDescriptor();
  const int format = ChoosePixelFormat(deviceContext, &descriptor);
  SetPixelFormat(deviceContext, format, &descriptor);
  glContext = wglCreateContext(deviceContext);
  if (glContext == nullptr) {
    const std::string message =
        "An OpenGL 3.0 compatibility context is required; none could be created: " + lastErrorText();
    fatalError(message.c_str());
  }
  if (!wglMakeCurrent(deviceContext, glContext)) {
    const std::string message = "The OpenGL context could not be made current: " + lastErrorText();
    fatalError(message.c_str());
  }
}

// Contexts sharing the presentation's objects, each on a hidden window of its own with the
// presentation's pixel format, so that its window framebuffer has the same format and its
// draws never reach the shown window. The hidden windows are made on the presentation's
// thread, whose message loop serves them; the contexts are used on workers.
struct SharedContext {
  HWND window;
  HDC deviceContext;
  HGLRC context;
};
constexpr int kMaxSharedContexts = 8;
SharedContext sharedContexts[kMaxSharedContexts];
int sharedContextCount = 0;

using CreateContextAttribs = HGLRC(WINAPI*)(HDC, HGLRC, const int*);

void* createSharedContext() {
  if (sharedContextCount == kMaxSharedContexts) return nullptr;
  const HWND hidden = CreateWindowExA(0, kWindowClassName, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
  if (hidden == nullptr) return nullptr;
  const HDC hiddenDc = GetDC(hidden);
  const PIXELFORMATDESCRIPTOR descriptor = pixelFormatDescriptor();
  SetPixelFormat(hiddenDc, GetPixelFormat(deviceContext), &descriptor);
  // Sharing from the start where the driver offers it; else a new context shares its lists
  // before it holds any object of its own.
  const auto createWithAttribs =
      reinterpret_cast<CreateContextAttribs>(reinterpret_cast<void*>(wglGetProcAddress("wglCreateContextAttribsARB")));
  const int attributes[] = {0};
  HGLRC shared = createWithAttribs != nullptr ? createWithAttribs(hiddenDc, glContext, attributes) : nullptr;
  if (shared == nullptr) {
    shared = wglCreateContext(hiddenDc);
    if (shared != nullptr && !wglShareLists(glContext, shared)) {
      wglDeleteContext(shared);
      shared = nullptr;
    }
  }
  if (shared == nullptr) {
    ReleaseDC(hidden, hiddenDc);
    // The hidden window is left: destroying one of this class ends the run.
    return nullptr;
  }
  SharedContext& made = sharedContexts[sharedContextCount++];
  made = {hidden, hiddenDc, shared};
  return &made;
}

bool makeSharedContextCurrent(void* shared) {
  const SharedContext* made = static_cast<const SharedContext*>(shared);
  return wglMakeCurrent(made->deviceContext, made->context) != FALSE;
}

void releaseSharedContext(void*) { wglMakeCurrent(nullptr, nullptr); }

const SharedGlContextMaker kSharedContextMaker = {createSharedContext, makeSharedContextCurrent,
                                                  releaseSharedContext};

}  // namespace

void openPresentation(const RunSettings& settings) {
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  registerWindowClass(instance);
  window = CreateWindowExA(0, kWindowClassName, kPresentationTitle, WS_POPUP | WS_VISIBLE, 0, 0,
                           settings.width, settings.height, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) {
    const std::string message = "The presentation window could not be created: " + lastErrorText();
    fatalError(message.c_str());
  }
  switchDisplayMode(settings.width, settings.height);
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  deviceContext = GetDC(window);
  createGlContext();
  requireCompatibilityGl30();
  loadGlEntryPoints(lookUpGlFunction);
  ShowCursor(FALSE);
  setSharedGlContextMaker(&kSharedContextMaker);
}

int swapAndPoll() {
  SwapBuffers(deviceContext);
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    // A quit request ends the loop; the messages queued behind it wait for the next call.
    if (message.message == WM_QUIT) return 0;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 1;
}
