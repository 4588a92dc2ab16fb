#include "tests/support/child_process.h"

#include <cstdio>
#include <cstdlib>
#include <ostream>

namespace {

constexpr int kExpectationFailed = 99;

class StandardErrorIs {
 public:
  using is_gtest_matcher = void;

  explicit StandardErrorIs(std::optional<std::string> expected) : expected_(std::move(expected)) {}

  bool MatchAndExplain(std::string actual, std::ostream* /*explanation*/) const {
    std::erase(actual, '\r');
    return !expected_ || actual == *expected_;
  }
  void DescribeTo(std::ostream* out) const { *out << "is " << testing::PrintToString(expected_.value_or("anything")); }
  void DescribeNegationTo(std::ostream* out) const { *out << "is something else"; }

 private:
  std::optional<std::string> expected_;
};

// GoogleTest prints nothing in a child, so the failures go to standard error, which the parent shows.
void run_and_exit(const std::function<void()>& body) {
  const testing::TestResult& result = *testing::UnitTest::GetInstance()->current_test_info()->result();
  const int earlier_parts = result.total_part_count();
  body();

  int status = 0;
  for (int i = earlier_parts; i < result.total_part_count(); ++i) {
    const testing::TestPartResult& part = result.GetTestPartResult(i);
    if (!part.failed()) continue;
    std::fprintf(stderr, "%s:%d: %s\n", part.file_name() ? part.file_name() : "?", part.line_number(), part.message());
    status = kExpectationFailed;
  }
  std::exit(status);
}

}  // namespace

void expect_child_exit(const std::function<void()>& body, int status,
                       const std::optional<std::string>& standard_error) {
  EXPECT_EXIT(run_and_exit(body), testing::ExitedWithCode(status),
              testing::Matcher<const std::string&>(StandardErrorIs(standard_error)));
}

#ifndef _WIN32
// Absent from programs that link none of the library.
[[gnu::weak]] bool gen_exit_in_progress();

// gen_exit frees nothing while the exit handlers run, on purpose. LeakSanitizer would report all that they release.
extern "C" int __lsan_is_turned_off() { return gen_exit_in_progress && gen_exit_in_progress(); }
#endif
