/*
 * Turns each request of the debugger into a text of named fields, sends it through call() and
 * reads the result from the reply's fields. While a call is under way the library may send
 * requests of its own, which reach serve(): it records them, lets an ordered fault strike, and
 * otherwise replies with the text from on_request or the inherited answer(). Breaches of the
 * protocol are collected in problems and do not stop the host.
 */
#include "sim/host/host.h"

#include <algorithm>
#include <utility>

namespace sim {
namespace {

TextWriter about(const HostBank& bank) { return TextWriter().wide("bi", bank.handle); }
TextWriter about(const HostBank& bank, int32_t block) { return about(bank).number("block", block); }

Outcome outcome_of(const Value& reply) {
  const Value& einfo = reply["einfo"];
  // An empty Value, which call() gives when there is no reply, lacks these names and so becomes an
  // Outcome with the id -1000. An einfo with other names ends the same way.
  if (einfo.names() != "id str") return {Outcome::kNoReply, "The flash service did not reply"};
  return {einfo["id"].integer(), einfo["str"].text};
}

}  // namespace

// An absent text prints as null and an empty one as "", so the two stay distinct in a test's
// output.
std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
  return out << "{" << outcome.id << ", " << (outcome.str ? '"' + *outcome.str + '"' : "null") << "}";
}

// The base takes over the settings and link_ is set before the body runs, so reconnect() finds
// both ready.
Host::Host(Link& link, Target& target, Settings settings) : Debugger(target, std::move(settings)), link_(link) {
  reconnect();
}

void Host::reconnect() {
  const auto server = [this](const std::string& name, const std::string& text) { return serve(name, text); };
  connection_.emplace(link_, settings.service, offered(), server, problems);
}

Selection Host::detect(const HostBank& bank, const Text& option) {
  const Value reply =
      call("detect", TextWriter().address("base", bank.base).wide("bi", bank.handle).text("option", option),
           "detected algorithms_selected geometry_selected");
  return {reply["detected"].flag(), reply["algorithms_selected"].flag(), reply["geometry_selected"].flag()};
}

int32_t Host::getDetectRank() { return call("get_detect_rank", {}, "rank")["rank"].integer(); }

Selection Host::findChipInDb(const HostBank& bank, bool algorithms_in, bool geometry_in) {
  // The library may see other paths than this process: through a DllLink, /opt/db becomes
  // Z:\opt\db. An absent or empty directory goes out unchanged, since the conversion would make an
  // empty one start with Z: and thus name a place.
  const auto path = [this](const Text& dir) { return dir && !dir->empty() ? link_.pathOf(*dir) : dir; };
  TextWriter fields;
  fields.wide("ti", kTargetHandle).number("bank", bank.number);
  fields.number("algorithms_in", algorithms_in).number("geometry_in", geometry_in);
  fields.text("userdir", path(settings.user_dir)).text("sitedir", path(settings.site_dir));
  fields.text("sitedefaultdir", path(settings.site_default_dir));
  const Value reply = call("find_chip_in_db", fields, "device_detected algorithms_selected geometry_selected");
  return {reply["device_detected"].flag(), reply["algorithms_selected"].flag(), reply["geometry_selected"].flag()};
}

Validity Host::driverValid(const HostBank& bank) {
  const Value reply = call("driver_valid", about(bank).array("arch_info", bank.arch_info), "valid err_msg");
  return {reply["valid"].flag(), reply["err_msg"].text};
}

Result<Text> Host::driverVersion(const HostBank& bank, int32_t size, bool einfo_set) {
  const Value reply =
      call("driver_version", about(bank).number("size", size).number("einfo_set", einfo_set), "str einfo");
  return {outcome_of(reply), reply["str"].text};
}

int32_t Host::getFlashType(const HostBank& bank) {
  return call("get_flash_type", about(bank), "ftype")["ftype"].integer();
}

int32_t Host::getAgentSize(const HostBank& bank) {
  return call("get_agent_size", about(bank), "size")["size"].integer();
}

bool Host::asynchronousErase(const HostBank& bank) {
  return call("asynchronous_erase", about(bank), "async")["async"].flag();
}

// Marks nothing as erased; that waits until blockEraseDone() hears of an end without an error.
Outcome Host::startBlockErase(const HostBank& bank, int32_t block, bool einfo_set) {
  return outcome_of(call("start_block_erase", about(bank, block).number("einfo_set", einfo_set), "einfo"));
}

Result<bool> Host::blockEraseDone(HostBank& bank, int32_t block, bool einfo_set) {
  const Value reply = call("block_erase_done", about(bank, block).number("einfo_set", einfo_set), "einfo done");
  Result<bool> done{outcome_of(reply), reply["done"].flag()};
  // The two records follow different rules. "Done" stops the timer even with an error, but only if
  // it runs for this block; the block counts as erased only if the id is 0 too. So "done" with the
  // id 5 stops the timer and leaves erased_blocks alone, and a missing reply changes neither.
  if (done.value && bank.timed_block == block) bank.timed_block = HostBank::kNoBlock;
  if (done.value && done.id == 0) bank.erased_blocks.insert(block);
  return done;
}

