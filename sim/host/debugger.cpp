#include "sim/host/debugger.h"

#include <algorithm>
#include <sstream>
#include <string_view>
#include <utility>

namespace sim {
namespace {

std::string at(std::string_view what, uint64_t address) {
  std::ostringstream text;
  text << what << " at 0x" << std::hex << address;
  return text.str();
}

// The error record of a reply stays empty unless the request asked for it.
void write_einfo(TextWriter& out, const Value& in, const Text& error) {
  const bool report = error && in["einfo_set"].flag();
  out.record("einfo",
             TextWriter().number("id", report ? Debugger::kTargetError : 0).text("str", report ? error : std::nullopt));
}

// One request being answered.
struct Call {
  int32_t blockNumber() const { return in["block"].integer(); }
  HostBlock block() const { return bank->block(blockNumber()); }
  uint64_t address() const { return in["address"].address(); }
  std::string text(std::string_view name) const { return in[name].text.value_or(""); }

  std::vector<uint8_t> blockBuffer() const {
    const auto found = bank->block_buffers.find(blockNumber());
    return found == bank->block_buffers.end() ? std::vector<uint8_t>() : found->second;
  }

  void succeed() { write_einfo(out, in, std::nullopt); }
  void fail(const std::string& why) { write_einfo(out, in, why); }
  void conclude(bool succeeded, std::string_view failure, uint64_t address) {
    succeeded ? succeed() : fail(at(failure, address));
  }

