/*
 * Checks that quoting, finding the end and unquoting treat a backslash byte as no escape when it
 * is the second half of a code page 932 character; the locale is process-wide, hence the child
 * process.
 */
#include <clocale>

#include <gtest/gtest.h>

#include "shared/libcxxutil/preprocessor/quoting.h"
#include "shared/mbchar/mbchar.h"
#include "shared/owners/gen_ptr.h"
#include "tests/support/child_process.h"

namespace {

TEST_IN_CHILD(Quoting, TheSecondByteOfACharacterIsNoBackslash) {
  ASSERT_NE(gen_setlocale(LC_ALL, ".932"), nullptr);
  const GenString quoted(ut_quote("\x95\\"));
  EXPECT_STREQ(quoted.get(), "\"\x95\\\"");
  EXPECT_STREQ(ut_quoted_end("\"\x95\\\"x"), "x");
  EXPECT_STREQ(ut_unquote(quoted.get(), quoted.get()), "\x95\\");
}

}  // namespace
