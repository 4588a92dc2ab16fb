// Handing framed packets to listeners and queues.
#include <algorithm>
#include <iterator>
#include <vector>

#include "shared/genout/genout.h"
#include "shared/stp_transport/stp_transport.h"

namespace {

// Shared by all transports, and raised before use, so the first pass is 1 and a packet marked with
// 0 is due in it.
constinit uint64_t last_pass = 0;

STPListenerKey key_of(const STPMessage& message) {
  return {message.header.srcRN, message.header.dstRN, message.header.type};
}

// Takes the oldest match and leaves the order of the others alone; null if nothing matches.
template <typename Predicate>
STPMessagePtr take_first(std::list<STPMessagePtr>& queue, Predicate matches) {
  const auto entry = std::ranges::find_if(queue, [&](const STPMessagePtr& message) { return matches(*message); });
  if (entry == queue.end()) return nullptr;
  STPMessagePtr message = std::move(*entry);
  queue.erase(entry);
  return message;
}

// Compares addresses only and does not touch the listener, which may already be destroyed.
bool is_registered(const ResponseListenerMap& listeners, const STPListenerKey& key, const ResponseListener* listener) {
  const auto [first, last] = listeners.equal_range(key);
  return std::any_of(first, last, [listener](const auto& entry) { return entry.second == listener; });
}

}  // namespace

void STPTransport::addResponseListener(int srcRN, int dstRN, ResponseListener* listener, int type) {
  if (listener) _listeners.emplace(STPListenerKey{srcRN, dstRN, type}, listener);
}

void STPTransport::removeResponseListener(ResponseListener* listener) {
  // A listener may be registered under several keys, and all of those entries go.
  std::erase_if(_listeners, [listener](const auto& entry) { return entry.second == listener; });
}

void STPTransport::discardDelayedPackets(int srcRN, int dstRN) {
  _delayed.remove_if(
      [&](const HeldBack& held) { return held.message->header.srcRN == srcRN && held.message->header.dstRN == dstRN; });
}

void STPTransport::offerHeldBackPackets() {
  const uint64_t pass = ++last_pass;
  // A listener may refuse what the policy admits. Offering that packet again in the same pass would never end.
  const auto is_due = [&](const HeldBack& held) {
    // A packet refused in pass 7 is skipped for the rest of that pass and is due again in pass 8.
    return held.refused_in_pass < pass && mayDeliverNow(held.message.get());
  };

  // A delivery can change both the queue and what is due, so each search starts at the front.
  for (;;) {
    const auto held = std::ranges::find_if(_delayed, is_due);
    if (held == _delayed.end()) return;
    // The packet leaves the queue before it is routed, because route may append it again and a
    // listener may change the queue.
    STPMessagePtr message = std::move(held->message);
    _delayed.erase(held);
    route(std::move(message), pass);
  }
}

void STPTransport::route(STPMessagePtr message, uint64_t pass) {
  switch (message->header.type) {
    case STP_TYPE_IGNORED: return;
    case STP_TYPE_SYNC: recordSyncMark(message.get()); return;
    case STP_TYPE_CHANNEL: gen_warning("Channels are not supported."); return;
    default: break;
  }

  const STPListenerKey key = key_of(*message);
  const int reply_to = message->header.replyTo;
  // A reply that somebody waits for must reach _replies even if a listener sees it too, and the
  // listener is then told that it is not the sole receiver.
  const bool awaited = std::ranges::find(_awaited_serials, reply_to) != _awaited_serials.end();
  const auto [first, last] = _listeners.equal_range(key);
  const auto count = static_cast<int>(std::distance(first, last));

  // Only a single listener can refuse. Its packet is held back with the number of this pass, which
  // keeps offerHeldBackPackets from offering it again at once.
  if (count == 1 && !first->second->deliver(message.get(), !awaited)) {
    _delayed.push_back({std::move(message), pass});
    return;
  }
  if (count > 1) deliverToListeners(count, &_listeners, key, message.get(), false);
  // The message is given away last, since the listeners above work on it through a plain pointer.
  // A reply is later collected by takeReply, any other packet by routeQueuedPacket.
  if (count == 0 || awaited) (reply_to != 0 ? _replies : _incoming).push_back(std::move(message));
}

void STPTransport::deliverToListeners(int count, ResponseListenerMap* listeners, const STPListenerKey& key,
                                      STPMessage* message, bool sole) {
  // One delivery may remove, and destroy, any of the listeners.
  std::vector<ResponseListener*> snapshot;
  for (auto [entry, last] = listeners->equal_range(key); entry != last && std::ssize(snapshot) < count; ++entry) {
    snapshot.push_back(entry->second);
  }
  for (ResponseListener* listener : snapshot) {
    // Each listener is looked up again just before its turn, as an earlier one may have removed
    // it.
    if (is_registered(*listeners, key, listener)) listener->deliver(message, sole);
  }
}

bool STPTransport::routeQueuedPacket(int srcRN, int dstRN, int type) {
  const STPListenerKey key{srcRN, dstRN, type};
  // One call routes at most the oldest queued packet with exactly this key. It is taken out first,
  // so routing may queue it anew.
  STPMessagePtr message = take_first(_incoming, [&key](const STPMessage& queued) { return key_of(queued) == key; });
  if (!message) return false;
  routePacket(std::move(message));
  return true;
}

STPMessagePtr STPTransport::takeReply(int serial) {
  return take_first(_replies, [serial](const STPMessage& reply) { return reply.header.replyTo == serial; });
}

void STPTransport::discardReplies() {
  _replies.clear();
  // waitForReply may still be running when a close gets here; its own erase then simply finds
  // nothing.
  _awaited_serials.clear();
}
