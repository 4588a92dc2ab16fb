#include "shared/indgen/text_file.h"

#include <algorithm>
#include <array>

#include "shared/fileio/descriptor.h"
#include "shared/genout/genout.h"
#include "shared/owners/gen_ptr.h"
#include "shared/owners/stream.h"
#include "shared/owners/va_list.h"
#include "shared/viewpath/viewpath.h"

namespace {

constexpr int kDefaultTranslation = 0;
constexpr int kInputFailed = -1;
constexpr int kOutputFailed = -2;

int read_start(const char* path, int translation, void* buffer, uint64_t count) {
  const Descriptor file(V_open(path, kOpenReadOnly | translation, 0));
  return file ? gen_read(file.get(), buffer, count) : -1;
}

struct Contents {
  GenString text;  // Null when the file cannot be read.
  int length = 0;  // In text mode, less than the file's size.
};

Contents load(const char* path, int translation) {
  const int32_t size = gen_filesize(path);
  if (size < 0) return {};
  GenString text = make_gen_block<char>(static_cast<size_t>(size) + 1);
  const int length = read_start(path, translation, text.get(), size);
  if (length < 0) return {};
  text[length] = '\0';
  return {std::move(text), length};
}

char* load_or_exit(const char* path, int translation) {
  Contents contents = load(path, translation);
  if (contents.length > 0) return contents.text.release();
  gen_fatal(1, "Cannot open file '%s'\n", path);
  return nullptr;
}

int copy_file_to_stream(const char* path, int translation, std::FILE* stream) {
  const Descriptor file(V_open(path, kOpenReadOnly | translation, 0));
  if (!file) return -1;
  std::array<char, kFileBlockSize> block{};
  int count = 0;
  while ((count = gen_read(file.get(), block.data(), block.size())) > 0) {
    if (std::fwrite(block.data(), 1, count, stream) != static_cast<size_t>(count)) return -1;
  }
  return std::fflush(stream) == 0 && count == 0 ? 0 : -1;
}

}  // namespace

int gen_readfilen(const char* path, void* buffer, uint64_t count) {
  return read_start(path, kDefaultTranslation, buffer, count);
}

char* gen_readfile(const char* path) { return load_or_exit(path, kDefaultTranslation); }

char* gen_readfile_text(const char* path) { return load_or_exit(path, kOpenText); }

int gen_loadfile(const char* path, char** buffer, int* size) {
  Contents contents = load(path, kDefaultTranslation);
  if (size) *size = contents.length;
  *buffer = contents.text.release();
  return *buffer ? 0 : -1;
}

int gen_fappendf(const char* path, const char* format, ...) {
  Stream stream(V_fopen(path, "at"));
  if (!stream) return -1;
  VA_ARGUMENTS(arguments, format);
  const bool formatted = std::vfprintf(stream.get(), format, arguments) >= 0;
  return finish_writing(std::move(stream)) && formatted ? 0 : -1;
}

int gen_catfile(const char* path, std::FILE* stream) { return copy_file_to_stream(path, kDefaultTranslation, stream); }

int gen_catfile_text(const char* path, std::FILE* stream) { return copy_file_to_stream(path, kOpenText, stream); }

int gen_copystream(std::FILE* input, std::FILE* output, int64_t count) {
  const bool to_the_end = count < 0;
  std::array<char, 1024> block{};
  for (int64_t copied = 0; to_the_end || copied < count;) {
    const size_t wanted = to_the_end ? block.size() : std::min<size_t>(block.size(), count - copied);
    const size_t received = std::fread(block.data(), 1, wanted, input);
    if (received == 0) return to_the_end && std::feof(input) && !std::ferror(input) ? 0 : kInputFailed;
    if (std::fwrite(block.data(), 1, received, output) != received) return kOutputFailed;
    copied += static_cast<int64_t>(received);
  }
  if (count % 2 != 0) std::getc(input);
  return 0;
}
