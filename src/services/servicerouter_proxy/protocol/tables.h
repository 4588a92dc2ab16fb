// The plugin's side of the ServiceRouter protocol, as it is announced in negotiation.
#pragma once

#include <string_view>

#include "services/servicerouter_proxy/protocol/tags.h"
#include "shared/stp_transport/stp_specclass.h"

namespace router_protocol {

// Row flags. An urgent message is delivered even in the midst of another exchange.
inline constexpr uint32_t kEvent = STP_FLAG_ONE_WAY;
inline constexpr uint32_t kRequest = STP_FLAG_REPLY_WANTED;
inline constexpr uint32_t kUrgentEvent = kEvent | STP_FLAG_ANYTIME;
inline constexpr uint32_t kUrgentRequest = kRequest | STP_FLAG_ANYTIME;

// In a schema, the fields of a reply follow the "|". A %fn% is a file name, which its sender makes absolute.
inline constexpr STPMessageSpec kReceiveTable[] = {
    {"ConnectionDroppedEvent", "serviceRN:%u4% remoteRN:%u4% ", 0, kUrgentEvent},
    {"ConnectionReplyEvent",
     "serviceName:%str% localRN:%u4% wasFound:%u1% is_shared_object:%u1% wasAccepted:%u1% serviceRN:%u4% "
     "plugin_id:%u4% plugin_pid:%u4% shared_object_name:%fn% client_cookie:%u4% error_msg:%str% ",
     1, kUrgentEvent},
    {"ConnectionRequestedEvent",
     "requesting_plugin_id:%u4% requesting_plugin_pid:%u4% serviceRN:%u4% remoteRN:%u4% name_value_pairs:{count:%u4% "
     "data:*(count)[%str%] } direct_connect:%u1% direct_connect_port:%u4% direct_connect_addr:%str% ",
     2, kUrgentEvent},
    {"ForwardedRequestValueOfNameOnPlugin", "requesting_plugin_id:%u4% my_plugin_id:%u4% name:%str% ", 3, kUrgentEvent},
    {"LocationEvent", "hostname:%str% port:%u4% ", 4, kUrgentEvent},
    {"PluginConnectedEvent", "cookie:%u4% pluginID:%u4% errors:%str% ", 5, kUrgentEvent},
    {"PluginId", "plugin_id:%u4% ", 6, kUrgentEvent},
    {"PluginIdForServiceReplyEvent", "cookie:%u4% service_name:%str% plugin_id:%u4% found:%u1% ", 7, kUrgentEvent},
    {"RNBlockReservedEvent", "rn_list:{count:%u4% data:%dar%(count, %u4%) } ", 8, kUrgentEvent},
    {"RequestLogDump", "reason:%str% trace:%u1% trace_filename:%str% history_dir:%str% history_buf_size:%u8% ", 9,
     kUrgentEvent},
    {"ShutdownNowEvent", "shutdown_message:%str% ", 10, kUrgentEvent},
    {"StartLogging", "log_full_message:%u1% ", 11, kUrgentEvent},
    {"StartPlugin",
     "args:{count:%u4% data:*(count)[%str%] } cookie:%u4% working_dir:%fn% envs:{count:%u4% data:*(count)[%str%] } ",
     12, kUrgentEvent},
    {"ValueOfNameOnPluginEvent", "plugin_id:%u4% name:%str% value:%str% ", 13, kUrgentEvent},
};

inline constexpr STPMessageSpec kSendTable[] = {
    {"ConnectionAcceptedEvent", "serviceRN:%u4% remoteRN:%u4% accept:%u1% ", 0, kEvent},
    {"DebugPlugin",
     "plugin_name:%str% do_debug:%u1% debugger:%str% debugger_opts:%str% debug_format:{count:%u4% data:*(count)[%str%] "
     "} ",
     1, kEvent},
    {"DropServiceConnection", "localRN:%u4% serviceRN:%u4% ", 2, kEvent},
    {"DumpPluginLog",
     "plugin_id:%u4% reason:%str% trace:%u1% trace_filename:%str% history_dir:%str% history_buf_size:%u8% ", 3,
     kUrgentEvent},
    {"GetConnectedPluginInfo",
     "| plugin_info:{count:%u4% data:*(count)[{_persistent:%u1% _exec:%str% _pid:%u4% _pluginID:%u4% "
     "_onSameHostAsCaller:%u1% }] } ",
     4, kRequest},
    {"GetEnvironmentVariable", "variable:%str% | value:%str% ", 5, kUrgentRequest},
    {"LogMessageEvent", "message:%str% ", 6, kEvent},
    {"NumPersistentServices", "| num_persistent:%u4% num_total:%u4% ", 7, kRequest},
    {"PersistentService", "persistent:%u1% ", 8, kEvent},
    {"RegisterServiceList", "name_list:{count:%u4% data:*(count)[%str%] } ", 9, kEvent},
    {"ReleaseRN", "rn:%u4% ", 10, kEvent},
    {"RequestLocation", "", 11, kEvent},
    {"RequestPluginConnect", "host:%str% port:%u4% cookie:%u4% ", 12, kEvent},
    {"RequestPluginIdForService", "cookie:%u4% serviceName:%str% working_dir:%fn% startup_if_not_running:%u1% ", 13,
     kEvent},
    {"RequestPluginLaunch", "argv:{count:%u4% data:*(count)[%str%] } cookie:%u4% client_start:%u1% working_dir:%fn% ",
     14, kEvent},
    {"RequestServiceConnection",
     "serviceName:%str% providingPluginID:%u4% name_value_pairs:{count:%u4% data:*(count)[%str%] } working_dir:%fn% "
     "local_only:%u1% client_cookie:%u4% no_reuse:%u1% client_start:%u1% direct_connect:%u1% direct_connect_port:%u4% ",
     15, kEvent},
    {"RequestServiceRouterDisconnect", "", 16, kEvent},
    {"RequestValueOfNameOnPlugin", "plugin_id:%u4% name:%str% ", 17, kEvent},
    {"ReserveRNBlock", "count:%u4% ", 18, kEvent},
    {"SetEnvironmentVariable", "variable:%str% value:%str% ", 19, kEvent},
    {"SetWorkingDir", "working_dir:%fn% ", 20, kEvent},
    {"ShutdownNow", "shutdown_message:%str% ", 21, kEvent},
    {"StartPluginEvent", "cookie:%u4% success:%u1% error_message:%str% ", 22, kEvent},
    {"ValueOfNameOnPluginResponseEvent", "requesting_plugin_id:%u4% plugin_id:%u4% name:%str% value:%str% ", 23,
     kEvent},
};

// The position of a row. A name that the table lacks does not compile.
consteval int find_row(const STPMessageSpec* table, std::string_view name) {
  int row = 0;
  while (table[row].name != name) ++row;
  return row;
}

consteval int received(std::string_view name) { return find_row(kReceiveTable, name); }

// How the message of that name is sent. The header's flags come from this table, whatever the router announces.
consteval STPOutgoing outgoing(std::string_view name) {
  constexpr uint32_t kUrgentInHeader = 0x20;
  const int row = find_row(kSendTable, name);
  const uint32_t flags = kSendTable[row].flags;
  const uint32_t urgency = (flags & STP_FLAG_ANYTIME) != 0 ? kUrgentInHeader : 0;
  return {.row = row, .type = STP_TYPE_BINARY, .flags = (flags & ~STP_FLAG_ANYTIME) | urgency};
}

inline constexpr STPProtocol kPluginSide{.groupName = "ServiceRouter",
                                         .roleName = "plugin",
                                         .vstamp = "1",
                                         .tags = kRouterTagNames,
                                         .recvTable = kReceiveTable,
                                         .sendTable = kSendTable};

}  // namespace router_protocol
