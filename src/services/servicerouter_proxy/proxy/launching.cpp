// The plugins that this process starts at the router's request.
#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "services/servicerouter_proxy/servicerouter_proxy.h"
#include "shared/indgen/path.h"
#include "shared/indgen/strings.h"
#include "shared/indgensys/environment.h"
#include "shared/libcxxutil/ut_system/ut_child_wait.h"
#include "shared/libcxxutil/ut_system/ut_command.h"
#include "shared/libcxxutil/ut_system/ut_dir_changer.h"

namespace {

// The program, and the router's host, port and cookie with their option names.
constexpr uint32_t kFewestArguments = 7;

constexpr int32_t kChildPatienceMs = 30000;

// A name with '=' in it would set another variable, which could then not be restored.
bool is_variable_name(const char* name) { return !is_null_or_empty(name) && !std::strchr(name, '='); }

// Sets variables from alternating names and values until the end of the scope. An odd number of entries sets none, and
// a pair without a proper name is passed over.
class ScopedEnvironment {
 public:
  explicit ScopedEnvironment(ServiceRouterStringList pairs) {
    if (pairs.count % 2 != 0) return;
    for (uint32_t index = 0; index < pairs.count; index += 2) {
      const char* name = pairs.data[index];
      if (!is_variable_name(name)) continue;
      GenString previous(gen_strdup(gen_getenv_nonempty(name)));
      if (gen_setenv(name, pairs.data[index + 1])) saved_.emplace_back(name, std::move(previous));
    }
  }

  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  // Backwards, since a name may repeat.
  ~ScopedEnvironment() {
    for (; !saved_.empty(); saved_.pop_back()) gen_setenv(saved_.back().first, saved_.back().second.get());
  }

 private:
  std::vector<std::pair<const char*, GenString>> saved_;
};

int32_t handle_of(const UTCommand& command) { return command.getPid(false); }
int32_t process_id_of(const std::unique_ptr<UTCommand>& command) { return command->getPid(true); }

}  // namespace

// Success is not answered here: the new plugin hands the cookie in when it connects.
void ServiceRouter_Proxy::StartPlugin(ServiceRouterStringList args, uint32_t cookie, const char* working_dir,
                                      ServiceRouterStringList envs) {
  const auto fail = [&](const char* reason) { StartPluginEvent(cookie, false, reason, false, nullptr, nullptr); };
  if (args.count < kFewestArguments || std::ranges::find(args, nullptr) != args.end()) {
    return fail("Invalid arguments specified when attempting to launch plugin.");
  }

  std::optional<UTDirChanger> directory;
  if (working_dir) directory.emplace(working_dir, false);
  const ScopedEnvironment environment(envs);

  auto command = std::make_unique<UTCommand>(args.data, static_cast<int>(args.count));
  command->addExeDirToLibraryPath();
  if (!command->execute()) return fail("Unable to launch plugin.");

  command->setKillOnDestroy(false);
  launchedPluginNames[handle_of(*command)] = gen_basename(args.data[0]);
  launchedPlugins.push_back(std::move(command));
}

std::vector<int32_t> ServiceRouter_Proxy::getLaunchedPluginPids() const {
  std::vector<int32_t> pids(launchedPlugins.size());
  std::ranges::transform(launchedPlugins, pids.begin(), process_id_of);
  return pids;
}

bool ServiceRouter_Proxy::forgetLaunchedPlugin(int32_t pid) {
  const auto found = std::ranges::find(launchedPlugins, pid, process_id_of);
  if (found == launchedPlugins.end()) return false;
  launchedPluginNames.erase(handle_of(**found));
  launchedPlugins.erase(found);
  return true;
}

void ServiceRouter_Proxy::waitForLaunchedProcesses() {
  const auto wait_for = [this](const UTCommand& command, const char* name, UTChildTimeoutCallback before_kill) {
    const int32_t limit_ms = waitForChildren ? kChildPatienceMs : 0;
    ut_wait_for_child(handle_of(command), name, limit_ms, waitForChildren, waitForChildren, before_kill);
  };

  for (const auto& command : launchedPlugins) {
    const auto recorded = launchedPluginNames.extract(handle_of(*command));
    const std::string name = recorded ? "plugin " + recorded.mapped() : "plugin";
    wait_for(*command, name.c_str(), nullptr);
  }
  if (routerProcess) wait_for(*routerProcess, kRouterProgram, routerShutdownTimeoutCallback);
}
