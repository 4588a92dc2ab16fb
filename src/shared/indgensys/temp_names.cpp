/*
 * Proposes names that are not yet taken, by building candidates and testing each for existence.
 * File names come from BaseNames, which steps a counter shared by the whole process, so a later
 * search carries on after the last number tried. Directory names use a two-character suffix
 * instead, while gen_mkstemp leaves the naming to the C runtime and creates the file itself. The
 * counter and the remembered directory are plain statics without a lock, so calls from several
 * threads must be serialized by the caller.
 */
#include "shared/indgensys/temp_names.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "shared/fileio/descriptor.h"
#include "shared/fileio/open.h"
#include "shared/format/format.h"
#include "shared/indgen/concat.h"
#include "shared/indgen/path.h"
#include "shared/indgen/strings.h"
#include "shared/indgensys/environment.h"
#include "shared/indgensys/file_info.h"
#include "shared/indgensys/file_operations.h"
#include "shared/owners/gen_ptr.h"
#include "shared/viewpath/viewpath.h"
#include "shared/win32/c_runtime.h"

constinit decltype(gen_tempdir_hook) gen_tempdir_hook = gen_default_tempdir;

namespace {

// Twenty bits need at most four base-32 digits; with "vk_", seven process digits and the '.' that
// makes the 15 characters that callers reserve.
constexpr uint32_t kLastCounter = 0xFFFFF;
constexpr size_t kProcessIdDigits = 7;

constinit char* temporary_directory = nullptr;
constinit uint32_t counter = 0;

const char* choose_temporary_directory(const char* preferred) {
  // The environment comes before the caller's wish: `preferred` counts only when neither TMP nor
  // TEMP passes the test.
  for (const char* candidate : {gen_getenv_nonempty("TMP"), gen_getenv_nonempty("TEMP"), preferred}) {
    if (V_access(candidate, kAccessRead) == 0) return candidate;
  }
  return V_rawaccess("\\", kAccessExists) == 0 ? "\\" : gen_dotdir();
}

std::string base32(uint32_t value, size_t least_digits) {
  constexpr std::string_view kDigits = "0123456789abcdefghijklmnopqrstuv";
  std::string text;
  // 33 gives "11", or "0000011" when seven digits are asked for. Zero yields digits only through
  // `least_digits`.
  for (; value != 0 || text.size() < least_digits; value /= kDigits.size())
    text.insert(text.begin(), kDigits[value % kDigits.size()]);
  return text;
}

// The base names to try, one after the other, each with its final '.'.
class BaseNames {
 public:
  BaseNames() : given_(gen_getenv("BUILDER_TEMPORARY_NAME", "")) {
    if (given_.empty()) {
      prefix_ = "vk_" + base32(gen_getpid(), kProcessIdDigits);
      return;
    }
    // Only the part before the base name is kept, so after "sub\job." the later names are "sub\"
    // and a counter, without "vk_" or the process id.
    prefix_.assign(given_.c_str(), gen_basename(given_.c_str()));
    if (!given_.ends_with('.')) given_ += '.';
  }

  // Moves to the next name; false when every counter value has been tried.
  bool advance() {
    if (attempts_ > kLastCounter) return false;
    if (attempts_++ == 0 && !given_.empty()) {
      current_ = given_;
      return true;
    }
    // Runs from 1 to 0xFFFFF and then starts again at 1.
    counter = counter % kLastCounter + 1;
    current_ = prefix_ + base32(counter, 1) + '.';
    return true;
  }

  // The present name in `dir` with `extension`, unless something exists there.
  std::optional<std::string> ifFree(const char* dir, const char* extension) const {
    const GenString path(gen_pathcat(dir, (current_ + or_empty(without_leading_dot(extension))).c_str()));
    if (gen_exists(path.get())) return std::nullopt;
    return path.get();
  }

 private:
  std::string given_;
  std::string prefix_;
  std::string current_;
  uint32_t attempts_ = 0;
};

// Copies the name into the caller's buffer, or into a new block.
char* deliver(const std::optional<std::string>& name, char* buffer) {
  if (!name) return nullptr;
  if (!buffer) buffer = static_cast<char*>(std::malloc(name->size() + 1));
  if (buffer) std::memcpy(buffer, name->c_str(), name->size() + 1);
  return buffer;
}

}  // namespace

const char* gen_default_tempdir(const char* preferred) {
  // A preferred directory forces a new search, and its answer is then what later calls with null
  // get.
  if (temporary_directory && !preferred) return temporary_directory;
  const char* chosen = choose_temporary_directory(preferred);
  // An earlier answer stays valid for as long as it is the right one.
  if (!gen_strequal_exact(chosen, temporary_directory)) gen_strassign(temporary_directory, chosen);
  return temporary_directory;
}

