// The other side of a connection, which builds and parses its bytes without any of the library's code.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "shared/stp_transport/stp_transport.h"

// Little-endian words.
std::string words(std::initializer_list<int64_t> values);

// Pairs of hexadecimal digits; blanks are ignored.
std::string from_hex(std::string_view digits);

// By default, a text request from route 1 to route 2.
struct Packet {
  int32_t from = 1;
  int32_t to = 2;
  int32_t serial = 2;
  int32_t reply_to = 0;
  int32_t type = 14;
  int32_t id = 0;
  uint32_t flags = 0;
  uint32_t conversation = 0x70001;
  int32_t depth = 1;
  std::string body;  // Without the zeros that end it.

  std::string bytes() const;
  Packet reply(std::string reply_body) const;

  // As the library sees it, with nothing at all after the body.
  STPMessagePtr message() const;
};

// Takes the packets of a whole stream apart. Trailing zeros are removed from the bodies.
std::vector<Packet> parse_packets(std::string_view stream);

// Plays the host of an in-process transport. Only one may live at a time.
class WirePeer {
 public:
  WirePeer();
  WirePeer(const WirePeer&) = delete;
  ~WirePeer();

  // Puts bytes into the peer's output buffer, and with `send` also wakes the transport.
  void offer(std::string_view bytes);
  void send(std::string_view bytes);
  void send(const Packet& packet) { send(packet.bytes()); }

  // What the transport has sent since the last call.
  std::string takeBytes();
  std::vector<Packet> takePackets() { return parse_packets(takeBytes()); }

  bool drained() const { return start_ == 0 && len_ == 0; }

  Ref<STPTransport> transport = make_ref<STPTransport>();
  int id = 0;
  int wakes = 0;

  // Called inside the wake function for each packet that is not a reply.
  std::function<void(const Packet&)> on_request;

 private:
  static void onWake(int argument);

  static inline WirePeer* current_ = nullptr;

  std::string block_;
  int start_ = 0;
  int len_ = 0;
  int capacity_ = 0;
  char* buf_ = nullptr;
  STPTransport::WakeFunction wake_ = nullptr;
  std::string received_;
};

// Copies and clears the pending output of a transport, as an in-process peer does.
std::string drain_output(STPTransport& transport);

int output_capacity(STPTransport& transport);

// "5 [handleRead]: ...", or "ok".
std::string describe(const STPStatus& status);
