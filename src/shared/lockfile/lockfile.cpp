#include "shared/lockfile/lockfile.h"

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "shared/format/format.h"
#include "shared/genout/genout.h"
#include "shared/indgen/path.h"
#include "shared/indgen/strings.h"
#include "shared/indgensys/environment.h"
#include "shared/indgensys/scheduling.h"
#include "shared/lockfile/platform.h"
#include "shared/orxlog/orxlog.h"
#include "shared/owners/gen_ptr.h"
#include "shared/viewpath/viewpath.h"
#include "shared/win32/system.h"

// The lock file's path follows in the same block.
struct gen_filelock {
  void* handle = nullptr;
};

namespace {

constexpr const char* kLogName = "gen_lockfile";
constexpr uint32_t kRetryPauseMs = 100;

struct HeldLock {
  gen_filelock* lock = nullptr;
  HeldLock* next = nullptr;
};

constinit HeldLock* held_locks = nullptr;
constinit bool exit_handler_registered = false;
constinit std::optional<uint32_t> disk_serial;

std::string lock_file_name(const char* path) {
  std::string name = or_empty(path);
  if (name.ends_with('/') || name.ends_with('\\') || name.ends_with(':'))
    return name.replace(name.size() - 1, 1, "_.lock");
  return GenString(gen_replaceext(name.c_str(), ".lock")).get();
}

auto this_machine_id() {
  uint32_t serial = 0;
  gen_getdiskserial(&serial);
  std::array<char, sizeof("Diskffffffff")> id{};
  gen_snprintf(id.data(), id.size(), "Disk%I64x", uint64_t{serial});
  return id;
}

ExclusiveFile give_up(const char* reason) {
  ORXLog_String(kLogName, reason);
  return {.hopeless = true};
}

ExclusiveFile create_if_absent(const char* lock_path, const char* machine_id) {
  if (V_access(lock_path, kAccessExists) == 0) return {};
  const ExclusiveFile file = create_exclusive_file(lock_path);
  if (file.hopeless) return give_up("CreateFile failed");
  if (!file.handle || create_lock_file(file.handle, machine_id, gen_getpid())) return file;
  close_exclusive_file(file.handle);
  return give_up("create_lock_file failed");
}

ExclusiveFile report_irremovable(const char* lock_path) {
  const auto error = static_cast<int>(last_system_error());
  gen_warning("Unable to remove stale lock file: %s (errno=%d)", lock_path, error);
  ORXLog_Printf(kLogName, "remove_stale_lock failed (errno=%d)", error);
  return {.hopeless = true};
}

// The lock's lock covers the creation too, or a second process could remove the new file in place of the stale one.
ExclusiveFile attempt(const char* lock_path, int stale_seconds, const char* machine_id) {
  gen_filelock* locks_lock = nullptr;
  const ExclusiveFile file = remove_stale_lock(lock_path, stale_seconds, machine_id, &locks_lock)
                                 ? create_if_absent(lock_path, machine_id)
                                 : report_irremovable(lock_path);
  if (locks_lock && !gen_unlockfile(locks_lock)) gen_warning("gen_lockfile: Not able to remove lock's lock");
  return file;
}

ExclusiveFile keep_attempting(const char* lock_path, int wait_seconds, int stale_seconds) {
  const auto machine_id = this_machine_id();
  const int64_t start = gen_time(nullptr);
  do {
    const ExclusiveFile file = attempt(lock_path, stale_seconds, machine_id.data());
    if (file.handle || file.hopeless || wait_seconds == 0) return file;
    ORXLog_String(kLogName, "sleep");
    gen_msleep(kRetryPauseMs);
  } while (wait_seconds == kLockWaitForever || (wait_seconds > 0 && gen_time(nullptr) - start < wait_seconds));
  return {};
}

gen_filelock* hold(void* handle, std::string_view lock_path) {
  auto* lock = static_cast<gen_filelock*>(gen_calloc_hook(1, sizeof(gen_filelock) + lock_path.size() + 1));
  lock->handle = handle;
  lock_path.copy(reinterpret_cast<char*>(lock + 1), lock_path.size());
  gen_remember_file_lock(lock);
  return lock;
}

}  // namespace

bool gen_lockfile(const char* path, gen_filelock** lock, int wait_seconds, int stale_seconds, bool* hard_failure) {
  ORXLog_String(kLogName, path);
  const std::string lock_path = lock_file_name(path);
  const ExclusiveFile file = keep_attempting(lock_path.c_str(), wait_seconds, stale_seconds);
  *hard_failure = file.hopeless;
  if (file.hopeless) return false;

  *lock = file.handle ? hold(file.handle, lock_path) : nullptr;
  ORXLog_String(kLogName, *lock ? "locked" : "lock failed");
  return *lock != nullptr;
}

bool gen_lockfile_simple(const char* path, gen_filelock** lock, int wait_seconds, int stale_seconds) {
  bool hard_failure = false;
  return gen_lockfile(path, lock, wait_seconds, stale_seconds, &hard_failure);
}

bool gen_unlockfile(gen_filelock* lock) {
  if (!lock) return false;
  const bool closed = lock->handle && close_exclusive_file(std::exchange(lock->handle, nullptr));
  gen_forget_file_lock(lock);
  gen_free_hook(lock);
  ORXLog_String(kLogName, closed ? "unlocked" : "failed to unlock");
  return closed;
}

void gen_unlock_all_file_locks() {
  ORXLog_String(kLogName, "gen_unlock_all_file_locks: called");
  // An owner whose own clean-up runs later then finds its lock closed, not freed.
  gen_free_hook = gen_nofree;
  for (const HeldLock* held = std::exchange(held_locks, nullptr); held; held = held->next) gen_unlockfile(held->lock);
  ORXLog_String(kLogName, "gen_unlock_all_file_locks: returning");
}

void gen_remember_file_lock(gen_filelock* lock) {
  GenBlock<HeldLock> held = make_gen_block<HeldLock>(1);
  held[0] = {lock, held_locks};
  held_locks = held.release();
  if (!std::exchange(exit_handler_registered, true)) std::atexit(gen_unlock_all_file_locks);
}

void gen_forget_file_lock(gen_filelock* lock) {
  HeldLock** link = &held_locks;
  while (*link && (*link)->lock != lock) link = &(*link)->next;
  if (*link) gen_free_hook(std::exchange(*link, (*link)->next));
}

bool gen_getdiskserial(uint32_t* serial) {
  if (!disk_serial) disk_serial = volume_serial_number("C:\\");
  if (!disk_serial) disk_serial = volume_serial_number(nullptr);
  *serial = disk_serial.value_or(0);
  return disk_serial.has_value();
}
