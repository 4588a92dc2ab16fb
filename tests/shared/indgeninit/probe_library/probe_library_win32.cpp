// A library with a foundation of its own, like any service library.
#include <cstdlib>

#include "shared/gen_switch/gen_switch.h"
#include "shared/genout/genout.h"

extern "C" const char* source_of_switch(const char* name) { return GSwitch_SourceName(GSwitch_Find(name)); }

extern "C" void exit_twice() {
  std::atexit([] { gen_message("not reached"); });
  std::atexit([] { gen_exit(7); });
  gen_exit(2);
}
