/*
 * Ties the proxy to the command line of its process: parsing fills the options that the later
 * debugger attachment reads, and two queries tell which arguments are meant for the router.
 */
#include "services/servicerouter_proxy/servicerouter_proxy.h"
#include "shared/libcxxutil/ut_system/ut_debugger.h"

void ServiceRouter_Proxy::parseOptions(int* argc, char** argv) {
  if (!argc || !argv) return;
  options.parse(argc, argv);
  // The name is moved into a local that lasts until the log has been opened.
  if (const GenString target = std::move(options.clientLog)) openClientLog(target.get());
  checkOptions();
}

void ServiceRouter_Proxy::attachDebuggerAtStartup() const {
  // All three options are needed; if one is missing, nothing is attached.
  if (!options.debugStartup || !options.debugDebugger || !options.debugDebuggerOpts) return;
  ut_attach_debugger_to_self(options.debugDebugger.get(), options.debugDebuggerOpts.get());
}

bool ServiceRouter_Proxy::hasRouterConnectOption(int argc, char** argv) {
  for (int index = 0; index < argc; ++index) {
    if (is_router_connect_option(argc, argv, index)) return true;
  }
  return false;
}

bool ServiceRouter_Proxy::isRouterOption(int argc, char** argv, int index, int* count) {
  const int length = router_option_length(argc, argv, index);
  // *count is written only for a router option, so a caller must look at the result before using
  // it.
  if (length > 0 && count) *count = length;
  return length > 0;
}
