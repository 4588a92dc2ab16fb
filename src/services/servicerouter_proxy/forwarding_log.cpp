#include "services/servicerouter_proxy/forwarding_log.h"

#include <utility>

#include "services/servicerouter_proxy/protocol/plugin_endpoint.h"
#include "shared/genout/genout.h"
#include "shared/indgensys/environment.h"

ForwardingSTPLog::ForwardingSTPLog(ServiceRouter_plugin_Impl* router)
    : older_(std::exchange(newest_, this)), router(router) {}

ForwardingSTPLog::~ForwardingSTPLog() {
  ForwardingSTPLog** link = &newest_;
  while (*link != this) link = &(*link)->older_;
  *link = older_;
}

bool ForwardingSTPLog::forwardsThrough(const STPLog* log, const ServiceRouter_plugin_Impl* endpoint) {
  for (const ForwardingSTPLog* each = newest_; each; each = each->older_) {
    if (each == log) return each->router == endpoint;
  }
  return false;
}

void ForwardingSTPLog::detachFrom(const ServiceRouter_plugin_Impl* endpoint) {
  for (ForwardingSTPLog* each = newest_; each; each = each->older_) {
    if (each->router == endpoint) each->router = nullptr;
  }
}

void ForwardingSTPLog::onStart(STPSpecClass* originator) {
  const GenString time(newTimestamp());
  printf("%s: %s(%d): %s(%d,%d): ", time.get(), gen_getprogname(), gen_getpid(), originator->getGroupName(),
         originator->getLocalRN(), originator->getRemoteRN());
}

void ForwardingSTPLog::write(const char* line) {
  if (router) router->send_LogMessageEvent(line, false, nullptr, nullptr);
}
