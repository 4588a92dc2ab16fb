#include <winsock2.h>
#include <windows.h>

#include "shared/libcxxutil/ut_idle/waiting.h"

static_assert(kSocketRead == FD_READ && kSocketWrite == FD_WRITE && kSocketOutOfBand == FD_OOB &&
              kSocketAccept == FD_ACCEPT && kSocketClose == FD_CLOSE);
static_assert(kWaitRanProcedure == WAIT_IO_COMPLETION && kWaitTimedOut == WAIT_TIMEOUT && kWaitFailed == WAIT_FAILED);
static_assert(PolledSockets::kCapacity <= FD_SETSIZE);

namespace {

constexpr char kWindowClass[] = "ORX_Dummy_WSAAsyncSelect";
constexpr int kWindowSize = 10;

// QS_ALLINPUT without the touch and pointer bits that newer headers add to it.
constexpr DWORD kAllInput = 0x4FF;

HWND to_hwnd(WindowHandle window) { return reinterpret_cast<HWND>(window); }
SOCKET to_socket(int32_t socket) { return static_cast<SOCKET>(intptr_t{socket}); }

LRESULT CALLBACK socketWindowProc(HWND window, UINT message, WPARAM w_param, LPARAM l_param) {
  return DefWindowProcA(window, message, w_param, l_param);
}

// Looks before it takes, as WM_QUIT passes every filter and belongs to the host's message loop. Posting that again
// would count as new input, and end every wait at once.
bool take_message(MSG& taken, WindowHandle window, uint32_t message) {
  const auto peek = [&](UINT removal) { return PeekMessageA(&taken, to_hwnd(window), message, message, removal); };
  return peek(PM_NOREMOVE) && taken.message != WM_QUIT && peek(PM_REMOVE);
}

fd_set to_fd_set(const PolledSockets& sockets) {
  fd_set set{};
  for (const int32_t socket : sockets.all()) set.fd_array[set.fd_count++] = to_socket(socket);
  return set;
}

PolledSockets from_fd_set(const fd_set& set) {
  PolledSockets sockets;
  for (const SOCKET socket : std::span(set.fd_array, set.fd_count)) sockets.add(static_cast<int32_t>(socket));
  return sockets;
}

}  // namespace

WindowHandle create_hidden_window() {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  const WNDCLASSA window_class{.lpfnWndProc = socketWindowProc, .hInstance = instance, .lpszClassName = kWindowClass};
  RegisterClassA(&window_class);  // Fails, harmlessly, when another notifier has registered it.
  HWND window = CreateWindowExA(0, kWindowClass, "MainWClass", 0, 0, 0, kWindowSize, kWindowSize, nullptr, nullptr,
                                instance, nullptr);
  return WindowHandle{reinterpret_cast<uintptr_t>(window)};
}

void destroy_hidden_window(WindowHandle window) {
  DestroyWindow(to_hwnd(window));
  UnregisterClassA(kWindowClass, GetModuleHandleA(nullptr));
}

void discard_messages(WindowHandle window, uint32_t message) {
  for (MSG taken{}; take_message(taken, window, message);) continue;
}

void dispatch_messages(WindowHandle window, uint32_t message) {
  for (MSG taken{}; take_message(taken, window, message);) {
    TranslateMessage(&taken);
    DispatchMessageA(&taken);
  }
}

void select_socket_events(int32_t socket, WindowHandle window, uint32_t message, uint32_t events) {
  WSAAsyncSelect(to_socket(socket), to_hwnd(window), message, static_cast<LONG>(events));
}

void make_socket_blocking(int32_t socket) {
  u_long non_blocking = 0;
  ioctlsocket(to_socket(socket), FIONBIO, &non_blocking);
}

uint32_t wait_for_activity(std::span<void* const> handles, int32_t ms) {
  return MsgWaitForMultipleObjectsEx(static_cast<DWORD>(handles.size()), handles.data(), static_cast<DWORD>(ms),
                                     kAllInput, MWMO_ALERTABLE);
}

void wait_for_procedure_call() { MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, 0, MWMO_ALERTABLE); }

std::string describe_wait_error(uint32_t error) {
  char* text = nullptr;
  FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<char*>(&text), 0, nullptr);
  std::string description = text ? text : "";
  LocalFree(text);
  return description;
}

bool poll_sockets(PolledSockets& read, PolledSockets& write, PolledSockets& except) {
  fd_set read_set = to_fd_set(read);
  fd_set write_set = to_fd_set(write);
  fd_set except_set = to_fd_set(except);
  timeval no_wait{};
  // Windows ignores the first argument.
  if (select(0, &read_set, &write_set, &except_set, &no_wait) <= 0) return false;
  read = from_fd_set(read_set);
  write = from_fd_set(write_set);
  except = from_fd_set(except_set);
  return true;
}
