// The reader's lower half: from files, through continuations, directives and includes, to the lines that count.

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "shared/indgen/concat.h"
#include "shared/indgen/path.h"
#include "shared/indgen/strings.h"
#include "shared/indgensys/directory.h"
#include "shared/libcxxutil/preprocessor/scanners.h"
#include "shared/libcxxutil/preprocessor/source_reader.h"

namespace {

// Reads a logical line and returns the number of physical lines in it; 0 when the file is finished.
int32_t read_line(ut_source_file& file, std::string& line) {
  std::FILE* stream = file.stream.get();
  line.clear();
  int32_t count = 0;
  for (int byte = std::getc(stream); byte != EOF; byte = std::getc(stream)) {
    ++file.bytes_read;
    if (byte != '\n' && byte != '\r') {
      if (byte != '\0') line += static_cast<char>(byte);
      continue;
    }
    if (byte == '\r') {
      if (const int next = std::getc(stream); next != '\n') std::ungetc(next, stream);
    }
    ++count;
    if (!line.ends_with('\\')) return count;
    line.pop_back();
  }
  return count == 0 && !line.empty() ? 1 : count;
}

// The paths of the plain files with that extension, in byte order. Null when the directory cannot be opened.
std::unique_ptr<UTStringList> list_files(const char* directory, const char* extension) {
  DirectoryWalk entries(directory);
  if (!entries.opened()) return nullptr;
  gen_setdiroptions(&entries, true, true, true);
  gen_setdirfilter(&entries, false, extension);

  auto paths = std::make_unique<UTStringList>();
  while (gen_readdir(&entries)) paths->pushBack(entries.path);
  paths->sort(false, false, ut_compare_strings);
  return paths;
}

}  // namespace

bool ut_source_reader::fill() {
  while (!files_.empty()) {
    ut_source_file& file = files_.back();
    file.line = file.next_line;
    const uint64_t start = file.bytes_read;
    const int32_t count = file.stream ? read_line(file, line_) : 0;

    // Without this, a file that breaks off halfway would pass for a shorter one.
    if (file.stream && std::ferror(file.stream.get())) {
      report_unreadable(file.path.get());
      next_file();
      return false;
    }
    if (count == 0) {
      if (!next_file()) return false;
      continue;
    }
    file.next_line += count;
    if (file.repeated) {
      preprocessor_.budget().spend(file.bytes_read - start);
    } else {
      preprocessor_.budget().earn(file.bytes_read - start);
    }

    if (const char* first = ut_skip_blanks(line_.c_str()); *first == kDirectiveCharacter) {
      if (!run_directive(first)) return false;
    } else if (!preprocessor_.is_skipping()) {
      tokens_.clear();
      texts_.emplace_back(UTString(), first);
      ++line_serial_;
      return true;
    }
  }
  return false;
}

bool ut_source_reader::run_directive(const char* line) {
  preprocessor_.process_directive(line);
  if (gave_up()) return false;
  if (preprocessor_.is_skipping() || !preprocessor_.include_pending()) return true;

  const ut_source_file& includer = files_.back();
  const GenString path(gen_pathjoin(includer.directory.get(), preprocessor_.include_path()));
  if (preprocessor_.is_include_many()) return include_many(or_empty(path.get()));
  if (!ut_hooks_include_filter(preprocessor_.hooks(), includer.path.get(), path.get(), include_depth())) return true;
  return push_file(path.get(), false);
}

bool ut_source_reader::include_many(const char* path) {
  const char* pattern = gen_basename(path);
  if (!gen_strprefix(pattern, "*.")) {
    error("Unsupported format for include_quirn");
    return false;
  }

  const GenString named_directory(gen_dirname(path));
  const char* directory = named_directory ? named_directory.get() : ".";
  std::unique_ptr<UTStringList> paths = may_access_file() ? list_files(directory, pattern + 1) : nullptr;
  if (!paths) {
    error("could not open directory \"%s\" ", directory);
    return false;
  }
  files_.push_back({.pending = std::move(paths)});
  return next_file();
}

bool ut_source_reader::push_file(const char* path, bool quiet) {
  const bool repeated = !preprocessor_.budget().isNewFile(path);
  const bool allowed = path && (!repeated || may_access_file());
  Stream stream(allowed ? ut_hooks_open(preprocessor_.hooks(), path, "rt") : nullptr);
  if (!stream) {
    if (!quiet) report_unreadable(path);
    return false;
  }
  files_read_.pushBack(path);
  files_.push_back({
      .path = GenString(gen_strdup(path)),
      .directory = GenString(gen_dirname(path)),
      .stream = std::move(stream),
      .repeated = repeated,
  });
  define_directory();
  return true;
}

bool ut_source_reader::may_access_file() {
  preprocessor_.budget().spend(ReadBudget::kFileAccessBytes);
  return !preprocessor_.budget().overdrawn();
}

bool ut_source_reader::next_file() {
  if (files_.back().stream) files_.pop_back();
  if (files_.empty()) return true;

  if (UTStringList* pending = files_.back().pending.get()) {
    if (!pending->empty()) {
      const UTString path = *pending->begin();
      pending->popFront();
      return push_file(path.c_str(), false);
    }
    files_.pop_back();
  }
  define_directory();
  return true;
}

void ut_source_reader::report_unreadable(const char* path) { error("could not open \"%s\" ", or_empty(path)); }

void ut_source_reader::define_directory() { preprocessor_.define("__DIR__", files_.back().directory.get()); }
