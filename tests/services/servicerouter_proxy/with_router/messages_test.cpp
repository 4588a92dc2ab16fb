// Every message, against a router whose numbers all differ from the plugin's.
#include "shared/indgensys/current_directory.h"
#include "tests/services/servicerouter_proxy/rig/rig.h"

namespace {

TEST(Messages, AllThatAreSentArriveWithTheirFields) {
  Lines options;
  for (const char* ignored : {"RequestPluginLaunch", "RequestServiceRouterDisconnect", "ShutdownNow"}) {
    options.insert(options.end(), {"--on", ignored, "ignore"});
  }
  Rig rig(options);
  const auto plugin = rig.join();
  char abc[] = "abc";
  char empty[] = "";
  char* entries[] = {abc, nullptr, empty};
  const ServiceRouterStringList list{3, entries};
  const std::string dir = "working_dir='" + take_string(gen_abspath("d")) + "'";

  plugin->ConnectionAcceptedEvent(1, 2, true, false, nullptr, nullptr);
  plugin->DebugPlugin("a", true, "b", nullptr, list, false, nullptr, nullptr);
  plugin->DropServiceConnection(3, 4, false, nullptr, nullptr);
  plugin->dumpPluginLog(5, "a", true, "b", "c", 0x100000002);
  plugin->send_LogMessageEvent("a", false, nullptr, nullptr);
  plugin->PersistentService(false, false, nullptr, nullptr);
  plugin->RegisterServiceList({}, false, nullptr, nullptr);
  plugin->ReleaseRN(6, false, nullptr, nullptr);
  plugin->send_RequestLocation(false, nullptr, nullptr);
  plugin->RequestPluginConnect("a", 7, 8, false, nullptr, nullptr);
  plugin->RequestPluginIdForService(9, "a", "d", true, false, nullptr, nullptr);
  plugin->send_RequestPluginLaunch(list, 10, true, "d", false, nullptr, nullptr);
  plugin->send_RequestServiceConnection("a", 11, list, "d", true, 12, false, true, false, 13, false, nullptr, nullptr);
  plugin->RequestServiceRouterDisconnect(false, nullptr, nullptr);
  plugin->RequestValueOfNameOnPlugin(14, "a", false, nullptr, nullptr);
  plugin->ReserveRNBlock(15, false, nullptr, nullptr);
  plugin->setEnvironmentVariable("a", "b");
  plugin->SetWorkingDir("d", false, nullptr, nullptr);
  plugin->requestRouterShutdown("a");
  plugin->StartPluginEvent(16, true, "a", false, nullptr, nullptr);
  plugin->ValueOfNameOnPluginResponseEvent(17, 18, "a", "b");

  EXPECT_EQ(
      rig.heardFrom(*plugin),
      (Lines{
          "ConnectionAcceptedEvent serviceRN=1 remoteRN=2 accept=1",
          "DebugPlugin plugin_name='a' do_debug=1 debugger='b' debugger_opts=null debug_format=['abc',null,'']",
          "DropServiceConnection localRN=3 serviceRN=4",
          "DumpPluginLog plugin_id=5 reason='a' trace=1 trace_filename='b' history_dir='c' history_buf_size=4294967298",
          "LogMessageEvent message='a'",
          "PersistentService persistent=0",
          "RegisterServiceList name_list=[]",
          "ReleaseRN rn=6",
          "RequestLocation",
          "RequestPluginConnect host='a' port=7 cookie=8",
          "RequestPluginIdForService cookie=9 serviceName='a' " + dir + " startup_if_not_running=1",
          "RequestPluginLaunch argv=['abc',null,''] cookie=10 client_start=1 " + dir,
          "RequestServiceConnection serviceName='a' providingPluginID=11 name_value_pairs=['abc',null,''] " + dir +
              " local_only=1 client_cookie=12 no_reuse=0 client_start=1 direct_connect=0 direct_connect_port=13",
          "RequestServiceRouterDisconnect",
          "RequestValueOfNameOnPlugin plugin_id=14 name='a'",
          "ReserveRNBlock count=15",
          "SetEnvironmentVariable variable='a' value='b'",
          "SetWorkingDir " + dir,
          "ShutdownNow shutdown_message='a'",
          "StartPluginEvent cookie=16 success=1 error_message='a'",
          "ValueOfNameOnPluginResponseEvent requesting_plugin_id=17 plugin_id=18 name='a' value='b'",
      }));
}

TEST(Messages, AllThatAreReceivedArriveWithTheirFields) {
  const std::pair<const char*, const char*> kEvents[] = {
      {"ConnectionDroppedEvent 5 7", "serviceRN:0x5, remoteRN:0x7"},
      {"ConnectionReplyEvent a 1 1 0 1 2 3 4 b 5 c",
       R"(serviceName:"a", localRN:0x1, wasFound:0x1, is_shared_object:0x0, wasAccepted:0x1, serviceRN:0x2, )"
       R"(plugin_id:0x3, plugin_pid:0x4, shared_object_name:"b", client_cookie:0x5, error_msg:"c")"},
      {"ConnectionRequestedEvent 1 2 3 4 a,b 0 5 c",
       R"(requesting_plugin_id:0x1, requesting_plugin_pid:0x2, serviceRN:0x3, remoteRN:0x4, )"
       R"(name_value_pairs:{count:0x2 data:"a", "b", }, direct_connect:0x0, direct_connect_port:0x5, )"
       R"(direct_connect_addr:"c")"},
      {"ForwardedRequestValueOfNameOnPlugin 8 9 a", R"(requesting_plugin_id:0x8, my_plugin_id:0x9, name:"a")"},
      {"LocationEvent a 80", R"(hostname:"a", port:0x50)"},
      {"PluginConnectedEvent 1 2 a", R"(cookie:0x1, pluginID:0x2, errors:"a")"},
      {"PluginId 1", "plugin_id:0x1"},
      {"PluginIdForServiceReplyEvent 1 a 2 1", R"(cookie:0x1, service_name:"a", plugin_id:0x2, found:0x1)"},
      {"RNBlockReservedEvent 7,8", "rn_list:{count:0x2 data:0x7, 0x8, }"},
      {"RequestLogDump a 1 b c 0x100000002",
       R"(reason:"a", trace:0x1, trace_filename:"b", history_dir:"c", history_buf_size:0x100000002)"},
      {"ShutdownNowEvent a", R"(shutdown_message:"a")"},
      {"StartLogging 1", "log_full_message:0x1"},
      {"StartPlugin a,null 1 b c",
       R"(args:{count:0x2 data:"a", "", }, cookie:0x1, working_dir:"b", envs:{count:0x1 data:"c", })"},
      {"ValueOfNameOnPluginEvent 1 a b", R"(plugin_id:0x1, name:"a", value:"b")"},
  };
  Lines options;
  std::string expected;
  for (const auto& [event, fields] : kEvents) {
    options.insert(options.end(), {"--on", "RequestLocation", event});
    expected += "RECV: " + std::string(event, std::string_view(event).find(' ')) + ": " + fields + "\n";
  }
  Rig rig(options);
  const auto plugin = rig.join();
  const auto log = make_ref<LineLog>();
  plugin->setRecvLog(log.get());
  ScopedValue stay(gen_exit_hook, [](int) {});

  plugin->send_RequestLocation(false, nullptr, nullptr);
  plugin->numPersistentServices(&rig.patiently, nullptr);
  EXPECT_EQ(log->take(), expected + "RECV: NumPersistentServices: num_persistent:0x1, num_total:0x1\n");
}

TEST(Messages, ThoseThatNoTableDescribesOrThatClaimTooMuchDoNoHarm) {
  // The router's numbers for args, count and data are 17, 22 and 23. The list's array claims 0x7fffffff entries.
  const std::string claiming_list = "raw 12 0x1140 0x1a 0x1624 5 0x1624 0x7fffffff 0x1710 2 0x61 0";
  Rig rig({"--on", "RequestLocation", "raw 14", "--on", "RequestLocation", claiming_list});
  const auto plugin = rig.join();
  const auto log = make_ref<LineLog>();
  plugin->setRecvLog(log.get());

  plugin->send_RequestLocation(false, nullptr, nullptr);
  plugin->numPersistentServices(&rig.patiently, nullptr);
  EXPECT_EQ(log->take(),
            "RECV: ServiceRouter_plugin_Impl: Received unknown message ID: 14\n"
            R"(RECV: StartPlugin: args:{count:0x1 data:"a", }, cookie:0x0, working_dir:"", envs:{count:0x0 data:})"
            "\nRECV: NumPersistentServices: num_persistent:0x1, num_total:0x1\n");
  EXPECT_EQ(rig.heardFrom(*plugin),
            (Lines{"RequestLocation",
                   "StartPluginEvent cookie=0 success=0 error_message='Invalid arguments specified "
                   "when attempting to launch plugin.'"}));
}

}  // namespace
