#include <windows.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "shared/indgensys/scheduling.h"
#include "shared/lockfile/lockfile.h"
#include "shared/owners/handle.h"
#include "tests/support/captured_messages.h"
#include "tests/support/fake_host_log.h"
#include "tests/support/scratch_directory.h"

namespace {

using Texts = std::vector<std::string>;

Handle start_holder(const ScratchDirectory& scratch, const std::string& path) {
  std::string line =
      '"' + beside_test_program("lock_holder.exe") + "\" \"" + path + "\" \"" + scratch.path("held") + '"';
  STARTUPINFOA startup{.cb = sizeof(startup)};
  PROCESS_INFORMATION child{};
  EXPECT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child));
  CloseHandle(child.hThread);
  while (!scratch.exists("held") && WaitForSingleObject(child.hProcess, 20) == WAIT_TIMEOUT) continue;
  return Handle(child.hProcess);
}

TEST(HeldLock, KeepsOtherProcessesOutUntilItsHolderDies) {
  const ScratchDirectory scratch;
  const std::string path = scratch.path("zone.txt");
  const Handle holder = start_holder(scratch, path);
  ASSERT_TRUE(scratch.exists("held"));

  FakeHostLog log;
  gen_filelock* lock = nullptr;
  bool hard_failure = true;
  EXPECT_FALSE(gen_lockfile(path.c_str(), &lock, 0, 0, &hard_failure));
  EXPECT_FALSE(hard_failure);
  EXPECT_EQ(log.texts("gen_lockfile"), (Texts{path, "lock failed"}));

  // By the end the file is older than the limit, but a held lock is never broken.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(gen_lockfile_simple(path.c_str(), &lock, 2, 0));
  EXPECT_GT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));

  const std::jthread killer([&holder] {
    gen_msleep(300);
    TerminateProcess(holder.get(), 1);
  });
  EXPECT_TRUE(gen_lockfile_simple(path.c_str(), &lock, kLockWaitForever, kLockNeverStale));
  EXPECT_TRUE(gen_unlockfile(lock));
}

TEST(HeldLock, NamesItsHolderInLittleEndianFields) {
  const ScratchDirectory scratch;
  Handle file(CreateFileA(scratch.path("a").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
  EXPECT_TRUE(create_lock_file(file.get(), "Disk0", 100));
  file.reset();
  EXPECT_EQ(scratch.read("a"), std::string("\x64\0\0\0\x06\0\0\0Disk0\0", 14));
  EXPECT_FALSE(create_lock_file(nullptr, "Disk0", 100));
}

TEST(HeldLock, AStaleFileThatCannotBeRemovedIsAHardFailure) {
  const ScratchDirectory scratch;
  const std::string stale = scratch.write("a.lock", "");
  const Handle reader(CreateFileA(stale.c_str(), GENERIC_READ | FILE_WRITE_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
  const FILETIME long_ago{0, 0x01D00000};
  ASSERT_TRUE(SetFileTime(reader.get(), nullptr, nullptr, &long_ago));

  CapturedMessages messages;
  gen_filelock* lock = nullptr;
  bool hard_failure = false;
  EXPECT_FALSE(gen_lockfile(scratch.path("a").c_str(), &lock, kLockWaitForever, 60, &hard_failure));
  EXPECT_TRUE(hard_failure);
  const std::string warnings = messages.take();
  EXPECT_TRUE(warnings.ends_with("warning: Unable to remove stale lock file: " + stale + " (errno=32)\n")) << warnings;
}

}  // namespace
