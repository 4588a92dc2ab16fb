// Services in libraries. The flash library is the real one, with process-wide state of its own.
#include "tests/services/servicerouter_proxy/rig/rig.h"

namespace {

// The least of a debugger's end of the FlashDriver protocol.
class FlashClient : public STPSpecClass {
 public:
  FlashClient() : STPSpecClass(kProtocol) {}

  // 0 without an answer.
  uint32_t detectRank() {
    uint32_t rank = 0;
    request({0, STP_TYPE_ASCII, STP_FLAG_REPLY_WANTED}, {STPField::of<NumberCodec>(STPField::kInReply, "rank", rank)},
            nullptr, nullptr);
    return rank;
  }

 private:
  struct NumberCodec {
    static void encode(STPMessage&, const STPField&, uint32_t) {}
    static void decode(STPMessage& in, const STPField& field, const int32_t*, uint32_t& value) {
      value = in.getAsciiInt(field.name);
    }
    static void print(STPLog&, uint32_t) {}
  };

  int defaultLocalRN() override { return 1; }
  int defaultRemoteRN() override { return 2; }

  static constexpr STPMessageSpec kSent[] = {{"get_detect_rank", "| rank:%num% ", 0, STP_FLAG_REPLY_WANTED}};
  static constexpr STPProtocol kProtocol{.groupName = "FlashDriver", .roleName = "client", .sendTable = kSent};
};

TEST(Library, ServesInProcessUntilItIsDropped) {
  Rig rig({"--library", "stm32Flash_so", beside_test_program("stm32_flash_service")});
  const auto plugin = rig.join();
  const auto flash = make_ref<FlashClient>();
  bool accepted = true;
  ASSERT_TRUE(plugin->requestServiceConnection("stm32Flash_so", flash.get(), nullptr, &accepted, &rig.patiently,
                                               nullptr, false, false, false, true, nullptr));
  EXPECT_FALSE(accepted);
  EXPECT_EQ(plugin->getNumRefs(), 1) << "the direct listener is gone";
  EXPECT_EQ(flash->detectRank(), 0x28u);
  EXPECT_EQ(plugin->getPluginIdOfService(flash.get()), -1);
  EXPECT_EQ(rig.transcript(0), Lines{});

  const auto second = make_ref<FlashClient>();
  EXPECT_FALSE(plugin->requestServiceFromPlugin("stm32Flash_so", second.get(), 1, &rig.patiently, false, nullptr));
  rig.heardFrom(*plugin);

  plugin->dropServiceConnection(flash.get(), &rig.patiently, false);
  EXPECT_EQ(rig.heardFrom(*plugin), (Lines{"DropServiceConnection localRN=1 serviceRN=2", "ReleaseRN rn=1"}));
  EXPECT_TRUE(flash->getTransport()->isDead());
  EXPECT_EQ(flash->detectRank(), 0u);
  EXPECT_EQ(second->detectRank(), 0x28u) << "it is connected although its request gave false";
}

TEST(Library, IsFoundByItsCallbackOnlyWhileTheConnectionLives) {
  const auto find_id = [](const SharedObjectConnection* connection) {
    int32_t id = 100;
    while (id > 0 && findSharedObjectConnection(id) != connection) --id;
    return id;
  };
  const auto flash = make_ref<FlashClient>();
  auto connection = std::make_unique<SharedObjectConnection>();
  ASSERT_TRUE(
      connection->connect(beside_test_program("stm32_flash_service.dll").c_str(), "stm32Flash_so", flash.get()));
  const int32_t id = find_id(connection.get());
  ASSERT_GT(id, 0);
  sharedObjectDriveCallback(id);

  connection.reset();
  EXPECT_EQ(findSharedObjectConnection(id), nullptr);
  sharedObjectDriveCallback(id);
}

TEST(Library, ThatCannotServeIsReported) {
  Rig rig({"--library", "missing", "no_such_library",                          //
           "--library", "incomplete", beside_test_program("stub_library.v1"),  //
           "--library", "unknown", beside_test_program("stm32_flash_service.dll")});
  const auto plugin = rig.join();
  const std::pair<const char*, std::string> kCases[] = {
      {"missing", ""},
      {"incomplete", "error: Failed to get pointer to driveIdle function.\n"},
      {"unknown", "error: Unable to get handle to shared object transport.\n"},
  };
  for (const auto& [name, error] : kCases) {
    const auto outcome = rig.request(*plugin, name);
    EXPECT_FALSE(outcome.connected);
    EXPECT_EQ(outcome.service->getNumRefs(), 1);
    EXPECT_EQ(rig.messages.take(), error + "error: Unable to setup connection to shared object service.\n");
  }
  EXPECT_FALSE(SharedObjectConnection().connect(nullptr, "name", make_ref<FlashClient>().get()));
}

}  // namespace
