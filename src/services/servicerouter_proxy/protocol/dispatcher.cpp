#include <tuple>

#include "services/servicerouter_proxy/protocol/codec.h"
#include "services/servicerouter_proxy/protocol/plugin_endpoint.h"
#include "services/servicerouter_proxy/protocol/tables.h"

using router_protocol::received;

namespace {

using Endpoint = ServiceRouter_plugin_Impl;

// Owns what is decoded for one parameter of a handler.
template <typename Parameter>
struct Argument {
  ~Argument() {
    if constexpr (router_protocol::Record<Parameter>) value.release();
  }
  Parameter value{};
};

template <>
struct Argument<const char*> {
  ~Argument() { gen_free_hook(value); }
  char* value = nullptr;
};

// A received message, waiting to be told its handler and the names of that handler's parameters.
struct Delivery {
  template <typename... Parameters>
  void to(void (Endpoint::*handler)(Parameters...), const RouterTag (&tags)[sizeof...(Parameters)]) const {
    const auto serve = [&](Argument<Parameters>&... arguments) {
      const RouterTag* tag = tags;
      endpoint->serve(row, message, nullptr, {router_protocol::field(*tag++, arguments.value)...},
                      [&] { (endpoint->*handler)(arguments.value...); });
    };
    std::tuple<Argument<Parameters>...> storage;
    std::apply(serve, storage);
  }

  Endpoint* endpoint = nullptr;
  STPMessage* message = nullptr;
  int row = 0;
};

}  // namespace

ServiceRouter_plugin_Impl::ServiceRouter_plugin_Impl() : STPSpecClass(router_protocol::kPluginSide) {}

void ServiceRouter_plugin_Impl::handleBinaryMessage(STPMessage* message, STPMessage* /*reply*/, int id) {
  const Delivery deliver{this, message, id};
  switch (id) {
    case received("ConnectionDroppedEvent"):
      return deliver.to(&Endpoint::ConnectionDroppedEvent, {"serviceRN", "remoteRN"});
    case received("ConnectionReplyEvent"):
      return deliver.to(&Endpoint::ConnectionReplyEvent,
                        {"serviceName", "localRN", "wasFound", "is_shared_object", "wasAccepted", "serviceRN",
                         "plugin_id", "plugin_pid", "shared_object_name", "client_cookie", "error_msg"});
    case received("ConnectionRequestedEvent"):
      return deliver.to(&Endpoint::ConnectionRequestedEvent,
                        {"requesting_plugin_id", "requesting_plugin_pid", "serviceRN", "remoteRN", "name_value_pairs",
                         "direct_connect", "direct_connect_port", "direct_connect_addr"});
    case received("ForwardedRequestValueOfNameOnPlugin"):
      return deliver.to(&Endpoint::ForwardedRequestValueOfNameOnPlugin,
                        {"requesting_plugin_id", "my_plugin_id", "name"});
    case received("LocationEvent"): return deliver.to(&Endpoint::LocationEvent, {"hostname", "port"});
    case received("PluginConnectedEvent"):
      return deliver.to(&Endpoint::PluginConnectedEvent, {"cookie", "pluginID", "errors"});
    case received("PluginId"): return deliver.to(&Endpoint::PluginId, {"plugin_id"});
    case received("PluginIdForServiceReplyEvent"):
      return deliver.to(&Endpoint::PluginIdForServiceReplyEvent, {"cookie", "service_name", "plugin_id", "found"});
    case received("RNBlockReservedEvent"): return deliver.to(&Endpoint::RNBlockReservedEvent, {"rn_list"});
    case received("RequestLogDump"):
      return deliver.to(&Endpoint::RequestLogDump,
                        {"reason", "trace", "trace_filename", "history_dir", "history_buf_size"});
    case received("ShutdownNowEvent"): return deliver.to(&Endpoint::ShutdownNowEvent, {"shutdown_message"});
    case received("StartLogging"): return deliver.to(&Endpoint::StartLogging, {"log_full_message"});
    case received("StartPlugin"): return deliver.to(&Endpoint::StartPlugin, {"args", "cookie", "working_dir", "envs"});
    case received("ValueOfNameOnPluginEvent"):
      return deliver.to(&Endpoint::ValueOfNameOnPluginEvent, {"plugin_id", "name", "value"});
    default:
      if (STPLog* log = getRecvLog())
        log->logLine(this, "RECV: ServiceRouter_plugin_Impl: Received unknown message ID: %d\n", id);
  }
}
