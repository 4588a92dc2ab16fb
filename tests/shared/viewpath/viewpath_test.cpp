#include "shared/viewpath/viewpath.h"

#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shared/fileio/descriptor.h"
#include "shared/indgensys/file_info.h"
#include "shared/indgensys/file_operations.h"
#include "shared/owners/stream.h"
#include "shared/viewpath/compath.h"
#include "shared/viewpath/interrupted.h"
#include "shared/viewpath/lookup.h"
#include "tests/shared/viewpath/two_nodes.h"
#include "tests/support/captured_messages.h"
#include "tests/support/child_process.h"

namespace {

void put(const char* path, const char* mode, const char* text) {
  const Stream stream(V_fopen(path, mode));
  ASSERT_TRUE(stream) << path;
  std::fputs(text, stream.get());
}

std::vector<std::string> node_names() {
  std::vector<std::string> names;
  for (const char* node : viewpath().nodes()) names.emplace_back(gen_basename(node));
  return names;
}

TEST_IN_CHILD(Viewpath, WithoutAListEveryOperationIsThePlainOne) {
  const TwoNodes tree;
  TwoNodes::activate("NVPATH", "");
  EXPECT_FALSE(V_active());
  EXPECT_EQ(seen_at("f"), kNullText);
  put("^", "w", "plain");
  EXPECT_EQ(tree.read("W/^"), "plain");
  EXPECT_EQ(V_access("^", kAccessExecute), 0);
  EXPECT_EQ(V_fopen(nullptr, "r"), nullptr);
  EXPECT_EQ(V_fopen("^", nullptr), nullptr);
  EXPECT_EQ(V_stat("^", nullptr), -1);
}

TEST_IN_CHILD(Viewpath, ReadingTakesTheFirstNodeThatHasTheFile) {
  const TwoNodes tree;
  tree.write("C/f", "lowest");
  tree.write("C/only", "lowest");
  TwoNodes::activate("NVPATH", tree.path("W") + ";;" + tree.path("B") + ":" + tree.path("C"));
  for (const std::string& path : {std::string("f"), std::string("^/f"), std::string("x/../f"), tree.path("W/f")})
    EXPECT_EQ(seen_at(path), "lower") << path;
  EXPECT_EQ(seen_at("sub/g"), "lower g");
  EXPECT_EQ(gen_filesize("only"), 6);
  EXPECT_EQ(V_access("only", kAccessRead), 0);
  EXPECT_FALSE(tree.exists("W/f"));

  EXPECT_EQ(seen_at("^f"), kNullText);
  EXPECT_EQ(seen_at(tree.path("Wf")), kNullText);
  EXPECT_EQ(gen_isdir("sub"), 0);
  tree.write("W/f", "own");
  EXPECT_EQ(seen_at("f"), "own");
}

TEST_IN_CHILD(Viewpath, AFileThatIsTooLargeDoesNotTakeTheSizeOfALowerOne) {
  const TwoNodes tree(kViewpathFast);
  make_sparse_file("f", 4 * kGiB);
  EXPECT_EQ(gen_filesize("f"), -1);
  EXPECT_EQ(errno, ERANGE);
}

TEST_IN_CHILD(Viewpath, ChangingCopiesUpByteForByteAndLeavesTheLowerNodeAlone) {
  const TwoNodes tree(kViewpathFast);
  tree.write("B/binary", awkward_bytes());
  put("sub/g", "a", "+");
  put("binary", "r+b", "A");
  EXPECT_EQ(gen_touch("f"), 0);
  put("new", "a", "new");

  EXPECT_EQ(tree.read("W/sub/g"), "lower g+");
  EXPECT_TRUE(tree.read("W/binary") == "A" + awkward_bytes().substr(1));
  EXPECT_EQ(tree.read("W/f"), "lower");
  EXPECT_EQ(tree.read("W/new"), "new");
  EXPECT_EQ(tree.read("B/sub/g"), "lower g");
}

TEST_IN_CHILD(Viewpath, PlainWritingCopiesUpOnlyInSlowMode) {
  const TwoNodes tree(kViewpathFast);
  const auto overwrite = [](const char* path) {
    return gen_write(Descriptor(V_open(path, kOpenWriteOnly | kOpenCreate, 0666)).get(), "X", 1);
  };
  EXPECT_EQ(overwrite("f"), 1);
  EXPECT_EQ(tree.read("W/f"), "X");
  EXPECT_EQ(V_fopen("sub/g", "wb"), nullptr);

  gen_viewpathing(kViewpathSlow);
  EXPECT_EQ(overwrite("sub/g"), 1);
  EXPECT_EQ(tree.read("W/sub/g"), "Xower g");
}

TEST_IN_CHILD(Viewpath, AFailedCopyUpFailsTheOpenInsteadOfHidingTheFile) {
  const TwoNodes tree(kViewpathFast);
  // A directory is the one thing that exists and cannot be read in both builds.
  EXPECT_EQ(V_fopen("sub", "a"), nullptr);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(V_open("sub", kOpenReadWrite | kOpenCreate, 0666), -1);
  EXPECT_FALSE(tree.exists("W/sub"));
}

TEST_IN_CHILD(Viewpath, ALowerFileIsWritableButCannotBeRemoved) {
  const TwoNodes tree(kViewpathFast);
  EXPECT_EQ(V_access("f", kAccessWrite), 0);
  EXPECT_EQ(V_access("missing", kAccessWrite), -1);
  EXPECT_EQ(V_unlink("missing"), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(gen_removefile("f"), -1);
  EXPECT_EQ(errno, EPERM);

  EXPECT_EQ(gen_copyfile("f", "../B/f"), -1);
  EXPECT_EQ(gen_copyfile("f", "f"), 0);
  EXPECT_EQ(gen_copyfile("f", "^/f"), -1);
  EXPECT_EQ(tree.read("W/f"), "lower");
  EXPECT_EQ(V_unlink("^/f"), 0);
  EXPECT_TRUE(tree.exists("B/f") && !tree.exists("W/f"));
}

TEST_IN_CHILD(Viewpath, ALowerDirectoryIsCreatedWhenItIsNeeded) {
  const TwoNodes tree(kViewpathFast);
  tree.makeDirectory("B/out");
  EXPECT_TRUE(Descriptor(V_creat("out/new", 0666)));
  EXPECT_TRUE(tree.exists("W/out/new"));
  EXPECT_EQ(V_creat("missing/new", 0666), -1);

  EXPECT_EQ(V_chdir("missing"), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(V_chdir("f"), -1);
  EXPECT_EQ(errno, ENOTDIR);
  EXPECT_EQ(V_chdir("sub"), 0);
  EXPECT_EQ(gen_getcwd(), tree.path("W/sub"));
  EXPECT_EQ(seen_at("g"), "lower g");
  EXPECT_EQ(V_chdir((tree.path("W/sub") + "/..").c_str()), 0);
  EXPECT_EQ(seen_at("f"), "lower");
}

TEST_IN_CHILD(Viewpath, PairsMapFilesInAndNearTheirSource) {
  const TwoNodes tree;
  tree.write("W/f", "own");
  tree.write("W/only", "own");
  tree.write("other/target/x", "");
  tree.write("other/near", "near");
  tree.write("odd/only", "odd");
  TwoNodes::activate("NVSRPATH", ".;../other/target;.;../B;../odd");
  EXPECT_EQ(seen_at("f"), "lower");
  EXPECT_EQ(seen_at("../near"), "near");
  EXPECT_EQ(seen_at("only"), "own");
  // The size is where an open finds the end, not what the directory says.
  EXPECT_EQ(gen_filesize64("f"), 5);
}

TEST_IN_CHILD(Viewpath, TalksUnderDebugAndKnowsTheFirstNodeAsWritten) {
  const TwoNodes tree;
  const std::string written = tree.makeDirectory("x") + "/../W";
  CapturedMessages messages;
  gen_setenv("ORX_VP_DEBUG", "1");
  gen_setenv("ORX_VP_SLOW", "1");
  TwoNodes::activate("NVPATH", written + ";../B");
  EXPECT_EQ(messages.take(),
            "info: Disabling FAST viewpathing mode \n\tbecause environment variable (ORX_VP_SLOW) is set.\n"
            "info: Viewpathing support is ON (SLOW).\ninfo: Adding viewpath node 1: " +
                tree.path("W") + "\ninfo: Using alternate root: " + written +
                "\ninfo: Adding viewpath node 2: " + tree.path("B") + "\n");

  put((written + "/f").c_str(), "w", "");
  EXPECT_EQ(slashed(messages.take()),
            slashed("info: Located file: " + tree.path("B/f") + "\ninfo: Copied file to " + written + "/f\n"));

  gen_setenv("ORX_VP_OFF", "1");
  gen_viewpathing(kViewpathSlow);
  EXPECT_EQ(messages.take(),
            "info: Disabling viewpathing mode \n\tbecause environment variable (ORX_VP_OFF) is set.\n"
            "info: Viewpathing support is OFF.\n");
}

TEST_IN_CHILD(Viewpath, TheAlternateRootCanBeSwitchedOff) {
  const TwoNodes tree;
  const std::string written = tree.makeDirectory("x") + "/../W";
  gen_setenv("ORX_VP_XSW", "3");
  TwoNodes::activate("NVPATH", written + ";../B");
  EXPECT_EQ(seen_at("f"), "lower");
  EXPECT_EQ(seen_at(written + "/f"), kNullText);
}

TEST_IN_CHILD(Viewpath, OnceOffItStaysOff) {
  const TwoNodes tree(kViewpathFast);
  CapturedMessages messages;
  gen_viewpathing(3);
  EXPECT_EQ(messages.take(), "error: Illegal viewpath option passed to gen_viewpathing\n");
  gen_viewpathing(kViewpathFast);
  EXPECT_FALSE(V_active());
  EXPECT_EQ(seen_at("f"), kNullText);
}

TEST(Viewpath, TheListHasLimitsAndNoItemIsCut) {
  run_in_child([] {
    std::string list = "C:\\a:D:/b";
    for (int i = 3; i <= 129; ++i) list += ";" + std::to_string(i);
    TwoNodes::activate("NVPATH", list);
    const std::vector<std::string> names = node_names();
    ASSERT_EQ(names.size(), 128U);
    EXPECT_EQ(names[0] + names[1] + names[127], "ab128");
  });
  run_in_child([] {
    TwoNodes::activate("NVPATH", std::string(1018, ';') + "fits;cut");
    EXPECT_EQ(node_names(), std::vector<std::string>{"fits"});
  });
}

TEST_IN_CHILD(Viewpath, PathsMoveBetweenNodes) {
  const TwoNodes tree(kViewpathFast);
  const std::string upper = tree.path("W"), lower = tree.path("B");
  EXPECT_EQ(slashed(take_string(V_tofirstnode((lower + "/x").c_str()))), slashed(upper + "/x"));
  EXPECT_EQ(take_string(V_tofirstnode((upper + "/x").c_str())), upper + "/x");
  EXPECT_EQ(V_tofirstnode((upper + "x").c_str()), nullptr);
  EXPECT_EQ(slashed(take_string(V_tonextnode((upper + "/f").c_str()))), slashed(lower + "/f"));
  EXPECT_EQ(V_tonextnode((upper + "/x").c_str()), nullptr);
  EXPECT_EQ(V_tonextnode((lower + "/f").c_str()), nullptr);
}

TEST(ViewpathText, CanonicalFormsFoldDots) {
  const struct {
    const char *path, *folded, *folded_once;
  } cases[] = {{"a/./b/../c", "a/c", "a/./b/../c"},
               {"../x/..", "..", "../x/.."},
               {"", ".", ""},
               {"a/", "a", "a/"},
               {"//", "/", "/"},
               {"/../a/", "/../a", "/../a"},
               {"/a/b/./../c//../d/", "/a/d", "/a/c/../d"}};
  for (const auto& row : cases) {
    char buffer[32] = {};
    EXPECT_STREQ(V_compath(V_strcat(buffer, row.path, nullptr)), row.folded);
    EXPECT_STREQ(V2_compath(V_strcat(buffer, "", row.path, nullptr)), row.folded_once);
  }
}

TEST(ViewpathText, TooDeepAPathIsReportedAndStillNamesTheSameFile) {
  std::string deep;
  for (int i = 0; i < 128; ++i) deep += "/d";
  CapturedMessages messages;
  std::string path = "/." + deep;
  EXPECT_EQ(V_compath(path.data()), deep);
  EXPECT_EQ(messages.take(), "");

  path = "/." + deep + "/x/../y";
  const std::string report = "error: [V_compath]: too many directory components for \"" + path + "\"\n";
  EXPECT_EQ(V_compath(path.data()), deep + "/x/../y");
  EXPECT_EQ(messages.take(), report);
}

TEST(Interrupted, ACallIsTriedElevenTimesAtMost) {
  const struct {
    int error, failures, result, calls;
  } cases[] = {{EINTR, 10, 0, 11}, {EINTR, 11, -1, 11}, {EACCES, 5, -1, 1}};
  for (const auto& row : cases) {
    int calls = 0;
    const auto call = [&] {
      errno = row.error;
      return ++calls <= row.failures ? -1 : 0;
    };
    EXPECT_EQ(repeat_while_interrupted(-1, call), row.result);
    EXPECT_EQ(calls, row.calls);
  }
}

}  // namespace
