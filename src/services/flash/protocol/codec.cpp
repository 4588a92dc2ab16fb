#include "services/flash/protocol/codec.h"

#include <algorithm>
#include <array>
#include <span>

namespace {

// Confines reading to a structure for as long as it lives.
class [[nodiscard]] InsideStruct {
 public:
  InsideStruct(STPMessage& message, const char* name) : message_(message) { message_.enterAsciiStruct(&saved_, name); }
  InsideStruct(const InsideStruct&) = delete;
  InsideStruct& operator=(const InsideStruct&) = delete;
  ~InsideStruct() { message_.leaveAsciiStruct(&saved_); }

 private:
  STPMessage& message_;
  char* saved_ = nullptr;
};

STPField member(const char* name, auto& variable) {
  return STPField::of<FlashDriverCodec>(STPField::kInRequest, name, variable);
}

auto einfo_members(auto& einfo) { return std::array{member("id", einfo.id), member("str", einfo.str)}; }

auto agent_members(auto& agent) {
  return std::array{
      member("start_addr", agent.start_addr),           member("finish_addr", agent.finish_addr),
      member("agent_size", agent.agent_size),           member("safe_begin", agent.safe_begin),
      member("safe_length", agent.safe_length),         member("wait_cycle_begin_off", agent.wait_cycle_begin_off),
      member("wait_cycle_size", agent.wait_cycle_size), member("timeout_ms", agent.timeout_ms)};
}

void write_record(STPMessage& out, const char* name, std::span<const STPField> members) {
  out.beginAsciiStruct(name);
  for (const STPField& field : members) field.encode(out);
  out.endAsciiStruct();
}

void read_record(STPMessage& in, const char* name, std::span<const STPField> members) {
  const InsideStruct inside(in, name);
  for (const STPField& field : members) field.decode(in, nullptr);
}

void print_record(STPLog& log, std::span<const STPField> members) {
  for (const STPField& field : members) {
    log.append(&field == members.data() ? "{" : " ");
    log.append(field.name);
    log.append(":");
    field.print(log);
  }
  log.append("}");
}

}  // namespace

void FlashDriverCodec::write(STPMessage& out, const char* name, gadr address) {
  out.beginAsciiStruct(name);
  out.putAsciiNumber64(gadr_to_u64(address));
  out.endAsciiStruct();
}

void FlashDriverCodec::read(STPMessage& in, const char* name, gadr& address) {
  const InsideStruct inside(in, name);
  address = gadr(in.readAsciiNumber64());
}

// Every target access logs an address, and the formatter would cost more than the rest of the request.
void FlashDriverCodec::print(STPLog& log, gadr address) {
  char digits[16];
  uint64_t rest = gadr_to_u64(address);
  for (size_t i = sizeof digits; i-- > 0; rest >>= 4) digits[i] = "0123456789abcdef"[rest & 0xF];
  log.appendBytes(digits, sizeof digits);
}

template <typename Element>
void FlashDriverCodec::write(STPMessage& out, const char* name, const FlashDriverArray<Element>& array) {
  out.beginAsciiStruct(name);
  out.putAsciiInt("count", array.count);
  out.beginAsciiArray("data", array.count);
  out.putAsciiNumbers(array.elements());
  out.endAsciiArray();
  out.endAsciiStruct();
}

template <typename Element>
void FlashDriverCodec::read(STPMessage& in, const char* name, FlashDriverArray<Element>& array) {
  const InsideStruct inside(in, name);
  const auto claimed = static_cast<int32_t>(in.getAsciiInt("count"));

  char* saved = nullptr;
  const int32_t present = in.enterAsciiArray(&saved, "data");
  array = {std::clamp(claimed, 0, present), make_gen_block<Element>(present)};
  in.readAsciiNumbers(std::span(array.data.get(), present));
  in.leaveAsciiArray(&saved);
}

template <typename Element>
void FlashDriverCodec::print(STPLog& log, const FlashDriverArray<Element>& array) {
  log.append("{count:");
  log.appendHex32(array.count, false);
  log.append(" data:");
  log.appendHexArray(array.elements());
  log.append("}");
}

template void FlashDriverCodec::write(STPMessage&, const char*, const FlashDriverArray8&);
template void FlashDriverCodec::write(STPMessage&, const char*, const FlashDriverArray16&);
template void FlashDriverCodec::write(STPMessage&, const char*, const FlashDriverArray32&);
template void FlashDriverCodec::read(STPMessage&, const char*, FlashDriverArray8&);
template void FlashDriverCodec::read(STPMessage&, const char*, FlashDriverArray16&);
template void FlashDriverCodec::read(STPMessage&, const char*, FlashDriverArray32&);
template void FlashDriverCodec::print(STPLog&, const FlashDriverArray8&);
template void FlashDriverCodec::print(STPLog&, const FlashDriverArray16&);
template void FlashDriverCodec::print(STPLog&, const FlashDriverArray32&);

void FlashDriverCodec::write(STPMessage& out, const char* name, const FlashDriverEInfo& einfo) {
  write_record(out, name, einfo_members(einfo));
}

void FlashDriverCodec::read(STPMessage& in, const char* name, FlashDriverEInfo& einfo) {
  read_record(in, name, einfo_members(einfo));
}

void FlashDriverCodec::print(STPLog& log, const FlashDriverEInfo& einfo) { print_record(log, einfo_members(einfo)); }

void FlashDriverCodec::write(STPMessage& out, const char* name, const FlashDriverAgent& agent) {
  write_record(out, name, agent_members(agent));
}

void FlashDriverCodec::read(STPMessage& in, const char* name, FlashDriverAgent& agent) {
  read_record(in, name, agent_members(agent));
}

void FlashDriverCodec::print(STPLog& log, const FlashDriverAgent& agent) { print_record(log, agent_members(agent)); }
