// The plugins that this process starts at the router's request.
#include <algorithm>

#include "services/servicerouter_proxy/servicerouter_proxy.h"

namespace {

// The program, and the router's host, port and cookie with their option names.
constexpr uint32_t kFewestArguments = 7;

}  // namespace

// Success is not answered here: the new plugin hands the cookie in when it connects.
void ServiceRouter_Proxy::StartPlugin(ServiceRouterStringList args, uint32_t cookie, const char* working_dir,
                                      ServiceRouterStringList envs) {
  const auto fail = [&](const char* reason) { StartPluginEvent(cookie, false, reason, false, nullptr, nullptr); };
  if (args.count < kFewestArguments || std::ranges::find(args, nullptr) != args.end()) {
    return fail("Invalid arguments specified when attempting to launch plugin.");
  }
  if (!startProcess(args, working_dir, envs)) fail("Unable to launch plugin.");
}
