#include "shared/libcxxutil/ut_system/ut_documents.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/indgen/characters.h"
#include "shared/indgen/concat.h"
#include "shared/indgen/strings.h"
#include "shared/libcxxutil/ut_system/ut_command.h"
#include "shared/owners/gen_ptr.h"

namespace {

constexpr std::string_view kAddressMark = "%1";

// The text with the address in place of its first mark; nothing when it has none.
std::optional<std::string> with_address(std::string text, const char* address) {
  const size_t mark = text.find(kAddressMark);
  if (mark == std::string::npos) return std::nullopt;
  return text.replace(mark, kAddressMark.size(), or_empty(address));
}

// The program is passed over, so that no address can choose another one.
void give_address(UTCommand& browser, const char* address) {
  int argc = 0;
  const char* const* argv = browser.getArgv(&argc);
  for (int i = 1; i < argc; ++i) {
    if (const std::optional<std::string> argument = with_address(argv[i], address)) {
      browser.replaceArg(argument->c_str(), i);
      return;
    }
  }
  if (!is_null_or_empty(address)) browser.appendArg(address);
}

}  // namespace

std::vector<std::string> split_registered_command(std::string_view command) {
  std::vector<std::string> words;
  bool in_word = false;
  bool quoted = false;
  for (const char c : command) {
    if (!quoted && gen_isblank(c)) {
      in_word = false;
      continue;
    }
    if (!std::exchange(in_word, true)) words.emplace_back();
    if (c == '"') {
      quoted = !quoted;
    } else {
      words.back() += c;
    }
  }
  return words;
}

char* ut_browser_command_line(const char* address, const char** error, int ignored) {
  GenString command(ut_default_browser_command(ignored, error));
  if (!command) return nullptr;
  if (const std::optional<std::string> line = with_address(command.get(), address)) return new_library_string(*line);
  return is_null_or_empty(address) ? command.release() : gen_strjoin(command.get(), ' ', address);
}

bool ut_open_url(const char* address, const char** error, int ignored) {
  const GenString command(ut_default_browser_command(ignored, error));
  if (!command) return false;
  const std::vector<std::string> words = split_registered_command(command.get());
  // With an empty command the address would become the program.
  if (words.empty()) return false;
  UTCommand browser;
  for (const std::string& word : words) browser.appendArg(word.c_str());
  give_address(browser, address);
  browser.setKillOnDestroy(false);
  return browser.execute();
}
