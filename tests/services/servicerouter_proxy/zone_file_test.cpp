#include "services/servicerouter_proxy/zone_file.h"

#include <gtest/gtest.h>

#include "shared/indgeninit/indgeninit.h"
#include "shared/indgensys/environment.h"
#include "tests/services/servicerouter_proxy/temporary_directory.h"
#include "tests/support/captured_messages.h"

namespace {

class ZoneFile : public testing::Test {
 protected:
  ZoneFile() { gen_init_progpath(nullptr, 0, 0); }

  TemporaryDirectory temporary;
  CapturedMessages messages;
};

TEST_F(ZoneFile, WriterAnnouncesItsPortUntilTheFileIsRemoved) {
  ZoneFileWriter writer(4711, "z1");
  std::string text = temporary.read("svc_z1");
  std::erase(text, '\r');
  EXPECT_EQ(text, "Port = 4711\nPid = " + std::to_string(gen_getpid()) + "\n");
  EXPECT_EQ(readZoneFilePort("z1"), 4711);
  EXPECT_EQ(readZoneFilePort("z2"), 0);

  writer.remove();
  EXPECT_FALSE(temporary.exists("svc_z1"));
  EXPECT_EQ(messages.take(), "");
}

TEST_F(ZoneFile, IncompleteFileGivesNoPortAndAWarning) {
  for (const auto& [contents, missing] : {std::pair{"Pid = 1\n", "\"Port\""}, {"Port = 80\n", "\"Pid\""}}) {
    temporary.write("svc_z", contents);
    EXPECT_EQ(readZoneFilePort("z"), 0);
    EXPECT_NE(messages.take().find(missing), std::string::npos);
  }
}

TEST_F(ZoneFile, MissingZoneIsReportedAndMeansThePlainFile) {
  temporary.write("svc", "");
  removeZoneFile(nullptr);
  EXPECT_FALSE(temporary.exists("svc"));
  EXPECT_EQ(messages.take(), "error: Non-IDE app attemp to call zoneNameToFileName\n");
}

TEST_F(ZoneFile, NameCannotLeadOutOfTheDirectory) {
  temporary.makeDirectory("svc_");
  temporary.write("victim", "");
  removeZoneFile("\\..\\victim");
  EXPECT_TRUE(temporary.exists("victim"));

  ZoneFileWriter(1, "a/b\\c:d");
  EXPECT_TRUE(temporary.exists("svc_a_b_c_d"));
}

TEST_F(ZoneFile, WritersLocksNestAndExcludeEachOther) {
  ZoneFileWriter writer(1, "a.b");
  ZoneFileWriter rival(2, "a.c");
  bool hard_failure = true;
  ASSERT_TRUE(writer.lock(&hard_failure));
  ASSERT_TRUE(writer.lock(&hard_failure));
  EXPECT_FALSE(hard_failure);
  EXPECT_FALSE(rival.lock(&hard_failure));

  EXPECT_TRUE(writer.unlock());
  EXPECT_TRUE(temporary.exists("svc_a.lock"));
  EXPECT_TRUE(writer.unlock());
  EXPECT_FALSE(temporary.exists("svc_a.lock"));

  EXPECT_TRUE(rival.unlock()) << "nothing is held";
  ASSERT_TRUE(rival.lock(&hard_failure));
  EXPECT_TRUE(temporary.exists("svc_a.lock"));
  EXPECT_TRUE(rival.unlock());
}

TEST_F(ZoneFile, ReadersLockIsReleasedOnce) {
  ZoneFileLock lock;
  ASSERT_TRUE(lockZoneFile(&lock, "z"));
  EXPECT_TRUE(temporary.exists("svc_z.lock"));
  EXPECT_TRUE(unlockZoneFile(&lock));
  EXPECT_FALSE(temporary.exists("svc_z.lock"));
  EXPECT_TRUE(unlockZoneFile(&lock));
}

}  // namespace
