#include <regex>

#include "shared/indgensys/environment.h"
#include "tests/services/servicerouter_proxy/rig/rig.h"
#include "tests/support/child_process.h"

namespace {

struct Farewell : SRProxyShutdownListener {
  explicit Farewell(std::function<void(ServiceRouter_Proxy*)> action) : action(std::move(action)) {}
  void proxyShutdown(ServiceRouter_Proxy* proxy) override { action(proxy); }
  std::function<void(ServiceRouter_Proxy*)> action;
};

TEST(Ending, ListenersAreToldOnceBeforeTheRouter) {
  Rig rig;
  ASSERT_TRUE(rig.setUp(rig.connectOption()));
  const auto plugin = retain(globalServiceRouterProxy);
  Farewell removed([](ServiceRouter_Proxy*) { ADD_FAILURE(); });
  Farewell first([&](ServiceRouter_Proxy* proxy) { EXPECT_TRUE(proxy->removeShutdownListener(&removed)); });
  Farewell last([](ServiceRouter_Proxy* proxy) { proxy->setEnvironmentVariable("last", "words"); });
  for (Farewell* listener : {&first, &removed, &last}) plugin->addShutdownListener(listener);

  ServiceRouter_Proxy::globalShutdown(false);
  EXPECT_EQ(globalServiceRouterProxy, nullptr);
  EXPECT_EQ(plugin->getNumRefs(), 1);
  EXPECT_FALSE(plugin->removeShutdownListener(&last));
  ASSERT_TRUE(rig.eventually([&] { return !plugin->isAlive(); }));
  EXPECT_EQ(rig.transcript(1),
            (Lines{"SetEnvironmentVariable variable='last' value='words'", "RequestServiceRouterDisconnect"}));
}

TEST(Ending, WithoutDisconnectIsReportedOnRequest) {
  const auto end_two_proxies = [] {
    gen_setprogname("prog");
    ServiceRouter_Proxy::setReportAbnormalShutdown(true);
    ServiceRouter_Proxy::globalShutdown(false);
    make_ref<ServiceRouter_Proxy>().reset();
  };
  expect_child_exit(end_two_proxies, 0, "prog: Abnormal servicerouter proxy shutdown.\n");
}

TEST(Ending, LoopWithoutConditionsDisconnectsOnce) {
  Rig rig;
  Process& plugin = rig.startPlugin("--leave");
  ASSERT_TRUE(rig.eventually([&] { return plugin.exitStatus().has_value(); }));
  EXPECT_EQ(plugin.exitStatus(), 7);
  EXPECT_EQ(rig.pluginOutput(), "serving 0;loop ended;exit handler;exit function;");
  EXPECT_EQ(rig.transcript(1),
            (Lines{"RegisterServiceList name_list=['stm32Flash_so','echo']", "RequestServiceRouterDisconnect"}));
}

TEST(Ending, RoutersOrderEndsEveryPluginWithSuccess) {
  Rig rig;
  Process& plugin = rig.startPlugin();
  rig.join()->requestRouterShutdown("fatal error 3");
  ASSERT_TRUE(rig.eventually([&] { return plugin.exitStatus() && rig.router->exitStatus(); }));
  EXPECT_EQ(plugin.exitStatus(), 0) << rig.pluginOutput();
}

TEST(Logs, FileOfTheOptionCoversTheProxysLifeAndAServiceMayOutliveIt) {
  Rig rig;
  rig.startPlugin();
  ASSERT_TRUE(rig.setUp(rig.connectOption() + " -sr_log " + rig.directory.path("log")));
  const auto echo = rig.request(*globalServiceRouterProxy, "echo").service;
  echo->ask("hello", &rig.patiently);
  ServiceRouter_Proxy::globalShutdown(false);
  EXPECT_TRUE(echo->ask("too late", nullptr).starts_with('<'));

  std::string log = rig.directory.read("log");
  std::erase(log, '\r');
  EXPECT_TRUE(std::regex_search(log, std::regex(R"(^\d\d:\d\d:\d\d\.\d{6}: Created global ServiceRouter_Proxy\.\n)")))
      << log;
  EXPECT_TRUE(contains(log, ": RECV: PluginId: plugin_id:0x2\n")) << log;
  EXPECT_TRUE(contains(log, ": SEND: Ask: text:hello\n")) << log;
  EXPECT_TRUE(log.ends_with(": Destroying ServiceRouter_Proxy.\n")) << log;
}

TEST(Logs, OfLaterConnectionsAreForwardedOnRequest) {
  Rig rig({"--on", "RequestLocation", "StartLogging 1"});
  rig.startPlugin();
  auto plugin = rig.join();
  const auto earlier = rig.request(*plugin, "echo").service;
  plugin->send_RequestLocation(false, nullptr, nullptr);
  rig.settle(*plugin);
  const auto later = rig.request(*plugin, "echo").service;
  rig.heardFrom(*plugin);

  earlier->ask("unheard", &rig.patiently);
  later->ask("heard", &rig.patiently);
  const Lines lines = rig.heardFrom(*plugin);
  ASSERT_EQ(lines.size(), 2u);
  const std::string form = R"(LogMessageEvent message='[\d:.]{15}: .*\()" + std::to_string(gen_getpid()) +
                           R"(\): Echo\(6,4\): SEND: Ask: text:heard')";
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(form))) << lines[0];

  later->ask(std::string(20000, 'x') + "end", &rig.patiently);
  EXPECT_TRUE(rig.heardFrom(*plugin).at(0).ends_with("xend'")) << "whole messages were asked for";

  EXPECT_TRUE(plugin->initializeConnection(true, &rig.patiently));
  EXPECT_EQ(rig.heardFrom(*plugin).size(), 1u) << "only the working directory, and no line about it";

  plugin.reset();
  EXPECT_TRUE(later->ask("too late", nullptr).starts_with('<'));
}

