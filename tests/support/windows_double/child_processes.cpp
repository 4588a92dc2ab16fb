// No process can be started here, so there is never a child to wait for or a pipe to serve.
#include <cstdlib>

#include "shared/libcxxutil/ut_system/overlapped_transfer.h"
#include "shared/libcxxutil/ut_system/platform.h"
#include "shared/libcxxutil/ut_system/ut_pipe_end.h"
#include "shared/libcxxutil/ut_system/ut_process.h"
#include "shared/libcxxutil/ut_system/ut_spawn_redirected.h"

bool ut_spawn_redirected(const char* const*, int, const char*, int32_t* process, UTPipeEnd**, UTPipeEnd**, UTPipeEnd**,
                         bool, bool, const UTStringList*, const UTStringList*) {
  *process = 0;
  return false;
}

int32_t ut_get_process_id(int32_t /*process*/) { return 0; }

bool ut_terminate_process(int32_t /*process*/) { return false; }

int32_t wait_for_objects(std::span<void* const>, bool, int32_t) { return kWaitFailed; }

std::optional<int32_t> process_exit_code(int32_t /*process*/) { return std::nullopt; }

UTPipeEnd::~UTPipeEnd() { std::abort(); }

OverlappedTransfer::Start OverlappedTransfer::startRead(void*, std::span<char>) { std::abort(); }

std::optional<uint32_t> OverlappedTransfer::finish() { std::abort(); }

std::optional<uint32_t> OverlappedTransfer::cancel() { std::abort(); }
