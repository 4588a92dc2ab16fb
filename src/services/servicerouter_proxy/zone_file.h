// The zone file, through which a service router announces itself to the processes of one user.
//
// Routers run side by side in zones. The file of the zone "build" is svc_build in the temporary directory. It holds the
// router's TCP port and process id as the attributes Port and Pid, and is guarded by a lock file. Every function takes
// a null zone too: it then reports an error and works on the file svc.
#pragma once

#include <cstdint>

#include "shared/lockfile/lockfile.h"
#include "shared/owners/gen_ptr.h"

// A copy of the zone's name, which the caller frees.
char* zoneNameToFileName(const char* zone);

// The file's path for a result of zoneNameToFileName, which the caller frees. It never leaves the temporary directory:
// separators and colons in the name become '_'.
char* zoneFilePath(const char* name);

// A reader's lock. It is released at the latest when the record is destroyed.
struct ZoneFileLock {
  bool locked = false;
  FileLock lock;
};

// Waits up to 20 seconds for the lock.
bool lockZoneFile(ZoneFileLock* lock, const char* zone);

// False only when a held lock could not be released.
bool unlockZoneFile(ZoneFileLock* lock);

// The port of the zone's router; 0 when the file is missing or incomplete, or the process that wrote it has ended.
int32_t readZoneFilePort(const char* zone);

// A missing file is not an error.
void removeZoneFile(const char* zone);

// The router's side. Destroying it neither removes the file nor releases the lock.
class ZoneFileWriter {
 public:
  // Writes the file at once, with this process's id.
  ZoneFileWriter(int32_t port, const char* zone);

  // Tries once. Calls nest: the lock is released by the unlock that matches the first. *hard_failure tells of
  // an error that retrying cannot cure.
  bool lock(bool* hard_failure);

  // False only when a held lock could not be released.
  bool unlock();

  void remove();

 private:
  GenString path() const;

  gen_filelock* lock_ = nullptr;
  int32_t lockCount = 0;
  GenString zoneName;
};
