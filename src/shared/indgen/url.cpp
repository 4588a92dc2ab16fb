#include "shared/indgen/url.h"

#include <cstring>

#include "shared/indgen/concat.h"
#include "shared/indgen/strings.h"

namespace {

constexpr const char* kSchemeEnd = "://";

}  // namespace

bool gen_isurl(const char* text) { return text && gen_strprefix(std::strpbrk(text, ":/"), kSchemeEnd); }

const char* gen_urlhost(const char* text, int* length) {
  const char* scheme_end = gen_strstr(text, kSchemeEnd);
  if (!scheme_end) return nullptr;
  const char* host = scheme_end + std::strlen(kSchemeEnd);
  *length = static_cast<int>(std::strcspn(host, "/"));
  return host;
}

const char* gen_urlpath(const char* text) {
  int length = 0;
  const char* host = gen_urlhost(text, &length);
  return host ? host + length : nullptr;
}

char* gen_urlhostdup(const char* text) {
  int length = 0;
  const char* host = gen_urlhost(text, &length);
  return gen_strndup(host, length);
}

char* gen_urlscheme(const char* text) {
  const char* scheme_end = gen_strstr(text, kSchemeEnd);
  return scheme_end ? new_library_string({text, scheme_end}) : nullptr;
}
