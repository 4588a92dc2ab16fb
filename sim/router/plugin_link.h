#pragma once

#include <functional>
#include <string>

#include "sim/router/messages.h"

namespace sim {

// The router's end of its connection to one plugin.
class PluginLink : public STPSpecClass {
 public:
  static constexpr int kRouterRN = 1;
  static constexpr int kPluginRN = 2;

  // Returns the fields of the reply, for a request. Nothing means that the request is never answered.
  using Handler = std::function<std::optional<Values>(const Message&)>;

  // Queues the negotiation.
  PluginLink(const STPProtocol& tables, STPTransport* socket, Handler handler);

  // Queue an event: from its fields, or from a line such as "LocationEvent somewhere 80" (see parse_values).
  void tell(const char* event, const Values& values);
  void tellScripted(const std::string& line);

  // Queue a packet that the tables need not describe, from a line of its id and the 32-bit words of its body, such as
  // "14" or "12 0x1140 0x4 0x1624 0".
  void tellRaw(const std::string& line);

 private:
  int defaultLocalRN() override { return kRouterRN; }
  int defaultRemoteRN() override { return kPluginRN; }
  void handleBinaryMessage(STPMessage* packet, STPMessage* reply, int id) override;

  const STPProtocol& tables_;
  Handler handler_;
};

}  // namespace sim
