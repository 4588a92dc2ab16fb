// The socket listeners and the wait step.
//
// Sockets end the wait by posting a message to a window. The messages themselves are thrown away: what is ready is
// found out afterwards, by a select that does not wait.
#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>
#include <vector>

#include "shared/gen_switch/gen_switch.h"
#include "shared/genout/genout.h"
#include "shared/libcxxutil/ut_idle/idle_notifier.h"
#include "shared/libcxxutil/ut_idle/loop_step.h"
#include "shared/libcxxutil/ut_idle/waiting.h"
#include "shared/win32/system.h"

// On: handles and signals are dispatched apart from the sockets, and do not keep those from being polled.
GSWITCH_DEFINE(FixSocketActivityStarvation, true);

// Off: a signal of the last handle in a wait is taken for window input.
GSWITCH_DEFINE(FixNotifySocketActivityObjectSignal, true);

namespace {

constexpr uint32_t kSocketMessage = 0x400;         // WM_USER
constexpr uint32_t kCallerSocketMessage = 0x8000;  // WM_APP
constexpr uint32_t kTimerMessage = 0x113;          // WM_TIMER
constexpr uint32_t kPumpedSocketWindowMessage = 0x3E0;

constinit LoopStep wait_step("void IdleNotifier::notifySocketActivity(signed int, bool, bool)",
                             "Stats__void IdleNotifier::notifySocketActivity(signed int, bool, bool)");

// One kind of readiness that a listener may want.
struct Interest {
  bool (SocketListener::*wanted)() = nullptr;
  void (SocketListener::*handler)() = nullptr;
  bool SocketSlot::*ready = nullptr;
  uint32_t events = 0;
};

constexpr Interest kRead{&SocketListener::wantsRead, &SocketListener::onReadable, &SocketSlot::readReady,
                         kSocketRead | kSocketAccept};
constexpr Interest kWrite{&SocketListener::wantsWrite, &SocketListener::onWritable, &SocketSlot::writeReady,
                          kSocketWrite};
constexpr Interest kExcept{&SocketListener::wantsExcept, &SocketListener::onExcept, &SocketSlot::exceptReady,
                           kSocketOutOfBand};

// What a listener asks of one pass.
struct Request {
  uint32_t events = 0;  // To wait for on its socket.
  bool ready = false;   // It can be served without waiting.
};

// Marks what a listener without a socket wants as ready.
Request take_request(SocketRegistry& sockets, size_t index, SocketListener& listener) {
  Request request;
  for (const Interest& interest : {kWrite, kExcept, kRead}) {
    if (!(listener.*interest.wanted)()) continue;
    if (listener.hasSocket()) {
      request.events |= interest.events;
    } else {
      sockets[index].*interest.ready = true;
      request.ready = true;
    }
  }
  if (listener.hasPendingWork()) request.ready = true;
  return request;
}

// Empties the list.
void restore_blocking(UTList<int32_t>& sockets, WindowHandle window) {
  for (const int32_t socket : sockets) {
    select_socket_events(socket, window, kSocketMessage, 0);
    make_socket_blocking(socket);
  }
  sockets.clear();
}

// Whether the result of a wait on that many handles counts as a signal of one of them.
bool is_handle_signal(uint32_t result, size_t handle_count) {
  if (result >= handle_count) return false;
  return GSwitch_IsOn(&FixNotifySocketActivityObjectSignal) || result + 1 < handle_count;
}

}  // namespace

void IdleNotifier::addSocketListener(SocketListener* listener) {
  const auto iteration = sockets_.beginIteration();
  sockets_.remove(listener);
  sockets_.append(listener);
}

void IdleNotifier::removeSocketListener(const SocketListener* listener) {
  const auto iteration = sockets_.beginIteration();
  sockets_.remove(listener);
}

bool IdleNotifier::hasPendingSocketWork() {
  const auto needs_dispatch = [](SocketSlot slot) {
    return slot.readReady || slot.writeReady || slot.exceptReady || slot.listener->hasPendingWork() ||
           slot.listener->isDead();
  };
  return sockets_.findIf(needs_dispatch).has_value();
}

bool IdleNotifier::hasPendingWork() {
  return sockets_.findIf([](SocketSlot slot) { return slot.listener->hasPendingWork(); }).has_value();
}

bool IdleNotifier::dispatchSocketEvents() {
  bool handled = false;
  {
    const auto iteration = sockets_.beginIteration();
    sockets_.forEach([&](size_t index, SocketListener& listener) { handled |= dispatchSocket(index, listener); });
  }
  if (!GSwitch_IsOn(&FixSocketActivityStarvation)) handled |= dispatchObjectSignals();
  return handled;
}

// Any handler may remove the listener and delete it.
bool IdleNotifier::dispatchSocket(size_t index, SocketListener& listener) {
  bool handled = false;
  const auto call = [&](void (SocketListener::*handler)()) {
    handled = true;
    (listener.*handler)();
  };
  const auto registered = [&] { return sockets_[index].listener != nullptr; };

  for (const Interest& interest : {kRead, kExcept, kWrite}) {
    if (registered() && std::exchange(sockets_[index].*interest.ready, false)) call(interest.handler);
  }
  if (registered() && listener.hasPendingWork()) call(&SocketListener::onPendingWork);
  if (registered() && listener.isDead()) call(&SocketListener::onDead);
  return handled;
}

