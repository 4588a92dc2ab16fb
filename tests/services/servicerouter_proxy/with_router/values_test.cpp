#include "shared/indgensys/current_directory.h"
#include "tests/services/servicerouter_proxy/rig/rig.h"

namespace {

TEST(NamedValues, ProviderResolvesPathsInTheRequestersDirectoryWithoutAsking) {
  Rig rig;
  rig.startPlugin();
  const auto plugin = rig.join();
  const auto echo = rig.request(*plugin, "echo").service;
  rig.transcript(1);
  EXPECT_EQ(echo->ask("path sub/../sub/file.c", &rig.patiently), take_string(gen_abspath("sub/file.c")));
  EXPECT_EQ(rig.transcript(1), Lines{});
}

TEST(NamedValues, RequesterAsksOnceForEachName) {
  Rig rig;
  rig.startPlugin();
  ASSERT_TRUE(rig.setUp(rig.connectOption()));
  ServiceRouter_Proxy& plugin = *globalServiceRouterProxy;
  const auto echo = rig.request(plugin, "echo").service;
  rig.heardFrom(plugin);

  for (int round = 0; round < 2; ++round) {
    EXPECT_STREQ(plugin.getValueOfNameOnPlugin(1, "colour", &rig.patiently), "blue");
    EXPECT_EQ(plugin.getValueOfNameOnPlugin(1, "unknown", &rig.patiently), nullptr);
    EXPECT_EQ(take_string(plugin.resolvePathForService(echo.get(), "file.c", &rig.patiently)),
              take_string(gen_abspath(rig.directory.path("plugin/file.c").c_str())));
  }
  EXPECT_EQ(rig.heardFrom(plugin), (Lines{"RequestValueOfNameOnPlugin plugin_id=1 name='colour'",
                                          "RequestValueOfNameOnPlugin plugin_id=1 name='unknown'",
                                          "RequestValueOfNameOnPlugin plugin_id=1 name='cwd'"}));
}

TEST(NamedValues, PathThatNeedsNoOtherDirectoryOrHasNoneIsResolvedHere) {
  Rig rig;
  const auto plugin = rig.join();
  const std::string here = take_string(gen_abspath("a"));
  EXPECT_EQ(take_string(plugin->resolvePathOnPlugin(9, "a", nullptr)), here) << "without a global proxy";

  ASSERT_TRUE(rig.setUp(rig.connectOption()));
  EXPECT_EQ(take_string(plugin->resolvePathOnPlugin(9, nullptr, nullptr)), "<null>");
  EXPECT_EQ(take_string(plugin->resolvePathOnPlugin(9, "http://h/../a", nullptr)), "http://h/../a");
  EXPECT_EQ(take_string(plugin->resolvePathOnPlugin(9, "c:/b/../a", nullptr)), "C:\\a");
  EXPECT_EQ(take_string(plugin->resolvePathOnPlugin(-1, "a", nullptr)), here);
  EXPECT_EQ(take_string(plugin->resolvePathForService(make_ref<EchoService>().get(), "./a", nullptr)), "./a");
  EXPECT_EQ(rig.heardFrom(*globalServiceRouterProxy), Lines{});

  EXPECT_EQ(take_string(plugin->resolvePathOnPlugin(9, "a", &rig.briefly)), here) << "without an answer";
}

TEST(NamedValues, OldestResolverAnswersAndOnlyFlaggedOnesTravel) {
  Rig rig({"--on", "RequestLocation", "ForwardedRequestValueOfNameOnPlugin 9 1 a",     //
           "--on", "RequestLocation", "ForwardedRequestValueOfNameOnPlugin 9 1 null",  //
           "--on", "RequestLocation", "ValueOfNameOnPluginEvent 9 null value"});
  const auto plugin = rig.join();
  plugin->addNameValueResolver(new NameValueResolver("a", "old", false));
  plugin->addNameValueResolver(new NameValueResolver("a", "new", true));
  plugin->addNameValueResolver(new NameValueResolver(nullptr, "nameless", false));
  EXPECT_EQ(plugin->countSentResolvers(), 2);

  plugin->send_RequestLocation(false, nullptr, nullptr);
  EXPECT_EQ(rig.heardFrom(*plugin),
            (Lines{"RequestLocation",
                   "ValueOfNameOnPluginResponseEvent requesting_plugin_id=9 plugin_id=1 name='a' value='old'",
                   "ValueOfNameOnPluginResponseEvent requesting_plugin_id=9 plugin_id=1 name=null value=null"}));
  rig.request(*plugin, "any");
  EXPECT_TRUE(contains(rig.heardFrom(*plugin).at(0), "['a','new','cwd','" + std::string(gen_getcwd()) + "']"));
  EXPECT_EQ(plugin->getValueOfNameOnPlugin(9, "", &rig.briefly), nullptr) << "a null name is not cached";
}

}  // namespace
