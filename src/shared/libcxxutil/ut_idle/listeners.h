// What can be registered with an IdleNotifier. The notifier never owns a listener: remove it before it is destroyed.
//
// Any handler may add and remove listeners, its own included, and may run a nested pass of the loop.
#pragma once

#include <cstdint>

#include "shared/libcxxutil/ut_deleteable.h"

class IdleNotifier;

// Called on every idle pass.
class Idler {
 public:
  virtual void onIdle(IdleNotifier* notifier) = 0;

  // Whether it may run in a nested pass.
  virtual bool allowNested() = 0;

 protected:
  ~Idler() = default;
};

// Called at its interval until it is removed.
class TimerListener {
 public:
  virtual ~TimerListener() = default;

  virtual void timerExpired(int32_t now_tick) = 0;

  // Whether it may fire in a nested pass.
  virtual bool allowNested() { return true; }

  // The notifier that it was last added to, or null.
  IdleNotifier* getNotifier() const { return notifier_; }
  void setNotifier(IdleNotifier* notifier) { notifier_ = notifier; }

 private:
  IdleNotifier* notifier_ = nullptr;
};

// Called for the events of a socket that it wants.
class SocketListener {
 public:
  virtual ~SocketListener() = default;

  // Without a socket, every event that it wants counts as ready at once.
  virtual bool hasSocket() = 0;
  virtual int32_t getSocket() = 0;

  virtual bool wantsRead() = 0;  // Data or an incoming connection.
  virtual bool wantsWrite() = 0;
  virtual bool wantsExcept() { return false; }  // Out-of-band data.

  // Whether there is work that needs no waiting.
  virtual bool hasPendingWork() = 0;
  virtual bool isDead() = 0;

  // Waiting makes a socket non-blocking. True has that undone after each wait.
  virtual bool restoreBlocking() { return false; }

  virtual void onReadable() = 0;
  virtual void onWritable() = 0;
  virtual void onExcept() {}
  virtual void onPendingWork() = 0;
  virtual void onDead() = 0;
};

// Called when a waitable handle is signalled.
class ObjectListener : public DeleteAble {
 public:
  ObjectListener() = default;
  explicit ObjectListener(void* handle) : handle_(handle) {}

  // Whether the next wait includes the handle. One wait takes at most 63.
  virtual bool isActive() = 0;
  virtual void* getHandle() = 0;
  virtual void onSignalled() = 0;

 protected:
  // For the derived class to keep its handle in. None is 32 one bits, which is not INVALID_HANDLE_VALUE.
  void* handle_ = reinterpret_cast<void*>(uintptr_t{0xFFFFFFFF});
};

// Called after IdleNotifier::postSignal with its key.
class SignalListener {
 public:
  virtual ~SignalListener() = default;

  virtual uint64_t getSignalKey() = 0;
  virtual void onSignalled() = 0;

  // Receives the argument at the moment that the signal is posted.
  virtual void setSignalArgument(uint64_t argument) = 0;

  // While this is false a posted signal is kept for a later pass.
  virtual bool isReady() = 0;

  // What IdleNotifier::findSignalKey searches by.
  virtual uint64_t getOwnerKey() = 0;
};
