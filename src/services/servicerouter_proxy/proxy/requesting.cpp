// Asking the router for a service.
#include <algorithm>

#include "services/servicerouter_proxy/proxy/reply_wait.h"
#include "services/servicerouter_proxy/proxy/results.h"
#include "services/servicerouter_proxy/servicerouter_proxy.h"

struct ServiceRouter_Proxy::ServiceRequest {
  const char* name = nullptr;
  int32_t provider = kNoPlugin;
  const char* working_dir = nullptr;
  bool local_only = false;
  bool no_reuse = false;
  bool client_start = false;
  bool direct = false;
};

namespace {

constexpr int kNoPort = -1;

void preset(bool* was_found, bool* was_accepted, char** error_text) {
  store(was_found, false);
  store(was_accepted, false);
  store(error_text, nullptr);
}

const char* describe(ReplyWait::Failure failure) {
  switch (failure) {
    case ReplyWait::Failure::kRouterDead: return "Transport died while waiting for connection.";
    case ReplyWait::Failure::kWatchedDead: return "Connection transport died while waiting for connection.";
    case ReplyWait::Failure::kMarkedDown: return "Connection was marked down while waiting for connection.";
    case ReplyWait::Failure::kTimedOut: break;
  }
  return "Timed out while waiting for connection.";
}

}  // namespace

bool ServiceRouter_Proxy::requestServiceConnection(const char* serviceName, STPSpecClass* service, bool* wasFound,
                                                   bool* wasAccepted, RetryHandler* rh, const char* workingDir,
                                                   bool localOnly, bool noReuse, bool clientStart, bool directConnect,
                                                   char** errorText) {
  preset(wasFound, wasAccepted, errorText);
  if ((directConnect && !rh) || !ensureConnected(rh)) return false;

  const ServiceRequest wanted{.name = serviceName,
                              .working_dir = workingDir,
                              .local_only = localOnly,
                              .no_reuse = noReuse,
                              .client_start = clientStart,
                              .direct = directConnect};
  return requestService(wanted, service, wasFound, wasAccepted, rh, errorText);
}

bool ServiceRouter_Proxy::requestServiceFromPlugin(const char* serviceName, STPSpecClass* service,
                                                   int32_t providingPluginId, RetryHandler* rh, bool directConnect,
                                                   char** errorText) {
  store(errorText, nullptr);
  if (!ensureConnected(rh) || (directConnect && !rh)) return false;

  const ServiceRequest wanted{.name = serviceName, .provider = providingPluginId, .direct = directConnect};
  bool found = false;
  bool accepted = false;
  return requestService(wanted, service, &found, &accepted, rh, errorText) && found && accepted;
}

bool ServiceRouter_Proxy::requestService(const ServiceRequest& wanted, STPSpecClass* service, bool* wasFound,
                                         bool* wasAccepted, RetryHandler* rh, char** errorText) {
  if (!getTransport()) return false;
  const int32_t cookie = newCookie();

  int port = kNoPort;
  DirectConnection direct = wanted.direct ? listenForProvider(&port) : nullptr;
  if (wanted.direct && !direct) return false;

  RequestServiceConnection(wanted.name, wanted.provider, wanted.working_dir, wanted.local_only, cookie, wanted.no_reuse,
                           wanted.client_start, wanted.direct, port, false, nullptr, nullptr);
  return waitForConnectionReply(wanted.name, service, wasFound, wasAccepted, cookie, rh, direct.release(), errorText);
}

// The router chooses the address that the provider dials, so this cannot listen on the loopback interface alone.
DirectConnection ServiceRouter_Proxy::listenForProvider(int* port) {
  const auto path = make_ref<STPTransport>(kSTPBufferSize);
  STPStatus status;
  const int socket = STPTransport::getAnyPortListenSocket(port, &status, false);
  if (status.ok()) path->startListenOnFD(socket, &status);
  if (!status.ok()) return nullptr;
  return DirectConnection(new DirectConnect_STPSocketListener(path.get(), this, log.get()));
}

