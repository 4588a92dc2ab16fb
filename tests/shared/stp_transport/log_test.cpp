/*
 * Checks the line log through a subclass that records the strings handed to its write and a fake
 * host that records lines by originator name. The tests first build lines directly, then let a
 * calculator endpoint produce them during calls, and last match the stamped output of the file and
 * standard error logs against a pattern.
 */
#include <cstdio>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/shared/stp_transport/calculator.h"
#include "tests/support/fake_host_log.h"
#include "tests/support/scratch_directory.h"

namespace {

using Texts = std::vector<std::string>;

struct RecordingLog : STPLog {
  void write(const char* line) override { lines.emplace_back(line); }
  Texts lines;
};

TEST(Log, TheHostGetsALineWithoutItsNewlineAndTheOutputWithOne) {
  FakeHostLog host;
  const auto log = make_ref<RecordingLog>();
  // The text is an argument and not a format, so its %s survives. A missing newline is added, but
  // an empty text stays empty.
  for (const char* text : {"ended %s\n", "open", ""}) log->logLine(nullptr, "%s", text);

  log->logStart(nullptr);
  log->append("dropped");
  // The line with "dropped" is still open, so this call complains under two names and discards it.
  log->logStart(nullptr);
  log->appendHex32(0, true);
  log->appendHex64(uint64_t{1} << 32, false);
  log->append(nullptr);
  log->appendQuoted(nullptr);
  log->appendBytes("abc", 2);
  log->logEnd(nullptr);

  constexpr char kComplaint[] = "logStart called but still have log data";
  EXPECT_EQ(log->lines, (Texts{"ended %s\n", "open\n", "", "0x0, 0x100000000\"\"ab\n"}));
  EXPECT_EQ(host.texts("NULL originator"), (Texts{"ended %s", "open", "", kComplaint, "0x0, 0x100000000\"\"ab"}));
  EXPECT_EQ(host.texts("STPLogError"), Texts{kComplaint});
}

TEST(Log, AFixedLogCutsLongLinesAndAGrowableOneKeepsThem) {
  for (const bool growable : {false, true}) {
    const auto log = make_ref<RecordingLog>();
    log->setGrowable(growable);
    // The limit is 16382 characters before the newline: a text of 16383 loses its last one, and
    // 70000 is cut to the same length.
    const auto expect_line = [&](const std::string& text) {
      log->logEnd(nullptr);
      EXPECT_TRUE(log->lines.back() == (growable ? text : text.substr(0, 16382)) + "\n")
          << text.size() << " " << growable;
    };

    for (const size_t length : {16382, 16383, 70000, 20000}) {
      const std::string text(length, 'x');
      log->append(text.c_str());
      expect_line(text);
      log->append("x");
      log->printf("%s", text.c_str() + 1);
      expect_line(text);
    }

    std::vector<uint32_t> numbers;
    std::ostringstream expected;
    // The cubes wrap modulo 2^32 from i = 1626 on, which gives numbers of one to eight digits.
    for (uint32_t i = 0; i < 9000; ++i) expected << "0x" << std::hex << numbers.emplace_back(i * i * i) << ", ";
    log->appendHexArray(numbers);
    expect_line(expected.str());
  }
}

TEST(Log, AnEndpointKeepsItsLogAndWritesUnderItsPresentName) {
  FakeHostLog host;
  const auto endpoint = make_ref<Calculator>();
  // The temporary reference ends with this statement, so the endpoint has to hold its own for the
  // later writes to land.
  endpoint->setLog(make_ref<RecordingLog>().get());
  endpoint->poke();
  EXPECT_TRUE(host.records().at(0).name.starts_with("Uninitialized STPSpecClass: 0x"));
  endpoint->attach(nullptr, 7, 0, 0);
  endpoint->poke();
  EXPECT_EQ(host.records().at(1).name, "STP__Calc [7,1]");
  EXPECT_EQ(static_cast<RecordingLog*>(endpoint->getSendLog())->lines.size(), 2U);
}

TEST(Log, AnEndpointsOwnLogIsWrittenWithoutAHost) {
  CalculatorRig rig;
  const auto log = make_ref<RecordingLog>();
  rig.endpoint->setLog(log.get());
  rig.peer.send(Packet{.flags = 1, .body = "add a:1 b:2 "});
  EXPECT_EQ(log->lines, (Texts{"RECV: add: a:0x1, b:0x2\n", "REPLY: add: sum:0x3\n"}));
}

TEST(Log, FilesAndStandardErrorGetStampedLines) {
  // The format 100%%d yields 100%d; a second formatting pass would treat that %d as a conversion
  // and break the match.
  const std::regex stamped(R"(\d\d:\d\d:\d\d\.\d{6}: 100%d\r?\n)");
  const ScratchDirectory directory;
  make_ref<TimestampedSTPFileLog>(std::fopen(directory.path("log").c_str(), "w"), true)->logLine(nullptr, "100%%d");
  EXPECT_TRUE(std::regex_match(directory.read("log"), stamped)) << directory.read("log");

  testing::internal::CaptureStderr();
  make_ref<TimestampedSTPStdErrLog>()->logLine(nullptr, "100%%d");
  make_ref<STPFileLog>(nullptr, true)->logLine(nullptr, "nowhere");
  EXPECT_TRUE(std::regex_match(testing::internal::GetCapturedStderr(), stamped));
}

}  // namespace
