#include "bench/canned_host.h"

#include <cstdlib>
#include <cstring>

#include "services/flash/protocol/flashdriver_server_impl.h"
#include "services/flash/service_table.h"
#include "sim/host/packet.h"
#include "sim/host/text.h"
#include "stm32_flash_service.h"

namespace {

// Byte offsets in a packet's header. The depth follows the conversation.
constexpr size_t kSerial = 16;
constexpr size_t kReplyTo = 20;
constexpr size_t kConversation = 36;

std::string from_host(sim::Packet packet) {
  packet.source = FlashDriver_server_Impl::kHostRN;
  packet.destination = FlashDriver_server_Impl::kServiceRN;
  packet.serial = 1;
  return sim::encode(packet);
}

std::string negotiation(const std::string& request_name) {
  sim::TextWriter row, body;
  row.record("",
             sim::TextWriter().number("id", 0).word("name", request_name).number("flags", sim::Packet::kReplyWanted));
  body.word("name", "client").text("vstamp", "1").number("flags", 0).list("tags", 0, {}).list("msgs", 1, row);
  return from_host(
      {.type = sim::Packet::kControl, .id = 1, .flags = sim::Packet::kOneWay, .depth = 1, .body = body.str()});
}

}  // namespace

CannedHost::CannedHost(const std::string& request_name, const std::string& reply_fields) {
  id_ = initializeService("stm32Flash_so", &start_, &length_, &capacity_, &block_, onWake, 0, &library_.start,
                          &library_.length, &library_.capacity, &library_.block, &wake_library_, &wake_argument_,
                          onWake, 0, "");
  std::string greeting = negotiation(request_name);
  publish(greeting);
  if (!negotiate(id_)) std::abort();

  reply_ = from_host({.type = sim::Packet::kReply, .id = -1, .body = reply_fields});
  currentFlashDriverServer = static_cast<FlashDriver_server_Impl*>(sharedObjectServiceTable->findService(id_));
}

CannedHost::~CannedHost() { shutdownService(id_); }

void CannedHost::publish(std::string& packet) {
  block_ = packet.data();
  length_ = capacity_ = static_cast<int>(packet.size());
}

void CannedHost::onWake(int) {
  CannedHost& host = *current_;
  const char* request = *host.library_.block + *host.library_.start;
  *host.library_.start = *host.library_.length = 0;
  if (host.reply_.empty()) return;

  std::memcpy(&host.reply_[kReplyTo], request + kSerial, 4);
  std::memcpy(&host.reply_[kConversation], request + kConversation, 8);
  host.publish(host.reply_);
  host.wake_library_(host.wake_argument_);
}
