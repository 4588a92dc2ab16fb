/*
 * Connects the root of an attribute tree with the preprocessor, the parser and the writer. A read
 * runs the file through a source reader that works with the database's macros and hooks, lets the
 * parser fill the chosen node, and then collects the file names, the errors and, on request, the
 * new macros. Macros and mode settings therefore have to be in place before the read that should
 * see them. Error flags and the file list build up over all reads and are not reset.
 */
#include "shared/libcxxutil/attributes/attribute_database.h"

#include <cstring>
#include <utility>

#include "shared/genout/genout.h"
#include "shared/indconfig/install_dirs.h"
#include "shared/indgen/concat.h"
#include "shared/indgen/strings.h"
#include "shared/indgensys/program.h"
#include "shared/libcxxutil/attributes/attribute_parser.h"
#include "shared/libcxxutil/attributes/attribute_writer.h"
#include "shared/libcxxutil/preprocessor/source_reader.h"
#include "shared/owners/stream.h"

AttributeDatabase::AttributeDatabase(const char* source_name, ut_simple_preprocessor_hooks* hooks, bool owns_hooks)
    : AttributeNode(""), source_name_(gen_strdup(source_name)), hooks_(hooks), ownsHooks(owns_hooks) {
  flags = kRoot;
  definePredefinedMacros();
}

AttributeDatabase::~AttributeDatabase() {
  if (ownsHooks) ut_hooks_release(hooks_, kHooksReleaseAll);
}

void AttributeDatabase::definePredefinedMacros() {
  defineMacro("_QUIRN_DIR", gen_getinstalldir(kInstallIde));
  defineMacro("__QUIRN_DIR__", gen_getinstalldir(kInstallIde));
  defineMacro("__QUIRN_DEFAULTS_DIR__", gen_getdefaultsdir(kInstallIde));
  defineMacro("__QUIRN_TARGET_DIR__", gen_gettargetdir());
  defineMacro("__TOOLS_DIR__", gen_getinstalldir(kInstallTools));
  defineMacro("__TARGET_DIR__", gen_gettargetdir());
  defineMacro("__TOOLS_DEFAULTS_DIR__", gen_getdefaultsdir(kInstallTools));
  defineMacro("__QUIRN_HOST__", gen_gethosttype());
  // Elsewhere the macro stays undefined rather than becoming "0", so getMacro gives null for it.
  if (gen_isdevtree()) defineMacro("__QUIRN_WIN32_DEV_HOST__", "1");
}

bool AttributeDatabase::read(const char* path) { return readInto(path, this); }

bool AttributeDatabase::readInto(const char* path, AttributeNode* node) {
  // A refused file returns before the reader exists, so it neither enters the file list nor sets
  // an error flag.
  if (!ut_hooks_include_filter(hooks_, nullptr, path, 0)) return true;

  ut_source_reader reader(/*fatal=*/false, /*word_mode=*/true, &macros_, hooks_);
  if (!reader.open(path)) {
    openFailed = true;
    return false;
  }
  const bool clean = parse_attributes(reader, *node, {keepGoing, flatMode, sizeSuffixes, intLists});
  // This also happens after a parse error, so the list includes files whose contents were only
  // partly taken over.
  files_read_.append(reader.files_read());
  if (importMacros) macros_.merge(reader.preprocessor_macros());

  // To the parser a failed include looks like the end of the input, though the rest was never read.
  if (!clean || reader.error_seen()) parseError = true;
  // With keepGoing a parse error alone still gives true and shows only in hadErrors; an error seen
  // by the reader gives false in either mode.
  return (clean || keepGoing) && !reader.error_seen();
}

bool AttributeDatabase::write(const char* path) const {
  Stream stream(ut_hooks_open(hooks_, path, "wt"));
  if (!stream) return false;
  writeTo(stream.get());
  // The verdict comes from finish_writing, which takes over the stream; the result of writeTo is
  // not used here.
  if (finish_writing(std::move(stream))) return true;
  gen_error("failed when writing %s", path);
  return false;
}

bool AttributeDatabase::writeTo(std::FILE* stream) const {
  (flatMode ? write_flat : write_nested)(stream, *this, hooks_);
  // The error mark of a stream is sticky, so a failure from before this call also gives false.
  return std::ferror(stream) == 0;
}

void AttributeDatabase::defineMacro(const char* name, const char* value) { macros_.define(name, value); }

void AttributeDatabase::defineMacroAssignment(const char* text) {
  const char* equals = std::strchr(or_empty(text), '=');
  if (!equals) return defineMacro(text, nullptr);
  // The split is at the first '=', so "A=b=c" defines A as "b=c". The name is passed with its
  // length because `text` has no terminator there.
  macros_.define({text, static_cast<int32_t>(equals - text)}, equals + 1);
}

void AttributeDatabase::defineMacroInt(const char* name, int32_t value) {
  UTString text;
  text.format("%d", value);
  macros_.define(name, text);
}

void AttributeDatabase::defineMacrosFromNode(const AttributeNode* node) {
  if (!node) return;
  // Records are taken in order, so among attributes of one name the last defines the macro, though
  // findAttribute would give the first.
  for (const AttributeRecord* record = node->firstAttribute(); record; record = node->nextAttribute(record)) {
    defineMacro(attributeName(record), attributeStr(record));
  }
}

void AttributeDatabase::importMacrosFrom(const AttributeDatabase* other) {
  if (other) macros_.merge(&other->macros_);
}

const char* AttributeDatabase::getMacro(const char* name, bool must_exist) const {
  const char* value = macros_.lookup(name);
  if (!value && must_exist) gen_error("macro not defined(%s) ...", or_empty(name));
  return value;
}

const char* AttributeDatabase::onlyFileRead() const {
  // Included files count too, so a single read that pulls in another file already gives null.
  return files_read_.count() == 1 ? files_read_.begin()->c_str() : nullptr;
}
