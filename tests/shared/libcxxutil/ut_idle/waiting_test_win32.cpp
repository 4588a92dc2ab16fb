// The wait step on real sockets, handles, windows and procedure calls.
#include <winsock2.h>
#include <windows.h>

#include <cstdlib>
#include <deque>
#include <thread>
#include <vector>

#include "shared/gen_switch/gen_switch.h"
#include "shared/libcxxutil/ut_clock.h"
#include "shared/libcxxutil/ut_idle/waiting.h"
#include "shared/owners/handle.h"
#include "shared/owners/scope_exit.h"
#include "tests/shared/libcxxutil/ut_idle/scripted_listeners.h"
#include "tests/support/child_process.h"

namespace {

constexpr char kWindowClass[] = "ORX_Dummy_WSAAsyncSelect";

// A window of the caller's, which notes the messages that are dispatched to it.
class Window : public Scripted {
 public:
  explicit Window(std::string name) : Scripted(std::move(name)) {
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
  }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window() { DestroyWindow(hwnd); }

  WindowHandle handle() const { return WindowHandle{reinterpret_cast<uintptr_t>(hwnd)}; }
  void post(UINT message) const { PostMessageA(hwnd, message, 0, 0); }
  bool isQueued(UINT message) const {
    MSG found{};
    return PeekMessageA(&found, hwnd, message, message, PM_NOREMOVE);
  }

  HWND hwnd = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);

 private:
  static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM w_param, LPARAM l_param) {
    auto* window = reinterpret_cast<Window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (message == WM_TIMER) window->called(".timer");
    if (message == 0x3E0) window->called(".3E0");
    if (message >= WM_USER) window->called(".private");
    return DefWindowProcA(hwnd, message, w_param, l_param);
  }
};

// Runs an action on another thread once the test has had the time to begin a wait.
std::jthread soon(std::function<void()> action) {
  return std::jthread([action] { Sleep(50), action(); });
}

class Sockets : public NotifierTest {
 protected:
  Sockets() {
    WSADATA data{};
    WSAStartup(MAKEWORD(2, 2), &data);
    listening = socket(AF_INET, SOCK_STREAM, 0);
    client = socket(AF_INET, SOCK_STREAM, 0);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof(address);
    bind(listening, reinterpret_cast<sockaddr*>(&address), size);
    getsockname(listening, reinterpret_cast<sockaddr*>(&address), &size);
    listen(listening, 1);
  }
  ~Sockets() override {
    for (const SOCKET socket : {listening, client, served}) closesocket(socket);
    WSACleanup();
  }

  void connectClient() { connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address)); }

  // Has the listener watch the served end of a connection.
  void watchConnection() {
    connectClient();
    served = accept(listening, nullptr, nullptr);
    listener.socket = static_cast<int32_t>(served);
    notifier.addSocketListener(&listener);
  }

  // Stray window input may end a wait early.
  std::string waitForCalls() {
    std::string calls;
    for (int step = 0; step < 10 && calls.empty(); ++step) calls = wait();
    return calls;
  }

  SOCKET listening = INVALID_SOCKET;
  SOCKET client = INVALID_SOCKET;
  SOCKET served = INVALID_SOCKET;
  sockaddr_in address{};
  ScriptedSocket listener{"socket"};
};

TEST_F(Sockets, AnIncomingConnectionEndsTheWait) {
  listener.socket = static_cast<int32_t>(listening);
  notifier.addSocketListener(&listener);
  EXPECT_EQ(wait(10), "");
  const auto peer = soon([&] { connectClient(); });
  EXPECT_EQ(waitForCalls(), "socket.read ");
}

TEST_F(Sockets, AListenerIsCalledOnlyForWhatItWants) {
  watchConnection();
  char byte = 0;
  EXPECT_EQ(wait(10), "") << "writable, but not asked for";
  {
    const auto peer = soon([&] { send(client, "x", 1, 0); });
    EXPECT_EQ(waitForCalls(), "socket.read ");
  }

  listener.reads = false;
  listener.writes = true;
  EXPECT_EQ(waitForCalls(), "socket.write ");
  EXPECT_EQ(recv(served, &byte, 1, 0), 1);

  listener.writes = false;
  listener.excepts = true;
  send(client, "!", 1, MSG_OOB);
  EXPECT_EQ(waitForCalls(), "socket.except ");
  EXPECT_EQ(recv(served, &byte, 1, MSG_OOB), 1);

  listener.excepts = false;
  listener.reads = true;
  const auto peer = soon([&] { shutdown(client, SD_SEND); });
  EXPECT_EQ(waitForCalls(), "socket.read ");
}

