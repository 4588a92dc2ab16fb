#include <string_view>
#include <type_traits>

#include "services/flash/protocol/codec.h"
#include "services/flash/protocol/flashdriver_server_impl.h"
#include "services/flash/protocol/tables.h"

namespace {

using Impl = FlashDriver_server_Impl;

// The variable behind one parameter of a handler. The parameter's type says which way the field travels.
template <typename Input>
struct Argument {
  static constexpr STPField::Carrier kCarrier = STPField::kInRequest;
  Input pass() const { return variable; }
  std::remove_cvref_t<Input> variable{};
};

template <>
struct Argument<const char*> {
  static constexpr STPField::Carrier kCarrier = STPField::kInRequest;
  const char* pass() const { return variable.get(); }
  GenString variable;
};

template <typename Output>
struct Argument<Output*> {
  static constexpr STPField::Carrier kCarrier = STPField::kInReply;
  Output* pass() { return &variable; }
  Output variable{};
};

// One request of the host.
struct Call {
  // `names` are the fields behind the handler's parameters.
  template <typename... Parameters>
  void serve(void (Impl::*handler)(Parameters...), const char* const (&names)[sizeof...(Parameters)]) const {
    const auto run = [&](Argument<Parameters>... arguments) {
      const char* const* name = names;
      endpoint.serve(row, message, reply,
                     {STPField::of<FlashDriverCodec>(arguments.kCarrier, *name++, arguments.variable)...},
                     [&] { (endpoint.*handler)(arguments.pass()...); });
    };
    run(Argument<Parameters>()...);
  }

  Impl& endpoint;
  int row = 0;
  STPMessage* message = nullptr;
  STPMessage* reply = nullptr;
};

consteval int row(std::string_view name) { return row_named(kFlashDriverRecvTable, name); }

}  // namespace

Impl::FlashDriver_server_Impl()
    : STPSpecClass({.groupName = "FlashDriver",
                    .roleName = "server",
                    .vstamp = "1",
                    .recvTable = kFlashDriverRecvTable,
                    .sendTable = kFlashDriverSendTable}) {}

void Impl::handleAsciiMessage(STPMessage* message, STPMessage* reply, int index) {
  int length = 0;
  const char* name = message->readAsciiWord(&length);
  if (index == kSTPNoMessageId) index = findRecvMessageIdN(name, length);

  const Call call{*this, index, message, reply};
  switch (index) {
    case row("asynchronous_erase"): return call.serve(&Impl::asynchronous_erase, {"bi", "async"});
    case row("blank_map"):
      return call.serve(&Impl::blank_map, {"bi", "block", "page_bytes", "map", "map_bytes", "einfo_set", "einfo"});
    case row("block_crc"): return call.serve(&Impl::block_crc, {"bi", "block", "einfo_set", "einfo", "crc"});
    case row("block_erase_done"):
      return call.serve(&Impl::block_erase_done, {"bi", "block", "einfo_set", "einfo", "done"});
    case row("block_erased"): return call.serve(&Impl::block_erased, {"bi", "block", "einfo_set", "einfo", "erased"});
    case row("copy_to_flash"):
      return call.serve(&Impl::copy_to_flash,
                        {"bi", "block", "buf_start_addr", "buf_end_addr", "flash_start_addr", "einfo_set", "einfo"});
    case row("detect"):
      return call.serve(&Impl::detect,
                        {"base", "bi", "detected", "algorithms_selected", "geometry_selected", "option"});
    case row("driver_valid"): return call.serve(&Impl::driver_valid, {"bi", "arch_info", "valid", "err_msg"});
    case row("driver_version"): return call.serve(&Impl::driver_version, {"bi", "str", "size", "einfo_set", "einfo"});
    case row("find_chip_in_db"):
      return call.serve(&Impl::find_chip_in_db,
                        {"ti", "bank", "device_detected", "algorithms_in", "geometry_in", "algorithms_selected",
                         "geometry_selected", "userdir", "sitedir", "sitedefaultdir"});
    case row("get_agent_size"): return call.serve(&Impl::get_agent_size, {"bi", "size"});
    case row("get_detect_rank"): return call.serve(&Impl::get_detect_rank, {"rank"});
    case row("get_flash_type"): return call.serve(&Impl::get_flash_type, {"bi", "ftype"});
    case row("program_direct"):
      return call.serve(&Impl::program_direct, {"bi", "block", "buffer", "start_addr", "einfo_set", "einfo"});
    case row("read_array"):
      return call.serve(&Impl::read_array, {"bi", "address", "size", "data", "einfo_set", "einfo"});
    case row("reset"): return call.serve(&Impl::reset, {"bi", "block", "einfo_set", "einfo"});
    case row("start_block_erase"): return call.serve(&Impl::start_block_erase, {"bi", "block", "einfo_set", "einfo"});
    case row("verify"): return call.serve(&Impl::verify, {"bi", "block", "buffer", "einfo_set", "einfo", "good"});
    default: return;
  }
}
