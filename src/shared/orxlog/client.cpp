#include "shared/orxlog/client.h"

#include <cstring>

#include "shared/orxlog/orxlog.h"

namespace {

constexpr int kInterfaceVersion = 4;
constexpr uint8_t kFirstVersionWithRecordWriter = 3;

// Where the host keeps each thread's buffer. Learned once; a later registration leaves it.
struct TlsLocation {
  bool known = false;
  uint32_t* index = nullptr;
  ORXLogTlsAccessor accessor = nullptr;
};

constinit uint8_t private_enable_byte = 0;
constinit ORXLogRegistration host{.enable_byte = &private_enable_byte};
constinit TlsLocation tls;

ORXLogThreadBuffer* thread_local_buffer() {
  if (!tls.known || !tls.index) return nullptr;
  return tls.accessor ? tls.accessor(*tls.index) : static_cast<ORXLogThreadBuffer*>(thread_local_value(*tls.index));
}

void write_time_stamp(ORXLogThreadBuffer& buffer) {
  const uint64_t now = read_time_stamp_counter();
  const auto high_word = static_cast<uint32_t>(now >> 32);
  if (high_word != buffer.high_word) {
    // The host reads the ring backwards, so this record names the upper half of the records before it.
    *buffer.cur++ = buffer.high_word;
    *buffer.cur++ = kORXLogHighWord;
    buffer.high_word = high_word;
  }
  *buffer.cur = static_cast<uint32_t>(now);
}

}  // namespace

const ORXLogRegistration& orxlog_host() { return host; }

void ORXLog_RegisterV1(ORXLogGetBuffer get_thread_buffer, ORXLogGetTls get_tls) {
  host.get_thread_buffer = get_thread_buffer;
  host.get_tls = get_tls;
}

void OSPRA_SharedLibraryRegistrationCallbackV2(const ORXLogRegistration* table) {
  if (!table) return;
  ORXLog_RegisterV1(table->get_thread_buffer, table->get_tls);
  host.enable_byte = table->enable_byte;
  host.free = table->free;
  host.alloc = table->alloc;
  if (table->version >= kFirstVersionWithRecordWriter) host.write_record = table->write_record;
}

int OSPRA_GetSharedLibraryLoggingVersion() { return kInterfaceVersion; }

bool ORXLog_HasHost() { return host.write_record || host.get_thread_buffer || tls.index; }

ORXLogThreadBuffer* ORXLog_AcquireThreadBuffer() {
  if (!host.get_thread_buffer) return nullptr;
  PreservedErrors preserved;
  ORXLogThreadBuffer* buffer = host.get_thread_buffer();
  if (buffer && !tls.known) {
    if (host.get_tls) host.get_tls(&tls.index, &tls.accessor);
    tls.known = true;
  }
  return buffer;
}

ORXLogThreadBuffer* ORXLog_GetThreadBufferImpl() {
  PreservedErrors preserved;
  if (ORXLogThreadBuffer* buffer = thread_local_buffer()) return buffer;
  ORXLogThreadBuffer* buffer = ORXLog_AcquireThreadBuffer();
  if (buffer) buffer->busy = 0;
  return buffer;
}

ORXLogThreadBuffer* ORXLog_BeginRecord() {
  PreservedErrors preserved;
  ORXLogThreadBuffer* buffer = thread_local_buffer();
  if (buffer && buffer->busy) return nullptr;
  if (!buffer) buffer = ORXLog_AcquireThreadBuffer();
  if (!buffer) return nullptr;

  buffer->busy = 1;
  if (buffer->cur > buffer->limit) {
    buffer->previous_end = buffer->cur;
    buffer->cur = buffer->start;
  }
  write_time_stamp(*buffer);
  return buffer;
}

ORXLogHostString* ORXLog_HostStrdup(const char* text) {
  if (!text || !host.alloc) return nullptr;
  PreservedErrors preserved;
  auto* holder = static_cast<ORXLogHostString*>(host.alloc(1, sizeof(ORXLogHostString)));
  if (!holder) return nullptr;

  const size_t size = std::strlen(text) + 1;
  void* copy = host.alloc(size, 1);
  if (!copy) {
    if (host.free) host.free(holder);
    return nullptr;
  }
  holder->text = static_cast<char*>(std::memcpy(copy, text, size));
  return holder;
}

void ORXLog_HostFree(ORXLogHostString* holder) {
  if (!holder || !host.free) return;
  PreservedErrors preserved;
  host.free(holder->text);
  host.free(holder);
}
