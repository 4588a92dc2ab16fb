/* A host's trace log, written in C from the headers that the library ships and nothing else. It keeps one ring, which
 * the library finds through a thread-local slot, and reads the records back. */
#include <stdint.h>
#include <stdlib.h>

#include "stm32_flash_service.h"
#include "stm32_flash_service_log.h"

enum { kRingWords = 1024, kLongestRecordWords = 16664 / 4, kSlot = 7 };

static uint32_t ring[kRingWords + kLongestRecordWords];
static ORXLogThreadBuffer buffer = {.cur = ring, .start = ring, .limit = ring + kRingWords};
static uint32_t slot = kSlot;
static uint8_t enable_byte;

static ORXLogThreadBuffer* this_threads_buffer(void) { return &buffer; }

static ORXLogThreadBuffer* buffer_in_slot(uint32_t index) { return index == kSlot ? &buffer : NULL; }

static void where_buffers_are(uint32_t** index, ORXLogTlsAccessor* accessor) {
  *index = &slot;
  *accessor = buffer_in_slot;
}

static void release(void* block) { free(block); }

static void* allocate(size_t count, size_t size) { return calloc(count, size); }

/* Without a record writer, the library writes into the ring. */
static const ORXLogRegistration table = {.version = 4,
                                         .get_thread_buffer = this_threads_buffer,
                                         .get_tls = where_buffers_are,
                                         .enable_byte = &enable_byte,
                                         .free = release,
                                         .alloc = allocate,
                                         .unused = NULL,
                                         .write_record = NULL};

const ORXLogRegistration* c_host_log(void) { return &table; }

int c_host_log_newest_text(uint32_t* type, const char** name, const char** text) {
  const uint32_t* end = buffer.cur;
  if (end == ring) return 0;
  *type = end[-1];
  if (*type != kORXLogText && *type != kORXLogTextAlt) return 0;

  const uint32_t sizes = end[-2];
  const uint32_t* text_words = end - 2 - sizes / 65536 / sizeof(uint32_t);
  *text = (const char*)text_words;
  *name = (const char*)(text_words - sizes % 65536 / sizeof(uint32_t));
  return 1;
}
