#include "services/flash/error_record.h"

#include "shared/format/format.h"
#include "shared/owners/va_list.h"

bool ErrorRecord::fail(FlashErrorCode code, const char* format, ...) {
  if (!ok()) return false;
  VA_ARGUMENTS(arguments, format);
  record_->code = code;
  gen_vsnprintf(record_->msg, sizeof(record_->msg), format, arguments);
  return false;
}
