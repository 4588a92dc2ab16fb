// The report on a router that does not end in time.
#include <cstdio>

#include "services/servicerouter_proxy/servicerouter_proxy.h"
#include "shared/genout/genout.h"
#include "shared/libcxxutil/ut_system/platform.h"

namespace {

// The exit code of a process that has not ended.
constexpr int32_t kStillActive = 259;

// Tries the named host first and then this machine, since a router running here may be reachable
// although its host name is not.
bool connect(ServiceRouter_Proxy& visitor, const char* host, int port) {
  if (visitor.connectToRouter(true, host, port, nullptr)) return true;
  gen_fprintf(stderr, "Unable to connect to sr_host %s, trying again with 127.0.0.1.\n", host);
  if (visitor.connectToRouter(true, "127.0.0.1", port, nullptr)) return true;
  gen_fprintf(stderr, "Unable to connect to svc_router which is apparently still alive.\n");
  return false;
}

// The visitor is a connected plugin as well, so it can turn up in its own list. The last line
// prints its id to let the reader tell it from the plugins that hold the router up.
void list_plugins(ServiceRouter_Proxy& visitor) {
  ConnectedPluginInfoList plugins;
  if (!visitor.getConnectedPluginInfo(nullptr, &plugins)) {
    gen_fprintf(stderr, "Unable to get connected plugin info from svc_router.\n");
    return;
  }
  if (plugins.count == 0) {
    gen_fprintf(stderr, "Timed out waiting for svc_router to disconnect, but found no plugins still connected.\n");
    return;
  }

  gen_fprintf(stderr, "Plugins still connected to svc_router:\n");
  for (const ConnectedPluginInfo& plugin : plugins) {
    gen_fprintf(stderr, "\tPlugin: %s (PID=%d), Persistent: %d, Plugin ID: %d\n", plugin._exec, plugin._pid,
                plugin._persistent, plugin._pluginID);
  }
  gen_fprintf(stderr, "I am plugin ID: %d\n", visitor.getPluginId());
}

}  // namespace

void routerShutdownTimeoutCallback(int32_t handle, const char* name) {
  // The callback is told of other processes too; only one whose name contains the router's program
  // name matters.
  if (!globalServiceRouterProxy || !gen_strstr(name, kRouterProgram)) return;
  // Any other exit code means that the process behind this handle has ended, so there is no router
  // to ask.
  if (process_exit_code(handle) != kStillActive) {
    gen_fprintf(stderr, "svc_router apparently still exists, but we cannot find its PID.\n");
    return;
  }

  char* host = nullptr;
  int port = 0;
  if (!globalServiceRouterProxy->getRouterLocation(&host, &port, nullptr)) return;

  // The global proxy has left the router by now.
  const auto visitor = make_ref<ServiceRouter_Proxy>();
  // The connection may be lost again during the greeting, so it is checked once more before the
  // query.
  if (connect(*visitor, host, port) && visitor->isAlive()) list_plugins(*visitor);
}
