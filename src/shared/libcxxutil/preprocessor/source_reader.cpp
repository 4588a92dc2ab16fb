// The reader's set-up and its messages.

#include "shared/libcxxutil/preprocessor/source_reader.h"

#include <algorithm>
#include <cstdarg>

#include "shared/genout/genout.h"
#include "shared/indgen/concat.h"
#include "shared/indgen/strings.h"
#include "shared/owners/va_list.h"

namespace {

constexpr int kFatalStatus = 1;

UTString formatted(const char* format, va_list arguments) {
  UTString text;
  text.vappendFormat(or_empty(format), arguments);
  return text;
}

}  // namespace

ut_source_reader::ut_source_reader(bool fatal, bool word_mode, const ut_macro_table* outer_macros,
                                   const ut_simple_preprocessor_hooks* hooks)
    : preprocessor_(kDirectiveCharacter, outer_macros, hooks), fatal_(fatal), word_mode_(word_mode) {}

bool ut_source_reader::open(const char* path) {
  if (main_path_ || !path || !push_file(path, true)) return false;
  main_path_.reset(gen_strdup(path));
  return true;
}

void ut_source_reader::error(const char* format, ...) {
  VA_ARGUMENTS(arguments, format);
  const UTString text = formatted(format, arguments);
  error_seen_ = true;
  gen_report(fatal_ ? kMessageRaw : kMessageError, "%s: error: %s", location(), text.c_str());
  if (fatal_) gen_exit_hook(kFatalStatus);
}

void ut_source_reader::warning(const char* format, ...) {
  VA_ARGUMENTS(arguments, format);
  const UTString text = formatted(format, arguments);
  gen_report(fatal_ ? kMessageRaw : kMessageWarning, "%s: warning: %s", location(), text.c_str());
}

const char* ut_source_reader::location() {
  const auto file = std::find_if(files_.rbegin(), files_.rend(), [](const auto& entry) { return !entry.pending; });
  if (file != files_.rend()) {
    location_.format("\"%s\", line %d", file->path.get(), file->line);
  } else if (main_path_) {
    location_.format("\"%s\", At end of source", main_path_.get());
  }
  return location_.c_str();
}
