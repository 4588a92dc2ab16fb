// Both links must give the host the same library. The STM32 service is the one that the DLL has.
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/board/board.h"
#include "sim/host/dll_link.h"
#include "sim/host/host.h"
#include "sim/host/in_process_link.h"
#include "sim/host/relay/frames.h"
#include "tests/support/scratch_directory.h"

namespace {

// Puts the same host scenarios through a link within the process and one that loads the DLL in a
// relay process, then tests how the DLL link fails and restarts. The fixture opens a link,
// connects a host to a simulated board and adds one flash bank. Teardown checks that neither side
// noted a problem and that no child process remains. The later tests build their own links, some
// with a launcher script in place of the usual one.
constexpr uint64_t kFlash = 0x08000000;

// waitpid returns -1 when there is no child at all, 0 while one still runs, and the id of one that
// has ended. A child that was never waited for therefore counts as well.
bool has_child_process() { return waitpid(-1, nullptr, WNOHANG) != -1; }

struct Links : testing::TestWithParam<std::string> {
  void SetUp() override {
    if (GetParam() == "Dll") {
      link = std::make_unique<sim::DllLink>();
    } else {
      link = std::make_unique<sim::InProcessLink>(
          sim::EntryPoints{initializeService, negotiate, driveIdle, shutdownService});
    }
    // A failed assertion leaves SetUp at once with `host` empty, which is why TearDown tests it
    // before use.
    ASSERT_EQ(link->failure(), "");
    host.emplace(*link, board);
    bank = &host->addBank(kFlash);
  }

  void TearDown() override {
    if (host) EXPECT_EQ(host->problems, std::vector<std::string>());
    // The host was built on the link, so it has to go first. The link is asked for failures while
    // it still exists, and children are looked for only after it is gone.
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
  // The refused connection above must not disturb the numbering: this is the second one, after the
  // fixture's.
  EXPECT_EQ(other.connection().id(), 2);
  EXPECT_EQ(other.getDetectRank(), 40);

  // Called for the requests that the library makes while it handles detect, so getFlashType goes
  // out before detect has been answered.
  host->on_request = [&](const sim::Request&) -> sim::Text {
    EXPECT_EQ(host->getFlashType(*bank), 2);
    return std::nullopt;
  };
  EXPECT_TRUE(host->detect(*bank).detected);
  EXPECT_EQ(bank->arch_info.size(), 32U);
  // 1 << 18 is 262144 bytes of data in a single call.
  EXPECT_EQ(host->verify(*bank, 0, std::vector<uint8_t>(1 << 18, 0xA5)).id, 5);
}

TEST_P(Links, SurviveEveryKindOfFault) {
  ASSERT_TRUE(host->detect(*bank).detected);
  const auto& transcript = host->transcript;
  // The position of the first memory read in a good run tells where to inject the faults.
  // `transcript` is a reference, so it also shows the later runs.
  const size_t first_read = std::ranges::find(transcript, "target_read", &sim::Request::name) - transcript.begin();

  for (const sim::Fault fault :
       {sim::Fault::error_reply, sim::Fault::empty_reply, sim::Fault::cut, sim::Fault::garbage}) {
    SCOPED_TRACE(static_cast<int>(fault));
    host->transcript.clear();
    // Faults are counted from one and the transcript from zero: a read at index 3 is request 4.
    host->inject(fault, first_read + 1);
    EXPECT_FALSE(host->detect(*bank).detected);
    EXPECT_EQ(transcript.at(first_read).fault, fault);

    // A cut or garbled stream ends the connection, so the next request gets no reply. After an
    // error or an empty reply the connection still answers.
    const bool lost = fault == sim::Fault::cut || fault == sim::Fault::garbage;
    EXPECT_EQ(host->reset(*bank, 0).id, lost ? sim::Outcome::kNoReply : 5);
    host->reconnect();
    EXPECT_TRUE(host->detect(*bank).detected);
  }
}

TEST(DllLink, SaysWhyItCannotLoadALibrary) {
  // The second file exists but is no library, so loading it fails with its full path, in which
  // Wine shows the Unix root as drive Z.
  const std::pair<std::string, std::string> cases[] = {{"absent.dll", "absent.dll is missing"},
                                                       {"relay.exe", "cannot load Z:\\"}};
  for (const auto& [file, reason] : cases) {
    sim::DllLink link(file);
    EXPECT_NE(link.failure().find(reason), std::string::npos) << link.failure();
    EXPECT_EQ(link.open("stm32Flash_so", nullptr), -1);
  }
  EXPECT_FALSE(has_child_process());
}

// Stands in for the Wine script: it writes a line to `starts` each time it runs, then does what `then` says.
class Launcher {
 public:
  explicit Launcher(const std::string& then) {
    directory_.write("started.frame", sim::encode_frame(sim::FrameKind::started, 0, ""));
    // The line is added before the count is taken, so `starts` is 1 in the first run. The change
    // of directory lets `then` name started.frame without a path.
    const std::string script = "#!/bin/sh\necho >>'" + directory_.path("starts") + "'\nstarts=$(wc -l <'" +
                               directory_.path("starts") + "')\ncd '" + directory_.path() + "'\n" + then + '\n';
    std::filesystem::permissions(directory_.write("launcher", script), std::filesystem::perms::owner_all);
  }

