#include "tests/services/servicerouter_proxy/rig/rig.h"

#include <chrono>
#include <sstream>

#include "shared/indgeninit/indgeninit.h"
#include "shared/indgensys/environment.h"
#include "tests/services/servicerouter_proxy/arguments.h"

Rig::Rig(Lines router_options) {
  gen_init_progpath(nullptr, 0, 0);
  router_options.insert(router_options.begin(), {program_path("router"), "--transcript", directory.path("transcript")});

  const std::string earlier = gen_getenv("TMP", "");
  gen_setenv("TMP", directory.path().c_str());
  router = std::make_unique<Process>(router_options, directory.path(), directory.path("router.txt"));
  gen_setenv("TMP", earlier.c_str());

  eventually([this] { return directory.read("router.txt").ends_with('\n') || router->exitStatus(); });
  port = std::atoi(directory.read("router.txt").c_str());
  EXPECT_NE(port, 0) << directory.read("router.txt");
}

Rig::~Rig() {
  ServiceRouter_Proxy::globalShutdown(false);
  delete globalServiceFactoryList;
  plugin_.reset();
  router.reset();

  EXPECT_EQ(messages.take(), "");
  EXPECT_EQ(STPTransport::getMessageDepth(), 0);
  std::string output = directory.read("router.txt");
  std::erase(output, '\r');
  EXPECT_EQ(output, std::to_string(port) + "\n") << "the router has complaints";
}

bool Rig::setUp(const std::string& options, bool may_launch, bool persistent) {
  Arguments arguments = Arguments::of("prog " + options);
  const bool connected = ServiceRouter_Proxy::globalSetup(persistent, &arguments.argc, arguments.argv, false,
                                                          &patiently, true, may_launch);
  left_over = arguments.line();
  return connected;
}

Ref<ServiceRouter_Proxy> Rig::join() {
  auto proxy = make_ref<ServiceRouter_Proxy>();
  EXPECT_TRUE(proxy->connectToRouter(true, "127.0.0.1", port, &patiently));
  heardFrom(*proxy);
  return proxy;
}

Process& Rig::startPlugin(const std::string& option) {
  const Lines arguments{program_path("echo_plugin"), "-connect_servicerouter", std::to_string(port), "--report",
                        option};
  plugin_ = std::make_unique<Process>(arguments, directory.makeDirectory("plugin"), directory.path("plugin.txt"));
  EXPECT_TRUE(eventually([this] { return contains(directory.read("transcript"), "'echo']"); })) << pluginOutput();
  return *plugin_;
}

void Rig::settle(ServiceRouter_Proxy& proxy) {
  for (int round = 0; round < 2; ++round) EXPECT_GE(proxy.numPersistentServices(&patiently, nullptr), 0);
}

Lines Rig::transcript(int plugin) {
  const std::string prefix = std::to_string(plugin) + " ";
  Lines lines;
  std::istringstream text(directory.read("transcript"));
  for (std::string line; std::getline(text, line) && !text.eof();) {
    if (line.starts_with(prefix) && !line.ends_with("NumPersistentServices"))
      lines.push_back(line.substr(prefix.size()));
  }
  const size_t taken = std::exchange(lines_taken_[plugin], lines.size());
  return {lines.begin() + taken, lines.end()};
}

Lines Rig::heardFrom(ServiceRouter_Proxy& proxy) {
  settle(proxy);
  return transcript(proxy.getPluginId());
}

bool Rig::eventually(const std::function<bool()>& condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    IdleNotifier::getGlobalNotifier()->notifyIdle(false);
    IdleNotifier::getGlobalNotifier()->notifySocketActivity(5, true, true);
  }
  return true;
}

Rig::Outcome Rig::request(ServiceRouter_Proxy& proxy, const char* name, bool direct, RetryHandler* rh) {
  Outcome outcome;
  char* error = nullptr;
  outcome.connected =
      proxy.requestServiceConnection(name, outcome.service.get(), &outcome.found, &outcome.accepted,
                                     rh ? rh : &patiently, nullptr, false, false, false, direct, &error);
  outcome.error = take_string(error);
  return outcome;
}
