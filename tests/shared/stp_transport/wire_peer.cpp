#include "tests/shared/stp_transport/wire_peer.h"

#include <utility>

#include <gtest/gtest.h>

namespace {

constexpr int kWakeArgument = 77;

int32_t word_at(std::string_view bytes, size_t index) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value |= uint32_t{static_cast<uint8_t>(bytes.at(index * 4 + i))} << 8 * i;
  return static_cast<int32_t>(value);
}

std::string with_header(const Packet& p, const std::string& body) {
  return words({44, std::ssize(body), p.from, p.to, p.serial, p.reply_to, p.type, p.id, p.flags, p.conversation,
                p.depth}) +
         body;
}

}  // namespace

std::string words(std::initializer_list<int64_t> values) {
  std::string bytes;
  for (const int64_t value : values) {
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(value >> shift);
  }
  return bytes;
}

std::string from_hex(std::string_view digits) {
  std::string packed(digits);
  std::erase(packed, ' ');
  std::string bytes;
  for (size_t i = 0; i < packed.size(); i += 2) bytes += static_cast<char>(std::stoi(packed.substr(i, 2), nullptr, 16));
  return bytes;
}

std::string Packet::bytes() const {
  return with_header(*this, body + std::string(4 + (4 - body.size() % 4) % 4, '\0'));
}

Packet Packet::reply(std::string reply_body) const {
  return {to, from, 99, serial, -1, -1, 0, conversation, depth, std::move(reply_body)};
}

STPMessagePtr Packet::message() const {
  return std::make_unique<STPMessage>(with_header(*this, body).data(), 44, static_cast<int>(body.size()));
}

std::vector<Packet> parse_packets(std::string_view stream) {
  std::vector<Packet> packets;
  while (!stream.empty()) {
    const auto word = [stream](size_t index) { return word_at(stream, index); };
    EXPECT_EQ(word(0), 44);
    std::string body(stream.substr(44, word(1)));
    body.erase(body.find_last_not_of('\0') + 1);
    packets.push_back({word(2), word(3), word(4), word(5), word(6), word(7), static_cast<uint32_t>(word(8)),
                       static_cast<uint32_t>(word(9)), word(10), body});
    stream = stream.substr(44 + word(1));
  }
  return packets;
}

WirePeer::WirePeer() {
  current_ = this;
  transport->attachPeerBuffers(false, &start_, &len_, &capacity_, &buf_, onWake, kWakeArgument);
  transport->getWakeCallback(&wake_, &id);
}

WirePeer::~WirePeer() {
  if (STPTransport* alive = STPTransport::findById(id)) alive->close(nullptr);
  current_ = nullptr;
}

void WirePeer::offer(std::string_view bytes) {
  // The pending bytes never begin at the start of the block.
  if (len_ == 0) {
    block_ = "###";
    start_ = 3;
  }
  block_ += bytes;
  buf_ = block_.data();
  len_ += static_cast<int>(bytes.size());
}

void WirePeer::send(std::string_view bytes) {
  offer(bytes);
  wake_(id);
}

std::string WirePeer::takeBytes() { return std::exchange(received_, {}); }

void WirePeer::onWake(int argument) {
  EXPECT_EQ(argument, kWakeArgument);
  WirePeer& peer = *current_;
  ++peer.wakes;
  const std::string bytes = drain_output(*STPTransport::findById(peer.id));
  peer.received_ += bytes;
  if (!peer.on_request) return;
  for (const Packet& packet : parse_packets(bytes)) {
    if (packet.reply_to == 0) peer.on_request(packet);
  }
}

std::string drain_output(STPTransport& transport) {
  int* start = nullptr;
  int* len = nullptr;
  int* capacity = nullptr;
  char** buf = nullptr;
  transport.getOutputBuffer(&start, &len, &capacity, &buf);
  std::string bytes(*buf + *start, *len);
  *len = 0;
  *start = 0;
  return bytes;
}

int output_capacity(STPTransport& transport) {
  int* start = nullptr;
  int* len = nullptr;
  int* capacity = nullptr;
  char** buf = nullptr;
  transport.getOutputBuffer(&start, &len, &capacity, &buf);
  return *capacity;
}

std::string describe(const STPStatus& status) {
  return status.code == 0 && *status.message == '\0' ? "ok" : std::to_string(status.code) + " " + status.message;
}
