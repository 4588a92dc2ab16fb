// Macros in the paths that `include` and `fileexists` name.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "shared/genout/genout.h"
#include "shared/indconfig/install_dirs.h"
#include "shared/indgen/path.h"
#include "shared/indgen/strings.h"
#include "shared/indgensys/current_directory.h"
#include "shared/libcxxutil/preprocessor/preprocessor.h"
#include "shared/owners/gen_ptr.h"

namespace {

constexpr size_t kNotFound = std::string::npos;

// A macro that refers to itself would be replaced for ever. No real path comes near either limit.
constexpr int kMaxReplacements = 256;
constexpr size_t kMaxPathLength = 32767;

// Files must not reach into the IDE's own directories; such a path is made to fail where it can be seen.
constexpr const char* kBadDefaultsDirectory = "MACRO_QUIRN_DEFAULTS_DIR_WAS_USED_THIS_IS_BAD_DO_NOT_USE_THIS";
constexpr const char* kBadIdeDirectory = "QUIRN_DIR_WAS_USED_THIS_IS_BAD_DO_NOT_USE_THIS";

// Replaces from left to right, never within what it has inserted. A null replacement changes nothing. False, with the
// text unchanged, when that makes it too long for a path.
bool ut_replace_all(std::string& text, std::string_view pattern, const char* replacement) {
  if (!replacement) return true;
  std::string result;
  size_t done = 0;
  for (size_t found = text.find(pattern); found != kNotFound; found = text.find(pattern, done)) {
    result.append(text, done, found - done).append(replacement);
    if (result.size() > kMaxPathLength) return false;
    done = found + pattern.size();
  }
  text.replace(0, done, result);
  return true;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != kNotFound; }

std::string_view name_in(std::string_view pattern) {
  return pattern.starts_with("${") ? pattern.substr(2, pattern.size() - 3) : pattern;
}

class Substitution {
 public:
  explicit Substitution(simple_preprocessor& preprocessor) : preprocessor_(preprocessor) {}

  void applyTo(std::string& text) {
    if (contains(text, "_DIR")) replaceDirectories(text);
    replaceMacros(text);
  }

  // The macro at which the substitution was given up; null while it has not been.
  const char* culprit() const { return culprit_ ? culprit_->c_str() : nullptr; }

 private:
  void replaceDirectories(std::string& text) {
    replace(text, "${__DIR__}", fileDirectory().c_str());
    replace(text, "${__OS_DIR__}", macro("__OS_DIR__"));
    if (contains(text, "_QUIRN")) {
      replace(text, "${__QUIRN_TARGET_DIR__}", macroOr("__QUIRN_TARGET_DIR__", gen_gettargetdir));
      replace(text, "${__QUIRN_DEFAULTS_DIR__}", kBadDefaultsDirectory);
      for (const char* pattern : {"${__QUIRN_DIR__}", "${_QUIRN_DIR}", "_QUIRN_DIR"}) {
        replace(text, pattern, kBadIdeDirectory);
      }
    } else if (contains(text, "_TOOLS")) {
      replace(text, "${__TOOLS_DEFAULTS_DIR__}",
              macroOr("__TOOLS_DEFAULTS_DIR__", [] { return gen_getdefaultsdir(kInstallTools); }));
      replace(text, "${__TOOLS_DIR__}", macroOr("__TOOLS_DIR__", [] { return gen_getinstalldir(kInstallTools); }));
    }
    replace(text, "${__TARGET_DIR__}", macro("__TARGET_DIR__"));
  }

  // Absolute, because the reader joins a relative path to this very directory once more.
  std::string fileDirectory() {
    const char* directory = macro("__DIR__");
    if (is_null_or_empty(directory)) return gen_getcwd();
    return gen_isabspath(directory) ? directory : GenString(gen_abspath(directory)).get();
  }

  void replaceMacros(std::string& text) {
    size_t start = text.find("${");
    while (start != kNotFound && !culprit_ && !preprocessor_.runaway_macro()) {
      const size_t close = text.find('}', start);
      if (close == kNotFound) return;
      const std::string name = text.substr(start + 2, close - start - 2);
      const bool replaced = replaceMacro(text, name);
      start = text.find("${", replaced ? 0 : start + 1);
    }
  }

  bool replaceMacro(std::string& text, const std::string& name) {
    const char* found = macro(name.c_str());
    if (!found) return false;
    if (++replacements_ > kMaxReplacements) {
      culprit_ = name;
      return false;
    }
    std::string value = found;
    applyTo(value);
    replace(text, "${" + name + "}", value.c_str());
    return true;
  }

  void replace(std::string& text, std::string_view pattern, const char* replacement) {
    if (culprit_) return;
    const bool fits = ut_replace_all(text, pattern, replacement);
    preprocessor_.budget().spend(text.size());
    if (!fits || preprocessor_.budget().overdrawn()) culprit_ = name_in(pattern);
  }

  const char* macro(const char* name) { return preprocessor_.lookup(name, false); }

  const char* macroOr(const char* name, const char* (*fallback)()) {
    const char* value = macro(name);
    return value ? value : fallback();
  }

  simple_preprocessor& preprocessor_;
  int replacements_ = 0;
  std::optional<std::string> culprit_;
};

}  // namespace

std::string simple_preprocessor::substitute_dirs(const std::string& path) {
  Substitution substitution(*this);
  std::string result = path;
  substitution.applyTo(result);
  if (!substitution.culprit()) return result;
  gen_error("macro recursion detected for: \"%s\"", substitution.culprit());
  return path;
}
