#include "shared/gen_switch/gen_switch.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/gen_switch/module.h"
#include "shared/gen_switch/switch_file.h"
#include "shared/gen_switch/table.h"
#include "shared/genout/genout.h"
#include "shared/indgen/concat.h"
#include "shared/indgen/strings.h"
#include "shared/indgensys/environment.h"
#include "shared/owners/gen_ptr.h"

// Controls nothing; it is there to try the ways of setting a switch.
GSWITCH_DEFINE(SampleGSwitch, false);

namespace {

struct ArgumentForm {
  const char* prefix = nullptr;
  bool value = false;
  GSwitch_Source source = GSwitch_Source::kCommandLine;
};

constexpr std::array<ArgumentForm, 4> kArgumentForms = {{
    {"-ORXX", true, GSwitch_Source::kCommandLine},
    {"-ORXZ", false, GSwitch_Source::kCommandLine},
    {"-ORXArgX", true, GSwitch_Source::kCommandLineArg},
    {"-ORXArgZ", false, GSwitch_Source::kCommandLineArg},
}};

constinit GSwitchTable db;
constinit bool compiled_in_registered = false;
constinit bool init_started = false;
constinit bool init_complete = false;

void change(GSwitch& gsw, bool value, GSwitch_Source source) {
  if (std::exchange(gsw.value, value) != value) gsw.source = source;
}

void warn_if_used(const GSwitch& gsw) {
  if (gsw.used) gen_warning("Changing switch %s which has been used in the past.\n", gsw.name);
}

void require_same_definition(const GSwitch& first, const GSwitch& second) {
  if (!GSwitch_SameFile(first.file, second.file)) {
    gen_fatal(1, "Error: GSwitch %s is defined in multiple files (%s, %s)\n", second.name, second.file, first.file);
  } else if (first.line != second.line) {
    gen_fatal(1, "Error: GSwitch %s is defined on multiple lines of the same file: %s#(%d,%d)\n", second.name,
              first.file, second.line, first.line);
  }
}

void apply_environment(GSwitch& gsw) {
  const std::string_view text = gen_getenv(GenString(gen_strconcat2(kGSwitchVariablePrefix, gsw.name)).get(), "");
  if (text == "0" || text == "1") change(gsw, text == "1", GSwitch_Source::kEnvironment);
}

void apply_switch_file(GSwitch& gsw) {
  const auto names_it = [&](const GSwitchSetting& setting) { return gen_strequal(setting.name.c_str(), gsw.name); };
  std::vector<GSwitchSetting>& pending = GSwitch_ReadGswFile();
  for (const GSwitchSetting& setting : pending) {
    if (names_it(setting)) change(gsw, setting.value, GSwitch_Source::kGswFile);
  }
  std::erase_if(pending, names_it);
}

// False when the argument is not about a switch.
bool apply_argument(const char* argument) {
  const auto* form = std::ranges::find_if(kArgumentForms, [&](auto& f) { return gen_strprefix(argument, f.prefix); });
  if (form == kArgumentForms.end()) return false;

  const char* name = argument + std::strlen(form->prefix);
  if (*name == '\0') {
    gen_warning("No ORX XSwitch name specified, ignoring argument.\n");
    return true;
  }
  if (GSwitch* gsw = GSwitch_Find(name)) {
    change(*gsw, form->value, form->source);
  } else if (form->source == GSwitch_Source::kCommandLine) {
    gen_warning("No ORX switch found for %s, ignoring\n", name);
  }
  GSwitch_AddPassDown(name, form->value);
  return true;
}

void take_switch_arguments(int& argc, char** argv) {
  for (int i = 0; i < argc && !gen_strequal_exact(argv[i], "--");) {
    if (apply_argument(argv[i])) {
      std::copy(argv + i + 1, argv + argc, argv + i);
      argv[--argc] = nullptr;
    } else {
      ++i;
    }
  }
}

// The record that stands for this one, or null when it is too late to register it.
GSwitch* canonical_record(GSwitch* record) {
  GSwitch_RegisterCompiledIn();
  if (!init_complete) GSwitch_Register(record);
  return record->real_switch_ptr;
}

}  // namespace

