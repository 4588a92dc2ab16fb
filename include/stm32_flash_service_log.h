/* The host's trace log, in C, for a host that hands it to stm32_flash_service.dll with
 * OSPRA_SharedLibraryRegistrationCallbackV2 (stm32_flash_service.h).
 *
 * The host owns a ring buffer for each thread, and a header that describes it. The library asks for the calling
 * thread's header through the table below and writes its records into that ring; or, when the table has a record
 * writer, it hands every record to that instead.
 *
 * A record is a run of 32-bit little-endian words, written upward from `cur`, that begins with the lower half of the
 * processor's time stamp and ends with its type, so that the ring is read backwards from `cur`. Before a record whose
 * time stamp has another upper half than the header's `high_word`, the library writes the record
 * {previous high_word, kORXLogHighWord}, without a time word. After the time word come, by type:
 *
 *   function entry and exit        the return address, or the value of an exit, in two words: low half first
 *   markers                        the signed 32-bit value (markers have no name)
 *   4-byte numbers (6 to 11)       the name, the value, the name's size
 *   8-byte numbers (12 to 17)      the name, the value's 8 bytes in two words, the name's size
 *   texts and scopes (4, 5, 18, 19)
 *                                  the name, the text, the name's size + 65536 * the text's size, and for a scope the
 *                                  depth
 *
 * A name or text is packed four characters to a word and ends with a NUL, so that L characters take L / 4 + 1 words;
 * its size is that number of words times 4. A null text takes no words and has the size 0. Names are cut to 255
 * characters and texts to 16383.
 *
 * When `cur` lies beyond `limit` as a record begins, the library first sets `previous_end` to `cur` and `cur` to
 * `start`. A record takes at most 16664 bytes, so the ring must extend that far beyond `limit`.
 */
#ifndef STM32_FLASH_SERVICE_LOG_H
#define STM32_FLASH_SERVICE_LOG_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The last word of a record. The meaning of the "alt" flavours is the host's. */
typedef enum ORXLogType {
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
  kORXLogMarkerClear = 21
} ORXLogType;

/* A thread's ring, owned by the host and written by both sides. */
typedef struct ORXLogThreadBuffer {
  uint32_t* cur; /* The next free word. */
  uint8_t busy;  /* 1 while the library writes a record; a record begun meanwhile on the same thread is dropped. */
  uint32_t* start;
  uint32_t* limit;        /* A record that would begin beyond this begins at `start`. */
  uint32_t high_word;     /* The upper half of the newest record's time stamp. */
  uint32_t* previous_end; /* Where `cur` stood at the last wrap. */
} ORXLogThreadBuffer;

/* Returns the calling thread's buffer, or null. */
typedef ORXLogThreadBuffer* (*ORXLogGetBuffer)(void);

/* Returns the buffer of the thread-local slot `index`. */
typedef ORXLogThreadBuffer* (*ORXLogTlsAccessor)(uint32_t index);

/* Called once, after the first buffer was had: may set *index to the host's thread-local slot of the buffers, and
 * *accessor to a function that reads it. Without an accessor the library reads the slot with TlsGetValue. Without an
 * index it asks get_thread_buffer for every record. */
typedef void (*ORXLogGetTls)(uint32_t** index, ORXLogTlsAccessor* accessor);

/* Takes one record in place of the ring: `value` points at the number, or is the text, which may be null; `depth` is
 * that of a scope record. */
typedef void (*ORXLogRecordWriter)(const char* name, const void* value, uint32_t type, uint32_t depth);

/* The host's callbacks, read at each hand-over, which replaces the earlier ones; every callback may be null. A table
 * below version 3 ends before `write_record`. */
typedef struct ORXLogRegistration {
  uint8_t version;
  ORXLogGetBuffer get_thread_buffer;
  ORXLogGetTls get_tls;
  uint8_t* enable_byte;      /* Function-trace records of a call site set it to 1. */
  void (*free)(void* block); /* Releases a block that `alloc` gave. */
  /* Gives a block of count * size bytes, or null. A formatted text of 128 characters or more needs one; without it
   * the text is cut to 127. */
  void* (*alloc)(size_t count, size_t size);
  void* unused;
  ORXLogRecordWriter write_record;
} ORXLogRegistration;

#ifdef __cplusplus
}
#endif

#endif
