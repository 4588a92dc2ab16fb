#include "shared/libcxxutil/ut_system/ut_documents.h"

#include <optional>
#include <string>
#include <string_view>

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

void give_address(UTCommand& browser, const char* address) {
  int argc = 0;
  const char* const* argv = browser.getArgv(&argc);
  for (int i = 0; i < argc; ++i) {
    if (const std::optional<std::string> argument = with_address(argv[i], address)) {
      browser.replaceArg(argument->c_str(), i);
      return;
    }
  }
  if (!is_null_or_empty(address)) browser.appendArg(address);
}

}  // namespace

char* ut_browser_command_line(const char* address, const char** error, int ignored) {
  GenString command(ut_default_browser_command(ignored, error));
  if (!command) return nullptr;
  if (const std::optional<std::string> line = with_address(command.get(), address)) return new_library_string(*line);
  return is_null_or_empty(address) ? command.release() : gen_strjoin(command.get(), ' ', address);
}

bool ut_open_url(const char* address, const char** error, int ignored) {
  const GenString command(ut_default_browser_command(ignored, error));
  // With an empty command the address would become the program.
  if (is_null_or_empty(command.get())) return false;
  UTCommand browser(command.get());
  give_address(browser, address);
  browser.setKillOnDestroy(false);
  return browser.execute();
}
