#pragma once

#include <map>
#include <optional>

#include "shared/stp_transport/stp_specclass.h"

// A wait for an event with which the router answers. Other events are handled meanwhile.
//
//   ReplyWait wait(this, rh);
//   if (!wait.until([this] { return pluginId != kNoPlugin; })) report(wait.failure());
class ReplyWait {
 public:
  // Keeps the endpoint alive. A null handler means the endpoint's own.
  ReplyWait(STPSpecClass* router, RetryHandler* handler);
  ReplyWait(const ReplyWait&) = delete;
  ReplyWait& operator=(const ReplyWait&) = delete;
  ~ReplyWait();

  RetryHandler* handler() const { return handler_; }

  // Makes the death of a second transport end the wait too.
  void alsoWatch(STPTransport* transport) { watched_ = transport; }

  // Takes at least one step. False when a transport died, the endpoint went down or the handler refused first.
  template <typename Predicate>
  bool until(Predicate answered) {
    do {
      step();
      if (answered()) return true;
    } while (mayGoOn());
    return false;
  }

  // Waits for the entry under `key`, and takes it out.
  template <typename Key, typename Reply>
  std::optional<Reply> take(std::map<Key, Reply>& replies, const Key& key) {
    if (!until([&] { return replies.contains(key); })) return std::nullopt;
    return std::move(replies.extract(key).mapped());
  }

  enum class Failure { kRouterDead, kWatchedDead, kMarkedDown, kTimedOut };

  // Why a wait has failed: the first of these that applies.
  Failure failure() const;

 private:
  void step();
  bool mayGoOn();

  STPMessageDepthGuard depth_{true};
  STP_RetryCondition while_up_;
  STPSpecClass* router_ = nullptr;
  RetryHandler* handler_ = nullptr;
  STPTransport* watched_ = nullptr;
};
