#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "shared/lockfile/lockfile.h"
#include "shared/orxlog/host_interface.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_directory.h"

namespace {

void limit_file_size(rlim_t bytes) {
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
}

TEST_IN_CHILD(LockFile, AHeaderThatCannotBeWrittenIsAHardFailureThatLeavesNoLockBehind) {
  const ScratchDirectory scratch;
  scratch.write("a.lock", {"\xFC\xFF\xFF\x7F\x0B\0\0\0Diskc0ffee", 19});

  // The disk fills up as soon as the dead holder's file is being judged, under the lock's lock.
  const auto on_record = [](const char*, const void* text, uint32_t, uint32_t) {
    if (std::string_view(static_cast<const char*>(text)) == "locked") limit_file_size(0);
  };
  const ORXLogRegistration host{.version = 4, .write_record = on_record};
  OSPRA_SharedLibraryRegistrationCallbackV2(&host);
  std::signal(SIGXFSZ, SIG_IGN);

  gen_filelock* lock = nullptr;
  bool hard_failure = false;
  EXPECT_FALSE(gen_lockfile(scratch.path("a").c_str(), &lock, 0, kLockNeverStale, &hard_failure));
  limit_file_size(4096);
  EXPECT_TRUE(hard_failure);
  EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
}

}  // namespace
