// A debugger with one connection to the library: the 18 requests that it can make, a transcript of what the library
// asked in return, and faults to order.
//
//   sim::DllLink link;
//   sim::Host host(link, board, {.site_default_dir = "config"});
//   sim::HostBank& bank = host.addBank(0x08000000);
//   if (host.detect(bank).detected) host.findChipInDb(bank);
//
// The host is strict about the protocol, so a test should end by checking that `problems` and the link's failure() are
// empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/host/connection.h"
#include "sim/host/debugger.h"
#include "sim/host/link.h"

namespace sim {

// The error record of a reply.
struct Outcome {
  static constexpr int32_t kNoReply = -1000;

  int32_t id = 0;
  Text str;

  bool operator==(const Outcome&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Outcome& outcome);
};

template <typename T>
struct Result : Outcome {
  T value{};
};

struct Selection {
  bool detected = false;
  bool algorithms_selected = false;
  bool geometry_selected = false;

  bool operator==(const Selection&) const = default;
};

struct Validity {
  bool valid = false;
  Text err_msg;
};

enum class Fault {
  none,
  error_reply,  // A target operation is not carried out and fails. No other request can fail, so it is answered.
  empty_reply,  // The request is not carried out, and its reply has no fields.
  cut,          // The host calls shutdownService in place of answering.
  garbage,      // The host sends an invalid packet in place of the answer, which ends the connection too.
};

// A request of the library.
struct Request {
  std::string name;
  std::string text;  // The fields as they were sent.
  Value fields;
  Fault fault = Fault::none;  // What struck it.
};

class Host : public Debugger {
 public:
  // Opens the connection and negotiates. The link and the target must outlive the host.
  Host(Link& link, Target& target, Settings settings = {});

  // False when the service was refused, and after the connection or the link has ended.
  bool connected() const { return connection_->usable(); }
  Connection& connection() { return *connection_; }

  // Closes the connection and opens a new one. Everything else stays.
  void reconnect();

  // Without a reply, an Outcome has the id kNoReply and everything else is 0 or empty.
  Selection detect(const HostBank& bank, const Text& option = std::nullopt);
  int32_t getDetectRank();
  Selection findChipInDb(const HostBank& bank, bool algorithms_in = true, bool geometry_in = false);
  Validity driverValid(const HostBank& bank);
  Result<Text> driverVersion(const HostBank& bank, int32_t size, bool einfo_set = true);
  int32_t getFlashType(const HostBank& bank);
  int32_t getAgentSize(const HostBank& bank);
  bool asynchronousErase(const HostBank& bank);

  Outcome startBlockErase(const HostBank& bank, int32_t block, bool einfo_set = true);
  // Stops the block's timer when the answer is "done".
  Result<bool> blockEraseDone(HostBank& bank, int32_t block, bool einfo_set = true);
  Result<bool> blockErased(const HostBank& bank, int32_t block, bool einfo_set = true);

  Outcome copyToFlash(HostBank& bank, int32_t block, uint64_t buf_start, uint64_t buf_end, uint64_t flash_start,
                      bool einfo_set = true);
  Outcome programDirect(HostBank& bank, int32_t block, std::span<const uint8_t> buffer, uint64_t start,
                        bool einfo_set = true);

  Result<uint64_t> blockCrc(const HostBank& bank, int32_t block, bool einfo_set = true);
  Result<bool> verify(const HostBank& bank, int32_t block, std::span<const uint8_t> buffer, bool einfo_set = true);
  Result<std::vector<uint8_t>> readArray(const HostBank& bank, uint64_t address, int32_t size, bool einfo_set = true);
  Result<std::vector<uint8_t>> blankMap(const HostBank& bank, int32_t block, int32_t page_bytes, int32_t map_bytes,
                                        bool einfo_set = true);
  Outcome reset(const HostBank& bank, int32_t block, bool einfo_set = true);

  void advanceClock(int32_t seconds) { clock_s += seconds; }

  // Lets a fault strike the n-th request of the library from now, counting from 1. It replaces any earlier order, and
  // Fault::none withdraws that.
  void inject(Fault fault, size_t n = 1);

  // How many requests of that name the transcript holds.
  size_t count(std::string_view name) const;

  // The library's requests, oldest first. May be cleared between the host's own.
  std::vector<Request> transcript;

  // Sees each request of the library that no fault strikes, before it is answered. It may make nested requests. A text
  // that it returns is sent as the reply, in place of carrying the request out.
  std::function<Text(const Request&)> on_request;

 private:
  std::string serve(const std::string& name, const std::string& text);
  Fault takeFault(const Value& fields);

  // The fields of the reply, which must be those named in `expected`.
  Value call(const std::string& name, const TextWriter& fields, std::string_view expected);

  Link& link_;
  Fault fault_ = Fault::none;
  size_t requests_until_fault_ = 0;
  std::optional<Connection> connection_;
};

}  // namespace sim
