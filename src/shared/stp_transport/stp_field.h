// The fields of a protocol's message, described once for sending, serving and logging it.
//
// A protocol supplies a codec for each type of value:
//
//   struct NumberCodec {
//     static void encode(STPMessage& out, const STPField& field, uint32_t value) { out.putAsciiInt(field.name, value);
//     } static void decode(STPMessage& in, const STPField& field, const int32_t* tagMap, uint32_t& value) {
//       value = in.getAsciiInt(field.name);
//     }
//     static void print(STPLog& log, uint32_t value) { log.appendHex32(value, false); }
//   };
//
//   STPField::of<NumberCodec>(STPField::kInReply, "rank", rank)
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <type_traits>

#include "shared/stp_transport/stp_message.h"

class STPLog;

// A name bound to a variable, which must outlive it.
class STPField {
 public:
  enum Carrier : uint8_t { kInRequest, kInReply };

  // A const variable can only be sent, and its codec needs no decode. `tag` is for binary protocols: the position of
  // the name in the endpoint's own tag list.
  template <typename Codec, typename Value>
  static STPField of(Carrier carrier, const char* name, Value& value, int32_t tag = kSTPNoTag) {
    return {carrier, name, tag, std::addressof(value), &Binding<Codec, Value>::kOperations};
  }

  void encode(STPMessage& message) const { operations_->encode(message, *this); }
  void decode(STPMessage& message, const int32_t* tagMap) const { operations_->decode(message, *this, tagMap); }
  void print(STPLog& log) const { operations_->print(log, *this); }

  const char* name = nullptr;
  int32_t tag = kSTPNoTag;
  Carrier carrier = kInRequest;

 private:
  struct Operations {
    void (*encode)(STPMessage&, const STPField&) = nullptr;
    void (*decode)(STPMessage&, const STPField&, const int32_t*) = nullptr;
    void (*print)(STPLog&, const STPField&) = nullptr;
  };

  template <typename Codec, typename Value>
  struct Binding {
    static Value& value(const STPField& field) { return *static_cast<Value*>(const_cast<void*>(field.value_)); }

    static void encode(STPMessage& message, const STPField& field) { Codec::encode(message, field, value(field)); }
    static void decode(STPMessage& message, const STPField& field, [[maybe_unused]] const int32_t* tagMap) {
      if constexpr (!std::is_const_v<Value>) Codec::decode(message, field, tagMap, value(field));
    }
    static void print(STPLog& log, const STPField& field) { Codec::print(log, value(field)); }

    static constexpr Operations kOperations{encode, decode, print};
  };

  STPField(Carrier carrier, const char* name, int32_t tag, const void* value, const Operations* operations)
      : name(name), tag(tag), carrier(carrier), value_(value), operations_(operations) {}

  const void* value_ = nullptr;
  const Operations* operations_ = nullptr;
};

// All fields of a message and of its reply, in the order of its schema. For parameters only: it owns nothing.
struct STPFields : std::span<const STPField> {
  using span::span;
  STPFields(std::initializer_list<STPField> fields) : span(fields.begin(), fields.size()) {}
};
