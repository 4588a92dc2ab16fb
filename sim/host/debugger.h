// The debugger's state, and its answers to the library's 54 requests.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "sim/host/bank.h"
#include "sim/host/text.h"
#include "sim/target.h"

namespace sim {

// The first two count when the connection is opened; the others may be changed at any time.
struct Settings {
  std::string service = "stm32Flash_so";
  std::set<std::string> left_out;  // Requests that the host does not offer.

  // The configuration directories, as paths of this process. Null is sent as null.
  Text user_dir;
  Text site_dir;
  Text site_default_dir;

  int32_t flash_version = 3;
  uint64_t agent_address = 0x20000000;
  int32_t agent_ram_bytes = 2048;
  int32_t block_alignment = 4;
};

struct Printed {
  int32_t bank = -1;
  std::string text;
  bool error = false;
  bool verbose_only = false;

  bool operator==(const Printed&) const = default;
};

struct Debugger {
  // Handles use all 64 bits, so that one cut to 32 is not found.
  static constexpr uint64_t kTargetHandle = 0xA000'0001'0000'0071;
  static constexpr uint64_t kFirstBankHandle = 0xB000'0002'0000'00B0;

  // The error id of a target operation that failed or was refused.
  static constexpr int32_t kTargetError = 100;

  Debugger(Target& target, Settings settings);

  // Adds the next bank, counting from 0. The reference stays valid.
  HostBank& addBank(uint64_t base);

  // The names of the requests that are answered, in byte order.
  std::vector<std::string> offered() const;

  // Carries a request out and returns the text of the reply.
  std::string answer(const std::string& name, const Value& fields);

  // Only the target operations can fail. Their refusal is the reply to one that was not carried out.
  static bool canFail(const Value& fields);
  static std::string refusal(const Value& fields, const std::string& why);

  // The texts of `printed`, joined.
  std::string printedText() const;

  Target& target;
  Settings settings;
  std::deque<HostBank> banks;
  bool big_endian = false;
  int32_t clock_s = 0;                      // Stands still until it is advanced.
  std::map<int32_t, uint64_t> breakpoints;  // Addresses by id, of those that the library has set and not cleared.

  std::vector<Printed> printed;
  std::vector<std::string> logged;
  std::string status_message;

  // What the library did that no correct one would, such as a malformed request or an unknown handle.
  std::vector<std::string> problems;
};

}  // namespace sim
