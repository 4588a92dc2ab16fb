#include "services/servicerouter_proxy/zone_file.h"
#include "shared/indgensys/current_directory.h"
#include "tests/services/servicerouter_proxy/arguments.h"
#include "tests/services/servicerouter_proxy/rig/rig.h"
#include "tests/support/child_process.h"

namespace {

const std::string kRefusal = "error: A non-IDE application attempts to launch svc_router\n";

std::string working_directory_line() {
  return "SetWorkingDir working_dir='" + take_string(gen_abspath(gen_getcwd())) + "'";
}

TEST(StartUp, AnnouncesTheProcessInOrder) {
  for (const bool with_cookie : {true, false}) {
    Rig rig;
    EchoFactory global;
    EchoFactory pending(globalServiceRouterProxy, "second");
    globalServiceRouterProxy->setEnvironmentVariable("A", "first");
    globalServiceRouterProxy->setEnvironmentVariable("A", "second");

    const std::string cookie = with_cookie ? " -sr_client_start_cookie 0x10" : "";
    ASSERT_TRUE(rig.setUp(rig.connectOption() + cookie + " -sr_stop_debug x -y", false, false));
    EXPECT_EQ(rig.left_over, "prog -y");

    Lines expected{"SetEnvironmentVariable variable='A' value='second'",
                   "RegisterServiceList name_list=['echo','second']",
                   "DebugPlugin plugin_name='x' do_debug=0 debugger=null debugger_opts=null debug_format=[]",
                   "PersistentService persistent=0"};
    if (with_cookie) {
      expected.insert(expected.begin() + 1,
                      {"StartPluginEvent cookie=16 success=1 error_message=''", working_directory_line()});
    }
    EXPECT_EQ(rig.heardFrom(*globalServiceRouterProxy), expected);
    EXPECT_EQ(globalServiceRouterProxy->getPluginId(), 1);
    EXPECT_EQ(STPTransport::currentConversation()->nodeId, 1);

    EXPECT_TRUE(rig.setUp("-sr_new"));
    EXPECT_EQ(rig.left_over, "prog -sr_new") << "set-up runs once";
  }
}

TEST(StartUp, ConnectsOnlyOnceThereIsAReason) {
  Rig rig({"--zone", "z1"});
  Arguments arguments = Arguments::of("prog -sr_zone z1");
  EXPECT_TRUE(
      ServiceRouter_Proxy::globalSetup(true, &arguments.argc, arguments.argv, false, &rig.patiently, false, false));
  EXPECT_FALSE(globalServiceRouterProxy->hasLiveTransport());
  EXPECT_TRUE(globalServiceRouterProxy->isAlive());

  EchoFactory factory(globalServiceRouterProxy);
  EXPECT_EQ(rig.heardFrom(*globalServiceRouterProxy),
            (Lines{working_directory_line(), "RegisterServiceList name_list=['echo']"}));
}

TEST_IN_CHILD(StartUp, EarlyVariablesAreLostWhileTheSwitchIsOff) {
  GSwitch_Set(&DelaySvcRouterEnvVarPassing, false);
  Rig rig;
  const auto plugin = make_ref<ServiceRouter_Proxy>();
  plugin->setEnvironmentVariable("A", "lost");
  ASSERT_TRUE(plugin->connectToRouter(true, "127.0.0.1", rig.port, &rig.patiently));
  EXPECT_EQ(rig.heardFrom(*plugin), Lines{working_directory_line()});
}

TEST(Discovery, ZoneFileLeadsToALivingRouterOnly) {
  Rig rig({"--zone", "z1"});
  EXPECT_TRUE(rig.setUp("-sr_zone z1"));
  EXPECT_FALSE(rig.directory.exists("svc_z1.lock"));
  EXPECT_EQ(readZoneFilePort("z1"), rig.port);

  rig.router->kill();
  EXPECT_TRUE(rig.eventually([] { return !globalServiceRouterProxy->isAlive(); }));
  EXPECT_TRUE(rig.directory.exists("svc_z1"));
  EXPECT_EQ(readZoneFilePort("z1"), 0);
}

TEST(Discovery, EachWayOfFindingTheRouterHasItsOutcome) {
  Rig rig({"--zone", "live"});
  ZoneFileWriter(1, "deaf");
  const std::string incompatible =
      "warning: Incompatible options specified, defaulting to connecting to launching ServiceRouter.\n";
  const std::string no_zone = "error: Non-IDE app attemp to call zoneNameToFileName\n";
  const struct {
    std::string options;
    bool may_launch;
    bool connects;
    std::string messages;
  } kCases[] = {
      {rig.connectOption() + " -sr_connect_servicerouter_host never.dialled", false, true, ""},
      {rig.connectOption() + " -sr_new -sr_zone live", true, true, incompatible},
      {rig.connectOption() + " -sr_new", false, false, incompatible},
      {"-connect_servicerouter 1", true, false, "error: Unable to connect to ServiceRouter who launched us.\n"},
      {"-sr_private", false, false, ""},
      {"-sr_private", true, false, kRefusal + "warning: Unable to launch private service router.\n"},
      {"", false, false, no_zone + no_zone},
      {"-sr_zone empty", false, false, ""},
      {"-sr_zone empty", true, false, kRefusal + "warning: Unable to launch service router.\n"},
      {"-sr_zone deaf", false, false, ""},
      {"-sr_zone deaf", true, false,
       kRefusal + "warning: Unable to connect to a running or launch a new servicerouter.\n"},
      {"-sr_zone live", true, true, ""},
      {"-sr_zone live -sr_new", true, false, kRefusal + "warning: Unable to launch service router.\n"},
  };
  for (const auto& [options, may_launch, connects, messages] : kCases) {
    SCOPED_TRACE(options);
    EXPECT_EQ(rig.setUp(options, may_launch), connects);
    EXPECT_EQ(globalServiceRouterProxy->hasLiveTransport(), connects);
    EXPECT_EQ(rig.messages.take(), messages);
    ServiceRouter_Proxy::globalShutdown(false);
  }
  for (const char* gone : {"svc.lock", "svc_empty.lock", "svc_deaf.lock", "svc_live.lock", "svc_live"}) {
    EXPECT_FALSE(rig.directory.exists(gone)) << gone;
  }
}

TEST(Discovery, RouterThatHangsUpLosesItsZoneFileOnlyToOneWhoMayLaunch) {
  Rig rig({"--zone", "z", "--close-on-accept"});
  const auto after_first_warning = [&] {
    const std::string messages = rig.messages.take();
    EXPECT_TRUE(messages.starts_with("warning: Negotiation with ServiceRouter failed during initialization: "));
    return messages.substr(messages.find('\n') + 1);
  };
  const auto set_up = [&](bool may_launch) {
    Arguments arguments = Arguments::of("prog -sr_zone z");
    return ServiceRouter_Proxy::globalSetup(true, &arguments.argc, arguments.argv, false, nullptr, true, may_launch);
  };

  EXPECT_FALSE(set_up(false));
  EXPECT_EQ(after_first_warning(), "warning: Unable to initialize service router.\n");
  EXPECT_FALSE(globalServiceRouterProxy->ensureConnected(nullptr)) << "a second attempt replaces the transport";
  EXPECT_EQ(after_first_warning(), "warning: Unable to initialize service router.\n");
  EXPECT_TRUE(rig.directory.exists("svc_z"));
  ServiceRouter_Proxy::globalShutdown(false);

  EXPECT_FALSE(set_up(true));
  EXPECT_EQ(after_first_warning(),
            "warning: Unable to connect to existing service router, attempting to start our own...\n" + kRefusal +
                "warning: Unable to launch new servicerouter.\n");
  EXPECT_FALSE(rig.directory.exists("svc_z"));
  EXPECT_FALSE(rig.directory.exists("svc_z.lock"));
}

TEST(Connecting, RouterThatLacksANeededMessageFailsTheStartUp) {
  const std::pair<const char*, std::string> kCases[] = {
      {"StartPluginEvent", "error: Unable to give the ServiceRouter the client start cookie.\n"},
      {"SetWorkingDir", "error: Unable to send our working directory to the ServiceRouter.\n"},
      {"RegisterServiceList", "error: Failed to send list of available services.\n"},
      {"PersistentService", ""},
  };
  for (const auto& [left_out, error] : kCases) {
    Rig rig({"--leave-out", left_out});
    EchoFactory factory;
    EXPECT_FALSE(rig.setUp(rig.connectOption() + " -sr_client_start_cookie 1", false, false));
    EXPECT_EQ(rig.messages.take(), error + "warning: Unable to initialize service router.\n");
    EXPECT_TRUE(globalServiceRouterProxy->ensureConnected(nullptr)) << "it counts as connected all the same";
  }
}

TEST(Connecting, CallerMayBringAnAddressOrATransportButNoRouter) {
  Rig rig;
  const auto plugin = make_ref<ServiceRouter_Proxy>();
  EXPECT_FALSE(plugin->waitForPluginId(&rig.patiently));
  EXPECT_FALSE(plugin->startupMe(true, nullptr));
  EXPECT_FALSE(plugin->connectToRouter(true, "127.0.0.1", 1, nullptr));
  EXPECT_EQ(rig.messages.take(), kRefusal +
                                     "warning: Unable to launch service router.\n"
                                     "warning: Unable to connect to specified service router.\n");

  auto transport = make_ref<STPTransport>();
  transport->connect("127.0.0.1", rig.port, nullptr);
  EXPECT_TRUE(plugin->attachRouterTransport(true, Ref(transport).leak(), &rig.patiently));
  EXPECT_EQ(plugin->getRouterTransport(), transport.get());
  EXPECT_FALSE(plugin->startupMe(true, nullptr));
  EXPECT_EQ(rig.messages.take(), "error: Instance of ServiceRouter_Proxy already started when startupMe called.\n");
}

TEST(Connecting, FirstLocationCounts) {
  Rig rig({"--on", "RequestLocation", "LocationEvent first 1", "--on", "RequestLocation", "LocationEvent second 2"});
  const auto plugin = rig.join();
  for (const Lines& sent : {Lines{"RequestLocation"}, Lines{}}) {
    char* host = nullptr;
    int port = 0;
    ASSERT_TRUE(plugin->getRouterLocation(&host, &port, &rig.patiently));
    EXPECT_EQ(rig.heardFrom(*plugin), sent);
    EXPECT_STREQ(host, "first");
    EXPECT_EQ(port, 1);
  }
}

}  // namespace
