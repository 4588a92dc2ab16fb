// Finding a router, and opening the connection to it.
#include "services/servicerouter_proxy/proxy/reply_wait.h"
#include "services/servicerouter_proxy/proxy/results.h"
#include "services/servicerouter_proxy/scoped_flag.h"
#include "services/servicerouter_proxy/servicerouter_proxy.h"
#include "services/servicerouter_proxy/zone_file.h"

namespace {

// Routers found by port or through the zone file are sought on this machine only. Another host can
// be reached through connectToRouter.
constexpr const char* kThisMachine = "127.0.0.1";

// The router is number 1, although the protocol's defaults have it the other way round.
constexpr int kPluginRN = 2;
constexpr int kRouterRN = 1;

// Reports the failure itself, so callers just return false.
bool lock_zone(ZoneFileLock* lock, const char* zone) {
  return lockZoneFile(lock, zone) || fail_with_error("Unable to lock service router file.\n");
}

}  // namespace

// Tries the routes in a fixed order: back to the router that launched us, then a private router,
// then the zone file if no port is given, and otherwise the given port. Every route that gets a
// transport ends in initializeConnection. The connecting flag turns away a nested call made while
// the first is still at work.
bool ServiceRouter_Proxy::connectOrLaunch(RetryHandler* rh) {
  if (connecting) return false;
  // Declared before the flag and so destroyed after it: the flag lies inside this proxy, which
  // must still exist when the flag is put back.
  const auto keep_alive = retain(this);
  const ScopedFlag running(&connecting, true);

  if (options.newRouter || options.privateRouter) {
    if (options.launchedByRouter) {
      gen_warning("Incompatible options specified, defaulting to connecting to launching ServiceRouter.\n");
    }
    if (!mayLaunch) return false;
  }

  if (options.launchedByRouter) {
    if (!connectTcp(kThisMachine, options.routerPort, 0)) {
      return fail_with_error("Unable to connect to ServiceRouter who launched us.\n");
    }
    return initializeOrWarn(persistent, rh);
  }

  // Done before the zone route below, so that the route does not pick up the port of the router
  // being replaced.
  if (options.newRouter) removeZoneFile(getZoneName());
  if (options.privateRouter) {
    if (!launchRouter(rh, true)) return fail_with_warning("Unable to launch private service router.\n");
  } else if (options.routerPort == 0) {
    return connectThroughZoneFile(rh);
  } else if (!connectTcp(kThisMachine, options.routerPort, 0)) {
    return fail_with_warning("Unable to connect to service router on 127.0.0.1 port %d.\n", options.routerPort);
  }
  return initializeOrWarn(persistent, rh);
}

// The lock keeps others from replacing a router that this process is still greeting.
bool ServiceRouter_Proxy::connectThroughZoneFile(RetryHandler* rh) {
  ZoneFileLock lock;
  if (!lock_zone(&lock, getZoneName())) return false;

  const int32_t port = readZoneFilePort(getZoneName());
  // Port 0 stands for a zone without a known router, so no connection is tried.
  const bool reached = port != 0 && connectTcp(kThisMachine, port, 0);
  if (!reached) {
    if (!mayLaunch) return false;
    const bool launched = launchRouter(rh, false);
    // If the file named no port, the lock is given back before the greeting. If it named a port
    // that did not answer and a new router was launched, the lock is kept into the greeting, as it
    // is for a router that was reached.
    if (!launched || port == 0) unlockZoneFile(&lock);
    if (!launched) {
      return fail_with_warning(port == 0 ? "Unable to launch service router.\n"
                                         : "Unable to connect to a running or launch a new servicerouter.\n");
    }
  }

  if (initializeConnection(persistent, rh)) return true;
  // replaceZoneRouter takes the same lock again, so it must be free by now. Only a router that was
  // reached but failed the greeting is replaced; one launched just above is not, which keeps this
  // from going round in circles.
  unlockZoneFile(&lock);
  return reached && mayLaunch ? replaceZoneRouter(rh) : fail_with_warning("Unable to initialize service router.\n");
}

