/*
 * Forms the router's end of a connection to one plugin. The constructor attaches the socket and
 * starts the negotiation of message and tag numbers. After that, incoming messages are decoded and
 * passed to the handler, whose values become the reply if one is wanted. Events go out through
 * tell(), from values or from a script line, while tellRaw() builds a packet without the tables.
 */
#include "sim/router/plugin_link.h"

#include <string>
#include <vector>

#include "shared/genout/genout.h"

namespace sim {

PluginLink::PluginLink(const STPProtocol& tables, STPTransport* socket, Handler handler)
    : STPSpecClass(tables), tables_(tables), handler_(std::move(handler)) {
  // The negotiation is sent over this socket, so attaching comes first.
  attach(socket, kRouterRN, kPluginRN, 0);
  sendNegotiate(false, nullptr, nullptr);
}

void PluginLink::tell(const char* event, const Values& values) {
  const STPMessageSpec* row = findSendEntry(event);
  // A negative id means that the event is in the router's table but has no number agreed with the
  // plugin.
  if (!row || row->id < 0) return gen_fatal(1, "the plugin does not know %s", event);
  const STPMessagePtr packet =
      STPTransport::createBinaryMessage(kRouterRN, kPluginRN, STP_TYPE_BINARY, row->id, STP_FLAG_ONE_WAY);
  encode_values(*row, values, *packet);
  getTransport()->enqueueMessage(packet.get());
}

void PluginLink::tellScripted(const std::string& line) {
  const std::vector<std::string> words = split(line, ' ');
  const STPMessageSpec* row = findSendEntry(words[0].c_str());
  if (!row) return gen_fatal(1, "there is no event %s", words[0].c_str());
  tell(row->name, parse_values(*row, {words.begin() + 1, words.end()}));
}

// The first word is the message number and each further one a 32-bit value, so "7 1 0x10" sends
// message 7 with 1 and 16. No schema is consulted, so packets that fit none can be sent. A word
// that is not a number throws.
void PluginLink::tellRaw(const std::string& line) {
  const std::vector<std::string> words = split(line, ' ');
  const auto number = [](const std::string& word) { return static_cast<uint32_t>(std::stoul(word, nullptr, 0)); };
  const STPMessagePtr packet =
      STPTransport::createBinaryMessage(kRouterRN, kPluginRN, STP_TYPE_BINARY, number(words[0]), STP_FLAG_ONE_WAY);
  for (auto word = words.begin() + 1; word != words.end(); ++word) packet->putU32(number(*word));
  getTransport()->enqueueMessage(packet.get());
}

void PluginLink::handleBinaryMessage(STPMessage* packet, STPMessage* reply, int id) {
  GEN_ASSERT(id >= 0 && id < getRecvMessageCount(), "a plugin sent the unknown message %d", id);
  // The id works as an index because router_side() numbers the rows by position.
  const STPMessageSpec& row = tables_.recvTable[id];
  const bool is_request = (row.flags & STP_FLAG_REPLY_WANTED) != 0;
  // A reply object must be present exactly when the row asks for one, so the code below can go by
  // the pointer alone.
  GEN_ASSERT(is_request == (reply != nullptr), "a plugin sent %s with the wrong flags", row.name);

  const std::optional<Values> answer = handler_(decode_message(row, *packet, getTagMap()));
  // For a one-way message the handler's answer is dropped.
  if (!reply) return;
  if (answer) {
    encode_values(row, *answer, *reply);
  } else {
    // The endpoint sends every reply, unless it is mute.
    markSendDown();
  }
}

}  // namespace sim
