// The wait step on real sockets, handles, windows and procedure calls.
#include <winsock2.h>
#include <windows.h>

#include <cstdlib>
#include <deque>
#include <thread>

#include "shared/gen_switch/gen_switch.h"
#include "shared/owners/handle.h"
#include "shared/owners/scope_exit.h"
#include "tests/shared/libcxxutil/ut_idle/scripted_listeners.h"
#include "tests/support/child_process.h"

namespace {

constexpr char kWindowClass[] = "ORX_Dummy_WSAAsyncSelect";

WindowHandle to_handle(HWND window) { return WindowHandle{reinterpret_cast<uintptr_t>(window)}; }

HWND new_window() { return CreateWindowExA(0, "STATIC", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr); }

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

TEST_F(Sockets, ACallersWindowGetsTheNotificationsAndHasItsTimersPumped) {
  HWND window = new_window();
  const ScopeExit destroy([&] { DestroyWindow(window); });
  watchConnection();
  notifier.setSocketWindow(to_handle(window));
  send(client, "x", 1, 0);
  MSG message{};
  GetMessageA(&message, window, WM_APP, WM_APP);
  EXPECT_EQ(message.wParam, served);
  EXPECT_EQ(WSAGETSELECTEVENT(message.lParam), FD_READ);
  notifier.removeSocketListener(&listener);

  static int ticks;
  static WindowHandle called_back;
  ticks = 0;
  called_back = WindowHandle::kNone;
  notifier.setMessageCallback([](WindowHandle with) { called_back = with; });
  notifier.addTimerWindow(to_handle(window));
  SetTimer(window, 1, 10, [](HWND, UINT, UINT_PTR, DWORD) { ++ticks; });
  for (int step = 0; step < 10 && (ticks == 0 || called_back == WindowHandle::kNone); ++step) wait();
  EXPECT_GT(ticks, 0);
  EXPECT_EQ(called_back, to_handle(window));
}

TEST_IN_CHILD(HiddenWindow, LastsFromTheFirstWaitToTheNotifiersEndAndLeavesAQuitMessageAlone) {
  WNDCLASSA window_class{};
  const auto class_exists = [&] { return GetClassInfoA(GetModuleHandleA(nullptr), kWindowClass, &window_class) != 0; };
  {
    IdleNotifier notifier(false);
    EXPECT_FALSE(class_exists());
    PostQuitMessage(7);
    notifier.notifySocketActivity(0, true, false);
    EXPECT_TRUE(class_exists());
  }
  EXPECT_FALSE(class_exists());

  MSG message{};
  EXPECT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 7U);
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
