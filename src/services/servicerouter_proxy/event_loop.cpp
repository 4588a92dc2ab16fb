#include "services/servicerouter_proxy/event_loop.h"

#include <algorithm>
#include <optional>

#include "services/servicerouter_proxy/listener_list.h"
#include "services/servicerouter_proxy/servicerouter_proxy.h"
#include "shared/libcxxutil/ut_clock.h"
#include "shared/libcxxutil/ut_idle/idle_notifier.h"

namespace {

constexpr int32_t kDefaultSleepMs = 1000;

constinit std::vector<ExitCondition*>* exitConditionRegistry = nullptr;
constinit std::vector<LoopAction*>* loopActionRegistry = nullptr;
constinit SleepTime* currentSleepTime = nullptr;

template <typename T>
void enrol(std::vector<T*>*& registry, T* entry) {
  if (!registry) registry = new std::vector<T*>;
  registry->push_back(entry);
}

template <typename T>
bool append(std::vector<T>& list, T entry) {
  list.push_back(entry);
  return true;
}

void run_actions(const std::vector<LoopAction*>& actions) {
  visit_listed(actions, [](LoopAction* action) { action->run(); });
}

}  // namespace

ExitCondition::ExitCondition(bool registerGlobally) {
  if (registerGlobally) enrol(exitConditionRegistry, this);
}

ExitCondition::~ExitCondition() {
  if (exitConditionRegistry) std::erase(*exitConditionRegistry, this);
}

LoopAction::LoopAction(bool registerGlobally) : registered(registerGlobally) {
  if (registered) enrol(loopActionRegistry, this);
}

LoopAction::~LoopAction() {
  if (registered) std::erase(*loopActionRegistry, this);
}

SleepTime::SleepTime(bool registerGlobally) : registered(registerGlobally) {
  if (registered) currentSleepTime = this;
}

SleepTime::~SleepTime() {
  if (registered && currentSleepTime == this) currentSleepTime = nullptr;
}

Svc_EventLoop::Svc_EventLoop() {
  if (exitConditionRegistry) exitConditions = *exitConditionRegistry;
}

Svc_EventLoop::~Svc_EventLoop() {
  visit_listed(exitHandlers, [](LoopExitHandler* handler) { handler->onLoopExit(); });
  visit_listed(exitFunctions, [](void (*function)()) { function(); });
}

bool Svc_EventLoop::run() {
  std::optional<int32_t> requested;
  while (globalServiceRouterProxy && globalServiceRouterProxy->isAlive()) {
    iterate();
    if (!shouldExit()) {
      requested.reset();
    } else if (globalServiceRouterProxy && (!requested || disconnect_is_overdue(*requested, ut_tick_ms()))) {
      globalServiceRouterProxy->disconnect(nullptr);
      requested = ut_tick_ms();
    }
  }
  return true;
}

bool Svc_EventLoop::shouldExit() {
  bool must_exit = false;
  bool agreed = true;
  visit_listed(exitConditions, [&](ExitCondition* condition) {
    must_exit = must_exit || condition->mustExitNow();
    if (!must_exit && !condition->canExit()) agreed = false;
  });
  if (must_exit) return true;

  visit_listed(exitPredicates, [&](bool (*predicate)()) { agreed = agreed && predicate(); });
  return agreed;
}

bool Svc_EventLoop::iterate() {
  run_actions(loopActions);
  for (const auto function : std::vector(loopFunctions)) function();
  if (loopActionRegistry) run_actions(*loopActionRegistry);

  if (IdleNotifier* notifier = IdleNotifier::getGlobalNotifier()) {
    notifier->notifyIdle(false);
    notifier->notifyTimers(false);
    notifier->notifySocketActivity(getSleepTime(), true, true);
  }
  return true;
}

int32_t Svc_EventLoop::getSleepTime() {
  if (sleepTime) return sleepTime->getSleepTime();
  if (sleepTimeFunction) return sleepTimeFunction();
  return currentSleepTime ? currentSleepTime->getSleepTime() : kDefaultSleepMs;
}

bool Svc_EventLoop::addExitCondition(ExitCondition* condition) { return append(exitConditions, condition); }
bool Svc_EventLoop::addExitPredicate(bool (*predicate)()) { return append(exitPredicates, predicate); }
bool Svc_EventLoop::addExitHandler(LoopExitHandler* handler) { return append(exitHandlers, handler); }
bool Svc_EventLoop::addExitFunction(void (*function)()) { return append(exitFunctions, function); }
bool Svc_EventLoop::addLoopAction(LoopAction* action) { return append(loopActions, action); }
bool Svc_EventLoop::addLoopFunction(void (*function)()) { return append(loopFunctions, function); }

bool Svc_EventLoop::setSleepTime(SleepTime* source) {
  sleepTime = source;
  return true;
}

bool Svc_EventLoop::setSleepTimeFunction(int32_t (*function)()) {
  sleepTimeFunction = function;
  return true;
}

bool Svc_EventLoop::removeExitCondition(ExitCondition* condition) { return remove_first(exitConditions, condition); }
bool Svc_EventLoop::removeExitPredicate(bool (*predicate)()) { return remove_first(exitPredicates, predicate); }
bool Svc_EventLoop::removeLoopAction(LoopAction* action) { return remove_first(loopActions, action); }
bool Svc_EventLoop::removeLoopFunction(void (*function)()) { return remove_first(loopFunctions, function); }
