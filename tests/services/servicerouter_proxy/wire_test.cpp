// The endpoint against a router that builds and reads its bytes by hand.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/servicerouter_proxy/servicerouter_proxy.h"
#include "shared/indgensys/current_directory.h"
#include "shared/stp_transport/stp_retry_handler.h"
#include "tests/services/servicerouter_proxy/line_log.h"
#include "tests/support/captured_messages.h"
#include "tests/support/fake_host_log.h"

namespace {

using Words = std::vector<uint32_t>;

Words operator+(Words a, const Words& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The router's numbers for its tags are their positions in kNegotiation.
enum RouterTagNumber : uint32_t { kExec, kPersistent, kPluginId, kArgs, kCount, kData, kPluginInfo, kRnList };

constexpr const char* kNegotiation =
    "name:router vstamp:\"1\" flags:0x0 "
    "tags:(0x8 )[ _exec _persistent _pluginID args count data plugin_info rn_list  ] "
    "msgs:(0x6 )[ { id:0x31 name:DumpPluginLog flags:0x0  } { id:0x32 name:GetConnectedPluginInfo flags:0x1  } "
    "{ id:0x33 name:GetEnvironmentVariable flags:0x1  } { id:0x34 name:NumPersistentServices flags:0x1  } "
    "{ id:0x35 name:RegisterServiceList flags:0x2  } { id:0x36 name:SetWorkingDir flags:0x2  }  ] ";

constexpr uint32_t kRNBlockReservedEvent = 8;
constexpr uint32_t kStartPlugin = 12;

Words words_of(const std::string& bytes) {
  Words words((bytes.size() + 3) / 4);
  std::ranges::copy(bytes, reinterpret_cast<char*>(words.data()));
  return words;
}

Words number(uint32_t tag, uint32_t value) { return {tag << 8 | 0x24, value}; }
Words flag(uint32_t tag, uint32_t value) { return {tag << 8 | 0x21, value}; }
Words text(uint32_t tag, const char* value) {
  if (!value) return {tag << 8 | 0x10, 0};
  return Words{tag << 8 | 0x10, static_cast<uint32_t>(std::strlen(value) + 1)} + words_of(value + std::string(1, '\0'));
}
Words nested(uint32_t tag, const Words& contents, uint32_t code = 0x40) {
  return Words{tag << 8 | code, static_cast<uint32_t>(contents.size() * 4)} + contents;
}
Words list(uint32_t tag, uint32_t count, uint32_t length, const Words& entries) {
  return nested(tag, number(kCount, count) + number(kCount, length) + entries);
}

class Wire : public testing::Test {
 protected:
  struct Packet {
    Words addressing;  // Both route numbers, type, id and flags.
    Words body;
  };

  Wire() {
    transport->attachPeerBuffers(true, &start_, &length_, &length_, &block_, nullptr, 0);
    endpoint->attach(transport.get(), 2, 1, 0);
    deliver(12, 1, 0, words_of(kNegotiation));
    endpoint->setLog(log.get());
  }

  void deliver(uint32_t type, uint32_t id, uint32_t reply_to, const Words& body) {
    Words packet =
        Words{44, static_cast<uint32_t>(body.size() * 4 + 4), 1, 2, 9, reply_to, type, id, 2, 0, 1} + body + Words{0};
    block_ = reinterpret_cast<char*>(packet.data());
    length_ = static_cast<int>(packet.size() * 4);
    transport->handleRead(nullptr);
  }

  // The first line that an event leaves in the log.
  std::string receive(uint32_t id, const Words& body) {
    deliver(15, id, 0, body);
    const std::string lines = log->take();
    return lines.substr(0, lines.find('\n'));
  }

  // Answers the endpoint's first request in advance.
  void prepareReply(const Words& body) { deliver(UINT32_MAX, UINT32_MAX, 2, body); }

  Packet takeSent() {
    int *start = nullptr, *length = nullptr, *capacity = nullptr;
    char** block = nullptr;
    transport->getOutputBuffer(&start, &length, &capacity, &block);
    const Words words = words_of(std::string(*block + *start, *length));
    *length = 0;
    if (words.size() < 11) return {};
    return {{words[2], words[3], words[6], words[7], words[8]}, Words(words.begin() + 11, words.end())};
  }

  Ref<STPTransport> transport = make_ref<STPTransport>();
  Ref<ServiceRouter_Proxy> endpoint = make_ref<ServiceRouter_Proxy>();
  Ref<LineLog> log = make_ref<LineLog>();
  TimeoutSTPRetryHandler briefly{transport.get(), 1};

 private:
  int start_ = 0;
  int length_ = 0;
  char* block_ = nullptr;
};

TEST_F(Wire, MessageCarriesThePeersIdAndTheSendersTags) {
  char name[] = "a";
  char* names[] = {name};
  endpoint->send_RegisterServiceList({1, names}, false, nullptr, nullptr);

  const Packet sent = takeSent();
  EXPECT_EQ(sent.addressing, (Words{2, 1, 15, 0x35, 0x2}));
  EXPECT_EQ(sent.body, (Words{0x2440, 0x1a, 0xb24, 1, 0xb24, 1, 0xc10, 2, 0x61, 0}));
  EXPECT_EQ(log->take(), "SEND: RegisterServiceList: name_list:{count:0x1 data:\"a\", }\n");
}

TEST_F(Wire, UrgentMessagesSaySoInTheirHeaderWhateverThePeerAnnounced) {
  endpoint->send_DumpPluginLog(1, nullptr, false, nullptr, nullptr, 0, true, nullptr, nullptr);
  EXPECT_EQ(takeSent().addressing, (Words{2, 1, 15, 0x31, 0x22}));
  char* value = nullptr;
  endpoint->send_GetEnvironmentVariable("A", &value, &briefly, nullptr);
  EXPECT_EQ(takeSent().addressing, (Words{2, 1, 15, 0x33, 0x21}));
}

TEST_F(Wire, FileNameIsLoggedAsGivenAndSentAbsolute) {
  endpoint->send_SetWorkingDir("sub", false, nullptr, nullptr);
  EXPECT_EQ(takeSent().body, text(68, GenString(gen_abspath("sub")).get()) + Words{0});
  EXPECT_EQ(log->take(), "SEND: SetWorkingDir: working_dir:\"sub\"\n");
}

TEST_F(Wire, MessageThatThePeerLacksIsRefused) {
  STPStatus status;
  endpoint->send_ReleaseRN(1, true, nullptr, &status);
  EXPECT_EQ(status.code, STP_ERR_UNSUPPORTED);
  EXPECT_EQ(takeSent().addressing, Words{});
}

TEST_F(Wire, UnansweredRequestLeavesClearedOutputsAndNoOpenScope) {
  FakeHostLog host;
  uint32_t persistent = 7;
  uint32_t total = 7;
  STPStatus status;
  endpoint->send_NumPersistentServices(&persistent, &total, &briefly, &status);
  EXPECT_EQ(status.code, STP_ERR_TIMEOUT);
  EXPECT_EQ(persistent + total, 0u);
  EXPECT_EQ(host.scopes(), std::vector<std::string>{"ServiceRouter[2,1]::send_NumPersistentServices"});
  EXPECT_EQ(Stack.depth, 0u);
}

TEST_F(Wire, PluginListIsReadThroughThePeersTags) {
  const Words first = nested(kData, flag(kPersistent, 2) + text(kExec, "ide") + number(kPluginId, 5));
  const Words second = nested(kData, number(kPluginId, 6));
  prepareReply(list(kPluginInfo, 2, 2, first + second));

  ConnectedPluginInfoList plugins;
  ASSERT_TRUE(endpoint->getConnectedPluginInfo(&briefly, &plugins));
  ASSERT_EQ(plugins.count, 2u);
  EXPECT_EQ(plugins.data[1]._exec, nullptr);
  EXPECT_EQ(log->take(),
            "SEND: GetConnectedPluginInfo: \n"
            "RECV: GetConnectedPluginInfo: plugin_info:{count:0x2 data:"
            "{_persistent:0x1 _exec:\"ide\" _pid:0x0 _pluginID:0x5 _onSameHostAsCaller:0x0}, "
            "{_persistent:0x0 _exec:\"\" _pid:0x0 _pluginID:0x6 _onSameHostAsCaller:0x0}, }\n");
}

TEST_F(Wire, PluginListIsNoLongerThanItsBytes) {
  prepareReply(list(kPluginInfo, 1, 0x7fffffff, nested(kData, number(kPluginId, 6))));
  ConnectedPluginInfoList plugins;
  ASSERT_TRUE(endpoint->getConnectedPluginInfo(&briefly, &plugins));
  EXPECT_EQ(plugins.count, 2u) << "sixteen bytes";
}

TEST_F(Wire, ListHoldsWhatWasSentWhateverItsLengthsClaim) {
  CapturedMessages quiet;
  const Words one = text(kData, "a");
  const std::pair<Words, std::string> kTexts[] = {
      {list(kArgs, 3, 3, text(kData, "abc") + text(kData, nullptr) + text(kData, "")), R"(0x3 data:"abc", "", "", )"},
      {list(kArgs, 0, 0, {}), "0x0 data:"},
      {{}, "0x0 data:"},
      {list(kArgs, 5, 1, one), R"(0x1 data:"a", )"},
      {list(kArgs, 1, 0x7fffffff, one), R"(0x1 data:"a", )"},
      {list(kArgs, 1, 0xffffffff, one), "0x0 data:"},
  };
  for (const auto& [body, printed] : kTexts) {
    EXPECT_EQ(receive(kStartPlugin, body),
              "RECV: StartPlugin: args:{count:" + printed + "}, cookie:0x0, working_dir:\"\", envs:{count:0x0 data:}");
  }

  const auto numbers = [](uint32_t count, const Words& array) {
    return nested(kRnList, number(kCount, count) + nested(kData, array, 0x50));
  };
  const std::pair<Words, std::string> kNumbers[] = {
      {numbers(3, {3, 7, 8, 9}), "0x3 data:0x7, 0x8, 0x9, "},
      {numbers(0x7fffffff, {1, 7}), "0x1 data:0x7, "},
      {numbers(1, {0x7fffffff, 7}), "0x0 data:"},
      {nested(kRnList, number(kCount, 4)), "0x0 data:"},
  };
  for (const auto& [body, printed] : kNumbers) {
    EXPECT_EQ(receive(kRNBlockReservedEvent, body), "RECV: RNBlockReservedEvent: rn_list:{count:" + printed + "}");
  }
}

TEST_F(Wire, UnknownIdIsOnlyLogged) {
  FakeHostLog host;
  EXPECT_EQ(receive(14, {}), "RECV: ServiceRouter_plugin_Impl: Received unknown message ID: 14");
  EXPECT_TRUE(host.scopes().empty());
}

// A plugin never sends these two.
TEST(Records, RouterSideListsAreWrittenWithOwnTags) {
  const auto encoded = [](const auto& record) {
    STPMessage message(0, 0, 15, 0, 0, 0, 0, 0);
    record.encode(&message);
    message.stampHeader(1);
    return words_of(std::string(message.getBody(), message.header.bodyLength - 4));
  };

  uint32_t numbers[] = {5, 6};
  EXPECT_EQ(encoded(ServiceRouterUIntList{2, numbers}), number(11, 2) + nested(12, {2, 5, 6}, 0x50));

  ConnectedPluginInfoList plugins;
  plugins.count = 1;
  plugins.data = new ConnectedPluginInfo[1];
  const Words members = flag(2, 0) + text(0, nullptr) + number(3, UINT32_MAX) + number(4, UINT32_MAX) + flag(1, 0);
  EXPECT_EQ(encoded(plugins), number(11, 1) + number(11, 1) + (Words{0xc40, 37} + members));
}

}  // namespace
