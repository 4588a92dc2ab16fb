// What reading a chip file costs.
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "shared/libcxxutil/attributes/attribute_database.h"

namespace {

// All entries have the same length, so that the cost of an entry stands for that of a byte.
std::string chip_file(int entries) {
  std::string text = "%define BASE 0x40023C00\nstm32_chips {\n";
  for (int i = 0; i < entries; ++i) {
    text += "  chip" + std::to_string(10000 + i) + R"( {  # One of many.
    cpu_name = "STM32F405/F407"
    dev_id = 0x413; variant = 2; reg_base = ${BASE}
    geometry { small { count = 4; size = "16KB" } large { count = 7; size = "128KB" } }
  }
)";
  }
  return text + "}\n";
}

void read_chips(benchmark::State& state) {
  std::string text = chip_file(state.range());
  ut_simple_preprocessor_hooks hooks{.user = &text, .open = [](void* user, const char*, const char*) {
                                       auto& file = *static_cast<std::string*>(user);
                                       return fmemopen(file.data(), file.size(), "r");
                                     }};
  for (auto _ : state) {
    AttributeDatabase database("chips", &hooks, false);
    if (!database.read("chips.odb") || database.findChild("stm32_chips")->countChildren(false) != state.range()) {
      state.SkipWithError("wrong result");
    }
  }
}
BENCHMARK(read_chips)->Arg(500)->Arg(5000);

}  // namespace
