#include "services/servicerouter_proxy/protocol/codec.h"
#include "services/servicerouter_proxy/protocol/plugin_endpoint.h"
#include "services/servicerouter_proxy/protocol/tables.h"

using router_protocol::file_name;
using router_protocol::in;
using router_protocol::out;
using router_protocol::outgoing;

void ServiceRouter_plugin_Impl::send_ConnectionAcceptedEvent(uint32_t serviceRN, uint32_t remoteRN, bool accept,
                                                             bool sendNow, RetryHandler* rt, STPStatus* status) {
  post(outgoing("ConnectionAcceptedEvent"),
       {in("serviceRN", serviceRN), in("remoteRN", remoteRN), in("accept", accept)}, sendNow, rt, status);
}

void ServiceRouter_plugin_Impl::send_DebugPlugin(const char* plugin_name, bool do_debug, const char* debugger,
                                                 const char* debugger_opts, ServiceRouterStringList debug_format,
                                                 bool sendNow, RetryHandler* rt, STPStatus* status) {
  post(outgoing("DebugPlugin"),
       {in("plugin_name", plugin_name), in("do_debug", do_debug), in("debugger", debugger),
        in("debugger_opts", debugger_opts), in("debug_format", debug_format)},
       sendNow, rt, status);
}

void ServiceRouter_plugin_Impl::send_DropServiceConnection(uint32_t localRN, uint32_t serviceRN, bool sendNow,
                                                           RetryHandler* rt, STPStatus* status) {
  post(outgoing("DropServiceConnection"), {in("localRN", localRN), in("serviceRN", serviceRN)}, sendNow, rt, status);
}

void ServiceRouter_plugin_Impl::send_DumpPluginLog(uint32_t plugin_id, const char* reason, bool trace,
                                                   const char* trace_filename, const char* history_dir,
                                                   uint64_t history_buf_size, bool sendNow, RetryHandler* rt,
                                                   STPStatus* status) {
  post(outgoing("DumpPluginLog"),
       {in("plugin_id", plugin_id), in("reason", reason), in("trace", trace), in("trace_filename", trace_filename),
        in("history_dir", history_dir), in("history_buf_size", history_buf_size)},
       sendNow, rt, status);
}

void ServiceRouter_plugin_Impl::send_LogMessageEvent(const char* message, bool sendNow, RetryHandler* rt,
                                                     STPStatus* status) {
  post(outgoing("LogMessageEvent"), {in("message", message)}, sendNow, rt, status);
}

void ServiceRouter_plugin_Impl::send_PersistentService(bool persistent, bool sendNow, RetryHandler* rt,
                                                       STPStatus* status) {
  post(outgoing("PersistentService"), {in("persistent", persistent)}, sendNow, rt, status);
}

void ServiceRouter_plugin_Impl::send_RegisterServiceList(ServiceRouterStringList name_list, bool sendNow,
                                                         RetryHandler* rt, STPStatus* status) {
  post(outgoing("RegisterServiceList"), {in("name_list", name_list)}, sendNow, rt, status);
}

void ServiceRouter_plugin_Impl::send_ReleaseRN(uint32_t rn, bool sendNow, RetryHandler* rt, STPStatus* status) {
  post(outgoing("ReleaseRN"), {in("rn", rn)}, sendNow, rt, status);
}

void ServiceRouter_plugin_Impl::send_RequestLocation(bool sendNow, RetryHandler* rt, STPStatus* status) {
  post(outgoing("RequestLocation"), {}, sendNow, rt, status);
}

void ServiceRouter_plugin_Impl::send_RequestPluginConnect(const char* host, uint32_t port, uint32_t cookie,
                                                          bool sendNow, RetryHandler* rt, STPStatus* status) {
  post(outgoing("RequestPluginConnect"), {in("host", host), in("port", port), in("cookie", cookie)}, sendNow, rt,
       status);
}

void ServiceRouter_plugin_Impl::send_RequestPluginIdForService(uint32_t cookie, const char* serviceName,
                                                               const char* working_dir, bool startup_if_not_running,
                                                               bool sendNow, RetryHandler* rt, STPStatus* status) {
  post(outgoing("RequestPluginIdForService"),
       {in("cookie", cookie), in("serviceName", serviceName), file_name("working_dir", working_dir),
        in("startup_if_not_running", startup_if_not_running)},
       sendNow, rt, status);
}

void ServiceRouter_plugin_Impl::send_RequestPluginLaunch(ServiceRouterStringList argv, uint32_t cookie,
                                                         bool client_start, const char* working_dir, bool sendNow,
                                                         RetryHandler* rt, STPStatus* status) {
  post(
      outgoing("RequestPluginLaunch"),
      {in("argv", argv), in("cookie", cookie), in("client_start", client_start), file_name("working_dir", working_dir)},
      sendNow, rt, status);
}