  Debugger& host;
  const Value& in;
  HostBank* bank = nullptr;
  TextWriter out;
};

void read_value(Call& c) {
  const std::optional<uint64_t> value = c.host.target.read(c.address(), c.in["bits"].integer());
  c.conclude(value.has_value(), "Cannot read memory", c.address());
  c.out.wide("val", value.value_or(0));
}

void write_value(Call& c) {
  const bool written = c.host.target.write(c.address(), c.in["bits"].integer(), c.in["data"].number);
  c.conclude(written, "Cannot write memory", c.address());
}

void read_array(Call& c) {
  std::vector<uint8_t> bytes(std::max(c.in["size"].integer(), 0));
  const bool read = c.host.target.readBytes(c.address(), bytes);
  if (!read) bytes.clear();
  c.out.array("data", bytes);
  c.conclude(read, "Cannot read memory", c.address());
}

template <int bits>
void write_array(Call& c) {
  uint64_t address = c.address();
  for (const uint64_t element : c.in["data"].array<uint64_t>()) {
    if (element >> bits != 0) c.host.problems.push_back(at("an array element is too wide", address));
    if (!c.host.target.write(address, bits, element)) return c.fail(at("Cannot write memory", address));
    address += bits / 8;
  }
  c.succeed();
}

void read_register(Call& c) {
  const std::optional<uint64_t> value = c.host.target.readRegister(c.text("regname"));
  value ? c.succeed() : c.fail("No register named " + c.text("regname"));
  c.out.wide("val", value.value_or(0));
}

void write_register(Call& c) {
  const bool written = c.host.target.writeRegister(c.text("regname"), c.in["data"].number);
  written ? c.succeed() : c.fail("No register named " + c.text("regname"));
}

void set_breakpoint(Call& c) {
  const std::optional<int> id = c.host.target.setBreakpoint(c.address(), c.in["bits"].integer());
  if (id) c.host.breakpoints[*id] = c.address();
  c.conclude(id.has_value(), "Cannot set a breakpoint", c.address());
  c.out.number("id", id.value_or(0));
}

void clear_breakpoint(Call& c) {
  const int32_t id = c.in["bpid"].integer();
  if (c.host.breakpoints.erase(id) == 0) c.host.problems.push_back("not its breakpoint: " + std::to_string(id));
  c.host.target.clearBreakpoint(id);
}

// However the run ends, the request has succeeded; the library reads "pc" to learn more.
void run(Call& c) {
  const Value& agent = c.in["agent"];
  if (agent.names() !=
      "start_addr finish_addr agent_size safe_begin safe_length wait_cycle_begin_off wait_cycle_size timeout_ms") {
    c.host.problems.push_back("an agent with the members " + agent.names());
  }
  if (c.host.target.run(agent["start_addr"].address()) == RunResult::stalled) {
    c.host.clock_s += agent["timeout_ms"].integer() / 1000;
  }
  c.succeed();
}

void find_bank(Call& c) {
  const uint64_t number = c.in["bank"].number;
  c.out.wide("bi", number < c.host.banks.size() ? c.host.banks[number].handle : 0);
}

void clear_bank(Call& c) {
  c.bank->regions.clear();
  c.bank->arch_info.clear();
  c.bank->erased_blocks.clear();
  c.bank->setup = false;
  c.bank->timed_block = HostBank::kNoBlock;
}

// Defining a region again drops those after it.
void set_region(Call& c) {
  std::vector<Region>& regions = c.bank->regions;
  if (c.in["i"].number > regions.size()) {
    c.host.problems.emplace_back("a region number was skipped");
    return;
  }
  regions.resize(c.in["i"].number);
  regions.push_back({.offset = static_cast<uint32_t>(c.in["offset"].number),
                     .first_block = c.in["first_block"].integer(),
                     .block_count = c.in["block_count"].integer(),
                     .block_size = static_cast<uint32_t>(c.in["block_size"].number),
                     .valid = c.in["valid"].flag(),
                     .page_bytes = c.in["page_bytes"].integer()});
}

void set_ports(Call& c) {
  c.bank->device_width = c.in["device_width"].integer();
  c.bank->chip_width = c.in["chip_width"].integer();
}

void start_timer(Call& c) {
  c.bank->timed_block = c.blockNumber();
  c.bank->timer_started_s = c.host.clock_s;
}

void read_timer(Call& c) {
  c.out.number("elapsed_s", c.bank->timed_block == c.blockNumber() ? c.host.clock_s - c.bank->timer_started_s : 0);
}

void get_buffer(Call& c) {
  const std::vector<uint8_t> buffer = c.blockBuffer();
  c.out.array("buffer", buffer).number("bytes_copied", buffer.size());
}

void set_buffer(Call& c) {
  c.bank->block_buffers[c.blockNumber()] = c.in["buffer"].array<uint8_t>();
  c.out.number("bytes_copied", c.blockBuffer().size());
}

// One byte for each page of the block's buffer: 1 when the page has nothing to program.
void get_blank_map(Call& c) {
  const std::vector<uint8_t> buffer = c.blockBuffer();
  const size_t page = c.block().page_bytes > 0 ? c.block().page_bytes : buffer.size();
  std::vector<uint8_t> map;
  for (size_t i = 0; i < buffer.size(); ++i) {
    if (i % page == 0) map.push_back(1);
    if (buffer[i] != c.bank->erased_value) map.back() = 0;
  }
  c.out.array("buffer", map).number("bytes_copied", map.size());
}

void print(Call& c) {
  c.host.printed.push_back({c.in["bank"].integer(), c.text("str"), c.in["error"].flag(), c.in["verbose_only"].flag()});
}

struct Row {
  std::string_view name;
  std::string_view fields;  // What the request must carry, in order.
  void (*answer)(Call&) = nullptr;
};

constexpr std::string_view kArrayWrite = "ti address data instructions blockwrite einfo_set";

// clang-format off
constexpr Row kRows[] = {
    {"bank_clear", "bi", clear_bank},
    {"block_erase_elapsed_s", "bi block", read_timer},
    {"block_touched", "bi block", [](Call& c) { c.out.number("touched", !c.blockBuffer().empty()); }},
    {"f2_block_address", "bi block", [](Call& c) { c.out.address("address", c.block().address); }},
    {"f2_block_count", "bi", [](Call& c) { c.out.number("count", c.bank->blockCount()); }},
    {"f2_block_offset", "bi block", [](Call& c) { c.out.number("offset", c.block().offset); }},
    {"f2_block_size", "bi block", [](Call& c) { c.out.number("size", c.block().size); }},
    {"f2_block_valid", "bi block", [](Call& c) { c.out.number("valid", c.block().valid); }},
    {"f2_device_size", "bi", [](Call& c) { c.out.number("size", c.bank->size()); }},
    {"get_agent_start_addr", "ti", [](Call& c) { c.out.address("addr", c.host.settings.agent_address); }},
    {"get_arch_info", "bi", [](Call& c) { c.out.array("arch_info", c.bank->arch_info); }},
    {"get_base_address", "bi", [](Call& c) { c.out.address("base_address", c.bank->base); }},
    {"get_bi", "ti bank", find_bank},
    {"get_blank_map", "bi block", get_blank_map},
    {"get_block_alignment", "ti", [](Call& c) { c.out.number("block_alignment", c.host.settings.block_alignment); }},
    {"get_block_buffer", "bi block", get_buffer},
    {"get_block_erase_timeout_s", "bi", [](Call& c) { c.out.number("timeout_s", c.bank->erase_timeout_s); }},
    {"get_chip_bits", "bi", [](Call& c) { c.out.number("chip_bits", c.bank->chip_bits); }},
    {"get_cpu_string", "ti", [](Call& c) { c.out.text("cpu_string", c.host.target.cpuString()); }},
    {"get_device_bits", "bi", [](Call& c) { c.out.number("device_bits", c.bank->device_bits); }},
    {"get_page_bytes", "bi block", [](Call& c) { c.out.number("page_bytes", c.block().page_bytes); }},
    {"get_target_ram_bytes", "ti", [](Call& c) { c.out.number("bytes", c.host.settings.agent_ram_bytes); }},
    {"get_ti", "bi", [](Call& c) { c.out.wide("ti", Debugger::kTargetHandle); }},
    {"get_timed_block", "bi", [](Call& c) { c.out.number("block", c.bank->timed_block); }},
    {"is_bank_setup", "bi", [](Call& c) { c.out.number("setup", c.bank->setup); }},
    {"is_big_endian", "ti", [](Call& c) { c.out.number("big_endian", c.host.big_endian); }},
    {"is_shadow_bank", "bi", [](Call& c) { c.out.number("shadow", c.bank->shadow); }},
    {"log_message", "ti str", [](Call& c) { c.host.logged.push_back(c.text("str")); }},
    {"mark_bank_setup", "bi", [](Call& c) { c.bank->setup = true; }},
    {"print_string", "ti bank str error verbose_only", print},
    {"set_arch_info", "bi arch_info", [](Call& c) { c.bank->arch_info = c.in["arch_info"].array<uint32_t>(); }},
    {"set_big_endian", "ti big_endian", [](Call& c) { c.host.big_endian = c.in["big_endian"].flag(); }},
    {"set_block_buffer", "bi block buffer", set_buffer},
    {"set_block_erase_timeout_s", "bi timeout_s",
     [](Call& c) { c.bank->erase_timeout_s = c.in["timeout_s"].integer(); }},
    {"set_device_ports", "bi device_width chip_width", set_ports},
    {"set_ebr", "bi i offset first_block block_count block_size valid page_bytes", set_region},
    {"set_erased_val", "bi e_val", [](Call& c) { c.bank->erased_value = c.in["e_val"].integer(); }},
    {"set_status_message", "status", [](Call& c) { c.host.status_message = c.text("status"); }},
    {"start_block_timer", "bi block", start_timer},
    {"svc_flash_version", "", [](Call& c) { c.out.number("version", c.host.settings.flash_version); }},
    {"target_clear_bp", "ti bpid", clear_breakpoint},
    {"target_pad_addr32", "ti addr32", [](Call& c) { c.out.address("address", c.in["addr32"].number); }},
    {"target_ptr_bits", "ti einfo_set", [](Call& c) { c.succeed(); c.out.number("bits", 32); }},
    {"target_read", "ti address bits einfo_set", read_value},
    {"target_readarray8", "ti address size einfo_set", read_array},
    {"target_regread", "ti regname einfo_set", read_register},
    {"target_regwrite", "ti regname data is_addr einfo_set", write_register},
    {"target_run", "ti agent einfo_set", run},
    {"target_set_bp", "ti address bits einfo_set", set_breakpoint},
    {"target_write", "ti address bits data einfo_set", write_value},
    {"target_writearray16", kArrayWrite, write_array<16>},
    {"target_writearray32", kArrayWrite, write_array<32>},
    {"target_writearray8", kArrayWrite, write_array<8>},
    {"unlock_blocks_enabled", "bi", [](Call& c) { c.out.number("unlock", c.bank->unlock_blocks); }},
};
// clang-format on
static_assert(std::size(kRows) == 54 && std::ranges::is_sorted(kRows, {}, &Row::name));

}  // namespace

Debugger::Debugger(Target& target, Settings settings)
    : target(target), settings(std::move(settings)), big_endian(target.bigEndian()) {}

HostBank& Debugger::addBank(uint64_t base) {
  const auto number = static_cast<int32_t>(banks.size());
  return banks.emplace_back(HostBank{.number = number, .handle = kFirstBankHandle + number, .base = base});
}

std::vector<std::string> Debugger::offered() const {
  std::vector<std::string> names;
  for (const Row& row : kRows) {
    if (!settings.left_out.contains(std::string(row.name))) names.emplace_back(row.name);
  }
  return names;
}

std::string Debugger::answer(const std::string& name, const Value& fields) {
  const auto reject = [&](const std::string& why) {
    problems.push_back(name + ": " + why);
    return canFail(fields) ? refusal(fields, why) : "";
  };

  const Row* row = std::ranges::find(kRows, name, &Row::name);
  if (row == std::end(kRows) || fields.names() != row->fields) return reject("unexpected fields");

  Call call{*this, fields};
  if (row->fields.starts_with("bi")) {
    const auto bank = std::ranges::find(banks, fields["bi"].number, &HostBank::handle);
    if (bank == banks.end()) return reject("unknown bank handle");
    call.bank = &*bank;
  } else if (row->fields.starts_with("ti") && fields["ti"].number != kTargetHandle) {
    const bool plain_text = name == "print_string" && fields["ti"].number == 0;
    if (!plain_text) return reject("unknown target handle");
  }
  row->answer(call);
  return call.out.str();
}

bool Debugger::canFail(const Value& fields) { return !fields["einfo_set"].name.empty(); }

std::string Debugger::refusal(const Value& fields, const std::string& why) {
  TextWriter out;
  write_einfo(out, fields, why);
  return out.str();
}

std::string Debugger::printedText() const {
  std::string text;
  for (const Printed& message : printed) text += message.text;
  return text;
}

}  // namespace sim
