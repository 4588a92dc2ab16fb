/*
 * Makes a path absolute and lower-case, then remembers it, so that spellings that differ in case
 * count as one file.
 */
#include "shared/libcxxutil/preprocessor/read_budget.h"

#include "shared/indgen/concat.h"
#include "shared/indgen/strings.h"
#include "shared/indgensys/current_directory.h"
#include "shared/owners/gen_ptr.h"

bool ReadBudget::isNewFile(const char* path) {
  const GenString absolute(gen_abspath(path));
  const GenString folded(gen_strlowerdup(absolute.get()));
  return known_files_.emplace(or_empty(folded.get())).second;
}
