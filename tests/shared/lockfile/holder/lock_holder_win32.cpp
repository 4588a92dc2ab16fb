// Locks the path in its first argument, creates the file in its second to say so, and waits to be killed.

#include <cstdio>

#include "shared/indgensys/scheduling.h"
#include "shared/lockfile/lockfile.h"
#include "shared/owners/stream.h"

int main(int /*argc*/, char** argv) {
  gen_filelock* lock = nullptr;
  if (!gen_lockfile_simple(argv[1], &lock, 0, kLockNeverStale) || !Stream(std::fopen(argv[2], "w"))) return 1;
  return gen_sleep(60);
}
