// echo_arguments FILE ARGUMENT...     writes each argument in angle brackets to FILE and exits with status 7
// echo_arguments --exec PROGRAM ...   replaces itself by that program

#include <cstdio>
#include <cstring>

#include "shared/indgensys/run_program.h"
#include "shared/owners/stream.h"

int main(int argc, char** argv) {
  if (std::strcmp(argv[1], "--exec") == 0) return gen_execvp(argv[2], argv + 2);

  const Stream out(std::fopen(argv[1], "wb"));
  for (int index = 2; index < argc; ++index) std::fprintf(out.get(), "<%s>", argv[index]);
  return 7;
}