void GSwitch_Register(GSwitch* record) {
  if (record->registered) return;
  if (init_complete)
    return gen_fatal(1, "Switch %s being registered after initialization is complete.\n", record->name);
  record->registered = true;

  if (GSwitch* first = GSwitch_Find(record->name)) {
    require_same_definition(*first, *record);
    record->real_switch_ptr = first;
    return;
  }
  GSwitch_Insert(db, record);
  record->real_switch_ptr = record;
  apply_environment(*record);
  apply_switch_file(*record);
}

void GSwitch_RegisterCompiledIn() {
  if (std::exchange(compiled_in_registered, true)) return;
  auto* record = static_cast<GSwitch*>(GSwitch_FindSection("gswitch", false));
  for (const void* end = GSwitch_FindSection("gswitch", true); record && record < end; ++record) {
    if (record->name) GSwitch_Register(record);  // The linker may pad between object files.
  }
}

void GSwitch_Init(int* argc, char** argv) {
  if (std::exchange(init_started, true)) return;
  GSwitch_RegisterCompiledIn();
  for (const GSwitchSetting& unmatched : std::exchange(GSwitch_ReadGswFile(), {})) {
    gen_warning("Unknown switch specified in .gsw file: %s\n", unmatched.name.c_str());
  }
  if (argc && argv) take_switch_arguments(*argc, argv);
  init_complete = true;
}

bool GSwitch_IsOn(GSwitch* record) {
  GSwitch* gsw = canonical_record(record);
  if (!gsw) {
    gen_error("Unregistered switch %s is being used after switch initialization is complete.\n", record->name);
    return true;
  }
  if (!init_complete) gsw->used_before_init = true;
  gsw->used = true;
  return gsw->value;
}

void GSwitch_Set(GSwitch* record, bool value) {
  GSwitch* gsw = canonical_record(record);
  if (!gsw) {
    gen_error("Unregistered switch %s is being modified after switch initialization is complete.\n", record->name);
    return;
  }
  if (gsw->used_before_init) {
    gen_warning("Attempting to modify switch %s that was used before being initialized.\n", gsw->name);
  }
  warn_if_used(*gsw);
  change(*gsw, value, GSwitch_Source::kRuntime);
}

bool GSwitch_SetByName(const char* name, bool value, bool pass_unknown) {
  if (!init_complete) {
    gen_error("Attempted to modify switch by name before initialization is done.\n");
    return false;
  }
  if (is_null_or_empty(name)) return false;

  if (GSwitch* gsw = GSwitch_Find(name)) {
    if (gsw->value != value) warn_if_used(*gsw);
    change(*gsw, value, GSwitch_Source::kRuntime);
  } else if (!pass_unknown) {
    gen_warning("Unknown switch name %s, ignoring.\n", name);
    return false;
  }
  GSwitch_AddPassDown(name, value);
  return true;
}

GSwitch* GSwitch_Find(const char* name) { return GSwitch_Lookup(db, name); }

void GSwitch_List(int* count, GSwitch*** records) {
  std::vector<GSwitch*> all;
  for (const GSwitchTable::Entry* entry : db.buckets) {
    for (; entry; entry = entry->next) all.push_back(entry->gsw);
  }
  GenBlock<GSwitch*> list = make_gen_block<GSwitch*>(all.size());
  std::ranges::copy(all, list.get());
  *records = list.release();
  *count = static_cast<int>(all.size());
}

const char* GSwitch_SourceName(const GSwitch* record) {
  constexpr std::array kNames = {"Compiled In",  "Environment Variable", "GSW File",
                                 "Command Line", "Command Line Arg",     "Runtime"};
  const auto source = static_cast<size_t>((record->real_switch_ptr ? record->real_switch_ptr : record)->source);
  return source < kNames.size() ? kNames[source] : "Unknown";
}
