#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "shared/indgen/strings.h"
#include "shared/mbchar/mbchar.h"
#include "shared/owners/gen_ptr.h"

namespace {

bool converted(size_t count) { return count != 0 && count != static_cast<size_t>(-1); }

}  // namespace

char* gen_mbsreverse(const char* text) {
  if (is_null_or_empty(text)) return nullptr;
  const size_t length = std::strlen(text);

  const GenBlock<wchar_t> units = make_gen_block<wchar_t>(length + 1);
  const size_t unit_count = std::mbstowcs(units.get(), text, length);
  if (!converted(unit_count)) return nullptr;
  std::reverse(units.get(), units.get() + unit_count);

  GenString reversed = make_gen_block<char>(length + 1);
  return converted(std::wcstombs(reversed.get(), units.get(), length)) ? reversed.release() : nullptr;
}
