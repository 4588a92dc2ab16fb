#include "shared/fileio/file64.h"

#include <cerrno>

#include <gtest/gtest.h>

#include "shared/fileio/descriptor.h"
#include "shared/fileio/open.h"
#include "shared/owners/stream.h"
#include "shared/viewpath/viewpath.h"
#include "tests/support/captured_messages.h"
#include "tests/support/file_fixtures.h"

namespace {

TEST(File64, StatusHasTypeAndSizeOrNothing) {
  const WorkingDirectory here;
  here.write("f", "abc");
  gen_statbuf status;
  EXPECT_EQ(gen_fstat(Descriptor(gen_open("f", kOpenReadOnly, 0)).get(), &status), 0);
  EXPECT_EQ(status.size, 3);
  EXPECT_FALSE(status.isDirectory());
  EXPECT_EQ(gen_stat(".", &status), 0);
  EXPECT_TRUE(status.isDirectory());

  EXPECT_EQ(gen_stat("missing", &status), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(status.mode, 0U);
}

TEST(File64, SizesThatDoNotFitAreRefusedNotCut) {
  const WorkingDirectory here;
  make_sparse_file("f", 2 * kGiB - 1);
  EXPECT_EQ(gen_filesize("f"), 2 * kGiB - 1);

  gen_statbuf status;
  for (const int64_t size : {2 * kGiB, 5 * kGiB}) {
    make_sparse_file("f", size);
    EXPECT_EQ(gen_filesize64("f"), size);
    EXPECT_EQ(gen_filesize("f"), -1);
    EXPECT_EQ(errno, ERANGE);
    EXPECT_EQ(V_stat("f", &status), size < 4 * kGiB ? 0 : -1);
  }

  const Stream stream(gen_fopen("f", "rb"));
  EXPECT_EQ(gen_fseek64(stream.get(), 5 * kGiB - 1, SEEK_SET), 0);
  EXPECT_EQ(std::getc(stream.get()), 'z');
  EXPECT_EQ(gen_ftell64(stream.get()), 5 * kGiB);
}

TEST(File64, AHugeCountIsReportedAndItsLowHalfUsed) {
  const WorkingDirectory here;
  CapturedMessages messages;
  const Descriptor file(gen_rawcreat("f", 0666));
  char buffer[4] = {};
  EXPECT_EQ(gen_write(file.get(), "abc", 4 * kGiB + 3), 3);
  gen_lseek64(file.get(), 0, SEEK_SET);
  EXPECT_EQ(gen_read(file.get(), buffer, 4 * kGiB + 2), 2);
  EXPECT_STREQ(buffer, "ab");
  EXPECT_EQ(messages.take(),
            "error: gen_write(): count exceeds unsigned 32-bit range\n"
            "error: gen_read(): count exceeds unsigned 32-bit range\n");
}

}  // namespace
