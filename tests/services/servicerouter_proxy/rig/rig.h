#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/servicerouter_proxy/servicerouter_proxy.h"
#include "shared/libcxxutil/ut_idle/idle_notifier.h"
#include "shared/libcxxutil/ut_idle/idle_retry_handler.h"
#include "tests/services/servicerouter_proxy/echo_plugin/echo_service.h"
#include "tests/services/servicerouter_proxy/line_log.h"
#include "tests/services/servicerouter_proxy/rig/process.h"
#include "tests/services/servicerouter_proxy/temporary_directory.h"
#include "tests/support/captured_messages.h"
#include "tests/support/library_string.h"

using Lines = std::vector<std::string>;

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A router in a process of its own, and this process as it is before any factory exists. Several proxies may live here
// at once, as so many plugins; a wait with `patiently` serves them all.
class Rig {
 public:
  // The options are those of sim/router.
  explicit Rig(Lines router_options = {});
  ~Rig();

  // Sets the global proxy up, and leaves the remaining arguments in `left_over`.
  bool setUp(const std::string& options, bool may_launch = false, bool persistent = true);
  std::string connectOption() const { return "-connect_servicerouter " + std::to_string(port); }

  // A further plugin in this process, whose greeting is already taken from the transcript.
  Ref<ServiceRouter_Proxy> join();

  // An echo_plugin in the subdirectory "plugin", which is ready unless it was told to leave.
  Process& startPlugin(const std::string& option = "--report");
  std::string pluginOutput() const { return directory.read("plugin.txt"); }

  // Waits until the router has seen all that the proxy has queued, and the proxy has handled what that brought.
  void settle(ServiceRouter_Proxy& proxy);

  // What the router has received from a plugin since the last call, but for the requests of settle. Plugin 0 stands for
  // the packets that were relayed.
  Lines transcript(int plugin);
  Lines heardFrom(ServiceRouter_Proxy& proxy);

  // Runs the event loop until the condition holds. False when that takes far too long.
  bool eventually(const std::function<bool()>& condition);

  struct Outcome {
    Ref<EchoService> service = make_ref<EchoService>();
    bool connected = false;
    bool found = true;
    bool accepted = true;
    std::string error;
  };
  Outcome request(ServiceRouter_Proxy& proxy, const char* name, bool direct = false, RetryHandler* rh = nullptr);

  TemporaryDirectory directory;
  CapturedMessages messages;
  IdleNotifierRetryHandler patiently{RetryHandler::kTimeInMs + 30000, 20, IdleNotifier::getGlobalNotifier()};
  IdleNotifierRetryHandler briefly{RetryHandler::kTimeInMs + 100, 20, IdleNotifier::getGlobalNotifier()};
  std::unique_ptr<Process> router;
  int port = 0;
  std::string left_over;

 private:
  ScopedValue<ServiceRouter_Proxy*> no_proxy_{globalServiceRouterProxy, nullptr};
  ScopedValue<ServiceFactoryList*> no_factories_{globalServiceFactoryList, nullptr};
  std::unique_ptr<Process> plugin_;
  std::map<int, size_t> lines_taken_;
};
