#include <windows.h>
#include <io.h>

#include <gtest/gtest.h>

#include "shared/fileio/mapping.h"
#include "shared/fileio/open.h"
#include "shared/owners/stream.h"
#include "tests/support/file_fixtures.h"

namespace {

bool is_inheritable(const Stream& stream) {
  DWORD flags = 0;
  EXPECT_TRUE(GetHandleInformation(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream.get()))), &flags));
  return (flags & HANDLE_FLAG_INHERIT) != 0;
}

TEST(Streams, OpenedOnesArePrivateAndReopenedOnesAreNot) {
  const WorkingDirectory here;
  EXPECT_FALSE(is_inheritable(Stream(gen_rawfopen("f", "w"))));
  const Stream stream(gen_fopen("f", "r"));
  EXPECT_FALSE(is_inheritable(stream));
  gen_setinheritable(stream.get(), true);
  EXPECT_TRUE(is_inheritable(stream));
  EXPECT_TRUE(is_inheritable(Stream(gen_freopen("g", "w", gen_fopen("f", "r")))));
}

TEST(Mapping, AViewStartsAtTheGranularityBeforeTheOffset) {
  const WorkingDirectory here;
  here.write("f", std::string(70000, '.') + "target");
  gen_mapview* view = nullptr;
  const auto* bytes = static_cast<char*>(gen_mapfile("f", 6, 70000, true, false, &view));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::string(bytes, 6), "target");
  EXPECT_EQ(bytes - static_cast<char*>(view->base), 4464);
  EXPECT_EQ(view->length, 4470U);
  EXPECT_EQ(gen_unmapfile(view), 0);

  EXPECT_EQ(gen_mapfile("f", 7, 70000, true, false, &view), nullptr);
  EXPECT_EQ(gen_mapfile("missing", 1, 0, true, false, &view), nullptr);
  EXPECT_EQ(gen_mapfd(INVALID_HANDLE_VALUE, 1, 0, false, false, &view), nullptr);
  EXPECT_EQ(gen_unmapfile(view), -1);
}

TEST(Mapping, WritesReachTheFileUnlessTheViewIsACopy) {
  const WorkingDirectory here;
  const struct {
    bool read_only, copy_on_write;
    const char* afterwards;
  } cases[] = {{false, false, "aXc\x1A"}, {false, true, "abc\x1A"}, {true, true, "abc\x1A"}};
  for (const auto& row : cases) {
    here.write("f", "abc\x1A");
    gen_mapview* view = nullptr;
    auto* bytes = static_cast<char*>(gen_mapfile("f", 2, 1, row.read_only, row.copy_on_write, &view));
    ASSERT_NE(bytes, nullptr);
    bytes[0] = 'X';
    EXPECT_EQ(gen_unmapfile(view), 0);
    EXPECT_EQ(here.read("f"), row.afterwards);
  }
}

}  // namespace
