// Writes what its own stamps say to the file that its argument names.

#include <cstdio>

#include "shared/genout/genout.h"
#include "shared/owners/stream.h"
#include "shared/version/stamps.h"
#include "shared/version/version.h"

int main(int /*argc*/, char** argv) {
  const bool parsed = gen_parseversion();
  int minor = 0;
  int patch = 0;
  const int major = gen_getversion(&minor, &patch);

  Stream out(std::fopen(argv[1], "wb"));
  gen_fprintf(out.get(), "%d %d.%d.%d %s", parsed, major, minor, patch, gen_getversionstring(true));
  gen_fprintf(out.get(), "|%.11s", gen_getversionstring(false));
  if (const char* customer = gen_customerstamp(kStampIfFilled)) gen_fprintf(out.get(), "|%.4s", customer);
  return finish_writing(std::move(out)) ? 0 : 1;
}