TEST_F(Sockets, BlockingModeIsRestoredOnRequest) {
  watchConnection();
  char byte = 0;
  wait(0);
  EXPECT_EQ(recv(served, &byte, 1, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);

  listener.restores = true;
  wait(0);
  const auto peer = soon([&] { send(client, "x", 1, 0); });
  EXPECT_EQ(recv(served, &byte, 1, 0), 1);
}

TEST_F(Sockets, OnlyTheFirst64ArePolled) {
  std::vector<ScriptedSocket> silent(64, ScriptedSocket("silent"));
  for (ScriptedSocket& earlier : silent) {
    earlier.socket = static_cast<int32_t>(listening);
    earlier.reads = false;
    earlier.writes = true;
    notifier.addSocketListener(&earlier);
  }
  listener.reads = false;
  listener.writes = true;
  watchConnection();
  EXPECT_EQ(wait(0), "");

  notifier.removeSocketListener(&silent.front());
  EXPECT_EQ(wait(0), "socket.write ");
}

TEST_F(Sockets, ACallersWindowGetsTheNotifications) {
  const Window window("window");
  watchConnection();
  notifier.setSocketWindow(window.handle());
  send(client, "x", 1, 0);
  MSG message{};
  GetMessageA(&message, window.hwnd, WM_APP, WM_APP);
  EXPECT_EQ(message.wParam, served);
  EXPECT_EQ(WSAGETSELECTEVENT(message.lParam), FD_READ);
}

using Messages = NotifierTest;

TEST_F(Messages, AStepDiscardsNotificationsDispatchesOneKindAndLeavesTheRest) {
  const Window window("window");
  notifier.setSocketWindow(window.handle());
  for (const UINT message : {WM_USER, 0x3E0, WM_APP, WM_TIMER, WM_USER, 0x3E0}) window.post(message);
  EXPECT_EQ(wait(), "window.3E0 window.3E0 ");
  EXPECT_FALSE(window.isQueued(WM_USER));
  EXPECT_TRUE(window.isQueued(WM_APP));
  EXPECT_TRUE(window.isQueued(WM_TIMER));

  static WindowHandle called_back;
  called_back = WindowHandle::kNone;
  notifier.setMessageCallback([](WindowHandle with) { called_back = with; });
  window.post(WM_USER);
  wait();
  EXPECT_EQ(called_back, window.handle());

  notifier.setMessageCallback(nullptr);
  window.post(WM_APP);
  wait();
  EXPECT_TRUE(window.isQueued(WM_USER));
}

TEST_F(Messages, TimerWindowsArePumpedAndMayChangeTheSet) {
  Window one("window"), other("window");
  for (Window* window : {&one, &other}) {
    notifier.addTimerWindow(window->handle());
    window->post(WM_TIMER);
  }
  EXPECT_EQ(wait(), "window.timer window.timer ");

  for (Window* window : {&one, &other}) {
    window->action = [&] {
      notifier.removeTimerWindow(one.handle());
      notifier.removeTimerWindow(other.handle());
    };
    window->post(WM_TIMER);
  }
  EXPECT_EQ(wait(), "window.timer ");
}

TEST_F(Messages, TheHostsQuitMessageStaysQueuedAndDoesNotKeepEndingTheWait) {
  run_in_child([&] {
    PostQuitMessage(7);
    const int32_t start = ut_tick_ms();
    for (int step = 0; step < 6; ++step) wait(100);
    EXPECT_GE(ut_ms_since(start), 200);

    MSG message{};
    EXPECT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 7U);
  });
}

TEST_IN_CHILD(HiddenWindow, LastsFromTheFirstWaitToTheNotifiersEnd) {
  WNDCLASSA window_class{};
  const auto class_exists = [&] { return GetClassInfoA(GetModuleHandleA(nullptr), kWindowClass, &window_class) != 0; };
  {
    IdleNotifier notifier(false);
    EXPECT_FALSE(class_exists());
    notifier.notifySocketActivity(0, true, false);
    EXPECT_TRUE(class_exists());
  }
  EXPECT_FALSE(class_exists());
}

