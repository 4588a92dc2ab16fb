#include "shared/lockfile/lockfile.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shared/indgensys/environment.h"
#include "tests/support/captured_messages.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_host_log.h"
#include "tests/support/scratch_directory.h"

namespace {

using namespace std::chrono_literals;
using Texts = std::vector<std::string>;

constexpr int32_t kDeadPid = 0x7FFFFFFC;

std::string word(int32_t value) { return {reinterpret_cast<const char*>(&value), sizeof(value)}; }

std::string naming(int32_t pid, const std::string& machine_id) {
  return word(pid) + word(static_cast<int32_t>(machine_id.size()) + 1) + machine_id + '\0';
}

// In upper case, which must not matter.
std::string this_machine() {
  uint32_t serial = 0;
  gen_getdiskserial(&serial);
  return (std::ostringstream() << "DISK" << std::hex << std::uppercase << serial).str();
}

FileLock try_lock(const std::string& path, int stale_seconds = kLockNeverStale) {
  gen_filelock* lock = nullptr;
  const bool held = gen_lockfile_simple(path.c_str(), &lock, 0, stale_seconds);
  EXPECT_EQ(held, lock != nullptr);
  return FileLock(lock);
}

TEST(LockFile, ExistsUnderItsOwnExtensionWhileTheLockIsHeld) {
  const ScratchDirectory scratch;
  const struct {
    const char *locked, *lock_file;
  } cases[] = {{"zone.txt", "zone.lock"}, {"zone", "zone.lock"}, {"my.dir/", "my.dir_.lock"}};
  for (const auto& [locked, lock_file] : cases) {
    SCOPED_TRACE(locked);
    const std::string path = scratch.path(locked);
    FakeHostLog log;
    FileLock lock = try_lock(path);
    EXPECT_TRUE(scratch.exists(lock_file));
    EXPECT_FALSE(try_lock(path));
    EXPECT_TRUE(gen_unlockfile(lock.release()));
    EXPECT_FALSE(scratch.exists(lock_file));
    EXPECT_EQ(log.texts("gen_lockfile"), (Texts{path, "locked", path, "lock failed", "unlocked"}));
  }
  EXPECT_FALSE(gen_unlockfile(nullptr));
}

TEST(LockFile, AMissingDirectoryIsNotRetried) {
  const ScratchDirectory scratch;
  gen_filelock* lock = nullptr;
  bool hard_failure = false;
  EXPECT_FALSE(gen_lockfile(scratch.path("missing/a").c_str(), &lock, kLockWaitForever, 60, &hard_failure));
  EXPECT_TRUE(hard_failure);
}

TEST(LockFile, ADeadHoldersFileGoesAtOnceUnlessAnotherProcessIsJudgingIt) {
  const ScratchDirectory scratch;
  scratch.write("a.lock", naming(kDeadPid, this_machine()));
  FileLock judging = try_lock(scratch.path("a.lock.x"));
  ASSERT_TRUE(scratch.exists("a.lock.lock"));
  EXPECT_FALSE(try_lock(scratch.path("a")));

  judging.reset();
  CapturedMessages messages;
  EXPECT_TRUE(try_lock(scratch.path("a")));
  EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
  EXPECT_EQ(messages.take(), "");
}

TEST(LockFile, AnyOtherFileGoesOnlyByAge) {
  const ScratchDirectory scratch;
  const auto by_pid = [&](int32_t pid) {
    return "warning: Breaking lock from pid " + std::to_string(pid) + ", on " + scratch.path("a.lock") + ". It is 36";
  };
  const std::string machine = this_machine() + '\0';
  const struct {
    std::string contents, warning;
  } cases[] = {
      {naming(kDeadPid, "Disk-other"), by_pid(kDeadPid)},
      {naming(gen_getpid(), this_machine()), by_pid(gen_getpid())},
      {"abc", "warning: Breaking lock on " + scratch.path("a.lock") + ". It is more than 60 seconds old.\n"},
      {word(kDeadPid) + word(-1) + machine, by_pid(kDeadPid)},
      {word(kDeadPid) + word(INT32_MAX) + machine, by_pid(kDeadPid)},
      {word(kDeadPid) + word(2) + machine, by_pid(kDeadPid)},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(&row - cases);
    CapturedMessages messages;
    const std::string file = scratch.write("a.lock", row.contents);
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - 3610s);
    EXPECT_FALSE(try_lock(scratch.path("a"), kLockNeverStale));
    EXPECT_FALSE(try_lock(scratch.path("a"), 7200));
    EXPECT_TRUE(try_lock(scratch.path("a"), 60));
    EXPECT_EQ(messages.take().substr(0, row.warning.size()), row.warning);
  }
}

TEST(LockFile, TheExitHandlerReleasesWhatIsStillHeld) {
  const auto exit_holding_locks = [] {
    static const ScratchDirectory scratch;
    // Registered before the library's handler, so it runs after that one.
    std::atexit([] {
      const bool released = std::filesystem::is_empty(scratch.path());
      std::filesystem::remove(scratch.path());
      std::_Exit(released ? 0 : 1);
    });
    for (const char* name : {"a", "b"}) EXPECT_NE(try_lock(scratch.path(name)).release(), nullptr);
    EXPECT_TRUE(try_lock(scratch.path("c")));
  };
  expect_child_exit(exit_holding_locks, 0, "");
}

}  // namespace
