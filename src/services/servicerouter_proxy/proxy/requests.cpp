// Requests that concern other plugins, or the router as a whole.
#include <algorithm>
#include <cstdio>

#include "services/servicerouter_proxy/proxy/reply_wait.h"
#include "services/servicerouter_proxy/proxy/results.h"
#include "services/servicerouter_proxy/servicerouter_proxy.h"
#include "shared/indgensys/scheduling.h"
#include "shared/libcxxutil/ut_clock.h"
#include "shared/libcxxutil/ut_system/ut_argv.h"
#include "shared/libcxxutil/ut_system/ut_command_line.h"

GSWITCH_DEFINE(DelaySvcRouterEnvVarPassing, true);

namespace {

constexpr uint32_t kPollIntervalMs = 100;

// Fills the list through the global proxy. A failure counts as no plugins.
int32_t count_persistent_plugins(RetryHandler* rh, ConnectedPluginInfoList& plugins) {
  if (!globalServiceRouterProxy || !globalServiceRouterProxy->getConnectedPluginInfo(rh, &plugins)) return 0;
  return static_cast<int32_t>(std::ranges::count_if(plugins, &ConnectedPluginInfo::_persistent));
}

}  // namespace

int32_t ServiceRouter_Proxy::launchPlugin(char** argv, int argc, RetryHandler* rh, bool clientStart, char** errorText,
                                          const char* workingDir) {
  if (argc <= 0 || !argv || is_null_or_empty(argv[0]) || !ensureConnected(rh)) return kNoPlugin;

  const uint32_t cookie = ++globalRequestCounter;
  send_RequestPluginLaunch({static_cast<uint32_t>(argc), argv}, cookie, clientStart, workingDir, false, nullptr,
                           nullptr);
  return waitForPluginConnected(cookie, rh, errorText);
}

int32_t ServiceRouter_Proxy::launchPluginCommand(const char* commandLine, RetryHandler* rh, bool clientStart,
                                                 char** errorText) {
  int argc = 0;
  const OwnedArgv argv(ut_split_command_line(or_empty(commandLine), &argc, false, false));
  return launchPlugin(argv.get(), argc, rh, clientStart, errorText, nullptr);
}

int32_t ServiceRouter_Proxy::connectPlugin(const char* host, int port, RetryHandler* rh, char** errorText) {
  if (is_null_or_empty(host)) {
    store_copy(errorText, "Invalid host specified.");
    return kNoPlugin;
  }
  if (!ensureConnected(rh)) {
    store_copy(errorText, "Unable to connect to ServiceRouter.");
    return kNoPlugin;
  }

  const uint32_t cookie = ++globalRequestCounter;
  RequestPluginConnect(host, port, cookie, false, nullptr, nullptr);
  return waitForPluginConnected(cookie, rh, errorText);
}

int32_t ServiceRouter_Proxy::waitForPluginConnected(int32_t cookie, RetryHandler* rh, char** errorText) {
  const auto reply = ReplyWait(this, rh).take(pluginConnectedReplies, static_cast<uint32_t>(cookie));
  if (!reply) return kNoPlugin;
  store_copy(errorText, reply->errors.get());
  return reply->pluginID;
}

void ServiceRouter_Proxy::PluginConnectedEvent(uint32_t cookie, uint32_t pluginID, const char* errors) {
  pluginConnectedReplies[cookie] = {static_cast<int32_t>(pluginID), GenString(gen_strdup(errors))};
}

bool ServiceRouter_Proxy::requestPluginDebug(const char* plugin_name, bool do_debug) {
  DebugPlugin(plugin_name, do_debug, nullptr, nullptr, options.debugFormat, false, nullptr, nullptr);
  return true;
}

bool ServiceRouter_Proxy::dumpPluginLog(int32_t plugin_id, const char* reason, bool trace, const char* trace_filename,
                                        const char* history_dir, uint64_t history_buf_size) {
  send_DumpPluginLog(plugin_id, reason, trace, trace_filename, history_dir, history_buf_size, true, nullptr, nullptr);
  return true;
}

bool ServiceRouter_Proxy::requestRouterShutdown(const char* message) {
  if (!ensureConnected(nullptr)) return false;
  send_ShutdownNow(message, true, nullptr, nullptr);
  return true;
}

int32_t ServiceRouter_Proxy::numPersistentServices(RetryHandler* rh, int32_t* numTotal) {
  uint32_t num_persistent = 0;
  uint32_t num_total = 0;
  STPStatus status;
  NumPersistentServices(&num_persistent, &num_total, rh, &status);
  if (!status.ok()) return -1;
  store(numTotal, num_total);
  return static_cast<int32_t>(num_persistent);
}

bool ServiceRouter_Proxy::getConnectedPluginInfo(RetryHandler* rh, ConnectedPluginInfoList* list) {
  if (!list) return false;
  STPStatus status;
  send_GetConnectedPluginInfo(list, rh, &status);
  return status.ok();
}

bool ServiceRouter_Proxy::waitForSinglePersistentService(RetryHandler* rh, int32_t timeoutMs) {
  const int64_t start = ut_time_ms();
  while (static_cast<int32_t>(ut_time_ms() - start) < timeoutMs) {
    ConnectedPluginInfoList plugins;
    if (count_persistent_plugins(rh, plugins) <= 1) return true;
    gen_msleep(kPollIntervalMs);
  }
  return false;
}

bool ServiceRouter_Proxy::reportExtraPersistentServices(RetryHandler* rh) {
  const auto proxy = retain(globalServiceRouterProxy);
  ConnectedPluginInfoList plugins;
  const int32_t count = count_persistent_plugins(rh, plugins);
  if (count <= 1) return false;

  gen_fprintf(stderr, "ERROR: %d persistent services still alive, only 1 expected. Still connected:\n", count);
  for (const ConnectedPluginInfo& plugin : plugins) {
    if (!plugin._persistent || static_cast<int32_t>(plugin._pluginID) == proxy->pluginId) continue;
    gen_fprintf(stderr, "\t%s, PluginId: %d, persistent: %d\n",
                is_null_or_empty(plugin._exec) ? "Unnamed" : plugin._exec, plugin._pluginID, plugin._persistent);
  }
  return true;
}

void ServiceRouter_Proxy::setEnvironmentVariable(const char* name, const char* value) {
  if (GSwitch_IsOn(&DelaySvcRouterEnvVarPassing) && !connected) {
    queuedEnvVars[or_empty(name)].reset(gen_strdup(value));
  } else {
    send_SetEnvironmentVariable(name, value, false, nullptr, nullptr);
  }
}

char* ServiceRouter_Proxy::getEnvironmentVariable(const char* name) {
  char* value = nullptr;
  send_GetEnvironmentVariable(name, &value, nullptr, nullptr);
  return value;
}
