#include "shared/libcxxutil/ut_system/ut_debugger.h"

#include "shared/indconfig/install_dirs.h"
#include "shared/indgen/concat.h"
#include "shared/indgen/path.h"
#include "shared/indgensys/environment.h"
#include "shared/indgensys/file_info.h"
#include "shared/indgensys/scheduling.h"
#include "shared/libcxxutil/strings/gen_asprintf.h"
#include "shared/libcxxutil/ut_system/ut_command.h"
#include "shared/owners/gen_ptr.h"

namespace {

constexpr char kIdeExecutable[] = "../win64-ide/quirn.exe";
constexpr char kIdeArguments[] = "-sr_private -nosplash -P";
constexpr uint32_t kSpinsWhileAttaching = 0x8fffffff;

// Null when the installation is unknown, as the path would then start at whatever directory is current.
GenString ide_executable() {
  const char* installation = gen_getinstalldir(kInstallIde);
  if (!installation) return nullptr;
  GenString path(gen_pathjoin(installation, kIdeExecutable));
  const bool is_directory = gen_exeexists(path.get()) == 0;
  return is_directory ? nullptr : std::move(path);
}

bool start_debugger(const char* executable, const char* arguments, int32_t process_id) {
  // A bare path may hold blanks, so a placeholder goes through the splitting in its stead.
  const bool quoted = *executable == '"' || *executable == '\'';
  const GenString line(gen_asprintf("%s %s %d", quoted ? executable : "debugger", arguments, process_id));
  UTCommand debugger(line.get());
  if (!quoted) debugger.replaceArg(executable, 0);
  debugger.setKillOnDestroy(false);
  return debugger.execute();
}

}  // namespace

bool ut_attach_debugger(int32_t process_id, const char* executable, const char* arguments) {
  const GenString program = executable ? GenString(gen_strdup(executable)) : ide_executable();
  if (!program || !start_debugger(program.get(), arguments ? arguments : kIdeArguments, process_id)) return false;
  if (process_id == gen_getpid()) {
    gen_sleep(1);
    for (uint32_t i = 0; i < kSpinsWhileAttaching; ++i) ut_debugger_spin();
  }
  return true;
}

bool ut_attach_debugger_to_self(const char* executable, const char* arguments) {
  return ut_attach_debugger(gen_getpid(), executable, arguments);
}

// Without the empty instruction the compiler would drop the calls, and the loop with them.
[[gnu::noinline]] void ut_debugger_spin() { asm volatile(""); }
