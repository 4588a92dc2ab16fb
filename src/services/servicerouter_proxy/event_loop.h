// The main loop of a service that runs as a process of its own.
//
//   ServiceRouter_Proxy::globalSetup(...);
//   Svc_EventLoop loop;
//   loop.addExitCondition(&no_clients_left);
//   loop.run();
//   ServiceRouter_Proxy::globalShutdown(true);
//
// A loop owns nothing that is added to it. Remove an object from a loop before deleting it.
#pragma once

#include <cstdint>
#include <vector>

// Has a say in when a loop ends.
class ExitCondition {
 public:
  ExitCondition() = default;

  // A registered condition joins every loop that is constructed while it lives.
  explicit ExitCondition(bool registerGlobally);

  ExitCondition(const ExitCondition&) = delete;
  ExitCondition& operator=(const ExitCondition&) = delete;
  virtual ~ExitCondition();

  virtual bool canExit() = 0;

  // Ends the loop whatever the other conditions say.
  virtual bool mustExitNow() = 0;
};

// Work for every pass of a loop. It may add, remove and delete actions, itself included.
class LoopAction {
 public:
  LoopAction() = default;

  // A registered action is run by every loop while it lives.
  explicit LoopAction(bool registerGlobally);

  LoopAction(const LoopAction&) = delete;
  LoopAction& operator=(const LoopAction&) = delete;
  virtual ~LoopAction();

  virtual void run() = 0;

 private:
  bool registered = false;
};

// Says how long a pass may sleep.
class SleepTime {
 public:
  SleepTime() = default;

  // The one that was registered last serves every loop that has no source of its own.
  explicit SleepTime(bool registerGlobally);

  SleepTime(const SleepTime&) = delete;
  SleepTime& operator=(const SleepTime&) = delete;
  virtual ~SleepTime();

  // In milliseconds.
  virtual int32_t getSleepTime() = 0;

 private:
  bool registered = false;
};

// Told when a loop is destroyed.
class LoopExitHandler {
 public:
  virtual ~LoopExitHandler() = default;
  virtual void onLoopExit() = 0;
};

class Svc_EventLoop {
 public:
  Svc_EventLoop();
  Svc_EventLoop(const Svc_EventLoop&) = delete;
  Svc_EventLoop& operator=(const Svc_EventLoop&) = delete;

  // Calls the exit handlers, then the exit functions.
  virtual ~Svc_EventLoop();

  // Iterates until the connection of globalServiceRouterProxy has ended, or that proxy is gone. While shouldExit holds,
  // the router is asked to disconnect. A proxy that never connected keeps the loop running. Returns true.
  virtual bool run();

  // True when one condition must exit now, or when all conditions and predicates agree; so also without any.
  virtual bool shouldExit();

  // One pass: the loop's actions, its functions, the registered actions, then the global notifier's idlers, timers and
  // sockets. Returns true.
  virtual bool iterate();

  // From the loop's sleep time, else its function, else the registered sleep time, else 1000 ms.
  virtual int32_t getSleepTime();

  // These return true.
  bool addExitCondition(ExitCondition* condition);
  bool addExitPredicate(bool (*predicate)());
  bool addExitHandler(LoopExitHandler* handler);
  bool addExitFunction(void (*function)());
  bool addLoopAction(LoopAction* action);
  bool addLoopFunction(void (*function)());
  bool setSleepTime(SleepTime* source);
  bool setSleepTimeFunction(int32_t (*function)());

  // These remove the first such entry and return whether there was one.
  bool removeExitCondition(ExitCondition* condition);
  bool removeExitPredicate(bool (*predicate)());
  bool removeLoopAction(LoopAction* action);
  bool removeLoopFunction(void (*function)());

 private:
  std::vector<ExitCondition*> exitConditions;
  std::vector<bool (*)()> exitPredicates;
  std::vector<LoopExitHandler*> exitHandlers;
  std::vector<void (*)()> exitFunctions;
  std::vector<LoopAction*> loopActions;
  std::vector<void (*)()> loopFunctions;
  SleepTime* sleepTime = nullptr;
  int32_t (*sleepTimeFunction)() = nullptr;
};

// Whether a disconnect request of the tick `requested` is to be repeated at the tick `now`. The counter may wrap.
constexpr bool disconnect_is_overdue(int32_t requested, int32_t now) {
  constexpr uint32_t kPatienceMs = 30000;
  return static_cast<uint32_t>(now) - static_cast<uint32_t>(requested) > kPatienceMs;
}
