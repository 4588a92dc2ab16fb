// What a plugin and its router tell each other on a new connection.
#include "services/flash/service_factory.h"
#include "services/servicerouter_proxy/forwarding_log.h"
#include "services/servicerouter_proxy/proxy/borrowed_strings.h"
#include "services/servicerouter_proxy/proxy/reply_wait.h"
#include "services/servicerouter_proxy/proxy/results.h"
#include "services/servicerouter_proxy/servicerouter_proxy.h"
#include "shared/indgensys/current_directory.h"

// The steps build on each other: negotiation, the plugin id, the process, its services, the debug
// request and last the persistence. The first failure among the checked steps ends the greeting
// with false.
bool ServiceRouter_Proxy::initializeConnection(bool isPersistent, RetryHandler* rh) {
  const auto keep_alive = retain(this);
  if (log && !ForwardingSTPLog::forwardsThrough(log.get(), this)) setLog(log.get());

  STPStatus status;
  negotiate(rh, &status);
  if (!status.ok()) {
    return fail_with_warning("Negotiation with ServiceRouter failed during initialization: %s.\n", status.message);
  }
  // Must be set before setPersistent below, which sends nothing while this is false.
  connected = true;

  if (!waitForPluginId(rh) || !announceProcess(rh, status) || !announceServices(rh, status)) return false;
  announceDebugRequest();

  // The router takes a plugin to be persistent until it is told otherwise.
  return isPersistent || setPersistent(false, rh, &status);
}

bool ServiceRouter_Proxy::waitForPluginId(RetryHandler* rh) {
  const auto known = [this] { return pluginId != kNoPlugin; };
  // The id may already have come in during negotiation, in which case there is nothing to wait
  // for. PluginId is what makes the test true.
  return known() || ReplyWait(this, rh).until(known);
}

void ServiceRouter_Proxy::PluginId(uint32_t plugin_id) {
  pluginId = static_cast<int32_t>(plugin_id);
  STPTransport::setConversationNode(pluginId);
}

bool ServiceRouter_Proxy::announceProcess(RetryHandler* rh, STPStatus& status) {
  if (GSwitch_IsOn(&DelaySvcRouterEnvVarPassing)) {
    for (const auto& [name, value] : queuedEnvVars) {
      send_SetEnvironmentVariable(name.c_str(), value.get(), false, rh, nullptr);
    }
  }

  if (options.hasClientStartCookie) {
    StartPluginEvent(options.clientStartCookie, true, "", false, rh, &status);
    if (!status.ok()) return fail_with_error("Unable to give the ServiceRouter the client start cookie.\n");
  }

  // A start cookie means that a client asked for the launch, so the working directory is still
  // sent then. It is left out only for a launch without a cookie.
  const bool started_by_router_itself = options.launchedByRouter && !options.hasClientStartCookie;
  if (started_by_router_itself) return true;
  SetWorkingDir(gen_getcwd(), false, nullptr, &status);
  return status.ok() || fail_with_error("Unable to send our working directory to the ServiceRouter.\n");
}

bool ServiceRouter_Proxy::announceServices(RetryHandler* rh, STPStatus& status) {
  // Emptied while being read, so a later greeting does not announce these again. The global
  // factories are put in front and are announced at every greeting.
  std::vector<ServiceFactory*> factories = std::exchange(pendingFactories, {});
  if (globalServiceFactoryList) {
    factories.insert(factories.begin(), globalServiceFactoryList->begin(), globalServiceFactoryList->end());
  }
  if (factories.empty()) return true;

  BorrowedStrings names;
  for (ServiceFactory* factory : factories) {
    names.add(factory->getServiceName());
    // Queued before the list is sent and in the order of its names, so the queue is complete when
    // an answer comes.
    factoriesAwaitingRN.push_back(factory);
  }
  RegisterServiceList(names.list(), false, rh, &status);
  return status.ok() || fail_with_error("Failed to send list of available services.\n");
}

void ServiceRouter_Proxy::announceDebugRequest() {
  if (!options.debugPluginName && !options.debugger && !options.debuggerOpts && options.debugFormat.count == 0) return;
  DebugPlugin(options.debugPluginName.get(), !options.stopDebug, options.debugger.get(), options.debuggerOpts.get(),
              options.debugFormat, false, nullptr, nullptr);
}

bool ServiceRouter_Proxy::setPersistent(bool isPersistent, RetryHandler* rh, STPStatus* status) {
  persistent = isPersistent;
  // Without a connection the wish is only stored, and *status is left untouched.
  if (!connected) return true;

  STPStatus outcome;
  PersistentService(persistent, false, rh, &outcome);
  outcome.copyTo(status);
  return outcome.ok();
}
