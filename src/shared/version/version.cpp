#include "shared/version/version.h"

#include <array>
#include <cstring>
#include <string_view>

#include "shared/format/format.h"
#include "shared/indconfig/install_dirs.h"
#include "shared/indgen/characters.h"
#include "shared/indgen/numbers.h"
#include "shared/indgen/strings.h"
#include "shared/indgen/text_file.h"
#include "shared/owners/gen_ptr.h"
#include "shared/version/stamps.h"

namespace {

constexpr int kFallbackMajor = 7;
constexpr std::string_view kVersionWord = "Version ";

constexpr const char* kBuiltInRelease = "v50";
constexpr int kUndetermined = -1;

struct VersionNumbers {
  int major = 0;  // 0 until the stamp has been read.
  int minor = 0;
  int patch = 0;
};

constinit VersionNumbers version;
constinit std::array<char, 128> version_text{};
constinit int sequence = kUndetermined;

int read_after_point(const char*& cursor) { return *cursor == '.' ? gen_strtoint(cursor + 1, &cursor, 0) : 0; }

const char* shorten_release_name(const char* name) {
  size_t length = gen_snprintf(version_text.data(), version_text.size(), "V%-0.120s", name);
  while (gen_isblank(version_text[length - 1])) version_text[--length] = '\0';
  return version_text.data();
}

int read_sequence_file(const char* directory) {
  for (const char* name : {".comp_sequence", ".sequence"}) {
    const GenString line(gen_readfirstline_in(directory, name, nullptr, nullptr));
    if (line) return gen_strtoint(line.get(), nullptr, 10);
  }
  return 0;
}

}  // namespace

bool gen_parseversion() {
  if (version.major > 0) return true;

  const char* cursor = std::strpbrk(or_empty(gen_vendorstamp(kStampVersionPart)), "0123456789");
  version.major = gen_strtoint(cursor, &cursor, 0);
  if (version.major == 0) {
    version.major = kFallbackMajor;
    return false;
  }
  version.minor = read_after_point(cursor);
  const int patch = read_after_point(cursor);
  version.patch = patch < 0 ? 0 : patch;
  return patch >= 0;
}

int gen_getversion(int* minor, int* patch) {
  gen_parseversion();
  if (minor) *minor = version.minor;
  if (patch) *patch = version.patch;
  return version.major;
}

int gen_getmajorversion() { return gen_getversion(nullptr, nullptr); }

const char* gen_getversionstring(bool short_form) {
  const char* stamped = gen_vendorstamp(kStampVersionPart);
  if (stamped && !gen_isblankstr(stamped)) {
    if (!short_form) return stamped;
    if (gen_strcaseprefix(stamped, kVersionWord.data())) return shorten_release_name(stamped + kVersionWord.size());
  }
  gen_parseversion();
  gen_snprintf(version_text.data(), version_text.size(), version.patch != 0 ? "%s%d.%d.%d" : "%s%d.%d",
               short_form ? "V" : kVersionWord.data(), version.major, version.minor, version.patch);
  return version_text.data();
}

int gen_getsequence() {
  if (sequence != kUndetermined) return sequence;
  const char* defaults = gen_getdefaultsdir(kInstallTools);
  if (!defaults) return gen_defaultsequence(kBuiltInRelease);
  sequence = read_sequence_file(defaults);
  if (sequence <= 0) sequence = gen_defaultsequence(kBuiltInRelease);
  return sequence;
}

int gen_defaultsequence(const char* release) {
  if (gen_strequal_exact(release, "v50")) return 149;
  if (gen_strequal_exact(release, "v54")) return 219;
  return 1000000;
}
