// Runs the benchmarks and sets the library's cost beside a floor that was measured in the same run.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/board_counts.h"
#include "bench/trace_log.h"
#include "shared/indgeninit/indgeninit.h"
#include "shared/viewpath/viewpath.h"

namespace {

struct Comparison {
  const char* work = "";
  const char* library = "";
  const char* floor = "";
  double goal = 0;
  double size_ratio = 1;  // How much more data the first handles than the second.
};

constexpr Comparison kComparisons[] = {
    {"target_read round trip / snprintf + sscanf", "read_word", "read_word_floor", 5},
    {"8 KiB target_readarray8 / from_chars", "read_bytes/8192", "read_bytes_floor/8192", 4},
    {"1,024-word target_writearray32 / to_chars", "write_words/1024", "write_words_floor/1024", 4},
    {"a byte of a 1 MiB array / of a 64 KiB one", "read_bytes/1048576", "read_bytes/65536", 1.3, 16},
    {"a byte of 5,000 chip entries / of 500", "read_chips/5000", "read_chips/500", 1.5, 10},
};

// Keeps each benchmark's best repetition, which is the one least disturbed by the rest of the machine.
class BestTimes : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) {
        std::fprintf(stderr, "%s: %s\n", run.benchmark_name().c_str(), run.error_message.c_str());
        failed = true;
      } else if (run.run_type == Run::RT_Iteration) {
        double& best = nanoseconds.try_emplace(run.benchmark_name(), run.GetAdjustedCPUTime()).first->second;
        best = std::min(best, run.GetAdjustedCPUTime());
      }
    }
  }

  std::map<std::string, double> nanoseconds;
  bool failed = false;
};

void print_comparisons(const std::map<std::string, double>& nanoseconds) {
  std::printf("%-45s%14s%14s%8s%10s\n", "work / floor", "work (ns)", "floor (ns)", "ratio", "at most");
  for (const Comparison& row : kComparisons) {
    if (!nanoseconds.contains(row.library) || !nanoseconds.contains(row.floor)) continue;
    const double cost = nanoseconds.at(row.library);
    const double floor = nanoseconds.at(row.floor);
    const double ratio = cost / floor / row.size_ratio;
    std::printf("%-45s%14.0f%14.0f%8.2f%10.1f%s\n", row.work, cost, floor, ratio, row.goal,
                ratio > row.goal ? "  missed" : "");
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;

  register_trace_log();
  gen_init_progpath(argv[0], 0, kViewpathFast);
  BestTimes best;
  benchmark::RunSpecifiedBenchmarks(&best);
  print_comparisons(best.nanoseconds);
  return print_board_counts() && !best.failed ? 0 : 1;
}
