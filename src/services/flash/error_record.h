// How a driver operation reports, and notices, that it has failed.
#pragma once

#include <cstdint>

#include "services/flash/driver_callbacks.h"

// The driver's own codes in a FlashError. The host sees them as the id of the reply's error information.
enum FlashErrorCode : int32_t {
  kFailed = FlashError::kFailed,
  kBlockLocked = 2,
  kBadRequest = 4,  // Alignment, size or usage.
  kNotSupported = 5,
};

// The caller's error record or, when the caller wants none, a private one: an operation must stop at a failed step
// whether or not anyone asks why.
class ErrorRecord {
 public:
  explicit ErrorRecord(FlashError* wanted) : record_(wanted ? wanted : &private_) {}
  ErrorRecord(const ErrorRecord&) = delete;
  ErrorRecord& operator=(const ErrorRecord&) = delete;

  // For the driver callbacks. Never null.
  FlashError* get() const { return record_; }

  bool ok() const { return record_->code == 0; }

  // Records an error, unless there is one already. Returns false, for the caller to pass on.
  bool fail(FlashErrorCode code, const char* format, ...);

 private:
  FlashError private_;
  FlashError* record_ = nullptr;
};