Result<bool> Host::blockErased(const HostBank& bank, int32_t block, bool einfo_set) {
  const Value reply = call("block_erased", about(bank, block).number("einfo_set", einfo_set), "einfo erased");
  return {outcome_of(reply), reply["erased"].flag()};
}

Outcome Host::copyToFlash(HostBank& bank, int32_t block, uint64_t buf_start, uint64_t buf_end, uint64_t flash_start,
                          bool einfo_set) {
  // Before the call, so that the block no longer counts as erased while the library's nested
  // requests are served, nor after a failure that may have programmed part of it.
  bank.erased_blocks.erase(block);
  TextWriter fields = about(bank, block);
  fields.address("buf_start_addr", buf_start).address("buf_end_addr", buf_end);
  fields.address("flash_start_addr", flash_start).number("einfo_set", einfo_set);
  return outcome_of(call("copy_to_flash", fields, "einfo"));
}

Outcome Host::programDirect(HostBank& bank, int32_t block, std::span<const uint8_t> buffer, uint64_t start,
                            bool einfo_set) {
  bank.erased_blocks.erase(block);
  TextWriter fields = about(bank, block);
  fields.array("buffer", buffer).address("start_addr", start).number("einfo_set", einfo_set);
  return outcome_of(call("program_direct", fields, "einfo"));
}

Result<uint64_t> Host::blockCrc(const HostBank& bank, int32_t block, bool einfo_set) {
  const Value reply = call("block_crc", about(bank, block).number("einfo_set", einfo_set), "einfo crc");
  return {outcome_of(reply), reply["crc"].number};
}

Result<bool> Host::verify(const HostBank& bank, int32_t block, std::span<const uint8_t> buffer, bool einfo_set) {
  const Value reply =
      call("verify", about(bank, block).array("buffer", buffer).number("einfo_set", einfo_set), "einfo good");
  return {outcome_of(reply), reply["good"].flag()};
}

// The result is as long as the data in the reply, which is not compared with `size` here.
Result<std::vector<uint8_t>> Host::readArray(const HostBank& bank, uint64_t address, int32_t size, bool einfo_set) {
  TextWriter fields = about(bank);
  fields.address("address", address).number("size", size).number("einfo_set", einfo_set);
  const Value reply = call("read_array", fields, "data einfo");
  return {outcome_of(reply), reply["data"].array<uint8_t>()};
}

Result<std::vector<uint8_t>> Host::blankMap(const HostBank& bank, int32_t block, int32_t page_bytes, int32_t map_bytes,
                                            bool einfo_set) {
  TextWriter fields = about(bank, block);
  fields.number("page_bytes", page_bytes).number("map_bytes", map_bytes).number("einfo_set", einfo_set);
  const Value reply = call("blank_map", fields, "map einfo");
  return {outcome_of(reply), reply["map"].array<uint8_t>()};
}

Outcome Host::reset(const HostBank& bank, int32_t block, bool einfo_set) {
  return outcome_of(call("reset", about(bank, block).number("einfo_set", einfo_set), "einfo"));
}

void Host::inject(Fault fault, size_t n) {
  fault_ = fault;
  requests_until_fault_ = n;
}

size_t Host::count(std::string_view name) const { return std::ranges::count(transcript, name, &Request::name); }

std::string Host::serve(const std::string& name, const std::string& text) {
  std::optional<Value> fields = parse_fields(text);
  if (!fields) problems.push_back(name + ": malformed fields");
  Request request{name, text, std::move(fields).value_or(Value())};
  request.fault = takeFault(request.fields);
  // Recorded after takeFault(), so that the entry shows what struck it, and before the reply is
  // made, so that nested requests come later in the transcript. The entry is a copy: on_request
  // still has a valid request if the transcript grows or is cleared meanwhile.
  transcript.push_back(request);

  switch (request.fault) {
    case Fault::none: break;
    case Fault::error_reply: return refusal(request.fields, "Injected failure of " + name);
    case Fault::empty_reply: return "";
    case Fault::cut: connection_->close(); return "";
    case Fault::garbage: connection_->garble(); return "";
  }
  // The test is for the presence of a text, so an empty one from on_request is still sent as the
  // reply.
  const Text scripted = on_request ? on_request(request) : std::nullopt;
  return scripted ? *scripted : answer(name, request.fields);
}

Fault Host::takeFault(const Value& fields) {
  // With n = 3 the count goes 3, 2, 1 over two requests that pass, and the third brings it to 0
  // and is struck. At 0 it stays, so an order strikes once.
  if (requests_until_fault_ == 0 || --requests_until_fault_ > 0) return Fault::none;
  // An error_reply that falls on a request that cannot fail is used up, not kept for the next one.
  return fault_ == Fault::error_reply && !canFail(fields) ? Fault::none : fault_;
}

// May be entered again from on_request while an outer call waits. Without a reply it returns an
// empty Value and adds no problem itself. A text that cannot be parsed also becomes an empty
// Value, but its names then differ from `expected`, so it is recorded.
Value Host::call(const std::string& name, const TextWriter& fields, std::string_view expected) {
  const std::optional<std::string> text = connection_->call(name, fields.str());
  if (!text) return {};
  Value reply = parse_fields(*text).value_or(Value());
  if (reply.names() != expected) problems.push_back("a malformed reply to " + name + ": " + *text);
  return reply;
}

}  // namespace sim
