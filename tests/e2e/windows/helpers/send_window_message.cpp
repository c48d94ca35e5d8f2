// A helper of the runs under Wine: delivers a window message to the top-level window with the
// given title from another process, as another program on Windows can, and waits until the
// receiving thread has taken it (or the receiving process has ended).
//
//   send_window_message.exe TITLE destroy|close
//
// Exit status: 0 delivered, 1 no such window or the send failed, 2 usage.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[2], "destroy") != 0 && std::strcmp(argv[2], "close") != 0)) {
    std::fprintf(stderr, "usage: send_window_message TITLE destroy|close\n");
    return 2;
  }
  const HWND window = FindWindowA(nullptr, argv[1]);
  if (window == nullptr) {
    std::fprintf(stderr, "send_window_message: no window titled \"%s\"\n", argv[1]);
    return 1;
  }
  const UINT message = std::strcmp(argv[2], "destroy") == 0 ? WM_DESTROY : WM_CLOSE;
  // The receiver takes sent messages only inside its message poll, which a loading step
  // holds off for seconds: a generous limit.
  DWORD_PTR result = 0;
  if (SendMessageTimeoutA(window, message, 0, 0, SMTO_NORMAL, 120000, &result) == 0) {
    const DWORD error = GetLastError();
    // The receiver ending the process inside its handler ends the send as well.
    if (!IsWindow(window)) return 0;
    std::fprintf(stderr, "send_window_message: the message was not delivered (error %lu)\n",
                 static_cast<unsigned long>(error));
    return 1;
  }
  return 0;
}
