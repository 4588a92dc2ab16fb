// The flags and mode bits of the Windows C run-time, for files that include none of its headers.
#pragma once

#include <cstdint>

enum OpenFlag : int {
  kOpenReadOnly = 0x0000,
  kOpenWriteOnly = 0x0001,
  kOpenReadWrite = 0x0002,
  kOpenAppend = 0x0008,
  kOpenCreate = 0x0100,
  kOpenTruncate = 0x0200,
  kOpenExclusive = 0x0400,
  kOpenText = 0x4000,  // Without this or the next, the process's default applies: text until start-up, then binary.
  kOpenBinary = 0x8000,
};

enum AccessMode : int {
  kAccessExists = 0,
  kAccessExecute = 1,
  kAccessWrite = 2,
  kAccessRead = 4,
};

constexpr uint32_t kModeTypeMask = 0170000;
constexpr uint32_t kModeDirectory = 0040000;
constexpr uint32_t kModeOwnerReadWrite = 0600;
constexpr uint32_t kModeAllReadWrite = 0666;
