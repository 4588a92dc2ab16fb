#include "services/servicerouter_proxy/zone_file.h"

#include <algorithm>
#include <string>
#include <utility>

#include "shared/genout/genout.h"
#include "shared/indgen/concat.h"
#include "shared/indgen/path.h"
#include "shared/indgen/strings.h"
#include "shared/indgensys/environment.h"
#include "shared/indgensys/file_operations.h"
#include "shared/indgensys/temp_names.h"
#include "shared/libcxxutil/attributes/attribute_database.h"
#include "shared/viewpath/viewpath.h"

namespace {

constexpr const char* kSourceName = "Service Router";
constexpr const char* kPortAttribute = "Port";
constexpr const char* kPidAttribute = "Pid";
constexpr int32_t kAbsent = -1;

constexpr int kLockWaitSeconds = 20;
constexpr int kLockStaleSeconds = 60;
constexpr uint32_t kTemporaryDirectoryMode = 0750;

GenString path_of_zone(const char* zone) {
  const GenString name(zoneNameToFileName(zone));
  return GenString(zoneFilePath(name.get()));
}

}  // namespace

char* zoneNameToFileName(const char* zone) {
  if (!zone) gen_error("Non-IDE app attemp to call zoneNameToFileName");
  return gen_strdup(zone);
}

char* zoneFilePath(const char* name) {
  GenString path(gen_pathcat(gen_tempdir_hook(nullptr), "svc"));
  if (is_null_or_empty(name)) return path.release();

  std::string suffix = name;
  const auto is_path_syntax = [](char c) { return c == '/' || c == '\\' || c == ':'; };
  std::ranges::replace_if(suffix, is_path_syntax, '_');
  return gen_strconcat3(path.get(), "_", suffix.c_str());
}

bool lockZoneFile(ZoneFileLock* lock, const char* zone) {
  gen_filelock* held = nullptr;
  lock->locked = gen_lockfile_simple(path_of_zone(zone).get(), &held, kLockWaitSeconds, kLockStaleSeconds);
  lock->lock.reset(held);
  return lock->locked;
}

bool unlockZoneFile(ZoneFileLock* lock) {
  return !std::exchange(lock->locked, false) || gen_unlockfile(lock->lock.release());
}

int32_t readZoneFilePort(const char* zone) {
  AttributeDatabase attributes(kSourceName, nullptr, false);
  if (!attributes.read(path_of_zone(zone).get())) return 0;

  const int32_t port = attributes.requireInt32(kPortAttribute, kAbsent);
  if (port == kAbsent) return 0;
  const int32_t pid = attributes.requireInt32(kPidAttribute, kAbsent);
  return pid != kAbsent && gen_pidalive(pid) ? port : 0;
}

void removeZoneFile(const char* zone) { V_unlink(path_of_zone(zone).get()); }

ZoneFileWriter::ZoneFileWriter(int32_t port, const char* zone) : zoneName(zoneNameToFileName(zone)) {
  gen_mkdirp(gen_tempdir_hook(nullptr), kTemporaryDirectoryMode);

  AttributeDatabase attributes(kSourceName, nullptr, false);
  attributes.addInt32(kPortAttribute, port);
  attributes.addInt32(kPidAttribute, gen_getpid());
  attributes.write(path().get());
}

bool ZoneFileWriter::lock(bool* hard_failure) {
  *hard_failure = false;
  if (lockCount == 0 && !gen_lockfile(path().get(), &lock_, 0, kLockStaleSeconds, hard_failure)) return false;
  ++lockCount;
  return true;
}

bool ZoneFileWriter::unlock() {
  if (lockCount == 0 || --lockCount > 0) return true;
  return gen_unlockfile(std::exchange(lock_, nullptr));
}

void ZoneFileWriter::remove() { V_unlink(path().get()); }

GenString ZoneFileWriter::path() const { return GenString(zoneFilePath(zoneName.get())); }
