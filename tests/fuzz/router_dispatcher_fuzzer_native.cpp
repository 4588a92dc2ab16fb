// The router client's dispatcher under a router that sends anything. Each input is a run of messages: mostly a
// message id and a body, which are framed here so that the decoding is reached, sometimes bytes as they come.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "services/servicerouter_proxy/protocol/plugin_endpoint.h"
#include "services/servicerouter_proxy/protocol/tables.h"
#include "services/servicerouter_proxy/protocol/tags.h"
#include "shared/owners/ref.h"
#include "shared/stp_transport/stp_log.h"
#include "shared/stp_transport/stp_retry_handler.h"
#include "shared/stp_transport/stp_transport.h"
#include "tests/fuzz/router_fields.h"

namespace {

using router_fuzzing::FieldWriter;

// The router names every field that the client knows, in the client's order, so that any field of any message can be
// decoded and a tag number means the same on both sides.
std::string negotiation() {
  std::string tags;
  for (const char* tag : kRouterTagNames) tags += std::string(tag) + " ";
  return "name:router vstamp:\"1\" flags:0x0 tags:(" + std::to_string(std::size(kRouterTagNames)) + " )[ " + tags +
         " ] msgs:(0x3 )[ { id:0x32 name:GetConnectedPluginInfo flags:0x1  } "
         "{ id:0x33 name:GetEnvironmentVariable flags:0x1  } { id:0x34 name:NumPersistentServices flags:0x1  }  ] ";
}

constexpr uint32_t kReceivedMessages = 14;
constexpr uint32_t kBinary = 15;
constexpr uint32_t kControl = 12;
constexpr uint32_t kReply = UINT32_MAX;
constexpr uint32_t kFirstRequestSerial = 2;
constexpr size_t kMaxBody = 4096;

// Reads every string and every entry that a handler is given, so that the sanitizers see a bad one.
size_t touch(const char* text) { return text ? std::strlen(text) : 0; }
size_t touch(const ServiceRouterStringList& list) {
  size_t total = 0;
  for (const char* entry : list) total += touch(entry);
  return total;
}
size_t touch(const ServiceRouterUIntList& list) {
  size_t total = 0;
  for (const uint32_t number : list) total += number;
  return total;
}

class Plugin final : public ServiceRouter_plugin_Impl {
 public:
  size_t seen = 0;

 private:
  void RequestLogDump(const char* reason, bool, const char* trace_filename, const char* history_dir,
                      uint64_t) override {
    seen += touch(reason) + touch(trace_filename) + touch(history_dir);
  }
  void LocationEvent(const char* hostname, uint32_t) override { seen += touch(hostname); }
  void PluginId(uint32_t) override {}
  void ConnectionRequestedEvent(uint32_t, uint32_t, uint32_t, uint32_t, ServiceRouterStringList pairs, bool, uint32_t,
                                const char* address) override {
    seen += touch(pairs) + touch(address);
  }
  void ConnectionDroppedEvent(uint32_t, uint32_t) override {}
  void ConnectionReplyEvent(const char* service, uint32_t, bool, bool, bool, uint32_t, uint32_t, uint32_t,
                            const char* library, uint32_t, const char* error) override {
    seen += touch(service) + touch(library) + touch(error);
  }
  void PluginIdForServiceReplyEvent(uint32_t, const char* service, uint32_t, bool) override { seen += touch(service); }
  void RNBlockReservedEvent(ServiceRouterUIntList numbers) override { seen += touch(numbers); }
  void PluginConnectedEvent(uint32_t, uint32_t, const char* errors) override { seen += touch(errors); }
  void ForwardedRequestValueOfNameOnPlugin(uint32_t, uint32_t, const char* name) override { seen += touch(name); }
  void ValueOfNameOnPluginEvent(uint32_t, const char* name, const char* value) override {
    seen += touch(name) + touch(value);
  }
  void StartPlugin(ServiceRouterStringList args, uint32_t, const char* directory,
                   ServiceRouterStringList envs) override {
    seen += touch(args) + touch(directory) + touch(envs);
  }
  void StartLogging(bool) override {}
  void ShutdownNowEvent(const char* message) override { seen += touch(message); }
};

// Keeps nothing, but formats every line.
class NullLog final : public STPLog {
  void write(const char*) override {}
};

class Router {
 public:
  Router() {
    transport_->attachPeerBuffers(true, &start_, &length_, &length_, &block_, nullptr, 0);
    plugin_->attach(transport_.get(), 2, 1, 0);
    plugin_->setLog(log_.get());
    deliver(frame(kControl, 1, 0, negotiation()));
  }

