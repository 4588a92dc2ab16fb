#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <array>

#include "shared/format/format.h"
#include "shared/genout/genout.h"
#include "shared/indgensys/scheduling.h"
#include "shared/win32/late_binding.h"

static_assert(kSleepForever == INFINITE);

namespace {

constexpr int64_t kJobTimeUnitsPerSecond = 10'000'000;

template <typename Function>
Function* kernel_function(const char* name) {
  return system_function<Function>("KERNEL32", name);
}

}  // namespace

int gen_msleep(uint32_t milliseconds) {
  Sleep(milliseconds);
  return 0;
}

int gen_waitreadable(int milliseconds, int count, const int32_t* descriptors) {
  milliseconds = std::max(milliseconds, 0);
  fd_set readable{};
  for (int index = 0; index < count; ++index)
    if (descriptors[index] != -1) FD_SET(static_cast<SOCKET>(descriptors[index]), &readable);
  if (readable.fd_count == 0) {
    gen_msleep(milliseconds);
    return milliseconds;
  }

  const DWORD start = GetTickCount();
  timeval limit{milliseconds / 1000, milliseconds % 1000 * 1000};
  if (select(0, &readable, nullptr, nullptr, &limit) == 0) return milliseconds;
  return static_cast<int>(std::min<DWORD>(std::max<DWORD>(GetTickCount() - start, 1), milliseconds));
}

bool gen_setbackground(int background) {
  return SetPriorityClass(GetCurrentProcess(), background > 0 ? IDLE_PRIORITY_CLASS : NORMAL_PRIORITY_CLASS) != 0;
}

void gen_setcputimelimit(int64_t seconds) {
  const auto create = kernel_function<decltype(CreateJobObjectA)>("CreateJobObjectA");
  const auto assign = kernel_function<decltype(AssignProcessToJobObject)>("AssignProcessToJobObject");
  const auto query = kernel_function<decltype(QueryInformationJobObject)>("QueryInformationJobObject");
  const auto set = kernel_function<decltype(SetInformationJobObject)>("SetInformationJobObject");
  if (!create || !assign || !query || !set) return;

  std::array<char, sizeof("ORX_SET_CPU_TIME_LIMIT_4294967295")> name{};
  gen_snprintf(name.data(), name.size(), "ORX_SET_CPU_TIME_LIMIT_%u", GetCurrentProcessId());
  // The handle stays open: it keeps the job's name alive.
  HANDLE job = create(nullptr, name.data());
  if (!job) return gen_fatal(1, "could not create a job object");
  if (!assign(job, GetCurrentProcess())) return gen_fatal(1, "could not assign process to a job object");

  JOBOBJECT_BASIC_LIMIT_INFORMATION limits{};
  if (!query(job, JobObjectBasicLimitInformation, &limits, sizeof(limits), nullptr))
    return gen_fatal(1, "could not query information of job object: %d", GetLastError());
  limits.PerProcessUserTimeLimit.QuadPart =
      std::min(seconds, INT64_MAX / kJobTimeUnitsPerSecond) * kJobTimeUnitsPerSecond;
  limits.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_TIME;
  if (!set(job, JobObjectBasicLimitInformation, &limits, sizeof(limits)))
    gen_fatal(1, "could not set information of job object: %d", GetLastError());
}

int system_processor_count() {
  SYSTEM_INFO system{};
  GetNativeSystemInfo(&system);
  return static_cast<int>(system.dwNumberOfProcessors);
}