// Makes a single attempt: a failed greeting with the new router is reported, not retried.
bool ServiceRouter_Proxy::replaceZoneRouter(RetryHandler* rh) {
  gen_warning("Unable to connect to existing service router, attempting to start our own...\n");
  ZoneFileLock lock;
  if (!lock_zone(&lock, getZoneName())) return false;
  removeZoneFile(getZoneName());
  const bool launched = launchRouter(rh, false);
  unlockZoneFile(&lock);

  if (!launched) return fail_with_warning("Unable to launch new servicerouter.\n");
  return initializeConnection(persistent, rh) || fail_with_warning("Failed to initialize new service router.\n");
}

// Starts nothing and returns false, so a caller that gets here takes its failure branch.
bool ServiceRouter_Proxy::launchRouter(RetryHandler* /*rh*/, bool /*privateRouter*/) {
  return fail_with_error("A non-IDE application attempts to launch svc_router");
}

bool ServiceRouter_Proxy::startupMe(bool isPersistent, RetryHandler* rh) {
  if (connected) return fail_with_error("Instance of ServiceRouter_Proxy already started when startupMe called.\n");
  persistent = isPersistent;
  if (!launchRouter(rh, true)) return fail_with_warning("Unable to launch service router.\n");
  return initializeOrWarn(isPersistent, rh);
}

bool ServiceRouter_Proxy::connectToRouter(bool isPersistent, const char* host, int port, RetryHandler* rh) {
  if (!connectTcp(host, port, 0)) return fail_with_warning("Unable to connect to specified service router.\n");
  return initializeOrWarn(isPersistent, rh);
}

// Takes over the caller's reference to toRouter, which the caller must not release afterwards.
bool ServiceRouter_Proxy::attachRouterTransport(bool isPersistent, STPTransport* toRouter, RetryHandler* rh) {
  closeRouterTransport();
  useRouterTransport(Ref<STPTransport>::adopt(toRouter).get(), 0);
  return initializeConnection(isPersistent, rh) || fail_with_warning("Warning: Unable to initialize service router.\n");
}

bool ServiceRouter_Proxy::initializeOrWarn(bool isPersistent, RetryHandler* rh) {
  return initializeConnection(isPersistent, rh) || fail_with_warning("Unable to initialize service router.\n");
}

// The old transport is closed before the new one is tried, so a failed attempt does not leave the
// former connection in use. The new transport is attached only after it has connected.
bool ServiceRouter_Proxy::connectTcp(const char* host, int port, int marker) {
  closeRouterTransport();
  const auto toRouter = make_ref<STPTransport>(kSTPBufferSize);
  STPStatus status;
  toRouter->connect(host, port, &status);
  if (status.ok()) useRouterTransport(toRouter.get(), marker);
  return status.ok();
}

void ServiceRouter_Proxy::useRouterTransport(STPTransport* toRouter, int marker) {
  attach(toRouter, kPluginRN, kRouterRN, marker);
  routerListener = std::make_unique<STPSocketListener>(toRouter);
}

void ServiceRouter_Proxy::closeRouterTransport() {
  // The listener was built on this transport, so it goes before the transport is closed.
  routerListener.reset();
  if (getTransport()) getTransport()->close(nullptr);
}

STPTransport* ServiceRouter_Proxy::getRouterTransport() { return ensureConnected(nullptr) ? getTransport() : nullptr; }

bool ServiceRouter_Proxy::getRouterLocation(char** host, int* port, RetryHandler* rh) {
  if (!options.routerHost) {
    if (!ensureConnected(nullptr)) return false;
    send_RequestLocation(false, nullptr, nullptr);
    // The answer arrives through LocationEvent, which fills in routerHost and so ends the wait.
    if (!ReplyWait(this, rh).until([this] { return options.routerHost != nullptr; })) return false;
  }
  store(host, options.routerHost.get());
  store(port, options.routerPort);
  return true;
}

void ServiceRouter_Proxy::LocationEvent(const char* hostname, uint32_t port) {
  // The first location stays: once a host is known, from the options or an earlier answer, neither
  // host nor port is replaced.
  if (options.routerHost) return;
  options.routerHost.reset(gen_strdup(hostname));
  options.routerPort = port;
}
