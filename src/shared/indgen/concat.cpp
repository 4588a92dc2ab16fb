#include "shared/indgen/concat.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>

#include "shared/format/format.h"
#include "shared/indgen/characters.h"
#include "shared/indgen/memory.h"
#include "shared/indgen/strings.h"
#include "shared/owners/gen_ptr.h"

namespace {

char* join_views(std::initializer_list<std::string_view> parts) {
  size_t length = 0;
  for (const std::string_view part : parts) length += part.size();
  GenString result = make_gen_block<char>(length + 1);
  char* end = result.get();
  for (const std::string_view part : parts) end = std::ranges::copy(part, end).out;
  return result.release();
}

template <typename... Parts>
char* concatenate(Parts... parts) {
  return join_views({or_empty(parts)...});
}

// The text need not be terminated within `limit` bytes.
std::string_view at_most(const char* text, int64_t limit) {
  return {text, gen_fmt_strnlen(text, static_cast<size_t>(limit))};
}

char* copy_converted(const char* text, char (*convert)(char)) {
  char* copy = gen_strdup(text);
  if (copy) std::transform(copy, copy + std::strlen(copy), copy, convert);
  return copy;
}

auto decimal(int32_t value) {
  std::array<char, sizeof("-2147483648")> text{};
  gen_snprintf(text.data(), text.size(), "%d", value);
  return text;
}

// `result` is complete by the time that `old` goes.
char* replacing(char* old, char* result) {
  gen_free_hook(old);
  return result;
}

}  // namespace

char* new_library_string(std::string_view text) { return join_views({text}); }

char* gen_strdup(const char* text) { return text ? new_library_string(text) : nullptr; }

char* gen_strlowerdup(const char* text) { return copy_converted(text, ascii_lower); }

char* gen_strupperdup(const char* text) { return copy_converted(text, ascii_upper); }

char* gen_strndup(const char* text, int64_t n) {
  if (!text || n < 0) return nullptr;
  GenString copy = make_gen_block<char>(static_cast<size_t>(n) + 1);
  std::ranges::copy(at_most(text, n), copy.get());
  return copy.release();
}

void gen_strassign(char*& slot, const char* text) {
  if (text != slot) slot = gen_strdup_free(slot, text);
}

void gen_strnassign(char*& slot, const char* text, int n) { slot = gen_strndup_free(slot, text, n); }

char* gen_strconcat2(const char* a, const char* b) { return is_null_or_empty(a) ? gen_strdup(b) : concatenate(a, b); }

char* gen_strnconcat(const char* a, const char* text, int64_t n) {
  if (is_null_or_empty(a)) return gen_strndup(text, n);
  if (!text || n <= 0) return gen_strdup(a);
  return join_views({a, at_most(text, n)});
}

char* gen_strconcat3(const char* a, const char* b, const char* c) {
  if (!a) return gen_strconcat2(b, c);
  if (!b) return gen_strconcat2(a, c);
  if (!c) return gen_strconcat2(a, b);
  return concatenate(a, b, c);
}

char* gen_strconcat4(const char* a, const char* b, const char* c, const char* d) { return concatenate(a, b, c, d); }

char* gen_strconcat5(const char* a, const char* b, const char* c, const char* d, const char* e) {
  return concatenate(a, b, c, d, e);
}

char* gen_strconcat6(const char* a, const char* b, const char* c, const char* d, const char* e, const char* f) {
  return concatenate(a, b, c, d, e, f);
}

char* gen_strconcat7(const char* a, const char* b, const char* c, const char* d, const char* e, const char* f,
                     const char* g) {
  return concatenate(a, b, c, d, e, f, g);
}

char* gen_strconcat8(const char* a, const char* b, const char* c, const char* d, const char* e, const char* f,
                     const char* g, const char* h) {
  return concatenate(a, b, c, d, e, f, g, h);
}

char* gen_strconcat9(const char* a, const char* b, const char* c, const char* d, const char* e, const char* f,
                     const char* g, const char* h, const char* i) {
  return concatenate(a, b, c, d, e, f, g, h, i);
}

char* gen_strjoin(const char* a, char separator, const char* b) {
  if (!a) return gen_strdup(b);
  if (separator == '\0') return gen_strconcat2(a, b);
  if (!b) return gen_strdup(a);
  return join_views({a, {&separator, 1}, b});
}

char* gen_strconcat_int(const char* a, int value) { return gen_strconcat2(a, decimal(value).data()); }

char* gen_strjoin_long(const char* a, char separator, int32_t value) {
  return gen_strjoin(a, separator, decimal(value).data());
}

char* gen_strdup_free(char* old, const char* text) { return replacing(old, gen_strdup(text)); }

char* gen_strndup_free(char* old, const char* text, int n) { return replacing(old, gen_strndup(text, n)); }

char* gen_strconcat2_free(char* a, const char* b) { return replacing(a, gen_strconcat2(a, b)); }

char* gen_strnconcat_free(char* a, const char* text, int n) { return replacing(a, gen_strnconcat(a, text, n)); }

char* gen_strconcat3_free(char* a, const char* b, const char* c) { return replacing(a, gen_strconcat3(a, b, c)); }

char* gen_strconcat4_free(char* a, const char* b, const char* c, const char* d) {
  return replacing(a, concatenate(a, b, c, d));
}

char* gen_strconcat5_free(char* a, const char* b, const char* c, const char* d, const char* e) {
  return replacing(a, concatenate(a, b, c, d, e));
}

char* gen_strconcat6_free(char* a, const char* b, const char* c, const char* d, const char* e, const char* f) {
  return replacing(a, concatenate(a, b, c, d, e, f));
}

char* gen_strconcat7_free(char* a, const char* b, const char* c, const char* d, const char* e, const char* f,
                          const char* g) {
  return replacing(a, concatenate(a, b, c, d, e, f, g));
}

char* gen_strconcat8_free(char* a, const char* b, const char* c, const char* d, const char* e, const char* f,
                          const char* g, const char* h) {
  return replacing(a, concatenate(a, b, c, d, e, f, g, h));
}

char* gen_strconcat9_free(char* a, const char* b, const char* c, const char* d, const char* e, const char* f,
                          const char* g, const char* h, const char* i) {
  return replacing(a, concatenate(a, b, c, d, e, f, g, h, i));
}

char* gen_strjoin_free(char* a, char separator, const char* b) { return replacing(a, gen_strjoin(a, separator, b)); }

char* gen_strconcat_int_free(char* a, int value) { return replacing(a, gen_strconcat_int(a, value)); }

char* gen_strjoin_long_free(char* a, char separator, int32_t value) {
  return replacing(a, gen_strjoin_long(a, separator, value));
}
