// The event loop. It runs nothing by itself; whoever drives it makes passes:
//
//   notifier->notifyIdle(false);
//   notifier->notifyTimers(nested);
//   notifier->notifySocketActivity(timeout_ms, true, true);
//
// A pass is nested when it runs inside a blocking operation. Everything happens on the driving thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "shared/libcxxutil/containers/ut_list.h"
#include "shared/libcxxutil/containers/ut_splay.h"
#include "shared/libcxxutil/ut_deleteable.h"
#include "shared/libcxxutil/ut_idle/listener_registry.h"
#include "shared/libcxxutil/ut_idle/listeners.h"
#include "shared/libcxxutil/ut_idle/timer_queue.h"
#include "shared/libcxxutil/ut_idle/window_handle.h"

class IdleNotifier : public DeleteAble {
 public:
  using MessageCallback = void (*)(WindowHandle window);

  // Only getGlobalNotifier passes true.
  explicit IdleNotifier(bool global);
  ~IdleNotifier() override;

  // The process-wide notifier, created on the first call. Null once it has been destroyed.
  static IdleNotifier* getGlobalNotifier();

  // The same, but null instead of creating it.
  static IdleNotifier* existingGlobalNotifier();

  // Idlers, timers and socket listeners, of the last even those removed during a dispatch that is still running.
  int32_t countListeners() const;

  // Idlers. One that is added during a pass is first called in the next.

  void addIdler(Idler* idler) { idlers_.insert(idler); }
  void removeIdler(Idler* idler) { idlers_.erase(idler); }
  void notifyIdle(bool nested);

  // Timers. The two that change one tell whether the listener had any; the queries give -1 for none.

  void addTimer(TimerListener* listener, int32_t ms);
  bool removeTimer(TimerListener* listener) { return timers_.removeListener(listener); }
  bool resetTimer(TimerListener* listener, int32_t ms);
  int32_t getTimerInterval(TimerListener* listener) const { return timers_.intervalOf(listener); }
  int32_t msUntilNextTimer(bool nested) const { return timers_.msUntilNext(nested); }

  // Fires each due timer once.
  void notifyTimers(bool nested);

  // Sockets. Adding a listener again leaves one registration; a removed listener gets no further call.

  void addSocketListener(SocketListener* listener);
  void removeSocketListener(const SocketListener* listener);

  // The wait step. Waits for sockets, handles, window messages and asynchronous procedure calls, for at most `ms` or
  // until a timer is due; -1 waits without limit, whatever the timers say. With `dispatch` it calls the ready socket
  // listeners, and does not wait at all when one was ready before. Without, it only marks them, and does nothing unless
  // it has time to wait. It looks at the first 64 sockets for each kind of interest.
  void notifySocketActivity(int32_t ms, bool dispatch, bool nested);

  // Call the listeners that are marked or have work, and tell whether there were any.
  bool dispatchSocketEvents();
  bool dispatchObjectSignals();

  // Whether dispatchSocketEvents would call a socket listener, and whether one of them announces pending work.
  bool hasPendingSocketWork();
  bool hasPendingWork();

  // Makes the wait step poll even without `dispatch` and without time to wait. Returns `force`.
  bool setForceWait(bool force) { return force_wait_ = force; }
  bool getForceWait() const { return force_wait_; }

  // Windows.

  // Sends socket notifications to the caller's window, at first as WM_APP, instead of to a hidden one.
  void setSocketWindow(WindowHandle window);

  // Called with the socket window when window input ends a wait. At first drainSocketMessages; may be null.
  void setMessageCallback(MessageCallback callback) { message_callback_ = callback; }

  // Windows whose WM_TIMER messages the wait step dispatches.
  void addTimerWindow(WindowHandle window) { timer_windows_.insert(window); }
  void removeTimerWindow(WindowHandle window) { timer_windows_.erase(window); }

  // Discards a window's queued socket notifications.
  static void drainSocketMessages(WindowHandle window);

  // Dispatch a window's queued messages 0x3E0, and its WM_TIMER messages.
  static void pumpSocketWindow(WindowHandle window);
  static void pumpTimerMessages(WindowHandle window);

  // Handles and signals. Their listeners are called at the start of the wait step after the one that marked them. The
  // two that remove tell whether the listener was registered.

  void addObjectListener(ObjectListener* listener) { objects_.append(listener); }
  bool removeObjectListener(ObjectListener* listener) { return objects_.remove(listener); }
  void addSignalListener(SignalListener* listener) { signals_.append(listener); }
  bool removeSignalListener(SignalListener* listener) { return signals_.remove(listener); }

  // Marks the signal listeners with that key and hands them the argument.
  void postSignal(uint64_t key, uint64_t argument);

  // The signal key of the first listener with that owner key; 0 when there is none, and for the owner key 0.
  uint64_t findSignalKey(uint64_t owner_key);

  // Block until an asynchronous procedure call has posted the listener's signal, but only while it is registered. The
  // first handles the signals of the others meanwhile, and consumes this one's without a call. The second handles only
  // this one's.
  void waitForSignal(SignalListener* listener);
  void waitAndDispatchSignal(SignalListener* listener);

 private:
  bool dispatchSocket(size_t index, SocketListener& listener);
  void waitAndPoll(int32_t ms, bool dispatch);
  void createSocketWindow();
  bool armSockets(UTList<int32_t>& to_restore);
  bool waitForActivity(int32_t ms, UTList<int32_t>& to_restore);
  void pumpMessages();
  bool pollSockets();
  bool isAwaitingSignal(size_t index);
  void dispatchSignalsBefore(size_t awaited);

  UTSplaySet<Idler*> idlers_;
  SocketRegistry sockets_;
  TimerQueue timers_;
  bool force_wait_ = false;
  ObjectRegistry objects_;
  SignalRegistry signals_;
  WindowHandle socket_window_ = WindowHandle::kNone;
  WindowHandle created_window_ = WindowHandle::kNone;
  MessageCallback message_callback_ = drainSocketMessages;
  UTSplaySet<WindowHandle> timer_windows_;
};
