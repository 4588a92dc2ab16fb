#include <cstdio>

#include "services/flash/router_hook.h"
#include "services/flash/service_factory.h"
#include "services/servicerouter_proxy/forwarding_log.h"
#include "services/servicerouter_proxy/hooks.h"
#include "services/servicerouter_proxy/listener_list.h"
#include "services/servicerouter_proxy/servicerouter_proxy.h"
#include "shared/genout/genout.h"
#include "shared/indgensys/current_directory.h"
#include "shared/libcxxutil/ut_system/ut_command.h"

constinit ServiceRouter_Proxy* globalServiceRouterProxy = nullptr;

void ensure_global_service_router_proxy() {
  if (!globalServiceRouterProxy) globalServiceRouterProxy = new ServiceRouter_Proxy;
}

ServiceRouter_Proxy::ServiceRouter_Proxy() : negotiator(std::make_unique<Negotiator>(this)) {
  addNameValueResolver(new NameValueResolver(kWorkingDirName, gen_getcwd(), true));
}

ServiceRouter_Proxy::~ServiceRouter_Proxy() {
  logText("Destroying ServiceRouter_Proxy.\n");
  negotiator.reset();
  endConnections([](const ServiceConnectionRecord&) { return true; });

  // Services that live on keep their logs.
  ForwardingSTPLog::detachFrom(this);
  closeLogFile();

  // First, so that the router does not keep the children waiting for this plugin.
  closeRouterTransport();
  waitForLaunchedProcesses();

  if (globalServiceRouterProxy == this) globalServiceRouterProxy = nullptr;
  if (!shutdownNotified && reportAbnormalProxyShutdown) {
    gen_fprintf(stderr, "%s: Abnormal servicerouter proxy shutdown.\n", gen_getprogname());
  }
}

bool ServiceRouter_Proxy::globalSetup(bool persistent, int* argc, char** argv, bool privateRouter, RetryHandler* rh,
                                      bool connectRequested, bool mayLaunch) {
  ensure_global_service_router_proxy();
  const auto proxy = retain(globalServiceRouterProxy);
  if (std::exchange(proxy->setupStarted, true)) return true;

  proxy->persistent = persistent;
  proxy->options.privateRouter = privateRouter;
  proxy->connectRequested = connectRequested;
  proxy->mayLaunch = mayLaunch;
  proxy->parseOptions(argc, argv);

  if (proxy->isLaunchedByRouter()) proxyStartHookLaunched();
  proxyStartHook();
  proxy->logText("Created global ServiceRouter_Proxy.\n");
  proxy->attachDebuggerAtStartup();

  const bool has_services = globalServiceFactoryList && globalServiceFactoryList->count() > 0;
  if (has_services || proxy->isLaunchedByRouter()) proxy->connectRequested = true;
  const bool succeeded = !proxy->connectRequested || proxy->connectOrLaunch(rh);
  proxy->setupDone = true;
  return succeeded;
}

void ServiceRouter_Proxy::globalShutdown(bool waitForChildren) {
  Ref<ServiceRouter_Proxy> proxy = retain(globalServiceRouterProxy);
  if (!proxy) return;
  proxy->disconnect(nullptr);
  proxy->setWaitForChildren(waitForChildren);

  // A direct listener holds a reference on the proxy that owns it.
  proxy->endConnections([](const ServiceConnectionRecord& record) { return record.getDirectListener() != nullptr; });

  // A listener may have shut the proxy down already.
  if (globalServiceRouterProxy != proxy.get()) return;
  proxy->release();

  // The destructor still needs the global pointer, for its report on a late router.
  proxy.reset();
  globalServiceRouterProxy = nullptr;
}

void ServiceRouter_Proxy::disconnect(RetryHandler* rh) {
  const auto keep_alive = retain(this);
  notifyShutdownListeners();
  if (isAlive()) RequestServiceRouterDisconnect(true, rh, nullptr);
}

bool ServiceRouter_Proxy::removeShutdownListener(SRProxyShutdownListener* observer) {
  return remove_first(shutdownListeners, observer);
}

void ServiceRouter_Proxy::notifyShutdownListeners() {
  visit_listed(shutdownListeners, [this](SRProxyShutdownListener* observer) { observer->proxyShutdown(this); });
  shutdownListeners.clear();
  shutdownNotified = true;
}

void ServiceRouter_Proxy::ShutdownNowEvent(const char* /*shutdown_message*/) { gen_exit_hook(0); }
