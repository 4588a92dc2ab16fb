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
#include <vector>

#include "services/servicerouter_proxy/protocol/plugin_endpoint.h"
#include "services/servicerouter_proxy/protocol/tables.h"
#include "services/servicerouter_proxy/protocol/tags.h"
#include "shared/owners/ref.h"
#include "shared/stp_transport/stp_log.h"
#include "shared/stp_transport/stp_message.h"
#include "shared/stp_transport/stp_retry_handler.h"
#include "shared/stp_transport/stp_transport.h"
#include "tests/fuzz/quiet_messages.h"

namespace {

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

// A field that a message's schema names at its top level, and whether it holds a list ("name:{count:... data:...}").
struct SchemaField {
  uint32_t tag = 0;
  bool list = false;
};

uint32_t tag_number(std::string_view name) {
  const auto found = std::ranges::find(kRouterTagNames, name);
  return static_cast<uint32_t>(found - std::begin(kRouterTagNames));
}

std::vector<SchemaField> top_level_fields(std::string_view schema) {
  std::vector<SchemaField> fields;
  int depth = 0;
  size_t name_start = 0;
  for (size_t i = 0; i < schema.size(); ++i) {
    const char c = schema[i];
    if (c == '{' || c == '[' || c == '(') ++depth;
    if (c == '}' || c == ']' || c == ')') --depth;
    if (depth == 0 && c == ' ') name_start = i + 1;
    if (depth == 0 && c == ':') {
      const bool list = i + 1 < schema.size() && schema[i + 1] == '{';
      fields.push_back({tag_number(schema.substr(name_start, i - name_start)), list});
    }
  }
  return fields;
}

// A body of binary fields, built from the input: a tag word (tag number and type code), then the value, whose length
// word is sometimes a lie. Structures nest, so that lists and records are decoded too, which the mutations of raw
// bytes seldom reach: the tag number stands in the upper bits of its word.
class FieldWriter {
 public:
  explicit FieldWriter(FuzzedDataProvider& data) : data_(data) {}

  std::string body() {
    fields(0);
    return std::move(bytes_);
  }

  // Mostly the fields that the message's schema names, in its order, each with any type; lists as lists.
  std::string body(std::string_view schema) {
    for (const SchemaField& named : top_level_fields(schema)) {
      if (data_.ConsumeIntegralInRange(0, 7) == 0) field(0);
      if (data_.ConsumeIntegralInRange(0, 7) == 0) continue;
      if (named.list && data_.ConsumeBool()) {
        list(named.tag);
      } else {
        field(0, named.tag);
      }
    }
    return std::move(bytes_);
  }

 private:
  static constexpr uint8_t kTypes[] = {STP_BT_STRING, STP_BT_INT8,   STP_BT_INT16, STP_BT_INT32,
                                       STP_BT_INT64,  STP_BT_STRUCT, STP_BT_ARRAY};
  static constexpr int kMaxDepth = 4;
  static constexpr size_t kMaxFields = 16;
  static constexpr size_t kMaxText = 64;

  void fields(int depth) {
    for (size_t n = 0; n < kMaxFields && data_.remaining_bytes() > 0 && data_.ConsumeBool(); ++n) field(depth);
  }

  void field(int depth) {
    // Lists hold two counts and their entries under `data`: give those names the odds that they need.
    static constexpr RouterTag kListTags[] = {"count", "data"};
    field(depth, data_.ConsumeBool() ? data_.PickValueInArray(kListTags).number()
                                     : data_.ConsumeIntegralInRange<uint32_t>(0, std::size(kRouterTagNames)));
  }

  // A list's two counts, which may disagree with each other and with its entries, and the entries.
  void list(uint32_t tag) {
    static constexpr RouterTag kCount = "count", kData = "data";
    word(tag << 8 | STP_BT_STRUCT);
    withLength([&] {
      const uint32_t entries = data_.ConsumeIntegralInRange<uint32_t>(0, 8);
      for (int i = 0; i < 2; ++i) {
        word(kCount.number() << 8 | STP_BT_INT32);
        word(data_.ConsumeBool() ? entries : number());
      }
      for (uint32_t i = 0; i < entries; ++i) field(1, kData.number());
    });
  }

  void field(int depth, uint32_t tag) {
    const uint8_t type = data_.ConsumeBool() ? data_.PickValueInArray(kTypes) : data_.ConsumeIntegral<uint8_t>();
    word(tag << 8 | type);
    switch (type) {
      case STP_BT_STRING: return withLength([&] { text(); });
      case STP_BT_STRUCT:
        return withLength([&] {
          if (depth < kMaxDepth) fields(depth + 1);
        });
      case STP_BT_ARRAY: return withLength([&] { numbers(); });
      case STP_BT_INT64: word(number()); [[fallthrough]];
      default: word(number());
    }
  }

  // Writes the contents after a length word that is true, unless the input says otherwise.
  template <typename Contents>
  void withLength(Contents contents) {
    const size_t mark = bytes_.size();
    word(0);
    contents();
    const uint32_t length =
        data_.ConsumeBool() ? static_cast<uint32_t>(bytes_.size() - mark - 4) : data_.ConsumeIntegral<uint32_t>();
    std::memcpy(bytes_.data() + mark, &length, sizeof length);
  }

  void text() {
    bytes_ += data_.ConsumeRandomLengthString(kMaxText);
    bytes_.resize((bytes_.size() + 4) / 4 * 4, '\0');
  }

  void numbers() {
    const uint32_t count = data_.ConsumeIntegralInRange<uint32_t>(0, 8);
    word(data_.ConsumeBool() ? count : data_.ConsumeIntegral<uint32_t>());
    for (uint32_t i = 0; i < count; ++i) word(data_.ConsumeIntegral<uint32_t>());
  }

  // Counts and route numbers are mostly small.
  uint32_t number() {
    return data_.ConsumeBool() ? data_.ConsumeIntegralInRange<uint32_t>(0, 16) : data_.ConsumeIntegral<uint32_t>();
  }

  void word(uint32_t value) { bytes_.append(reinterpret_cast<const char*>(&value), sizeof value); }

  FuzzedDataProvider& data_;
  std::string bytes_;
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

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  quiet_messages();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  Router().run(data);
  return 0;
}