struct Event : Scripted, ObjectListener {
  using Scripted::Scripted;
  bool isActive() override { return active; }
  void* getHandle() override { return event.get(); }
  void onSignalled() override { called(); }
  void set() { SetEvent(event.get()); }

  Handle event{CreateEventA(nullptr, FALSE, FALSE, nullptr)};
  bool active = true;
};

class Objects : public NotifierTest {
 protected:
  Objects() {
    inactive.active = false;
    inactive.set();
    for (Event* event : {&inactive, &first, &last}) notifier.addObjectListener(event);
  }

  Event inactive{"inactive"}, first{"first"}, last{"last"};
};

TEST_F(Objects, ASignalledHandleIsHandledAtTheStartOfTheNextStep) {
  last.set();
  EXPECT_EQ(wait(), "");
  EXPECT_EQ(wait(), "last ");
  EXPECT_EQ(wait(0), "");
}

TEST_F(Objects, TheSwitchesSelectTheOlderBehaviour) {
  run_in_child([&] {
    GSwitch_RegisterCompiledIn();
    GSwitch_Set(GSwitch_Find("FixSocketActivityStarvation"), false);
    GSwitch_Set(GSwitch_Find("FixNotifySocketActivityObjectSignal"), false);
    first.set();
    EXPECT_EQ(wait(), "first ") << "handled with the sockets";
    last.set();
    EXPECT_EQ(wait(), "");
    EXPECT_EQ(wait(0), "") << "taken for window input";
  });
}

TEST_F(Objects, TooManyFailTheWaitButNotTheStep) {
  std::deque<Event> more;
  while (more.size() < 62) notifier.addObjectListener(&more.emplace_back(""));
  ScriptedSocket host("host");
  notifier.addSocketListener(&host);

  testing::internal::CaptureStderr();
  EXPECT_EQ(wait(), "host.read ");
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(report.starts_with("Wait failed: ")) << report;
  EXPECT_GT(report.size(), 20U);
}

TEST(WaitError, DescriptionKeepsTheInsertsOfTheSystemsText) {
  const std::string description = describe_wait_error(ERROR_BAD_EXE_FORMAT);
  EXPECT_NE(description.find("%1"), std::string::npos) << description;
}

class Signals : public NotifierTest {
 protected:
  Signals() {
    notifier.addSignalListener(&other);
    notifier.addSignalListener(&awaited);
  }

  // Has the next alertable wait run the action.
  void queue(std::function<void()> action) {
    const PAPCFUNC run = [](ULONG_PTR queued) { (*reinterpret_cast<std::function<void()>*>(queued))(); };
    QueueUserAPC(run, GetCurrentThread(), reinterpret_cast<ULONG_PTR>(&actions.emplace_back(std::move(action))));
  }

  ScriptedSignal other{"other", 1}, awaited{"awaited", 2};
  std::deque<std::function<void()>> actions;
};

TEST_F(Signals, WaitAndDispatchHandlesOnlyTheAwaitedOne) {
  queue([&] { notifier.postSignal(1, 0), notifier.postSignal(2, 0); });
  notifier.waitAndDispatchSignal(&awaited);
  EXPECT_EQ(Scripted::takeTrace(), "awaited ");
  EXPECT_EQ(wait(0), "other ");
}

TEST_F(Signals, WaitForSignalHandlesTheOthersAndConsumesTheAwaitedOne) {
  other.action = [&] { queue([&] { notifier.postSignal(2, 0); }); };
  queue([&] { notifier.postSignal(1, 0); });
  notifier.waitForSignal(&awaited);
  EXPECT_EQ(Scripted::takeTrace(), "other ");
  EXPECT_EQ(wait(0), "");
}

TEST_F(Signals, RemovingTheAwaitedListenerEndsTheWaitWithoutACall) {
  queue([&] { notifier.postSignal(2, 0), notifier.removeSignalListener(&awaited); });
  notifier.waitAndDispatchSignal(&awaited);
  EXPECT_EQ(Scripted::takeTrace(), "");
}

}  // namespace