  std::string path() const { return directory_.path("launcher"); }
  size_t starts() const { return std::ranges::count(directory_.read("starts"), '\n'); }

 private:
  ScratchDirectory directory_;
};

// Wine now and then cannot start a process at all, which the launcher shows by ending without a word. Only a relay
// that ends so is started once more; one that ended after its first frame has failed. A process that the launcher
// leaves behind with the relay's streams, as Wine's server may be, hides the streams' end, but not the relay's.
TEST(DllLink, StartsTheRelayOnceMoreOnlyWhenItEndedBeforeItsFirstFrame) {
  const std::string wine = WINE_SCRIPT;
  const struct {
    std::string then;
    size_t starts;
    std::string failure;
  } cases[] = {
      {"[ \"$starts\" -gt 1 ] || exit 1\nexec '" + wine + "' \"$@\"", 2, ""},
      {"exit 1", 2, "could not be started"},
      {"sleep 1 2>/dev/null & exit 1", 2, "could not be started"},
      {"cat started.frame; exit 1", 1, "has ended"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.then);
    const Launcher launcher(row.then);
    {
      // Only the constructor is captured, since that is where the relay is started. Each restart
      // is announced by one line with the link's prefix, so two starts give one such line.
      testing::internal::CaptureStderr();
      sim::DllLink link("stm32_flash_service.dll", launcher.path());
      std::istringstream said(testing::internal::GetCapturedStderr());
      size_t restarts = 0;
      for (std::string line; std::getline(said, line);) restarts += line.starts_with("sim::DllLink: ");
      EXPECT_EQ(restarts, row.starts - 1) << said.str();

      if (row.failure.empty()) {
        EXPECT_EQ(link.failure(), "");
        // After a restart the link must be fully usable, not merely free of a failure.
        sim::Board board{"STM32F407"};
        sim::Host host(link, board);
        EXPECT_TRUE(host.detect(host.addBank(kFlash)).detected);
        EXPECT_EQ(host.problems, std::vector<std::string>());
      } else {
        EXPECT_NE(link.failure().find(row.failure), std::string::npos) << link.failure();
        EXPECT_EQ(link.open("stm32Flash_so", nullptr), -1);
      }
      EXPECT_EQ(launcher.starts(), row.starts);
    }
    // The link was destroyed with the block above, so even a relay that failed to start must have
    // been waited for by now.
    EXPECT_FALSE(has_child_process());
  }
}

}  // namespace
