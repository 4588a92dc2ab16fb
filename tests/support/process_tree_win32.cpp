#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "tests/support/process_tree.h"

void end_descendants_with_this_process() {
  // The handle is never closed: the system closes it as the process ends, however that happens, and the job's limit
  // then ends all that is left in it. Children inherit the job, and a job of their own nests inside it.
  HANDLE job = CreateJobObjectA(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (job && SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits)) &&
      AssignProcessToJobObject(job, GetCurrentProcess()))
    return;
  std::fprintf(stderr, "could not tie the child processes to this one: error %lu\n", GetLastError());
  std::exit(1);
}