TEST(Logs, NewOneReachesPresentServices) {
  Rig rig;
  rig.startPlugin();
  const auto plugin = rig.join();
  const auto echo = rig.request(*plugin, "echo").service;
  const auto log = make_ref<LineLog>();
  plugin->setProxyLog(Ref(log).leak());
  echo->ask("a", &rig.patiently);
  rig.settle(*plugin);
  EXPECT_EQ(log->take(), "SEND: Ask: text:a\nRECV: Ask: text:a\n");
}

TEST(Queries, ReadTheRoutersState) {
  Rig rig;
  const auto plugin = rig.join();
  const auto other = rig.join();
  EXPECT_TRUE(other->setPersistent(false, nullptr, nullptr));
  other->setEnvironmentVariable("A", "set");
  rig.settle(*other);

  int32_t total = 0;
  EXPECT_EQ(plugin->numPersistentServices(&rig.patiently, &total), 1);
  EXPECT_EQ(total, 2);
  EXPECT_EQ(take_string(plugin->getEnvironmentVariable("A")), "set");
  EXPECT_EQ(take_string(plugin->getEnvironmentVariable("B")), "<null>");

  char* error = nullptr;
  EXPECT_EQ(plugin->connectPlugin("", 1, nullptr, &error), -1);
  EXPECT_EQ(take_string(error), "Invalid host specified.");
  EXPECT_EQ(plugin->connectPlugin("host", 1, &rig.patiently, &error), 77);
  EXPECT_EQ(take_string(error), "pretended");
}

TEST(Queries, DebugRequestCarriesTheFormatOfTheOptions) {
  Rig rig;
  ASSERT_TRUE(rig.setUp(rig.connectOption() + " -sr_debug_format f"));
  globalServiceRouterProxy->requestPluginDebug("p", false);
  EXPECT_EQ(rig.heardFrom(*globalServiceRouterProxy),
            (Lines{"DebugPlugin plugin_name=null do_debug=1 debugger=null debugger_opts=null debug_format=['f']",
                   "DebugPlugin plugin_name='p' do_debug=0 debugger=null debugger_opts=null debug_format=['f']"}));
}

TEST(Queries, OtherPersistentPluginsAreWaitedForAndReported) {
  const auto with_three_plugins = [] {
    Rig rig;
    EXPECT_FALSE(ServiceRouter_Proxy::reportExtraPersistentServices(nullptr)) << "without a proxy";
    ASSERT_TRUE(rig.setUp(rig.connectOption()));
    EXPECT_TRUE(ServiceRouter_Proxy::waitForSinglePersistentService(&rig.patiently, 30000));
    EXPECT_FALSE(ServiceRouter_Proxy::waitForSinglePersistentService(&rig.patiently, 0));
    EXPECT_FALSE(ServiceRouter_Proxy::reportExtraPersistentServices(&rig.patiently));

    const auto unnamed = rig.join();
    const auto named = rig.join();
    EchoFactory factory(named.get());
    rig.settle(*named);
    EXPECT_FALSE(ServiceRouter_Proxy::waitForSinglePersistentService(&rig.patiently, 250));
    EXPECT_TRUE(ServiceRouter_Proxy::reportExtraPersistentServices(&rig.patiently));
  };
  expect_child_exit(with_three_plugins, 0,
                    "ERROR: 3 persistent services still alive, only 1 expected. Still connected:\n"
                    "\tUnnamed, PluginId: 2, persistent: 1\n"
                    "\techo, PluginId: 3, persistent: 1\n");
}

}  // namespace
