/*
 * Shortens a path to a fixed-size file name by putting a hash in front of as much of its end as
 * still fits.
 */
#include "shared/indgensys/short_names.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "shared/format/format.h"
#include "shared/indgen/characters.h"
#include "shared/indgen/strings.h"
#include "shared/owners/gen_ptr.h"

uint32_t gen_namehash(const char* text) {
  uint32_t hash = 0;
  // For "ab" the first byte gives 0x61, the rotation turns that into 0x3080, and the second byte
  // makes it 0x30E2.
  for (const unsigned char byte : std::string_view(or_empty(text))) hash = std::rotl(hash, 7) ^ byte;
  return hash;
}

char* gen_shortname(const char* name, int size, bool hash_tail_only) {
  constexpr int kHashAndTerminator = 9;
  if (size <= kHashAndTerminator) return nullptr;
  name = or_empty(name);
  const size_t length = std::strlen(name);
  // At size 64 the tail keeps at most 55 characters, and a shorter name stays whole.
  const char* tail = name + length - std::min<size_t>(length, size - kHashAndTerminator);

  GenString result = make_gen_block<char>(size);
  gen_snprintf(result.get(), size, "%08x%s", gen_namehash(hash_tail_only ? tail : name), tail);
  const auto is_path_mark = [](char c) { return gen_isdirsep(c) || c == ':'; };
  // This comes after hashing, so a\b and a:b end in the same text but differ in their hash.
  std::replace_if(result.get(), result.get() + size, is_path_mark, '@');
  return result.release();
}

char* gen_shortname64(const char* name) { return gen_shortname(name, 64, true); }
