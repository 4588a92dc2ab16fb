#include "services/servicerouter_proxy/service_conn_retry_handler.h"
#include "shared/indgensys/current_directory.h"
#include "tests/services/servicerouter_proxy/rig/rig.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_host_log.h"

namespace {

struct Mourner : ConnectionDiedListener {
  explicit Mourner(ServiceRouter_Proxy& proxy, STPSpecClass* own = nullptr) : ConnectionDiedListener(own) {
    proxy.addConnectionDiedListener(this);
  }
  void connectionDied(STPSpecClass* service) override {
    dead.push_back(service);
    if (react) react();
  }
  bool removeOnOwnDeath() override { return true; }

  std::vector<STPSpecClass*> dead;
  std::function<void()> react;
};

// Two plugins in this process. The service has route number 3, and the first connection to it 4.
struct Pair : Rig {
  explicit Pair(Lines options = {}) : Rig(std::move(options)) { heardFrom(*provider); }

  ~Pair() {
    // Its direct connections keep a proxy alive.
    for (const auto& proxy : {requester, provider}) {
      globalServiceRouterProxy = Ref(proxy).leak();
      ServiceRouter_Proxy::globalShutdown(false);
      EXPECT_EQ(proxy->getNumRefs(), 2);
    }
  }

  Ref<ServiceRouter_Proxy> provider = join();
  Ref<ServiceRouter_Proxy> requester = join();
  EchoFactory factory{provider.get()};
};

// The port that the plugin last offered for a direct connection refuses callers.
bool direct_port_is_closed(const Lines& transcript) {
  const std::string& request = transcript.at(0);
  const auto caller = make_ref<STPTransport>();
  caller->connect("127.0.0.1", std::stoi(request.substr(request.rfind('=') + 1)), nullptr);
  return caller->isDead();
}

TEST(Services, AreRelayedBetweenThreeProcessesUntilEitherSideEnds) {
  Rig rig;
  Process& provider = rig.startPlugin();
  const auto plugin = rig.join();
  Mourner mourner(*plugin);
  const auto request_line = [](int cookie) {
    return "RequestServiceConnection serviceName='echo' providingPluginID=-1 name_value_pairs=['cwd','" +
           std::string(gen_getcwd()) + "'] working_dir=null local_only=0 client_cookie=" + std::to_string(cookie) +
           " no_reuse=0 client_start=0 direct_connect=0 direct_connect_port=-1";
  };

  const auto first = rig.request(*plugin, "echo");
  ASSERT_TRUE(first.connected && first.found && first.accepted);
  EXPECT_EQ(first.error, "<null>");
  EXPECT_EQ(first.service->ask("hello", &rig.patiently), "hello");
  EXPECT_EQ(rig.heardFrom(*plugin), Lines{request_line(0)});
  EXPECT_FALSE(rig.transcript(0).empty());
  EXPECT_EQ(plugin->getPluginIdOfService(first.service.get()), 1);
  EXPECT_EQ(plugin->findServiceOfPlugin(1), first.service.get());
  ASSERT_TRUE(rig.eventually([&] { return rig.pluginOutput() == "serving 0;serving 1;"; })) << rig.pluginOutput();

  EXPECT_TRUE(plugin->dropServiceConnection(first.service.get(), &rig.patiently, false));
  EXPECT_EQ(rig.heardFrom(*plugin), (Lines{"DropServiceConnection localRN=5 serviceRN=4", "ReleaseRN rn=5"}));
  EXPECT_EQ(first.service->getNumRefs(), 1);
  EXPECT_EQ(first.service->ask("hello", nullptr), "<[send]: virtual connection is down>");
  EXPECT_TRUE(rig.eventually([&] { return rig.pluginOutput().ends_with("serving 1;died;serving 0;"); }));

  const auto second = rig.request(*plugin, "echo");
  ASSERT_TRUE(second.connected);
  provider.kill();
  ASSERT_TRUE(rig.eventually([&] { return second.service->isConnectionDown(); }));
  EXPECT_EQ(rig.heardFrom(*plugin), (Lines{request_line(1), "ReleaseRN rn=6"}));
  EXPECT_EQ(mourner.dead, (std::vector<STPSpecClass*>{first.service.get(), second.service.get()}));
  EXPECT_EQ(plugin->numServiceConnections(), 0);
}

TEST(Services, BusyOneIsDroppedOnlyByForce) {
  Pair rig;
  bool force = false;
  rig.factory.answer = [&](EchoService& service, const std::string&) {
    return rig.provider->dropServiceConnection(&service, &rig.patiently, force) ? "dropped" : "kept";
  };
  const auto echo = rig.request(*rig.requester, "echo").service;
  ASSERT_TRUE(rig.eventually([&] { return rig.provider->getLocalServiceCount() == 1; }));
  rig.heardFrom(*rig.provider);

  EXPECT_EQ(echo->ask("", &rig.patiently), "kept");
  EXPECT_EQ(rig.heardFrom(*rig.provider), Lines{});

  force = true;
  EXPECT_TRUE(echo->ask("", &rig.patiently).starts_with('<'));
  EXPECT_TRUE(echo->isConnectionDown());
  EXPECT_EQ(rig.heardFrom(*rig.provider), Lines{"DropServiceConnection localRN=3 serviceRN=4"});
  EXPECT_EQ(rig.provider->getLocalServiceCount(), 0);
}

TEST(Services, CanBeAskedOfOnePlugin) {
  Pair rig;
  bool found = false;
  EXPECT_EQ(rig.requester->getPluginIdForService("echo", nullptr, &rig.patiently, false, &found), 1);
  EXPECT_TRUE(found);
  EXPECT_EQ(rig.requester->getPluginIdForService("other", nullptr, &rig.patiently, false, &found), -1);
  EXPECT_FALSE(found);

  const auto echo = make_ref<EchoService>();
  char* error = nullptr;
  EXPECT_FALSE(rig.requester->requestServiceFromPlugin("echo", echo.get(), 2, &rig.patiently, false, &error));
  EXPECT_EQ(take_string(error), "No such service.");
  EXPECT_TRUE(rig.requester->requestServiceFromPlugin("echo", echo.get(), 1, &rig.patiently, false, nullptr));
  EXPECT_EQ(echo->ask("hello", &rig.patiently), "hello");
}

TEST(Services, OfThePluginItselfNeedNoNegotiation) {
  Pair rig;
  const auto echo = rig.request(*rig.provider, "echo").service;
  EXPECT_EQ(rig.transcript(0), Lines{});
  EXPECT_EQ(rig.provider->getLocalServiceCount(), 1);
  EXPECT_EQ(rig.provider->numServiceConnections(), 2);
  EXPECT_EQ(rig.factory.connected, 1);
  EXPECT_EQ(echo->ask("hello", &rig.patiently), "hello");
  rig.heardFrom(*rig.provider);

  rig.provider->dropServiceConnection(echo.get(), &rig.patiently, false);
  EXPECT_EQ(rig.heardFrom(*rig.provider), (Lines{"DropServiceConnection localRN=4 serviceRN=3", "ReleaseRN rn=4"}));
  EXPECT_EQ(rig.provider->getLocalServiceCount(), 0);
  EXPECT_EQ(rig.provider->numServiceConnections(), 0);
}

TEST(Failures, RequesterLearnsWhyItHasNoService) {
  const struct {
    const char* script;
    const char* name;
    bool found;
    const char* error;
  } kCases[] = {
      {nullptr, "unknown", false, "No such service."},
      {nullptr, "exhausted", true, "The provider refused."},
      {"close", "echo", false, "Transport died while waiting for connection."},
      {"ignore", "echo", false, "Timed out while waiting for connection."},
      {"ConnectionReplyEvent echo 0 0 0 0 0 0 0 null 1 other-cookie", "echo", false,
       "Timed out while waiting for connection."},
      {"ConnectionReplyEvent null 0 0 0 0 0 0 0 null 0 no-name", nullptr, false,
       "Timed out while waiting for connection."},
  };
  for (const auto& [script, name, found, error] : kCases) {
    SCOPED_TRACE(script ? script : name);
    Pair rig(script ? Lines{"--on", "RequestServiceConnection", script} : Lines{});
    EchoFactory exhausted(rig.provider.get(), "exhausted", 0);
    rig.settle(*rig.provider);

    const auto outcome = rig.request(*rig.requester, name, false, contains(error, "Timed") ? &rig.briefly : nullptr);
    EXPECT_FALSE(outcome.connected || outcome.accepted);
    EXPECT_EQ(outcome.found, found);
    EXPECT_EQ(outcome.error, error);
    EXPECT_EQ(rig.requester->numServiceConnections() + rig.provider->numServiceConnections(), 0);
  }
}

TEST(Failures, WaitEndsWhenTheProxyIsMarkedDown) {
  Rig rig;
  const auto plugin = rig.join();
  plugin->setConnectionDown();
  EXPECT_FALSE(plugin->isAlive());
  EXPECT_EQ(rig.request(*plugin, "echo").error, "Connection was marked down while waiting for connection.");
  bool found = true;
  EXPECT_EQ(plugin->getPluginIdForService("echo", nullptr, &rig.patiently, false, &found), -1);
  EXPECT_FALSE(found);
}

TEST(Failures, WithoutARouterEveryRequestFails) {
  Rig rig;
  EXPECT_FALSE(rig.setUp("-sr_private"));
  ServiceRouter_Proxy& plugin = *globalServiceRouterProxy;

  const auto outcome = rig.request(plugin, "echo");
  EXPECT_FALSE(outcome.connected || outcome.found || outcome.accepted);
  EXPECT_EQ(plugin.getPluginIdForService("echo", nullptr, nullptr, false, nullptr), 0);
  EXPECT_EQ(plugin.launchPluginCommand("program", nullptr, false, nullptr), -1);
  char* error = nullptr;
  EXPECT_EQ(plugin.connectPlugin("host", 1, nullptr, &error), -1);
  EXPECT_EQ(take_string(error), "Unable to connect to ServiceRouter.");
  EXPECT_EQ(plugin.getValueOfNameOnPlugin(1, "name", nullptr), nullptr);
  EXPECT_EQ(plugin.getEnvironmentVariable("A"), nullptr);
  EXPECT_EQ(plugin.numPersistentServices(nullptr, nullptr), -1);
  EXPECT_FALSE(plugin.requestRouterShutdown(""));
  EXPECT_FALSE(plugin.getRouterLocation(nullptr, nullptr, nullptr));
  EXPECT_EQ(plugin.getRouterTransport(), nullptr);
  EXPECT_TRUE(ServiceRouter_Proxy::waitForSinglePersistentService(nullptr, 1000));
}

TEST(Failures, ProviderRefusesWhatItCannotServe) {
  Lines options;
  for (const char* event :
       {"RNBlockReservedEvent 3,8", "ConnectionRequestedEvent 0xffffffff 0 3 20 none 0 0 null",
        "ConnectionRequestedEvent 9 0 8 21 none 0 0 null", "ConnectionRequestedEvent 9 0 3 22 none 1 1 null",
        "ConnectionRequestedEvent 9 0 3 23 none 1 1 127.0.0.1"}) {
    options.insert(options.end(), {"--on", "RegisterServiceList", event});
  }
  Rig rig(options);
  const auto plugin = rig.join();
  EchoFactory factory(plugin.get());
  EXPECT_EQ(rig.heardFrom(*plugin),
            (Lines{"RegisterServiceList name_list=['echo']", "ConnectionAcceptedEvent serviceRN=3 remoteRN=20 accept=0",
                   "ConnectionAcceptedEvent serviceRN=8 remoteRN=21 accept=0",
                   "ConnectionAcceptedEvent serviceRN=3 remoteRN=22 accept=0",
                   "ConnectionAcceptedEvent serviceRN=3 remoteRN=23 accept=0"}));
  EXPECT_FALSE(factory.wasCreated());
}

TEST(Negotiator, ForgetsARequesterThatVanishesButTellsTheFactory) {
  Rig rig({"--on", "RequestLocation", "ConnectionRequestedEvent 9 0 3 20 a,1,null,2,b,null,odd 0 0 null",  //
           "--on", "RequestLocation", "ConnectionRequestedEvent 9 0 3 21 none 0 0 null",                   //
           "--on", "ReleaseRN", "ConnectionDroppedEvent 3 20"});
  auto plugin = rig.join();
  EchoFactory factory(plugin.get());
  plugin->send_RequestLocation(false, nullptr, nullptr);
  rig.settle(*plugin);
  IdleNotifier::getGlobalNotifier()->notifyIdle(false);
  EXPECT_EQ(plugin->numServiceConnections(), 2);
  EXPECT_FALSE(plugin->hasLocalServiceConnection());
  EXPECT_STREQ(plugin->getValueOfNameOnPlugin(9, "a", &rig.briefly), "1");
  EXPECT_EQ(plugin->getValueOfNameOnPlugin(9, "odd", &rig.briefly), nullptr);

  plugin->ReleaseRN(0, false, nullptr, nullptr);
  ASSERT_TRUE(rig.eventually([&] { return plugin->hasLocalServiceConnection(); }));
  EXPECT_EQ(factory.connected, 1);
  EXPECT_EQ(plugin->numServiceConnections(), 1);
  EXPECT_EQ(plugin->getLocalServiceCount(), 0);
}

TEST(Negotiator, DoesNotCountAConnectionThatTheFactoryDrops) {
  Pair rig;
  rig.factory.on_connected = [&](STPSpecClass* service) {
    rig.provider->dropServiceConnection(service, nullptr, true);
  };
  const auto echo = rig.request(*rig.requester, "echo").service;
  ASSERT_TRUE(rig.eventually([&] { return echo->isConnectionDown(); }));
  EXPECT_EQ(rig.provider->getLocalServiceCount(), 0);
  EXPECT_EQ(rig.provider->numServiceConnections(), 0);
}

TEST(Negotiator, LeavesTheNotifierEvenAfterAFailedStart) {
  const int32_t listeners = IdleNotifier::getGlobalNotifier()->countListeners();
  {
    Pair rig;
    rig.factory.on_created = [](STPSpecClass* service) { service->markSendDown(); };
    EXPECT_FALSE(rig.request(*rig.requester, "echo", false, &rig.briefly).connected);
    rig.settle(*rig.requester);
    rig.settle(*rig.provider);
    EXPECT_EQ(rig.messages.take(), "warning: failed to negotiate - [sendNegotiate]: virtual connection is down\n");
    EXPECT_EQ(rig.requester->numServiceConnections(), 0);
  }
  EXPECT_EQ(IdleNotifier::getGlobalNotifier()->countListeners(), listeners);
}

TEST(DiedListeners, AllHearOfEveryDeathAndMayRemoveEachOther) {
  const auto proxy = make_ref<ServiceRouter_Proxy>();
  const auto own = make_ref<EchoService>();
  const auto other = make_ref<EchoService>();
  Mourner remover(*proxy);
  auto removed = std::make_unique<Mourner>(*proxy);
  Mourner owner(*proxy, own.get());
  remover.react = [&] {
    proxy->removeConnectionDiedListener(removed.get());
    removed.reset();
  };

  for (const auto& service : {other, own, other}) proxy->notifyConnectionDied(service.get());
  EXPECT_EQ(remover.dead.size(), 3u);
  EXPECT_EQ(owner.dead, (std::vector<STPSpecClass*>{other.get(), own.get()}));
}

TEST(ServiceConnRetryHandler, StopsAtItsLimitOrWhenTheServiceIsDown) {
  Rig rig;
  const auto plugin = rig.join();
  const auto service = make_ref<EchoService>();
  EXPECT_EQ(ServiceConnRetryHandler(service.get(), 300, plugin.get()).getLimit(), 300);

  ServiceConnRetryHandler handler(service.get(), 0, plugin.get());
  handler.start();
  EXPECT_TRUE(handler.retryOp());
  FakeHostLog host;
  service->setConnectionDown();
  EXPECT_FALSE(handler.retryOp());
  EXPECT_EQ(host.texts("retryOp"), Lines{"bool ServiceConnRetryHandler::retryOp(): Connection down"});
}

TEST(Direct, BypassesTheRouterAndDoesNotKeepTheProxyAlive) {
  Rig rig;
  rig.startPlugin();
  ASSERT_TRUE(rig.setUp(rig.connectOption()));
  const auto log = make_ref<LineLog>();
  globalServiceRouterProxy->setProxyLog(Ref(log).leak());

  const auto outcome = rig.request(*globalServiceRouterProxy, "echo", true);
  ASSERT_TRUE(outcome.connected);
  EXPECT_EQ(outcome.service->ask("hello", &rig.patiently), "hello");
  EXPECT_EQ(rig.transcript(0), Lines{});
  const std::string lines = log->take();
  EXPECT_TRUE(lines.starts_with("Accepted direct connection.\n")) << lines;
  EXPECT_EQ(lines.rfind("direct connection"), lines.find("direct connection")) << lines;

  ServiceRouter_Proxy::globalShutdown(false);
  EXPECT_EQ(log->take(), "Destroying ServiceRouter_Proxy.\n");
  EXPECT_TRUE(outcome.service->isConnectionDown());
  EXPECT_TRUE(outcome.service->getTransport()->isDead());
  EXPECT_TRUE(rig.eventually([&] { return contains(rig.pluginOutput(), "died;"); }));
}

TEST(Direct, FallsBackToTheRouterWhenTheProviderDoesNotCall) {
  Pair rig({"--refuse-direct"});
  const auto outcome = rig.request(*rig.requester, "echo", true);
  ASSERT_TRUE(outcome.connected);
  EXPECT_EQ(outcome.service->getTransport(), rig.requester->getTransport());
  EXPECT_EQ(outcome.service->ask("hello", &rig.patiently), "hello");
  EXPECT_TRUE(direct_port_is_closed(rig.heardFrom(*rig.requester)));
}

TEST(Direct, FailureLeavesNoPortOrReferenceBehind) {
  Pair rig;
  EchoFactory exhausted(rig.provider.get(), "exhausted", 0);
  rig.settle(*rig.provider);
  for (const char* name : {"unknown", "exhausted"}) {
    EXPECT_FALSE(rig.request(*rig.requester, name, true).connected);
    EXPECT_TRUE(direct_port_is_closed(rig.heardFrom(*rig.requester)));
    EXPECT_EQ(rig.requester->getNumRefs(), 1);
    EXPECT_EQ(rig.provider->getNumRefs(), 1);
  }

  EXPECT_FALSE(
      rig.requester->requestServiceFromPlugin("echo", make_ref<EchoService>().get(), 1, nullptr, true, nullptr));
  EXPECT_EQ(rig.heardFrom(*rig.requester), Lines{}) << "without a handler nothing is asked";
}

TEST(Direct, FailedAcceptIsLogged) {
  Rig rig;
  const auto transport = make_ref<STPTransport>();
  STPStatus status;
  const int not_listening = STPTransport::connectToServer("127.0.0.1", rig.port, &status);
  transport->startListenOnFD(not_listening, nullptr);
  const auto log = make_ref<LineLog>();
  const DirectConnection listener(
      new DirectConnect_STPSocketListener(transport.get(), make_ref<ServiceRouter_Proxy>().get(), log.get()));
  listener->onReadable();
  EXPECT_EQ(log->take(), "Failed to accept direct connection: Error code 1: [acceptClient]: Could not accept.\n");
}

TEST(Direct, DeletingAReferencedListenerIsFatal) {
  expect_child_exit([] { delete new DirectConnect_STPSocketListener(new STPTransport, nullptr, nullptr); }, 1,
                    "fatal: Improper use of reference counting on DirectConnect object.\n");
}

}  // namespace
