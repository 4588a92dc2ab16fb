#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "shared/indgensys/run_program.h"
#include "tests/support/scratch_directory.h"

namespace {

// What the probe reports once the stamp that begins with `old_text` has been overwritten in its executable.
std::string report_with_stamp(const std::string& old_text, std::string text) {
  std::ostringstream contents;
  contents << std::ifstream(beside_test_program("version_probe.exe"), std::ios::binary).rdbuf();
  std::string image = contents.str();
  const size_t stamp = image.find("@(#)" + old_text);
  if (stamp == std::string::npos || stamp != image.rfind("@(#)" + old_text)) return "no single stamp";
  text.resize(379, ' ');
  image.replace(stamp + 4, text.size(), text);

  const ScratchDirectory scratch;
  const std::string command = '"' + scratch.write("probe.exe", image) + "\" \"" + scratch.path("report") + '"';
  EXPECT_EQ(gen_system_simple(command.c_str()), 0);
  return scratch.read("report");
}

TEST(PatchedStamp, DecidesTheVersion) {
  const struct {
    const char *stamp, *report;
  } cases[] = {
      {"ORX, 1.2.3 Tools", "1 1.2.3 V1.2.3|1.2.3 Tools"},
      {"Maker, r010.0x10", "1 8.16.0 V8.16|r010.0x10  "},
      {"ORX, VERSION 7.0 \t", "1 7.0.0 V7.0|VERSION 7.0"},
      {"ORX, 2.1.-4", "0 2.1.0 V2.1|2.1.-4     "},
      {"ORX, 0.5.1", "0 7.0.0 V7.0|0.5.1      "},
      {"ORX, ", "0 7.0.0 V7.0|Version 7.0"},
      {"3.4", "0 7.0.0 V7.0|Version 7.0"},
  };
  for (const auto& [stamp, report] : cases) EXPECT_EQ(report_with_stamp("ORX, ", stamp), report) << stamp;
}

TEST(PatchedStamp, CountsAsFilledIn) { EXPECT_TRUE(report_with_stamp("[Customer", "Ours").ends_with("|Ours")); }

}  // namespace
