// What a lock file says about its holder, and the removal of one that was left behind.

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "shared/fileio/descriptor.h"
#include "shared/fileio/file64.h"
#include "shared/genout/genout.h"
#include "shared/indgen/concat.h"
#include "shared/indgen/strings.h"
#include "shared/indgensys/environment.h"
#include "shared/lockfile/lockfile.h"
#include "shared/lockfile/platform.h"
#include "shared/owners/gen_ptr.h"
#include "shared/viewpath/viewpath.h"
#include "shared/win32/system.h"

namespace {

constexpr int32_t kUnknownPid = -1;

// Far more than any machine's id, so the rest of a longer text cannot matter.
constexpr int32_t kLongestMachineId = 1024;

struct Holder {
  int32_t pid = kUnknownPid;
  std::optional<std::string> machine_id;  // None when the file is corrupt.
};

std::optional<int32_t> read_word(const Descriptor& file) {
  int32_t word = 0;
  if (gen_read(file.get(), &word, sizeof(word)) != sizeof(word)) return std::nullopt;
  return word;
}

// Anyone may have written the file, so its size field is checked and its text need not be terminated.
std::optional<std::string> read_machine_id(const Descriptor& file) {
  constexpr int64_t kTextOffset = 2 * sizeof(int32_t);
  const int32_t size = read_word(file).value_or(0);
  gen_statbuf status;
  if (size < 1 || gen_fstat(file.get(), &status) != 0 || size > status.size64 - kTextOffset) return std::nullopt;

  const int32_t wanted = std::min(size, kLongestMachineId);
  std::string text(wanted, '\0');
  if (gen_read(file.get(), text.data(), wanted) != wanted) return std::nullopt;
  return text;
}

// None when the file cannot be opened: it is missing, or its holder has it open.
std::optional<Holder> read_holder(const char* lock_path) {
  const Descriptor file(V_open(lock_path, kOpenReadOnly | kOpenBinary, 0));
  if (!file) return std::nullopt;
  Holder holder{read_word(file).value_or(kUnknownPid), read_machine_id(file)};
  if (!holder.machine_id) gen_locktrace("CORRUPT_LOCKFILE");
  return holder;
}

bool died_on_this_machine(const Holder& holder, const char* machine_id) {
  return holder.machine_id && gen_strequal(holder.machine_id->c_str(), machine_id) && !gen_pidalive(holder.pid);
}

// Warns when it is.
bool is_too_old(const char* lock_path, int32_t pid, int stale_seconds) {
  gen_statbuf status;
  if (stale_seconds == kLockNeverStale || gen_stat(lock_path, &status) != 0) return false;
  const int64_t age = gen_time(nullptr) - status.modification_time;
  if (age <= stale_seconds) return false;

  if (pid == kUnknownPid) {
    gen_warning("Breaking lock on %s. It is more than %d seconds old.\n", lock_path, stale_seconds);
  } else {
    gen_warning("Breaking lock from pid %d%s, on %s. It is %I64d seconds old.\n", pid, "", lock_path, age);
  }
  return true;
}

// Gives the system's error, or none when the file is gone.
std::optional<uint32_t> remove_lock_file(const char* lock_path) {
  if (V_unlink(lock_path) == 0 || errno == ENOENT) return std::nullopt;
  return last_system_error();
}

}  // namespace

bool create_lock_file(void* handle, const char* machine_id, int32_t pid) {
  const std::span text(machine_id, std::strlen(machine_id) + 1);
  const auto size = static_cast<int32_t>(text.size());
  return write_exclusive_file(handle, std::as_bytes(std::span(&pid, 1))) &&
         write_exclusive_file(handle, std::as_bytes(std::span(&size, 1))) &&
         write_exclusive_file(handle, std::as_bytes(text));
}

bool remove_stale_lock(const char* lock_path, int stale_seconds, const char* machine_id, gen_filelock** locks_lock) {
  *locks_lock = nullptr;
  const std::optional<Holder> holder = read_holder(lock_path);
  if (!holder) return true;

  std::optional<uint32_t> failure;
  if (died_on_this_machine(*holder, machine_id)) {
    const GenString guarded(gen_strconcat2(lock_path, "._rlock"));
    if (!gen_lockfile_simple(guarded.get(), locks_lock, 0, kLockNeverStale)) return true;

    // Another process may have replaced the file before the lock's lock was taken.
    const std::optional<Holder> present = read_holder(lock_path);
    if (!present) return true;
    if (present->pid == holder->pid && present->machine_id) failure = remove_lock_file(lock_path);
  }
  if (is_too_old(lock_path, holder->pid, stale_seconds)) failure = remove_lock_file(lock_path);

  if (failure) set_last_system_error(*failure);
  return !failure;
}

int gen_locktrace(const char* /*event*/) { return 0; }
