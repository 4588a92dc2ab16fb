// What the host and the library agree on about the host's trace log. The public header defines the table of callbacks,
// the header of a thread's ring buffer and the record types; this holds the library to the layout that hosts rely on.
#pragma once

#include <cstddef>

#include "stm32_flash_service.h"
#include "stm32_flash_service_log.h"

static_assert(offsetof(ORXLogThreadBuffer, cur) == 0);
static_assert(offsetof(ORXLogThreadBuffer, busy) == 8);
static_assert(offsetof(ORXLogThreadBuffer, start) == 16);
static_assert(offsetof(ORXLogThreadBuffer, limit) == 24);
static_assert(offsetof(ORXLogThreadBuffer, high_word) == 32);
static_assert(offsetof(ORXLogThreadBuffer, previous_end) == 40);
static_assert(sizeof(ORXLogThreadBuffer) == 48);

static_assert(offsetof(ORXLogRegistration, version) == 0);
static_assert(offsetof(ORXLogRegistration, get_thread_buffer) == 8);
static_assert(offsetof(ORXLogRegistration, get_tls) == 16);
static_assert(offsetof(ORXLogRegistration, enable_byte) == 24);
static_assert(offsetof(ORXLogRegistration, free) == 32);
static_assert(offsetof(ORXLogRegistration, alloc) == 40);
static_assert(offsetof(ORXLogRegistration, unused) == 48);
static_assert(offsetof(ORXLogRegistration, write_record) == 56);
static_assert(sizeof(ORXLogRegistration) == 64);

// The first version of the hand-over, which has only these two callbacks.
void ORXLog_RegisterV1(ORXLogGetBuffer get_thread_buffer, ORXLogGetTls get_tls);