char* gen_mktempname(const char* dir, char* buffer, const char* extension, char* buffer2, const char* extension2,
                     char* buffer3, const char* extension3) {
  std::optional<std::string> first;
  bool needs_second = buffer2 != nullptr;
  for (BaseNames names; names.advance();) {
    // The first name is kept once found, while the search for the others goes on from the same
    // round. If counter 5 is free for the first extension but taken for the second, the second
    // name gets 6 at the earliest, and the third is not tried before the second is settled.
    if (!first) first = names.ifFree(dir, extension);
    if (!first) continue;
    if (needs_second) needs_second = !deliver(names.ifFree(dir, extension2), buffer2);
    if (needs_second) continue;
    if (!buffer3 || deliver(names.ifFree(dir, extension3), buffer3)) break;
  }
  return deliver(first, buffer);
}

char* gen_tmpname(const char* preferred, char* buffer, const char* extension, char* buffer2, const char* extension2,
                  char* buffer3, const char* extension3) {
  return gen_mktempname(gen_tempdir_hook(preferred), buffer, extension, buffer2, extension2, buffer3, extension3);
}

char* gen_tmpname_simple(const char* preferred, char* buffer, const char* extension) {
  return gen_tmpname(preferred, buffer, extension, nullptr, nullptr, nullptr, nullptr);
}

char* gen_tmpname_pair(const char* preferred, char* buffer, const char* extension, const char* dir2,
                       const char* extension2) {
  const char* dir = gen_tempdir_hook(preferred);
  for (BaseNames names; names.advance();) {
    const std::optional<std::string> first = names.ifFree(dir, extension);
    // Both tests use the same base name, unlike in gen_mktempname. Only the first path is
    // returned; the other has to be formed from its base name.
    if (first && names.ifFree(dir2 ? dir2 : dir, extension2)) return deliver(first, buffer);
  }
  return nullptr;
}

char* gen_tmpname_near(const char* file, const char* extension) {
  if (!file) return gen_tmpname_simple(nullptr, nullptr, extension);
  return gen_mktempname(GenString(gen_dirname(file)).get(), nullptr, extension, nullptr, nullptr, nullptr, nullptr);
}

char* gen_tempdirname(const char* preferred) {
  constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
  const char* dir = gen_tempdir_hook(preferred);
  for (const char high : kLetters) {
    for (const char low : kLetters) {
      std::array<char, sizeof "vk0000aa"> name{};
      // Four hexadecimal digits of the process id keep the name at eight characters, which fills
      // the array with its terminator: process 0x12345 starts with "vk2345aa". The suffixes allow
      // 36 * 36 = 1296 tries.
      gen_snprintf(name.data(), name.size(), "vk%04X%c%c", gen_getpid() & 0xFFFF, high, low);
      GenString path(gen_pathcat(dir, name.data()));
      if (gen_statbuf status; gen_stat(path.get(), &status) != 0) return path.release();
    }
  }
  return nullptr;
}

char* gen_mktempdir(const char* preferred, uint32_t mode) {
  GenString path(gen_tempdirname(preferred));
  // There is one attempt only: if the name is taken between the test and this call, the result is
  // null and no other name is tried.
  return gen_rawmkdir(path.get(), mode) == 0 ? path.release() : nullptr;
}

int gen_mkstemp(char* name_template) {
  constexpr int kMostTries = 3;
  if (!name_template) return -1;
  const std::string original = name_template;
  for (int tries = 0; tries < kMostTries && crt_mktemp(name_template); ++tries) {
    // The exclusive flag makes testing and creating one step, so a file that appeared in the
    // meantime fails here and leads to another try.
    const int file = gen_rawopen(name_template, kOpenReadWrite | kOpenCreate | kOpenExclusive, kModeOwnerReadWrite);
    if (file >= 0) return file;
    // Puts the "XXXXXX" back, which crt_mktemp needs for the next try. The terminator is not
    // copied, since the length has not changed.
    original.copy(name_template, original.size());
  }
  return -1;
}

std::FILE* gen_fmkstemp(char* name_template, const char* mode) {
  Descriptor file(mode ? gen_mkstemp(name_template) : -1);
  std::FILE* stream = file ? crt_fdopen(file.get(), mode) : nullptr;
  // From here on the stream owns the descriptor, which would otherwise be closed on return.
  if (stream) file.release();
  return stream;
}
