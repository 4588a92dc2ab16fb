// How each type of FlashDriver field is written to a text body, read from one and shown in a log; see STPField.
#pragma once

#include <cstdint>

#include "services/flash/gadr/gadr.h"
#include "services/flash/protocol/records.h"
#include "shared/owners/gen_ptr.h"
#include "shared/stp_transport/stp_field.h"
#include "shared/stp_transport/stp_log.h"
#include "shared/stp_transport/stp_message.h"

// Flags and narrow numbers travel as 32-bit numbers. An absent field reads as 0, null or empty.
struct FlashDriverCodec {
  template <typename Value>
  static void encode(STPMessage& out, const STPField& field, const Value& value) {
    write(out, field.name, value);
  }

  template <typename Value>
  static void decode(STPMessage& in, const STPField& field, const int32_t* /*tagMap*/, Value& value) {
    read(in, field.name, value);
  }

  static void write(STPMessage& out, const char* name, int32_t value) { out.putAsciiInt(name, value); }
  static void read(STPMessage& in, const char* name, int32_t& value) { value = in.getAsciiInt(name); }
  static void read(STPMessage& in, const char* name, uint16_t& value) { value = in.getAsciiInt(name); }
  static void read(STPMessage& in, const char* name, bool& value) { value = in.getAsciiInt(name) != 0; }
  static void print(STPLog& log, int32_t value) { log.appendHex32(value, false); }

  static void write(STPMessage& out, const char* name, uint64_t value) { out.putAsciiInt64(name, value); }
  static void read(STPMessage& in, const char* name, uint64_t& value) { value = in.getAsciiInt64(name); }
  static void print(STPLog& log, uint64_t value) { log.appendHex64(value, false); }

  static void write(STPMessage& out, const char* name, const char* text) { out.putAsciiString(name, text); }
  static void write(STPMessage& out, const char* name, const GenString& text) { write(out, name, text.get()); }
  static void read(STPMessage& in, const char* name, GenString& text) { text.reset(in.getAsciiString(name)); }
  static void print(STPLog& log, const char* text) { log.appendQuoted(text); }
  static void print(STPLog& log, const GenString& text) { print(log, text.get()); }

  static void write(STPMessage& out, const char* name, gadr address);
  static void read(STPMessage& in, const char* name, gadr& address);
  static void print(STPLog& log, gadr address);

  // The count that is read is cut to the elements that really came.
  template <typename Element>
  static void write(STPMessage& out, const char* name, const FlashDriverArray<Element>& array);
  template <typename Element>
  static void read(STPMessage& in, const char* name, FlashDriverArray<Element>& array);
  template <typename Element>
  static void print(STPLog& log, const FlashDriverArray<Element>& array);

  static void write(STPMessage& out, const char* name, const FlashDriverEInfo& einfo);
  static void read(STPMessage& in, const char* name, FlashDriverEInfo& einfo);
  static void print(STPLog& log, const FlashDriverEInfo& einfo);

  static void write(STPMessage& out, const char* name, const FlashDriverAgent& agent);
  static void read(STPMessage& in, const char* name, FlashDriverAgent& agent);
  static void print(STPLog& log, const FlashDriverAgent& agent);
};
