#include "tests/shared/stp_transport/calculator.h"

namespace {

enum Tag { kTagA, kTagB, kTagSum };
constexpr const char* kTags[] = {"a", "b", "sum"};

constexpr STPMessageSpec kRows[] = {
    {"add", "a:%num% b:%num% | sum:%num% ", 0, 0x1},
    {"echo", "data:[%num%] | data:[%num%] ", 1, 0x1},
    {"poke", "", 2, 0x12},
    {"run", "", 3, 0x1},
};

constexpr STPProtocol kProtocol{"Calc", "server", "1", 0, kTags, kRows, kRows};

struct TextNumber {
  static void encode(STPMessage& out, const STPField& field, uint32_t value) { out.putAsciiInt(field.name, value); }
  static void decode(STPMessage& in, const STPField& field, const int32_t*, uint32_t& value) {
    value = in.getAsciiInt(field.name);
  }
  static void print(STPLog& log, uint32_t value) { log.appendHex32(value, false); }
};

struct BinaryNumber : TextNumber {
  static void encode(STPMessage& out, const STPField& field, uint32_t value) { out.putInt32Field(field.tag, value); }
  static void decode(STPMessage& in, const STPField& field, const int32_t* tag_map, uint32_t& value) {
    value = in.getInt32Field(tag_map[field.tag]);
  }
};

struct Bytes {
  static void encode(STPMessage& out, const STPField& field, const std::vector<uint8_t>& value) {
    out.beginAsciiArray(field.name, static_cast<int>(value.size()));
    out.putAsciiNumbers(value);
    out.endAsciiArray();
  }
  static void decode(STPMessage& in, const STPField& field, const int32_t*, std::vector<uint8_t>& value) {
    char* saved = nullptr;
    value.resize(in.enterAsciiArray(&saved, field.name));
    in.readAsciiNumbers(value);
    in.leaveAsciiArray(&saved);
  }
  static void print(STPLog& log, const std::vector<uint8_t>& value) { log.appendHexArray(value); }
};

struct Sum {
  template <typename Codec>
  std::vector<STPField> fields() {
    return {STPField::of<Codec>(STPField::kInRequest, "a", a, kTagA),
            STPField::of<Codec>(STPField::kInRequest, "b", b, kTagB),
            STPField::of<Codec>(STPField::kInReply, "sum", sum, kTagSum)};
  }
  std::vector<STPField> fields(int type) {
    return type == STP_TYPE_BINARY ? fields<BinaryNumber>() : fields<TextNumber>();
  }

  uint32_t a = 0;
  uint32_t b = 0;
  uint32_t sum = 0;
};

}  // namespace

Calculator::Calculator(STPTransport* transport, int local, int remote) : STPSpecClass(kProtocol) {
  if (transport) attach(transport, local, remote, 9);
}

Calculator::~Calculator() {
  if (on_destroy) on_destroy();
}

std::optional<uint32_t> Calculator::add(uint32_t a, uint32_t b, RetryHandler* rt, int type) {
  Sum call{a, b};
  if (!request({kAdd, type, request_flags}, call.fields(type), rt, &status)) return std::nullopt;
  return call.sum;
}

std::vector<uint8_t> Calculator::echo(const std::vector<uint8_t>& data, RetryHandler* rt) {
  std::vector<uint8_t> answer;
  request({kEcho, STP_TYPE_ASCII, request_flags},
          {STPField::of<Bytes>(STPField::kInRequest, "data", data),
           STPField::of<Bytes>(STPField::kInReply, "data", answer)},
          rt, &status);
  return answer;
}

void Calculator::poke(bool send_now) {
  post({kPoke, STP_TYPE_ASCII, STP_FLAG_ONE_WAY}, {}, send_now, nullptr, &status);
}

void Calculator::handleAsciiMessage(STPMessage* message, STPMessage* reply, int id) {
  int length = 0;
  message->readAsciiWord(&length);
  handleBinaryMessage(message, reply, id);
}

void Calculator::handleBinaryMessage(STPMessage* message, STPMessage* reply, int id) {
  served.push_back(getRecvMessageName(id) + (" " + std::to_string(message->header.serial)));
  if (id == kAdd) {
    Sum call;
    serve(id, message, reply, call.fields(message->header.type), [&] { call.sum = call.a + call.b; });
  } else if (id == kEcho) {
    std::vector<uint8_t> data;
    serve(id, message, reply,
          {STPField::of<Bytes>(STPField::kInRequest, "data", data),
           STPField::of<Bytes>(STPField::kInReply, "data", data)},
          [] {});
  } else if (id == kRun) {
    serve(id, message, reply, {}, on_run);
  }
}

uint8_t Calculator::handleCommandMessage(STPMessage*, STPMessage*, int id, int action) { return action * 16 + id; }

std::vector<uint8_t> sample_bytes(size_t count) {
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i * 167 + (i >> 8));
  return bytes;
}
