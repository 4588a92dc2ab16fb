#include <cstdio>
#include <utility>

#include "shared/stp_transport/stp_log.h"

void STPFileLog::detachFile() {
  std::FILE* const detached = std::exchange(file, nullptr);
  if (detached && ownsFile) std::fclose(detached);
}

void STPFileLog::write(const char* line) {
  if (file) std::fputs(line, file);
}

void TimestampedSTPStdErrLog::write(const char* line) {
  std::fputs(line, stderr);
  std::fflush(stderr);
}