bool ServiceRouter_Proxy::waitForConnectionReply(const char* serviceName, STPSpecClass* service, bool* wasFound,
                                                 bool* wasAccepted, int32_t cookie, RetryHandler* rh,
                                                 DirectConnect_STPSocketListener* direct, char** errorText) {
  DirectConnection own_path(direct);
  preset(wasFound, wasAccepted, errorText);
  if ((own_path && !rh) || !getTransport()) return false;

  const auto is_ours = [&](const ConnectionReplyRecord& reply) {
    return reply.client_cookie == static_cast<uint32_t>(cookie) && reply.serviceName &&
           gen_strequal_exact(reply.serviceName.get(), serviceName);
  };
  ReplyWait wait(this, rh);
  if (own_path) wait.alsoWatch(own_path->getTransport());
  if (!wait.until([&] { return std::ranges::any_of(connectionReplies, is_ours); })) {
    store_copy(errorText, describe(wait.failure()));
    return false;
  }

  const auto stored = std::ranges::find_if(connectionReplies, is_ours);
  const ConnectionReplyRecord reply = std::move(*stored);
  connectionReplies.erase(stored);
  store(wasFound, reply.wasFound);
  store(wasAccepted, reply.wasAccepted);
  if (!reply.wasFound || !(reply.wasAccepted || reply.is_shared_object)) {
    store_copy(errorText, reply.error_msg.get());
    return false;
  }

  if (log) service->setLog(log.get());

  // A provider dials before it accepts. One that has not dialled by now has been told to go through the router.
  if (own_path && (reply.is_shared_object || own_path->getTransport()->isListening())) own_path.reset();
  return reply.is_shared_object ? connectToLibrary(reply, service)
                                : connectToProvider(reply, service, std::move(own_path), wait.handler());
}

bool ServiceRouter_Proxy::connectToLibrary(const ConnectionReplyRecord& reply, STPSpecClass* service) {
  auto library = std::make_unique<SharedObjectConnection>();
  if (!library->connect(reply.shared_object_name.get(), reply.serviceName.get(), service)) {
    return fail_with_error("Unable to setup connection to shared object service.\n");
  }
  addOutgoingConnection(service, true, kNoPlugin, false, library.release(), nullptr);
  return true;
}

bool ServiceRouter_Proxy::connectToProvider(const ConnectionReplyRecord& reply, STPSpecClass* service,
                                            DirectConnection direct, RetryHandler* rh) {
  rnInUse.insert(reply.localRN);
  service->attach(direct ? direct->getTransport() : getTransport(), reply.localRN, reply.serviceRN, reply.plugin_pid);

  const bool provided_by_this_plugin = rnInUse.contains(reply.serviceRN);
  STPStatus status;
  if (provided_by_this_plugin) {
    service->negotiateIdentity(rh);
  } else {
    service->negotiate(rh, &status);
  }
  if (status.ok()) addOutgoingConnection(service, false, reply.plugin_id, false, nullptr, direct.release());
  return status.ok();
}

void ServiceRouter_Proxy::ConnectionReplyEvent(const char* serviceName, uint32_t localRN, bool wasFound,
                                               bool is_shared_object, bool wasAccepted, uint32_t serviceRN,
                                               uint32_t plugin_id, uint32_t plugin_pid, const char* shared_object_name,
                                               uint32_t client_cookie, const char* error_msg) {
  connectionReplies.push_back({GenString(gen_strdup(serviceName)), localRN, wasFound, is_shared_object, wasAccepted,
                               serviceRN, plugin_id, plugin_pid, GenString(gen_strdup(shared_object_name)),
                               client_cookie, GenString(gen_strdup(error_msg))});
}

int32_t ServiceRouter_Proxy::getPluginIdForService(const char* serviceName, const char* workingDir, RetryHandler* rh,
                                                   bool startupIfNotRunning, bool* found) {
  const uint32_t cookie = ++globalRequestCounter;
  if (!ensureConnected(rh)) return 0;

  RequestPluginIdForService(cookie, serviceName, workingDir, startupIfNotRunning, false, rh, nullptr);
  const std::unique_ptr<PluginIdForServiceReply> reply(waitForPluginIdForService(cookie, rh));
  store(found, reply && reply->found);
  return reply ? reply->plugin_id : kNoPlugin;
}

PluginIdForServiceReply* ServiceRouter_Proxy::waitForPluginIdForService(int32_t cookie, RetryHandler* rh) {
  auto reply = ReplyWait(this, rh).take(pluginIdReplies, static_cast<uint32_t>(cookie));
  return reply ? reply->release() : nullptr;
}

void ServiceRouter_Proxy::PluginIdForServiceReplyEvent(uint32_t cookie, const char* service_name, uint32_t plugin_id,
                                                       bool found) {
  pluginIdReplies[cookie] = std::make_unique<PluginIdForServiceReply>(service_name, plugin_id, found);
}