void IdleNotifier::notifySocketActivity(int32_t ms, bool dispatch, bool nested) {
  const LogScopeGuard scope = wait_step.openScope();
  if (dispatch) {
    if (dispatchSocketEvents()) return;
    if (GSwitch_IsOn(&FixSocketActivityStarvation) && dispatchObjectSignals()) ms = 0;
  } else if (hasPendingSocketWork()) {
    ms = 0;
  }

  if (ms > 0) {
    const int32_t until_timer = msUntilNextTimer(nested);
    if (until_timer != TimerQueue::kNoTimer) ms = std::min(ms, until_timer);
  }
  if (dispatch || ms > 0 || force_wait_) waitAndPoll(ms, dispatch);
}

void IdleNotifier::waitAndPoll(int32_t ms, bool dispatch) {
  const auto iteration = sockets_.beginIteration();
  if (socket_window_ == WindowHandle::kNone) createSocketWindow();

  UTList<int32_t> to_restore;
  bool ready = armSockets(to_restore);
  ready |= waitForActivity(ready ? 0 : ms, to_restore);
  pumpMessages();
  ready |= pollSockets();
  if (dispatch && ready) dispatchSocketEvents();
}

void IdleNotifier::createSocketWindow() {
  socket_window_ = create_hidden_window();
  ASSERT(socket_window_ != WindowHandle{}, "_sockwin != NULL");
  ASSERT(created_window_ == WindowHandle::kNone, "_created_sockwin == (HWND)0xffffffff");
  created_window_ = socket_window_;
}

// True when a listener can be served without waiting. A socket without any interest keeps its earlier selection.
bool IdleNotifier::armSockets(UTList<int32_t>& to_restore) {
  bool ready = false;
  sockets_.forEach([&](size_t index, SocketListener& listener) {
    const Request request = take_request(sockets_, index, listener);
    ready |= request.ready;
    if (request.events == 0) return;
    if (listener.restoreBlocking()) to_restore.pushFront(listener.getSocket());
    select_socket_events(listener.getSocket(), socket_window_, kSocketMessage, request.events | kSocketClose);
  });
  return ready;
}

// True when the wait marked an object listener. Empties the list.
bool IdleNotifier::waitForActivity(int32_t ms, UTList<int32_t>& to_restore) {
  std::vector<void*> handles;
  std::vector<size_t> slots;
  objects_.forEach([&](size_t index, ObjectListener& listener) {
    if (!listener.isActive()) return;
    handles.push_back(listener.getHandle());
    slots.push_back(index);
  });

  const uint32_t result = wait_for_activity(handles, ms);
  const uint32_t error = last_system_error();  // Before the socket calls overwrite it.
  restore_blocking(to_restore, socket_window_);

  if (result == kWaitFailed) {
    gen_fprintf(stderr, "Wait failed: %s\n", describe_wait_error(error).c_str());
    return false;
  }
  if (result == kWaitTimedOut || result == kWaitRanProcedure) return false;
  if (is_handle_signal(result, handles.size())) {
    objects_[slots[result]].signalled = true;
    return true;
  }
  if (message_callback_) message_callback_(socket_window_);
  return false;
}

void IdleNotifier::pumpMessages() {
  pumpSocketWindow(socket_window_);
  // A window procedure may change the set.
  for (const WindowHandle window : std::vector(timer_windows_.begin(), timer_windows_.end())) {
    if (timer_windows_.contains(window)) pumpTimerMessages(window);
  }
}

// Marks the listeners that are ready, and tells whether there are any.
bool IdleNotifier::pollSockets() {
  struct Poll {
    Interest interest;
    PolledSockets sockets;
  };
  std::array<Poll, 3> polls{{{kRead}, {kWrite}, {kExcept}}};

  bool ready = false;
  sockets_.forEach([&](size_t index, SocketListener& listener) {
    const Request request = take_request(sockets_, index, listener);
    ready |= request.ready;
    for (Poll& poll : polls) {
      if (request.events & poll.interest.events) poll.sockets.add(listener.getSocket());
    }
  });

  auto& [read, write, except] = polls;
  if (!poll_sockets(read.sockets, write.sockets, except.sockets)) return ready;

  sockets_.forEach([&](size_t index, SocketListener& listener) {
    if (!listener.hasSocket()) return;
    for (const Poll& poll : polls) {
      if (!poll.sockets.contains(listener.getSocket())) continue;
      sockets_[index].*poll.interest.ready = true;
      ready = true;
    }
  });
  return ready;
}

void IdleNotifier::setSocketWindow(WindowHandle window) {
  socket_window_ = window;
  sockets_.forEach([&](size_t index, SocketListener& listener) {
    if (!listener.hasSocket() || std::exchange(sockets_[index].windowSelected, true)) return;
    uint32_t events = listener.wantsWrite() ? kWrite.events : 0;
    if (listener.wantsRead()) events |= kRead.events;
    if (events != 0) select_socket_events(listener.getSocket(), window, kCallerSocketMessage, events);
  });
}

void IdleNotifier::drainSocketMessages(WindowHandle window) { discard_messages(window, kSocketMessage); }

void IdleNotifier::pumpSocketWindow(WindowHandle window) { dispatch_messages(window, kPumpedSocketWindowMessage); }

void IdleNotifier::pumpTimerMessages(WindowHandle window) { dispatch_messages(window, kTimerMessage); }
