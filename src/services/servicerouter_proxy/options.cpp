#include "services/servicerouter_proxy/options.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "shared/genout/genout.h"
#include "shared/indgen/characters.h"
#include "shared/indgen/concat.h"
#include "shared/indgen/numbers.h"
#include "shared/indgen/path.h"
#include "shared/indgen/strings.h"
#include "shared/indgensys/current_directory.h"

namespace {

enum Trait : uint32_t {
  kFlag = 0,
  kTakesValue = 1 << 0,
  kNeverLast = 1 << 1,  // A flag that is recognised only when another argument follows.
  kConnects = 1 << 2,
  kChoosesLog = 1 << 3,
  kImpliesPrivate = 1 << 4,  // Even when it is ignored as a second choice of log.
};

struct Option {
  bool has(uint32_t any_of) const { return (traits & any_of) != 0; }
  int length() const { return has(kTakesValue) ? 2 : 1; }

  const char* name = nullptr;
  uint32_t traits = kFlag;
  void (*apply)(RouterOptions& options, const char* value) = nullptr;
};

char* absolute_path(const char* path) {
  return gen_isabspath(path) ? gen_fullpath(path) : gen_pathjoin(gen_getcwd(), path);
}

template <bool RouterOptions::*flag, bool state>
void set_flag(RouterOptions& options, const char* /*value*/) {
  options.*flag = state;
}

template <GenString RouterOptions::*text, char* (*convert)(const char*) = gen_strdup>
void set_text(RouterOptions& options, const char* value) {
  (options.*text).reset(convert(value));
}

void set_port(RouterOptions& options, const char* value) { options.routerPort = gen_strtoint(value, nullptr, 0); }

void set_cookie(RouterOptions& options, const char* value) {
  options.clientStartCookie = gen_strtoint(value, nullptr, 0);
  options.hasClientStartCookie = true;
}

void stop_debugging(RouterOptions& options, const char* plugin) {
  options.stopDebug = true;
  options.debugPluginName.reset(gen_strdup(plugin));
}

void set_debug_format(RouterOptions& options, const char* value) {
  const std::string_view text = or_empty(value);
  const auto count = static_cast<uint32_t>(1 + std::ranges::count_if(text, gen_isspace));
  options.debugFormat.release();
  options.debugFormat = {count, make_gen_block<char*>(count).release()};

  const char* start = text.begin();
  for (char*& word : options.debugFormat) {
    const char* end = std::find_if(start, text.end(), gen_isspace);
    word = new_library_string({start, end});
    start = end + 1;
  }
}

using O = RouterOptions;

constexpr Option kOptions[] = {
    {"-connect_servicerouter", kTakesValue | kConnects, set_port},
    {"-sr_connect_servicerouter_host", kTakesValue | kConnects, set_text<&O::routerHost>},
    {"-sr_connect_servicerouter_port", kTakesValue | kConnects, set_port},
    {"-sr_log", kTakesValue | kChoosesLog, set_text<&O::clientLog>},
    {"-sr_log_router", kTakesValue | kChoosesLog | kImpliesPrivate, set_text<&O::routerLogPath, absolute_path>},
    {"-sr_log_all", kTakesValue | kChoosesLog | kImpliesPrivate, set_text<&O::routerLogPath, absolute_path>},
    {"-sr_log_full_message", kNeverLast, set_flag<&O::logFullMessage, true>},
    {"-sr_log_router_internal", kTakesValue | kImpliesPrivate, set_text<&O::routerInternalLogPath, absolute_path>},
    {"-sr_zone", kTakesValue, set_text<&O::zoneName>},
    {"-sr_client_start_cookie", kTakesValue, set_cookie},
    {"-sr_shared", kFlag, set_flag<&O::privateRouter, false>},
    {"-sr_private", kFlag, set_flag<&O::privateRouter, true>},
    {"-sr_reuse", kFlag, set_flag<&O::newRouter, false>},
    {"-sr_new", kFlag, set_flag<&O::newRouter, true>},
    {"-sr_debug", kTakesValue | kImpliesPrivate, set_text<&O::debugPluginName>},
    {"-sr_stop_debug", kTakesValue, stop_debugging},
    {"-sr_debugger", kTakesValue, set_text<&O::debugger>},
    {"-sr_debugger_opts", kTakesValue, set_text<&O::debuggerOpts>},
    {"-sr_debug_startup", kFlag, set_flag<&O::debugStartup, true>},
    {"-sr_debug_debugger", kTakesValue, set_text<&O::debugDebugger>},
    {"-sr_debug_debugger_opts", kTakesValue, set_text<&O::debugDebuggerOpts>},
    {"-sr_dir", kTakesValue, set_text<&O::routerDir, gen_fullpath>},
    {"-sr_debug_format", kTakesValue, set_debug_format},
};

const Option* find_option(int argc, char** argv, int index) {
  if (!argv || index < 0 || index >= argc) return nullptr;
  const bool is_last = index == argc - 1;
  for (const Option& option : kOptions) {
    if (!gen_strequal_exact(argv[index], option.name)) continue;
    return is_last && option.has(kTakesValue | kNeverLast) ? nullptr : &option;
  }
  return nullptr;
}

void remove_arguments(int* argc, char** argv, int index, int count) {
  *std::copy(argv + index + count, argv + *argc, argv + index) = nullptr;
  *argc -= count;
}

}  // namespace

void RouterOptions::parse(int* argc, char** argv) {
  bool log_chosen = false;
  for (int index = 1; index < *argc;) {
    const Option* option = find_option(*argc, argv, index);
    if (!option) {
      ++index;
      continue;
    }

    if (option->has(kConnects)) launchedByRouter = true;
    if (option->has(kImpliesPrivate)) privateRouter = true;
    if (option->has(kChoosesLog) && std::exchange(log_chosen, true)) {
      gen_warning("Not legal to specify multiple types of servicerouter logging. Ignoring %s\n", option->name);
    } else {
      option->apply(*this, option->has(kTakesValue) ? argv[index + 1] : nullptr);
    }
    remove_arguments(argc, argv, index, option->length());
  }
}

bool RouterOptions::check() const {
  const std::pair<bool, const char*> mistakes[] = {
      {debugger && !debugPluginName, "Must specify -sr_debug for -sr_debugger to have meaning."},
      {debuggerOpts && !debugPluginName, "Must specify -sr_debug for -sr_debugger_opts to have meaning."},
      {debugStartup && !(debugDebugger && debugDebuggerOpts),
       "Must specify both -sr_debug_debugger and -sr_debug_debugger_opts when -sr_debug_startup is passed."},
      {!debugStartup && (debugDebugger || debugDebuggerOpts),
       "Must specify -sr_debug_startup with -sr_debug_debugger and -sr_debug_debugger_opts."},
  };

  bool sound = true;
  for (const auto& [made, warning] : mistakes) {
    if (!made) continue;
    gen_warning("%s", warning);
    sound = false;
  }
  return sound;
}

int router_option_length(int argc, char** argv, int index) {
  const Option* option = find_option(argc, argv, index);
  return option ? option->length() : 0;
}

bool is_router_connect_option(int argc, char** argv, int index) {
  const Option* option = find_option(argc, argv, index);
  return option && option->has(kConnects);
}
