// Listeners that note each call in a shared trace and then run an action of the test's.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "shared/libcxxutil/ut_idle/idle_notifier.h"

class Scripted {
 public:
  explicit Scripted(std::string name) : name_(std::move(name)) {}

  // The calls since the last time, each followed by a blank.
  static std::string takeTrace() { return std::exchange(trace_, {}); }

  std::function<void()> action;

 protected:
  void called(const char* event = "") {
    trace_ += name_ + event + " ";
    if (const auto run = action) run();  // A copy, as the action may delete the listener.
  }

 private:
  static inline std::string trace_;
  std::string name_;
};

struct ScriptedIdler final : Scripted, Idler {
  using Scripted::Scripted;
  virtual ~ScriptedIdler() = default;
  void onIdle(IdleNotifier*) override { called(); }
  bool allowNested() override { return nests; }

  bool nests = true;
};

struct ScriptedTimer : Scripted, TimerListener {
  using Scripted::Scripted;
  void timerExpired(int32_t) override { called(); }
  bool allowNested() override { return nests; }

  bool nests = true;
};

struct ScriptedSocket : Scripted, SocketListener {
  using Scripted::Scripted;
  bool hasSocket() override { return socket != -1; }
  int32_t getSocket() override { return socket; }
  bool wantsRead() override { return reads; }
  bool wantsWrite() override { return writes; }
  bool wantsExcept() override { return excepts; }
  bool hasPendingWork() override { return has_work; }
  bool isDead() override { return dead; }
  bool restoreBlocking() override { return restores; }
  void onReadable() override { called(".read"); }
  void onWritable() override { called(".write"); }
  void onExcept() override { called(".except"); }
  void onPendingWork() override { has_work = false, called(".work"); }
  void onDead() override { called(".dead"); }

  int32_t socket = -1;
  bool reads = true;
  bool writes = false;
  bool excepts = false;
  bool has_work = false;
  bool dead = false;
  bool restores = false;
};

struct ScriptedSignal : Scripted, SignalListener {
  ScriptedSignal(std::string name, uint64_t key) : Scripted(std::move(name)), key(key) {}
  uint64_t getSignalKey() override { return key; }
  uint64_t getOwnerKey() override { return key * 100; }
  void setSignalArgument(uint64_t value) override { argument = value; }
  bool isReady() override { return ready; }
  void onSignalled() override { called(); }

  uint64_t key = 0;
  uint64_t argument = 0;
  bool ready = true;
};

// A notifier of the test's own. Each step returns the calls that it made.
class NotifierTest : public testing::Test {
 protected:
  // Longer than any test may run: a step that is given this must end for another reason.
  static constexpr int32_t kForEver = 3'600'000;

  std::string idle(bool nested = false) { return notifier.notifyIdle(nested), Scripted::takeTrace(); }
  std::string timers(bool nested = false) { return notifier.notifyTimers(nested), Scripted::takeTrace(); }
  std::string wait(int32_t ms = kForEver) {
    return notifier.notifySocketActivity(ms, true, false), Scripted::takeTrace();
  }

  IdleNotifier notifier{false};
};
