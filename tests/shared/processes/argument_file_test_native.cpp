#include <sys/resource.h>

#include <array>
#include <csignal>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "shared/indgensys/argument_file.h"
#include "shared/indgensys/environment.h"
#include "tests/support/captured_messages.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_directory.h"

namespace {

TEST_IN_CHILD(ArgumentFile, AFileThatWasCutIsRemovedAndFatal) {
  const ScratchDirectory scratch;
  gen_setenv("TMP", scratch.path().c_str());
  constexpr rlimit kLargestFile{4096, 4096};
  std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &kLargestFile), 0);
  CapturedMessages messages;
  const ScopedValue exit_hook(gen_exit_hook, [](int status) { gen_printf("exit %d", status); });

  std::string argument(kLargestFile.rlim_cur, 'a');
  std::array<char*, 2> argv{argument.data()};
  EXPECT_EQ(gen_writeatfile(argv.data(), 0), nullptr);
  EXPECT_EQ(argv[0], argument.data());
  EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
  const std::string report = messages.take();
  EXPECT_TRUE(report.starts_with("fatal: Can't open ") && report.ends_with(".tmp for writing\nexit 1")) << report;
}

}  // namespace
