#include "shared/gen_switch/switch_file.h"

#include <optional>

#include "shared/gen_switch/module.h"
#include "shared/genout/genout.h"
#include "shared/indgen/characters.h"
#include "shared/indgen/numbers.h"
#include "shared/indgen/path.h"
#include "shared/indgen/strings.h"
#include "shared/indgen/text_file.h"
#include "shared/owners/gen_ptr.h"
#include "shared/owners/stream.h"
#include "shared/viewpath/viewpath.h"

namespace {

constinit std::vector<GSwitchSetting>* pending_gsw_list = nullptr;

const char* skip_space(const char* text) {
  while (gen_isspace(*text)) ++text;
  return text;
}

std::optional<GSwitchSetting> parse_line(const char* line, int number) {
  const char* name_begin = skip_space(line);
  if (*name_begin == '\0' || *name_begin == '#') return std::nullopt;

  const char* name_end = name_begin;
  while (*name_end > ' ' && *name_end <= '~') ++name_end;
  const std::string name(name_begin, name_end);
  const char* digits = skip_space(name_end);
  const char* rest = nullptr;
  const int32_t value = gen_strtoint(digits, &rest, 10);

  if (digits == name_end) {
    gen_warning("Invalid switch format on line %d: %s\n", number, line);
  } else if (rest == digits) {
    gen_warning("Invalid switch value format on line %d for switch %s\n", number, name.c_str());
  } else if (value != 0 && value != 1) {
    gen_warning("Invalid switch value %d on line %d for switch %s\n", value, number, name.c_str());
  } else if (!is_ascii_digit(*digits) || *skip_space(rest) != '\0') {
    gen_warning("Trailing garbage after switch on line %d for switch %s\n", number, name.c_str());
  } else {
    return GSwitchSetting{name, value == 1};
  }
  return std::nullopt;
}

// Without the module's name the path would be a relative one, and name a stranger's file in the current directory.
Stream open_switch_file() {
  const char* module = GSwitch_ModuleFileName();
  if (!module || gen_strequal_exact(module, kUnknownModuleFileName)) return nullptr;
  return Stream(V_fopen(GenString(gen_replaceext(module, ".gsw")).get(), "rt"));
}

}  // namespace

std::vector<GSwitchSetting>& GSwitch_ReadGswFile() {
  if (pending_gsw_list) return *pending_gsw_list;
  pending_gsw_list = new std::vector<GSwitchSetting>;

  if (const Stream file = open_switch_file()) {
    LineBuffer buffer;
    for (int number = 1; const char* line = gen_readline(file.get(), &buffer.text, &buffer.capacity); ++number) {
      if (auto setting = parse_line(line, number)) pending_gsw_list->push_back(std::move(*setting));
    }
  }
  return *pending_gsw_list;
}
