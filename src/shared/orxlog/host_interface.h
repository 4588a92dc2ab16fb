// What the host and the library agree on about the host's trace log: the table of callbacks, the header of a thread's
// ring buffer and the record types.
#pragma once

#include <cstddef>
#include <cstdint>

// A record is a run of 32-bit words that begins with the lower half of its time stamp and ends with one of these. The
// meaning of the "alt" flavours is the host's.
enum ORXLogType : uint32_t {
  kORXLogFunctionEnter = 1,
  kORXLogFunctionExit = 2,
  kORXLogHighWord = 3,
  kORXLogText = 4,
  kORXLogTextAlt = 5,
  kORXLogInt32 = 6,
  kORXLogInt32Alt = 7,
  kORXLogUInt32 = 8,
  kORXLogUInt32Alt = 9,
  kORXLogFloat = 10,
  kORXLogFloatAlt = 11,
  kORXLogInt64 = 12,
  kORXLogInt64Alt = 13,
  kORXLogUInt64 = 14,
  kORXLogUInt64Alt = 15,
  kORXLogDouble = 16,
  kORXLogDoubleAlt = 17,
  kORXLogScopeBegin = 18,
  kORXLogScopeEnd = 19,
  kORXLogMarkerSet = 20,
  kORXLogMarkerClear = 21,
};

// Owned by the host and written by both sides. The ring extends at least 16664 bytes, one record, beyond `limit`.
struct ORXLogThreadBuffer {
  uint32_t* cur = nullptr;  // The next free word.
  uint8_t busy = 0;         // 1 while a record is being written.
  uint32_t* start = nullptr;
  uint32_t* limit = nullptr;         // A record that would begin beyond this begins at `start`.
  uint32_t high_word = 0;            // The upper half of the newest record's time stamp.
  uint32_t* previous_end = nullptr;  // Where `cur` stood at the last wrap.
};
static_assert(offsetof(ORXLogThreadBuffer, previous_end) == 40);

using ORXLogGetBuffer = ORXLogThreadBuffer* (*)();
using ORXLogTlsAccessor = ORXLogThreadBuffer* (*)(uint32_t index);
using ORXLogGetTls = void (*)(uint32_t** index, ORXLogTlsAccessor* accessor);
using ORXLogRecordWriter = void (*)(const char* name, const void* value, uint32_t type, uint32_t depth);

// Owned by the host. A table below version 3 ends before `write_record`.
struct ORXLogRegistration {
  uint8_t version = 0;
  ORXLogGetBuffer get_thread_buffer = nullptr;
  ORXLogGetTls get_tls = nullptr;
  uint8_t* enable_byte = nullptr;
  void (*free)(void* block) = nullptr;
  void* (*alloc)(size_t count, size_t size) = nullptr;
  void* unused = nullptr;
  ORXLogRecordWriter write_record = nullptr;
};
static_assert(offsetof(ORXLogRegistration, write_record) == 56);

extern "C" {

// Stores the host's callbacks, replacing earlier ones. Until the first call every record is dropped.
void OSPRA_SharedLibraryRegistrationCallbackV2(const ORXLogRegistration* table);

// The version of this interface: 4.
int OSPRA_GetSharedLibraryLoggingVersion();
}

// The first version of the hand-over, which has only these two callbacks.
void ORXLog_RegisterV1(ORXLogGetBuffer get_thread_buffer, ORXLogGetTls get_tls);
