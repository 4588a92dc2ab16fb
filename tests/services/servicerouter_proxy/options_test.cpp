#include "services/servicerouter_proxy/options.h"

#include <gtest/gtest.h>

#include "services/servicerouter_proxy/servicerouter_proxy.h"
#include "shared/indgensys/current_directory.h"
#include "tests/services/servicerouter_proxy/arguments.h"
#include "tests/support/captured_messages.h"
#include "tests/support/scratch_directory.h"

namespace {

// The settings that differ from their defaults.
std::string describe(const RouterOptions& options) {
  std::string text;
  const auto add = [&](bool given, const std::string& word) {
    if (given) text += (text.empty() ? "" : " ") + word;
  };
  const auto add_text = [&](const char* name, const GenString& value) {
    add(value != nullptr, name + ("=" + std::string(or_empty(value.get()))));
  };
  add(options.launchedByRouter, "launched");
  add(options.routerPort != 0, "port=" + std::to_string(options.routerPort));
  add_text("host", options.routerHost);
  add_text("zone", options.zoneName);
  add(options.privateRouter, "private");
  add(options.newRouter, "new");
  add(options.hasClientStartCookie, "cookie=" + std::to_string(options.clientStartCookie));
  add_text("log", options.clientLog);
  add(options.routerLogPath != nullptr, "router-log");
  add(options.routerInternalLogPath != nullptr, "internal-log");
  add(options.logFullMessage, "full");
  add_text("debug", options.debugPluginName);
  add(options.stopDebug, "stop");
  add_text("debugger", options.debugger);
  add_text("opts", options.debuggerOpts);
  add(options.debugStartup, "startup");
  add_text("own-debugger", options.debugDebugger);
  add_text("own-opts", options.debugDebuggerOpts);
  return text;
}

TEST(Options, AreTakenOutOfTheVector) {
  const struct {
    const char* line;
    const char* left;
    const char* settings;
    const char* warnings = "";
  } kCases[] = {
      {"prog -sr_zone z1 -x", "prog -x", "zone=z1"},
      {"prog -sr_zone", "prog -sr_zone", ""},
      {"-sr_new -SR_NEW -sr_newer", "-sr_new -SR_NEW -sr_newer", ""},
      {"prog -sr_zone -sr_new -sr_zone z2", "prog", "zone=z2"},
      {"prog a -connect_servicerouter 0x10 b", "prog a b", "launched port=16"},
      {"prog -sr_connect_servicerouter_host h -sr_connect_servicerouter_port 010", "prog", "launched port=8 host=h"},
      {"prog -sr_client_start_cookie 12junk", "prog", "cookie=12"},
      {"prog -sr_private -sr_new", "prog", "private new"},
      {"prog -sr_private -sr_new -sr_shared -sr_reuse", "prog", ""},
      {"prog -sr_log_full_message", "prog -sr_log_full_message", ""},
      {"prog -sr_log_full_message -sr_new", "prog", "new full"},
      {"prog -sr_log_router_internal i -sr_log_router r", "prog", "private router-log internal-log"},
      {"prog -sr_log - -sr_log_all r.log -y", "prog -y", "private log=-",
       "warning: Not legal to specify multiple types of servicerouter logging. Ignoring -sr_log_all\n"},
      {"prog -sr_log_all r -sr_log f", "prog", "private router-log",
       "warning: Not legal to specify multiple types of servicerouter logging. Ignoring -sr_log\n"},
      {"prog -sr_stop_debug p", "prog", "debug=p stop"},
      {"prog -sr_debug p -sr_debugger d -sr_debugger_opts o", "prog", "private debug=p debugger=d opts=o"},
      {"prog -sr_debugger d -sr_debugger_opts o", "prog", "debugger=d opts=o",
       "warning: Must specify -sr_debug for -sr_debugger to have meaning.\n"
       "warning: Must specify -sr_debug for -sr_debugger_opts to have meaning.\n"},
      {"prog -sr_debug_startup -sr_debug_debugger d", "prog", "startup own-debugger=d",
       "warning: Must specify both -sr_debug_debugger and -sr_debug_debugger_opts when -sr_debug_startup is passed.\n"},
      {"prog -sr_debug_debugger_opts o", "prog", "own-opts=o",
       "warning: Must specify -sr_debug_startup with -sr_debug_debugger and -sr_debug_debugger_opts.\n"},
  };
  for (const auto& [line, left, settings, warnings] : kCases) {
    SCOPED_TRACE(line);
    CapturedMessages messages;
    Arguments arguments = Arguments::of(line);
    RouterOptions options;
    options.parse(&arguments.argc, arguments.argv);
    options.check();
    EXPECT_EQ(arguments.line(), left);
    EXPECT_EQ(arguments.argc, Arguments::of(left).argc);
    EXPECT_EQ(describe(options), settings);
    EXPECT_EQ(messages.take(), warnings);
  }
}

TEST(Options, DebugFormatIsCutAtEveryWhiteSpace) {
  Arguments arguments({"prog", "-sr_debug_format", "replaced", "-sr_debug_format", "a  b\vc\t"});
  RouterOptions options;
  options.parse(&arguments.argc, arguments.argv);
  EXPECT_EQ(std::vector<std::string>(options.debugFormat.begin(), options.debugFormat.end()),
            (std::vector<std::string>{"a", "", "b\vc", ""}));
}

TEST(Options, PathsAreMadeAbsolute) {
  Arguments arguments = Arguments::of("prog -sr_log_router r.log -sr_dir d");
  RouterOptions options;
  options.parse(&arguments.argc, arguments.argv);
  EXPECT_STREQ(options.routerLogPath.get(), GenString(gen_abspath("r.log")).get());
  EXPECT_STREQ(GenString(gen_abspath(options.routerDir.get())).get(), GenString(gen_abspath("d")).get());
  EXPECT_STRNE(options.routerDir.get(), "d");
}

TEST(Options, AreRecognisedWithoutBeingTaken) {
  const auto length_of_first = [](const char* line) {
    const Arguments arguments = Arguments::of(line);
    int count = 0;
    EXPECT_FALSE(ServiceRouter_Proxy::isRouterOption(arguments.argc, arguments.argv, arguments.argc, &count));
    return ServiceRouter_Proxy::isRouterOption(arguments.argc, arguments.argv, 0, &count) ? count : -1;
  };
  EXPECT_EQ(length_of_first("-sr_zone z"), 2);
  EXPECT_EQ(length_of_first("-sr_zone"), -1);
  EXPECT_EQ(length_of_first("-sr_new"), 1);
  EXPECT_EQ(length_of_first("-sr_log_full_message x"), 1);
  EXPECT_EQ(length_of_first("-x y"), -1);

  const auto connects = [](const char* line) {
    const Arguments arguments = Arguments::of(line);
    return ServiceRouter_Proxy::hasRouterConnectOption(arguments.argc, arguments.argv);
  };
  EXPECT_TRUE(connects("prog -x -sr_connect_servicerouter_host h"));
  EXPECT_FALSE(connects("prog -sr_zone z -connect_servicerouter"));
}

TEST(Options, DashLogsToStandardError) {
  Arguments arguments = Arguments::of("prog -sr_log -");
  testing::internal::CaptureStderr();
  make_ref<ServiceRouter_Proxy>()->parseOptions(&arguments.argc, arguments.argv);
  EXPECT_NE(testing::internal::GetCapturedStderr().find(": Destroying ServiceRouter_Proxy."), std::string::npos);
}

TEST(Options, LogFileThatCannotBeOpenedIsPassedOverInSilence) {
  ScratchDirectory directory;
  CapturedMessages messages;
  Arguments arguments({"prog", "-sr_log", directory.path("missing/log")});
  const auto proxy = make_ref<ServiceRouter_Proxy>();
  proxy->parseOptions(&arguments.argc, arguments.argv);
  EXPECT_EQ(proxy->getProxyLog(), nullptr);
  EXPECT_EQ(arguments.argc, 1);
  EXPECT_EQ(messages.take(), "");
}

}  // namespace