  void run(FuzzedDataProvider& data) {
    while (data.remaining_bytes() > 0) {
      switch (data.ConsumeIntegralInRange(0, 7)) {
        case 0: deliver(data.ConsumeRandomLengthString(kMaxBody)); break;
        case 1: ask(data); break;
        case 2:
          deliver(frame(kBinary, data.ConsumeIntegralInRange<uint32_t>(0, kReceivedMessages), 0,
                        data.ConsumeRandomLengthString(kMaxBody)));
          break;
        case 3:
          deliver(
              frame(kBinary, data.ConsumeIntegralInRange<uint32_t>(0, kReceivedMessages), 0, FieldWriter(data).body()));
          break;
        default: {
          const uint32_t id = data.ConsumeIntegralInRange<uint32_t>(0, kReceivedMessages - 1);
          deliver(frame(kBinary, id, 0, FieldWriter(data).body(router_protocol::kReceiveTable[id].fmt)));
        }
      }
    }
  }

 private:
  // Answers one of the plugin's three requests in advance, then lets it ask.
  void ask(FuzzedDataProvider& data) {
    static constexpr const char* kRequests[] = {"GetConnectedPluginInfo", "GetEnvironmentVariable",
                                                "NumPersistentServices"};
    const size_t request = data.ConsumeIntegralInRange<size_t>(0, std::size(kRequests) - 1);
    deliver(frame(kReply, kReply, serial_, FieldWriter(data).body(reply_schema(kRequests[request]))));
    ++serial_;
    TimeoutSTPRetryHandler briefly(transport_.get(), 1);
    switch (request) {
      case 0: {
        ConnectedPluginInfoList plugins;
        plugin_->send_GetConnectedPluginInfo(&plugins, &briefly, nullptr);
        for (const ConnectedPluginInfo& info : plugins) plugin_->seen += touch(info._exec);
        return;
      }
      case 1: {
        char* value = nullptr;
        plugin_->send_GetEnvironmentVariable("V", &value, &briefly, nullptr);
        plugin_->seen += touch(value);
        gen_free_hook(value);
        return;
      }
      default: {
        uint32_t persistent = 0, total = 0;
        plugin_->send_NumPersistentServices(&persistent, &total, &briefly, nullptr);
      }
    }
    takeSent();
  }

  // What follows the "|" of a request's schema.
  static std::string_view reply_schema(std::string_view request) {
    const auto row = std::ranges::find(router_protocol::kSendTable, request, &STPMessageSpec::name);
    const std::string_view schema = row->fmt;
    return schema.substr(schema.find('|') + 1);
  }

  // The eleven header words, the body and the zero word that ends it.
  static std::string frame(uint32_t type, uint32_t id, uint32_t reply_to, const std::string& body) {
    const size_t padded = (body.size() + 3) / 4 * 4;
    const uint32_t header[] = {44, static_cast<uint32_t>(padded + 4), 1, 2, 9, reply_to, type, id, 2, 0, 1};
    std::string bytes(reinterpret_cast<const char*>(header), sizeof header);
    bytes += body;
    bytes.resize(bytes.size() + padded - body.size() + 4, '\0');
    return bytes;
  }

  void deliver(std::string bytes) {
    pending_ = std::move(bytes);
    block_ = pending_.data();
    start_ = 0;
    length_ = static_cast<int>(pending_.size());
    transport_->handleRead(nullptr);
    takeSent();
  }

  void takeSent() {
    int *start = nullptr, *length = nullptr, *capacity = nullptr;
    char** block = nullptr;
    transport_->getOutputBuffer(&start, &length, &capacity, &block);
    if (length) *length = 0;
  }

  Ref<STPTransport> transport_ = make_ref<STPTransport>();
  Ref<Plugin> plugin_ = make_ref<Plugin>();
  Ref<NullLog> log_ = make_ref<NullLog>();
  std::string pending_;
  uint32_t serial_ = kFirstRequestSerial;
  int start_ = 0;
  int length_ = 0;
  char* block_ = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  Router().run(data);
  return 0;
}
