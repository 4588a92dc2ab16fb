// How each kind of ServiceRouter field is written, read and logged.
#pragma once

#include <cstdint>

#include "services/servicerouter_proxy/protocol/tags.h"
#include "shared/indgensys/current_directory.h"
#include "shared/owners/gen_ptr.h"
#include "shared/stp_transport/stp_field.h"
#include "shared/stp_transport/stp_log.h"

namespace router_protocol {

template <typename T>
concept Record = requires(const T& record, STPMessage* message) {
  record.encode(message);
};

// The kind follows from the type of the value.
struct Codec {
  static void encode(STPMessage& out, const STPField& field, bool value) { out.putInt8Field(field.tag, value); }
  static void encode(STPMessage& out, const STPField& field, uint32_t value) { out.putInt32Field(field.tag, value); }
  static void encode(STPMessage& out, const STPField& field, uint64_t value) { out.putInt64Field(field.tag, value); }
  static void encode(STPMessage& out, const STPField& field, const char* text) { out.putStringField(field.tag, text); }
  static void encode(STPMessage& out, const STPField& field, const Record auto& record) {
    int mark = 0;
    out.beginStructField(field.tag, &mark);
    record.encode(&out);
    out.endStructField(&mark);
  }

  static void decode(STPMessage& in, const STPField& field, const int32_t* tagMap, bool& value) {
    value = in.getInt8Field(tagMap[field.tag]) != 0;
  }
  static void decode(STPMessage& in, const STPField& field, const int32_t* tagMap, uint32_t& value) {
    value = in.getInt32Field(tagMap[field.tag]);
  }
  static void decode(STPMessage& in, const STPField& field, const int32_t* tagMap, uint64_t& value) {
    value = in.getInt64Field(tagMap[field.tag]);
  }
  static void decode(STPMessage& in, const STPField& field, const int32_t* tagMap, char*& owned_text) {
    gen_free_hook(owned_text);
    owned_text = in.getStringField(tagMap[field.tag]);
  }
  static void decode(STPMessage& in, const STPField& field, const int32_t* tagMap, Record auto& record) {
    uint64_t saved = 0;
    in.enterStructField(&saved, tagMap[field.tag]);
    record.decode(&in, tagMap);
    in.leaveStructField(&saved);
  }

  static void print(STPLog& log, uint64_t value) { log.appendHex64(value, false); }
  static void print(STPLog& log, const char* text) { log.appendQuoted(text); }
  static void print(STPLog& log, const Record auto& record) { record.print(&log); }
};

// Logged as it was given, but sent as an absolute path.
struct FileNameCodec : Codec {
  static void encode(STPMessage& out, const STPField& field, const char* name) {
    Codec::encode(out, field, GenString(gen_abspath(name)).get());
  }
};

// A field of a message or record, which is decoded into `variable` unless that is const.
template <typename Value>
STPField field(RouterTag tag, Value& variable) {
  return STPField::of<Codec>(STPField::kInRequest, tag.name(), variable, tag.number());
}

// The fields of a message that is sent, and of its reply.
template <typename Value>
STPField in(RouterTag tag, const Value& value) {
  return field(tag, value);
}
inline STPField file_name(RouterTag tag, const char* const& name) {
  return STPField::of<FileNameCodec>(STPField::kInRequest, tag.name(), name, tag.number());
}
template <typename Value>
STPField out(RouterTag tag, Value& variable) {
  return STPField::of<Codec>(STPField::kInReply, tag.name(), variable, tag.number());
}

}  // namespace router_protocol
