// Both links must give the host the same library. The STM32 service is the one that the DLL has.
#include <sys/wait.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/board/board.h"
#include "sim/host/dll_link.h"
#include "sim/host/host.h"
#include "sim/host/in_process_link.h"

namespace {

constexpr uint64_t kFlash = 0x08000000;

bool has_child_process() { return waitpid(-1, nullptr, WNOHANG) != -1; }

struct Links : testing::TestWithParam<std::string> {
  void SetUp() override {
    if (GetParam() == "Dll") {
      link = std::make_unique<sim::DllLink>();
    } else {
      link = std::make_unique<sim::InProcessLink>(
          sim::EntryPoints{initializeService, negotiate, driveIdle, shutdownService});
    }
    ASSERT_EQ(link->failure(), "");
    host.emplace(*link, board);
    bank = &host->addBank(kFlash);
  }

  void TearDown() override {
    if (host) EXPECT_EQ(host->problems, std::vector<std::string>());
    host.reset();
    EXPECT_EQ(link->failure(), "");
    link.reset();
    EXPECT_FALSE(has_child_process());
  }

  sim::Board board{"STM32F407"};
  std::unique_ptr<sim::Link> link;
  std::optional<sim::Host> host;
  sim::HostBank* bank = nullptr;
};

INSTANTIATE_TEST_SUITE_P(, Links, testing::Values("InProcess", "Dll"), [](const auto& info) { return info.param; });

TEST_P(Links, CarrySeveralConnectionsNestedRequestsAndLargePackets) {
  EXPECT_FALSE(sim::Host(*link, board, {.service = "unknown"}).connected());
  sim::Host other(*link, board);
  EXPECT_EQ(other.connection().id(), 2);
  EXPECT_EQ(other.getDetectRank(), 40);

  host->on_request = [&](const sim::Request&) -> sim::Text {
    EXPECT_EQ(host->getFlashType(*bank), 2);
    return std::nullopt;
  };
  EXPECT_TRUE(host->detect(*bank).detected);
  EXPECT_EQ(bank->arch_info.size(), 32U);
  EXPECT_EQ(host->verify(*bank, 0, std::vector<uint8_t>(1 << 18, 0xA5)).id, 5);
}

TEST_P(Links, SurviveEveryKindOfFault) {
  ASSERT_TRUE(host->detect(*bank).detected);
  const auto& transcript = host->transcript;
  const size_t first_read = std::ranges::find(transcript, "target_read", &sim::Request::name) - transcript.begin();

  for (const sim::Fault fault :
       {sim::Fault::error_reply, sim::Fault::empty_reply, sim::Fault::cut, sim::Fault::garbage}) {
    SCOPED_TRACE(static_cast<int>(fault));
    host->transcript.clear();
    host->inject(fault, first_read + 1);
    EXPECT_FALSE(host->detect(*bank).detected);
    EXPECT_EQ(transcript.at(first_read).fault, fault);

    const bool lost = fault == sim::Fault::cut || fault == sim::Fault::garbage;
    EXPECT_EQ(host->reset(*bank, 0).id, lost ? sim::Outcome::kNoReply : 5);
    host->reconnect();
    EXPECT_TRUE(host->detect(*bank).detected);
  }
}

TEST(DllLink, SaysWhyItCannotLoadALibrary) {
  const std::pair<std::string, std::string> cases[] = {{"absent.dll", "absent.dll is missing"},
                                                       {"relay.exe", "cannot load Z:\\"}};
  for (const auto& [file, reason] : cases) {
    sim::DllLink link(file);
    EXPECT_NE(link.failure().find(reason), std::string::npos) << link.failure();
    EXPECT_EQ(link.open("stm32Flash_so", nullptr), -1);
  }
  EXPECT_FALSE(has_child_process());
}

}  // namespace