void ServiceRouter_plugin_Impl::send_RequestServiceConnection(const char* serviceName, uint32_t providingPluginID,
                                                              ServiceRouterStringList name_value_pairs,
                                                              const char* working_dir, bool local_only,
                                                              uint32_t client_cookie, bool no_reuse, bool client_start,
                                                              bool direct_connect, uint32_t direct_connect_port,
                                                              bool sendNow, RetryHandler* rt, STPStatus* status) {
  post(outgoing("RequestServiceConnection"),
       {in("serviceName", serviceName), in("providingPluginID", providingPluginID),
        in("name_value_pairs", name_value_pairs), file_name("working_dir", working_dir), in("local_only", local_only),
        in("client_cookie", client_cookie), in("no_reuse", no_reuse), in("client_start", client_start),
        in("direct_connect", direct_connect), in("direct_connect_port", direct_connect_port)},
       sendNow, rt, status);
}

void ServiceRouter_plugin_Impl::send_RequestServiceRouterDisconnect(bool sendNow, RetryHandler* rt, STPStatus* status) {
  post(outgoing("RequestServiceRouterDisconnect"), {}, sendNow, rt, status);
}

void ServiceRouter_plugin_Impl::send_RequestValueOfNameOnPlugin(uint32_t plugin_id, const char* name, bool sendNow,
                                                                RetryHandler* rt, STPStatus* status) {
  post(outgoing("RequestValueOfNameOnPlugin"), {in("plugin_id", plugin_id), in("name", name)}, sendNow, rt, status);
}

void ServiceRouter_plugin_Impl::send_ReserveRNBlock(uint32_t count, bool sendNow, RetryHandler* rt, STPStatus* status) {
  post(outgoing("ReserveRNBlock"), {in("count", count)}, sendNow, rt, status);
}

void ServiceRouter_plugin_Impl::send_SetEnvironmentVariable(const char* variable, const char* value, bool sendNow,
                                                            RetryHandler* rt, STPStatus* status) {
  post(outgoing("SetEnvironmentVariable"), {in("variable", variable), in("value", value)}, sendNow, rt, status);
}

void ServiceRouter_plugin_Impl::send_SetWorkingDir(const char* working_dir, bool sendNow, RetryHandler* rt,
                                                   STPStatus* status) {
  post(outgoing("SetWorkingDir"), {file_name("working_dir", working_dir)}, sendNow, rt, status);
}

void ServiceRouter_plugin_Impl::send_ShutdownNow(const char* shutdown_message, bool sendNow, RetryHandler* rt,
                                                 STPStatus* status) {
  post(outgoing("ShutdownNow"), {in("shutdown_message", shutdown_message)}, sendNow, rt, status);
}

void ServiceRouter_plugin_Impl::send_StartPluginEvent(uint32_t cookie, bool success, const char* error_message,
                                                      bool sendNow, RetryHandler* rt, STPStatus* status) {
  post(outgoing("StartPluginEvent"), {in("cookie", cookie), in("success", success), in("error_message", error_message)},
       sendNow, rt, status);
}

void ServiceRouter_plugin_Impl::send_ValueOfNameOnPluginResponseEvent(uint32_t requesting_plugin_id, uint32_t plugin_id,
                                                                      const char* name, const char* value, bool sendNow,
                                                                      RetryHandler* rt, STPStatus* status) {
  post(outgoing("ValueOfNameOnPluginResponseEvent"),
       {in("requesting_plugin_id", requesting_plugin_id), in("plugin_id", plugin_id), in("name", name),
        in("value", value)},
       sendNow, rt, status);
}

void ServiceRouter_plugin_Impl::send_GetConnectedPluginInfo(ConnectedPluginInfoList* plugin_info, RetryHandler* rt,
                                                            STPStatus* status) {
  request(outgoing("GetConnectedPluginInfo"), {out("plugin_info", *plugin_info)}, rt, status);
}

void ServiceRouter_plugin_Impl::send_GetEnvironmentVariable(const char* variable, char** value, RetryHandler* rt,
                                                            STPStatus* status) {
  *value = nullptr;
  request(outgoing("GetEnvironmentVariable"), {in("variable", variable), out("value", *value)}, rt, status);
}

void ServiceRouter_plugin_Impl::send_NumPersistentServices(uint32_t* num_persistent, uint32_t* num_total,
                                                           RetryHandler* rt, STPStatus* status) {
  *num_persistent = 0;
  *num_total = 0;
  request(outgoing("NumPersistentServices"), {out("num_persistent", *num_persistent), out("num_total", *num_total)}, rt,
          status);
}
