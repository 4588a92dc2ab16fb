// The message depth, the conversation stack, and the policy that says which packets may interrupt what is going on.
#include <algorithm>
#include <utility>

#include "shared/genout/genout.h"
#include "shared/stp_transport/stp_transport.h"

namespace {

// Every nested delivery takes room on the host's call stack, and a peer can ask for one with each packet. No real
// exchange comes near this depth.
constexpr int kDeepestDelivery = 256;

// The stack, the free list and the depth belong to the process, so a delivery on one transport
// also counts when another decides what may interrupt. leaveRegistry frees both lists with the
// last transport.
constinit STPConversation* _conversation_stack = nullptr;
constinit STPConversation* _conversation_free_list = nullptr;
constinit STPConversation _default_conversation;
constinit uint16_t _conversation_seq = 0;
constinit int _message_depth = 0;

// The list must not be empty, because its head is dereferenced to find the new one.
STPConversation* unlink_first(STPConversation*& list) { return std::exchange(list, list->next); }

void link_first(STPConversation*& list, STPConversation* entry) { entry->next = std::exchange(list, entry); }

// pushConversation stores the depth in 16 bits, so a header's depth is cut the same way before the
// two are compared; 65537 counts as 1 on both sides.
uint16_t short_depth(const STPMessageHeader& header) { return static_cast<uint16_t>(header.depth); }

}  // namespace

void STPTransport::setConversationNode(int nodeId) { _default_conversation.nodeId = static_cast<uint16_t>(nodeId); }

const STPConversation* STPTransport::currentConversation() {
  return _conversation_stack ? _conversation_stack : &_default_conversation;
}

const STPConversation* STPTransport::conversationForRequest() {
  // Only a request made outside every message starts a new conversation; a nested one inherits the
  // word on top of the stack. The number wraps from 65535 to 1, leaving out 0, which
  // popConversation sets when the stack runs empty.
  if (!_conversation_stack) {
    if (++_conversation_seq == 0) _conversation_seq = 1;
    _default_conversation.seq = _conversation_seq;
  }
  return currentConversation();
}

// The word holds the node in its upper half and the sequence in its lower: 0x00030007 is node 3,
// sequence 7.
void STPTransport::pushConversation(uint32_t conversation, int depth, uint32_t flags) {
  STPConversation* entry = _conversation_free_list ? unlink_first(_conversation_free_list) : new STPConversation;
  *entry = {.nodeId = static_cast<uint16_t>(conversation >> 16),
            .seq = static_cast<uint16_t>(conversation),
            .depth = static_cast<uint16_t>(depth),
            .flags = flags};
  link_first(_conversation_stack, entry);
}

void STPTransport::popConversation() {
  if (!_conversation_stack) return;
  // Entries are kept for the next push, so the usual enter and leave pair allocates nothing.
  link_first(_conversation_free_list, unlink_first(_conversation_stack));
  if (!_conversation_stack) _default_conversation.seq = 0;
}

void STPTransport::freeConversations() {
  while (_conversation_stack) delete unlink_first(_conversation_stack);
  while (_conversation_free_list) delete unlink_first(_conversation_free_list);
}

void STPTransport::incrementMessageDepth() {
  if (_message_depth < 0) gen_fatal(1, "Incrementing with negative message depth! %d", _message_depth);
  ++_message_depth;
}

void STPTransport::decrementMessageDepth() {
  if (--_message_depth < 0) gen_fatal(1, "Decrement with negative message depth! %d", _message_depth);
}

int STPTransport::getMessageDepth() { return _message_depth; }

// Depth and stack move together, so each call needs exactly one leaveMessage.
void STPTransport::enterMessage(const STPMessageHeader& header) {
  incrementMessageDepth();
  pushConversation(header.conversation, header.depth, header.flags);
}

void STPTransport::leaveMessage() {
  popConversation();
  decrementMessageDepth();
}

STPMessagePtr STPTransport::createMessage(int srcRN, int dstRN, int type, int id, uint32_t flags) {
  const STPConversation* conversation = conversationForRequest();
  // A request goes one level deeper than the conversation it is made in, while a reply stays level
  // with it: at depth 2 they carry 3 and 2. mayDeliverNow relies on this difference.
  return std::make_unique<STPMessage>(srcRN, dstRN, type, id, 0, flags, conversation->word(), conversation->depth + 1);
}

STPMessagePtr STPTransport::createReply(int srcRN, int dstRN, int replyTo, uint32_t flags) {
  const STPConversation* conversation = currentConversation();
  return std::make_unique<STPMessage>(srcRN, dstRN, STP_TYPE_REPLY, kSTPNoMessageId, replyTo, flags,
                                      conversation->word(), conversation->depth);
}

bool STPTransport::mayDeliverNow(const STPMessage* message) const {
  const STPMessageHeader& header = message->header;
  // This comes before the exemption for replies, so during a write loop even those are held back.
  if (_send_loops > 0 || _message_depth >= kDeepestDelivery) return false;
  if (_message_depth == 0 || header.replyTo != 0) return true;

  // A request does not overtake the reply that its sender sent before it.
  const bool behind_reply = std::ranges::any_of(_replies, [&header](const STPMessagePtr& reply) {
    return reply->header.srcRN == header.srcRN && short_depth(reply->header) == short_depth(header);
  });
  if (behind_reply) return false;

  // From here on the packet is a request that would interrupt a message in progress.
  if (header.flags & STP_FLAG_ANYTIME) return true;
  if (!(header.flags & STP_FLAG_NESTED_ONLY) && _strict_awaits == 0) return true;
  // What is left passes only if it belongs to the exchange on top of the stack and lies deeper.
  // With depth 2 on top, a request of depth 3 is delivered and one of depth 2 waits.
  return _conversation_stack && header.conversation == _conversation_stack->word() &&
         short_depth(header) > _conversation_stack->depth;
}
