// A small protocol whose two sides are alike.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shared/stp_transport/stp_retry_handler.h"
#include "shared/stp_transport/stp_specclass.h"
#include "tests/shared/stp_transport/wire_peer.h"

class Calculator : public STPSpecClass {
 public:
  // "poke" is one-way and taken at any time.
  enum Row { kAdd, kEcho, kPoke, kRun };

  explicit Calculator(STPTransport* transport = nullptr, int local = 0, int remote = 0);

  std::optional<uint32_t> add(uint32_t a, uint32_t b, RetryHandler* rt = nullptr, int type = STP_TYPE_ASCII);
  std::vector<uint8_t> echo(const std::vector<uint8_t>& data, RetryHandler* rt = nullptr);
  void poke(bool send_now = true);

  // Two calculators in one process share its conversation stack, where a strict wait would hold back its own request.
  uint32_t request_flags = STP_FLAG_REPLY_WANTED | STP_FLAG_STRICT_AWAIT;

  STPStatus status;                 // Of the last send.
  std::vector<std::string> served;  // "add 7": the name and serial of each message, in the order handled.
  std::function<void()> on_run;
  std::function<void()> on_destroy;
  int times_down = 0;

 private:
  ~Calculator() override;

  int defaultLocalRN() override { return 2; }
  int defaultRemoteRN() override { return 1; }
  void onConnectionDown() override { ++times_down; }
  void handleAsciiMessage(STPMessage* message, STPMessage* reply, int id) override;
  void handleBinaryMessage(STPMessage* message, STPMessage* reply, int id) override;
  uint8_t handleCommandMessage(STPMessage* message, STPMessage* reply, int id, int action) override;
};

// A calculator on route 2, ready to talk to a wire peer on route 1.
struct CalculatorRig {
  CalculatorRig() { endpoint->applyIdentityNegotiation(); }

  WirePeer peer;
  Ref<Calculator> endpoint = make_ref<Calculator>(peer.transport.get());
};

// Runs `step` as its wait, and gives up after that many.
class SteppingHandler : public RetryHandler {
 public:
  SteppingHandler(int steps, std::function<void()> step) : steps_left_(steps), step_(std::move(step)) {}

  bool retryOp() override { return steps_left_ > 0 && RetryHandler::retryOp(); }
  void waitForRetry() override {
    --steps_left_;
    step_();
  }

 private:
  int steps_left_ = 0;
  std::function<void()> step_;
};

// Every value of a byte, equally often.
std::vector<uint8_t> sample_bytes(size_t count);
