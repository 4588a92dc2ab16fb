#include "shared/libcxxutil/ut_system/ut_run_capture.h"

#include "shared/indgen/concat.h"
#include "shared/indgen/strings.h"
#include "shared/libcxxutil/strings/ut_string.h"
#include "shared/libcxxutil/ut_system/ut_command.h"
#include "shared/owners/gen_ptr.h"

bool ut_run_capture(const char* line, char** out, char** err, int* out_length, int* err_length, int32_t* status) {
  UTCommand command(line);
  command.setCollectStdout(out != nullptr);
  command.setCollectStderr(err != nullptr);
  if (!command.execute() || !command.wait(kNoTimeLimit)) return false;
  if (status) *status = command.getExitStatus();
  if (out) *out = command.copyStdout(out_length);
  if (err) *err = command.copyStderr(err_length);
  return true;
}

bool ut_run_capture_string(UTString* result, const char* line, bool want_out, bool want_err, bool* got_err,
                           int32_t* status) {
  char* out = nullptr;
  char* err = nullptr;
  const bool ran = ut_run_capture(line, want_out ? &out : nullptr, want_err ? &err : nullptr, nullptr, nullptr, status);
  const GenString output(out);
  const GenString errors(err);
  if (got_err) *got_err = !is_null_or_empty(err);
  *result = GenString(gen_strconcat2(err, out)).get();
  return ran;
}
