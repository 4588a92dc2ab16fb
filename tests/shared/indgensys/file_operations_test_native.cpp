// Failures and links that only Linux lets a test arrange.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "shared/indgensys/directory.h"
#include "shared/indgensys/file_identity.h"
#include "shared/indgensys/file_info.h"
#include "shared/indgensys/file_operations.h"
#include "tests/support/child_process.h"
#include "tests/support/file_fixtures.h"

namespace {

TEST(FileFailure, ALinkIsRemovedButNotEntered) {
  const WorkingDirectory here;
  here.write("outside/precious", "");
  // The link is first an entry inside the tree and then the argument itself. The trailing slash
  // matters because Linux resolves `link/` to the directory behind the link.
  for (const auto& [link, tree] : {std::pair{"tree/link", "tree"}, {"link", "link"}, {"link", "link/"}}) {
    SCOPED_TRACE(tree);
    here.makeDirectory("tree");
    std::filesystem::create_directory_symlink(here.path("outside"), here.path(link));
    EXPECT_EQ(gen_rmtree(tree), 0);
    EXPECT_FALSE(std::filesystem::is_symlink(here.path(link)));
    EXPECT_TRUE(here.exists("outside/precious"));
    // Puts things back for the next round. Removing something that is already gone is no error
    // here.
    std::filesystem::remove(here.path("link"));
    std::filesystem::remove_all(here.path("tree"));
  }

  std::filesystem::create_directory_symlink(here.path("outside"), "link");
  // Clearing does follow a link given as its argument, unlike `gen_rmtree`: it is the directory
  // behind it that is emptied.
  EXPECT_EQ(gen_cleardir("link"), 0);
  EXPECT_TRUE(gen_isemptydir("outside"));
}

TEST(FileFailure, AMoveOntoItselfByAnotherRouteKeepsTheFile) {
  const WorkingDirectory here;
  here.write("d/f", "precious");
  // Both paths lead to one file although their texts differ. Removing the target to make room
  // would destroy the only copy.
  std::filesystem::create_directory_symlink("d", "link");
  EXPECT_EQ(gen_movefile("d/f", "link/f"), -1);
  EXPECT_EQ(here.read("d/f"), "precious");
}

TEST(FileFailure, ARenameThatCannotBeMadeKeepsItsTarget) {
  const WorkingDirectory here;
  here.write("to", "old");
  // `/dev/shm` is normally a file system of its own, which a rename cannot leave. The process id
  // keeps simultaneous runs apart.
  const std::string from = "/dev/shm/rename_source_" + std::to_string(getpid());
  std::ofstream(from) << "new";
  EXPECT_EQ(gen_rename(from.c_str(), "to"), -1);
  EXPECT_EQ(errno, EXDEV);
  EXPECT_EQ(here.read("to"), "old");
  EXPECT_EQ(gen_listdir(".", nullptr), 3);

  // Unlike `gen_rename`, `gen_movefile` falls back on copying the file and removing the source.
  EXPECT_EQ(gen_movefile(from.c_str(), "to"), 0);
  EXPECT_EQ(here.read("to"), "new");
  EXPECT_FALSE(std::filesystem::exists(from));
}

TEST(FileFailure, AReadErrorIsNotTheEndOfTheSource) {
  const WorkingDirectory here;
  // This file can be opened, but reading from its start fails because nothing is mapped at address
  // 0. Taken for the end of the file, the error would yield an empty copy that looks successful.
  EXPECT_EQ(gen_copyfile("/proc/self/mem", "copy"), -1);
  EXPECT_EQ(errno, EIO);
  EXPECT_FALSE(here.exists("copy"));
  // Two failed reads must not pass for two equal files.
  EXPECT_EQ(gen_comparefiles("/proc/self/mem", "/proc/self/mem"), -1);
}

TEST(FileFailure, AFailedCopyOrMoveLeavesTheFileItWasToReplace) {
  const WorkingDirectory here;
  for (const auto replace : {gen_copyfile, gen_copyfile_mode, gen_copyfile_retry, gen_movefile}) {
    for (const bool read_only : {false, true}) {
      SCOPED_TRACE(read_only ? "read-only" : "writable");
      here.write("to", "old");
      if (read_only) gen_makereadonly("to", 0);
      // The source opens and then fails to read, so the failure comes after the replacement has
      // begun. Contents, write bit and the number of entries must all be as before.
      EXPECT_EQ(replace("/proc/self/mem", "to"), -1);
      EXPECT_EQ(here.read("to"), "old");
      EXPECT_EQ(gen_getfilemode("to", nullptr) & 0200, read_only ? 0U : 0200U);
      EXPECT_EQ(gen_listdir(".", nullptr), 3);
      gen_removefile("to");
    }
  }
}

// A reader of `to` finds the old file until the new one is whole: the copy waits for the end of the pipe.
TEST(FileFailure, ACopyInProgressLeavesTheOldFileInPlace) {
  const WorkingDirectory here;
  here.write("to", "twelve bytes");
  ASSERT_EQ(mkfifo("from", 0600), 0);
  // A value that neither success nor failure gives in these tests, so a copy that never ran would
  // be noticed.
  int result = -2;
  std::thread copy([&] { result = gen_copyfile("from", "to"); });

  // More than a pipe holds, even with large pages: once it is written, the copy has read much of it.
  const std::string bytes(size_t{2} << 20, 'n');
  {
    // Opening the pipe waits for the copy to open its other end. When `feed` is closed at the end
    // of this block, the copy sees the end of its source; without that, `join` would never return.
    std::ofstream feed("from", std::ios::binary);
    feed.write(bytes.data(), static_cast<std::streamsize>(bytes.size())).flush();
    EXPECT_TRUE(here.read("to") == "twelve bytes");
  }
  copy.join();
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(here.read("to") == bytes);
  // Counts ".", "..", the pipe and `to`, so no temporary file remains.
  EXPECT_EQ(gen_listdir(".", nullptr), 4);
}

TEST_IN_CHILD(FileFailure, AFullDiskLeavesNoPartialCopy) {
  const WorkingDirectory here;
  here.write("from", awkward_bytes());
  // The limit plays the full disk: writing beyond 10000 bytes fails, provided the source is longer
  // than that. The signal is ignored because it would otherwise end the process. The limit stays
  // with the process, hence the child.
  const rlimit limit = {10000, 10000};
  std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  EXPECT_EQ(gen_copyfile("from", "copy"), -1);
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_FALSE(here.exists("copy"));
}

}  // namespace
