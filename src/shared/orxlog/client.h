// Internal to the host-log client: the host's callbacks and the writing of single records.
#pragma once

#include <cerrno>
#include <cstdint>

#include "shared/orxlog/host_interface.h"
#include "shared/win32/system.h"

// The callbacks as last registered; `version` is not kept.
const ORXLogRegistration& orxlog_host();

// Keeps errno and the last-error value across its scope. Callers log between a failing call and their look at its
// error, and both the host's callbacks and TlsGetValue overwrite them.
class PreservedErrors {
 public:
  PreservedErrors() = default;
  PreservedErrors(const PreservedErrors&) = delete;
  PreservedErrors& operator=(const PreservedErrors&) = delete;
  ~PreservedErrors() {
    errno = error_number_;
    set_last_system_error(system_error_);
  }

 private:
  uint32_t system_error_ = last_system_error();
  int error_number_ = errno;
};

// Asks the host for the calling thread's buffer; the first time there is one, also for where the host keeps it.
ORXLogThreadBuffer* ORXLog_AcquireThreadBuffer();

// Marks the calling thread's buffer busy and stores the time stamp at `cur`, which it does not advance. Null, and the
// record is to be dropped, when there is no buffer or another record is being written.
ORXLogThreadBuffer* ORXLog_BeginRecord();

// Writes a record into the calling thread's buffer; the arguments are those of ORXLog_WriteRecord.
void ORXLog_DefaultWriteRecord(const char* name, const void* value, uint32_t type, uint32_t depth);
