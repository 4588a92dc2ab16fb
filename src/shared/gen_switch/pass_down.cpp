// Handing switch settings on to child processes and service libraries, and taking them from a host.
#include <algorithm>
#include <utility>
#include <vector>

#include "shared/gen_switch/gen_switch.h"
#include "shared/gen_switch/module.h"
#include "shared/genout/genout.h"
#include "shared/indgen/concat.h"
#include "shared/indgensys/environment.h"
#include "shared/owners/gen_ptr.h"
#include "shared/win32/process_setup.h"

namespace {

constinit GSwitchPassDown* pass_down_list = nullptr;
constinit GSwitchPassDown** pass_down_tail = &pass_down_list;
constinit bool host_has_registered = false;

// An argument vector whose texts stay owned, whatever its receiver does with the array.
class OwnedArguments {
 public:
  void add(const char* text) { argv_.insert(argv_.end() - 1, texts_.emplace_back(gen_strdup(text)).get()); }
  int count() const { return static_cast<int>(texts_.size()); }
  char** argv() { return argv_.data(); }

 private:
  std::vector<GenString> texts_;
  std::vector<char*> argv_{nullptr};
};

}  // namespace

const GSwitchPassDown* GSwitch_PassDownList() { return pass_down_list; }

void GSwitch_AddPassDown(const char* name, bool on) {
  *pass_down_tail = new GSwitchPassDown{gen_strconcat3("-ORXArg", on ? "X" : "Z", name)};
  pass_down_tail = &(*pass_down_tail)->next;
  gen_setenv(GenString(gen_strconcat2(kGSwitchVariablePrefix, name)).get(), on ? "1" : "0");
}

int GSwitch_BuildPassDownArgv(int* argc, char*** argv, bool release) {
  char** old = *argv;
  ASSERT(*argc >= 1, "*argc >= 1");
  ASSERT(old[0] != nullptr, "(*argv)[0] != NULL");

  int added = 0;
  for (const GSwitchPassDown* entry = pass_down_list; entry; entry = entry->next) ++added;
  GenBlock<char*> merged = make_gen_block<char*>(*argc + added + 1);
  char** next = std::copy_n(old, 1, merged.get());
  for (const GSwitchPassDown* entry = pass_down_list; entry; entry = entry->next) *next++ = gen_strdup(entry->argument);
  std::copy(old + 1, old + *argc, next);

  if (release) gen_free_hook(old);
  *argv = merged.release();
  *argc += added;
  return added;
}

void GSwitch_RegisterSharedLibrary(const char* module_file, void* module) {
  if (!module) return gen_error("GSwitch_RegisterSharedLibrary:No shared object handle passed in.\n");
  void* entry_point = find_exported_symbol(module, "GSwitch_SORegistrationCallback");
  if (!entry_point) return;

  const char* own_file = GSwitch_ModuleFileName();
  OwnedArguments arguments;
  arguments.add(own_file ? own_file : kUnknownModuleFileName);
  for (const GSwitchPassDown* entry = pass_down_list; entry; entry = entry->next) arguments.add(entry->argument);
  reinterpret_cast<decltype(&GSwitch_SORegistrationCallback)>(entry_point)(module_file, arguments.count(),
                                                                           arguments.argv());
}

void GSwitch_SORegistrationCallback(const char* program, int argc, char** argv) {
  if (std::exchange(host_has_registered, true)) return;
  OwnedArguments arguments;
  arguments.add(program);
  for (int i = 1; argv && i < argc; ++i) arguments.add(argv[i]);
  int count = arguments.count();
  GSwitch_Init(&count, arguments.argv());
}
