#include <filesystem>

#include "shared/indgensys/current_directory.h"
#include "shared/indgensys/environment.h"
#include "shared/indgensys/scheduling.h"
#include "tests/services/servicerouter_proxy/arguments.h"
#include "tests/services/servicerouter_proxy/rig/rig.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_host_log.h"

namespace {

int32_t launch(Rig& rig, ServiceRouter_Proxy& plugin, const Lines& command, const char* directory = nullptr) {
  const Arguments arguments(command);
  return plugin.launchPlugin(arguments.argv, arguments.argc, &rig.patiently, false, nullptr, directory);
}

TEST(Launching, ChildAloneGetsTheRoutersDirectoryAndVariables) {
  Rig rig;
  const auto plugin = rig.join();
  const std::string own_directory = std::filesystem::current_path().string();
  const std::string directory = rig.directory.makeDirectory("child");

  ASSERT_EQ(launch(rig, *plugin, {program_path("echo_plugin")}, directory.c_str()), 2);
  EXPECT_EQ(std::filesystem::current_path().string(), own_directory);
  EXPECT_EQ(gen_getcwd(), own_directory);
  EXPECT_STREQ(gen_getenv("LAUNCHED_BY", "unset"), "unset");

  ASSERT_TRUE(rig.eventually([&] { return contains(rig.directory.read("transcript"), "'echo']"); }));
  const auto echo = rig.request(*plugin, "echo").service;
  EXPECT_EQ(echo->ask("directory", &rig.patiently), directory);
  EXPECT_EQ(echo->ask("$LAUNCHED_BY", &rig.patiently), "router");
  const int32_t pid = std::stoi(echo->ask("pid", &rig.patiently));
  EXPECT_EQ(plugin->getLaunchedPluginPids(), std::vector{pid});

  EXPECT_FALSE(plugin->forgetLaunchedPlugin(pid + 1));
  EXPECT_TRUE(plugin->forgetLaunchedPlugin(pid));
  EXPECT_TRUE(plugin->getLaunchedPluginPids().empty());
  EXPECT_EQ(echo->ask("still there", &rig.patiently), "still there");

  rig.router->kill();
  EXPECT_TRUE(rig.eventually([&] { return !gen_pidalive(pid); }));
}

TEST(Launching, ProxyWaitsForItsChildrenOnlyWhenToldTo) {
  for (const bool wait : {true, false}) {
    Rig rig;
    ASSERT_TRUE(rig.setUp(rig.connectOption()));
    const std::string command = '"' + program_path("echo_plugin") + (wait ? "\" --leave" : "\"");
    ASSERT_EQ(globalServiceRouterProxy->launchPluginCommand(command.c_str(), &rig.patiently, false, nullptr), 2);
    const int32_t pid = globalServiceRouterProxy->getLaunchedPluginPids().at(0);

    FakeHostLog host;
    ServiceRouter_Proxy::globalShutdown(wait);
    EXPECT_EQ(gen_pidalive(pid), !wait);
    EXPECT_TRUE(contains(host.texts("ut_waitpid").at(0), wait ? "name='plugin echo_plugin.exe', timeout=30000"
                                                              : "name='plugin echo_plugin.exe', timeout=0"));
    rig.router->kill();
    EXPECT_TRUE(rig.eventually([&] { return !gen_pidalive(pid); }));
  }
}

TEST(Launching, FailureIsAnsweredAndLeavesTheEnvironmentAsItWas) {
  Lines options;
  for (const char* order : {"StartPlugin a,b,c,d,e,f 1 null none", "StartPlugin a,b,c,null,e,f,g 2 null none",
                            "StartPlugin missing,b,c,d,e,f,g 3 nowhere KEPT=evil,v,KEPT,x,null,y,KEPT,z,ADDED,w"}) {
    options.insert(options.end(), {"--on", "RequestLocation", order});
  }
  Rig rig(options);
  const auto plugin = rig.join();
  gen_setenv("KEPT", "original");

  plugin->send_RequestLocation(false, nullptr, nullptr);
  const std::string invalid =
      " success=0 error_message='Invalid arguments specified when attempting to launch plugin.'";
  EXPECT_EQ(rig.heardFrom(*plugin),
            (Lines{"RequestLocation", "StartPluginEvent cookie=1" + invalid, "StartPluginEvent cookie=2" + invalid,
                   "StartPluginEvent cookie=3 success=0 error_message='Unable to launch plugin.'"}));
  EXPECT_STREQ(gen_getenv("KEPT", "unset"), "original");
  EXPECT_STREQ(gen_getenv("ADDED", "unset"), "unset");

  char* error = nullptr;
  EXPECT_EQ(plugin->launchPluginCommand("missing", &rig.patiently, false, &error), -1);
  EXPECT_EQ(take_string(error), "Unable to launch plugin.");
  rig.heardFrom(*plugin);
  EXPECT_EQ(launch(rig, *plugin, {""}), -1);
  EXPECT_EQ(rig.heardFrom(*plugin), Lines{});
}

TEST(Launching, DebuggerIsStartedOnThisProcess) {
  ScratchDirectory directory;
  Arguments arguments({"prog", "-sr_debug_startup", "-sr_debug_debugger", program_path("echo_plugin"),
                       "-sr_debug_debugger_opts", "--note " + directory.path("note") + " -P"});
  const auto plugin = make_ref<ServiceRouter_Proxy>();
  plugin->parseOptions(&arguments.argc, arguments.argv);
  plugin->attachDebuggerAtStartup();

  const std::string expected = "-P;" + std::to_string(gen_getpid()) + ";";
  for (int tries = 0; tries < 300 && directory.read("note") != expected; ++tries) gen_msleep(100);
  EXPECT_EQ(directory.read("note"), expected);
}

TEST(LateRouter, ReportNamesThePluginsThatHoldOnToIt) {
  const auto report = [] {
    Rig rig;
    const auto handle = static_cast<int32_t>(rig.router->handle());
    routerShutdownTimeoutCallback(handle, "svc_router");

    ASSERT_TRUE(rig.setUp(rig.connectOption()));
    EchoFactory factory(globalServiceRouterProxy);
    rig.settle(*globalServiceRouterProxy);
    routerShutdownTimeoutCallback(handle, "plugin");
    routerShutdownTimeoutCallback(handle, nullptr);
    routerShutdownTimeoutCallback(handle, "the svc_router");
    routerShutdownTimeoutCallback(0, "svc_router");
  };
  expect_child_exit(report, 0,
                    "Plugins still connected to svc_router:\n"
                    "\tPlugin: echo (PID=1001), Persistent: 1, Plugin ID: 1\n"
                    "\tPlugin:  (PID=1002), Persistent: 1, Plugin ID: 2\n"
                    "I am plugin ID: 2\n"
                    "svc_router apparently still exists, but we cannot find its PID.\n");
}

TEST(LateRouter, ReportSaysWhenItCannotBeReached) {
  const auto report = [] {
    Rig rig({"--on", "RequestLocation", "LocationEvent 127.0.0.2 1"});
    ASSERT_TRUE(rig.setUp(rig.connectOption()));
    routerShutdownTimeoutCallback(static_cast<int32_t>(rig.router->handle()), "svc_router");
    rig.messages.take();
  };
  expect_child_exit(report, 0,
                    "Unable to connect to sr_host 127.0.0.2, trying again with 127.0.0.1.\n"
                    "Unable to connect to svc_router which is apparently still alive.\n");
}

}  // namespace
