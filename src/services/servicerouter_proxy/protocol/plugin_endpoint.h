// The plugin's end of the ServiceRouter protocol. It only encodes, decodes and logs; ServiceRouter_Proxy gives the
// messages their meaning.
#pragma once

#include <cstdint>

#include "services/servicerouter_proxy/protocol/records.h"
#include "shared/stp_transport/stp_specclass.h"

class ServiceRouter_plugin_Impl : public STPSpecClass {
 public:
  // ---- One-way messages, which go out at once with `sendNow` and otherwise with the transport's next write. Strings
  // and lists stay the caller's, any string may be null, and a working_dir is made absolute. A null `rt` means the
  // endpoint's own handler; `status` may be null.

  void send_ConnectionAcceptedEvent(uint32_t serviceRN, uint32_t remoteRN, bool accept, bool sendNow, RetryHandler* rt,
                                    STPStatus* status);
  void send_DebugPlugin(const char* plugin_name, bool do_debug, const char* debugger, const char* debugger_opts,
                        ServiceRouterStringList debug_format, bool sendNow, RetryHandler* rt, STPStatus* status);
  void send_DropServiceConnection(uint32_t localRN, uint32_t serviceRN, bool sendNow, RetryHandler* rt,
                                  STPStatus* status);
  void send_DumpPluginLog(uint32_t plugin_id, const char* reason, bool trace, const char* trace_filename,
                          const char* history_dir, uint64_t history_buf_size, bool sendNow, RetryHandler* rt,
                          STPStatus* status);
  void send_LogMessageEvent(const char* message, bool sendNow, RetryHandler* rt, STPStatus* status);
  void send_PersistentService(bool persistent, bool sendNow, RetryHandler* rt, STPStatus* status);
  void send_RegisterServiceList(ServiceRouterStringList name_list, bool sendNow, RetryHandler* rt, STPStatus* status);
  void send_ReleaseRN(uint32_t rn, bool sendNow, RetryHandler* rt, STPStatus* status);
  void send_RequestLocation(bool sendNow, RetryHandler* rt, STPStatus* status);
  void send_RequestPluginConnect(const char* host, uint32_t port, uint32_t cookie, bool sendNow, RetryHandler* rt,
                                 STPStatus* status);
  void send_RequestPluginIdForService(uint32_t cookie, const char* serviceName, const char* working_dir,
                                      bool startup_if_not_running, bool sendNow, RetryHandler* rt, STPStatus* status);
  void send_RequestPluginLaunch(ServiceRouterStringList argv, uint32_t cookie, bool client_start,
                                const char* working_dir, bool sendNow, RetryHandler* rt, STPStatus* status);
  void send_RequestServiceConnection(const char* serviceName, uint32_t providingPluginID,
                                     ServiceRouterStringList name_value_pairs, const char* working_dir, bool local_only,
                                     uint32_t client_cookie, bool no_reuse, bool client_start, bool direct_connect,
                                     uint32_t direct_connect_port, bool sendNow, RetryHandler* rt, STPStatus* status);
  void send_RequestServiceRouterDisconnect(bool sendNow, RetryHandler* rt, STPStatus* status);
  void send_RequestValueOfNameOnPlugin(uint32_t plugin_id, const char* name, bool sendNow, RetryHandler* rt,
                                       STPStatus* status);
  void send_ReserveRNBlock(uint32_t count, bool sendNow, RetryHandler* rt, STPStatus* status);
  void send_SetEnvironmentVariable(const char* variable, const char* value, bool sendNow, RetryHandler* rt,
                                   STPStatus* status);
  void send_SetWorkingDir(const char* working_dir, bool sendNow, RetryHandler* rt, STPStatus* status);
  void send_ShutdownNow(const char* shutdown_message, bool sendNow, RetryHandler* rt, STPStatus* status);
  void send_StartPluginEvent(uint32_t cookie, bool success, const char* error_message, bool sendNow, RetryHandler* rt,
                             STPStatus* status);
  void send_ValueOfNameOnPluginResponseEvent(uint32_t requesting_plugin_id, uint32_t plugin_id, const char* name,
                                             const char* value, bool sendNow, RetryHandler* rt, STPStatus* status);

  // ---- Requests, which wait for their reply. Without one, numbers are 0, *value is null and *plugin_info is as it
  // was. The caller frees *value.

  void send_GetConnectedPluginInfo(ConnectedPluginInfoList* plugin_info, RetryHandler* rt, STPStatus* status);
  void send_GetEnvironmentVariable(const char* variable, char** value, RetryHandler* rt, STPStatus* status);
  void send_NumPersistentServices(uint32_t* num_persistent, uint32_t* num_total, RetryHandler* rt, STPStatus* status);

 protected:
  ServiceRouter_plugin_Impl();

  int defaultLocalRN() override { return 1; }
  int defaultRemoteRN() override { return 2; }
  void handleBinaryMessage(STPMessage* message, STPMessage* reply, int id) override;

  // ---- Messages from the router, which may arrive inside any wait. Strings and lists last until the handler returns,
  // and any string may be null.

  // The router asks for a dump of the log.
  virtual void RequestLogDump(const char* reason, bool trace, const char* trace_filename, const char* history_dir,
                              uint64_t history_buf_size) = 0;

  // Answers RequestLocation.
  virtual void LocationEvent(const char* hostname, uint32_t port) = 0;

  // This plugin's own id.
  virtual void PluginId(uint32_t plugin_id) = 0;

  // Another plugin asks for a service; to be answered with ConnectionAcceptedEvent. Names and values alternate.
  virtual void ConnectionRequestedEvent(uint32_t requesting_plugin_id, uint32_t requesting_plugin_pid,
                                        uint32_t serviceRN, uint32_t remoteRN, ServiceRouterStringList name_value_pairs,
                                        bool direct_connect, uint32_t direct_connect_port,
                                        const char* direct_connect_addr) = 0;

  // The connection with these local and remote route numbers has ended.
  virtual void ConnectionDroppedEvent(uint32_t serviceRN, uint32_t remoteRN) = 0;

  // Answers RequestServiceConnection.
  virtual void ConnectionReplyEvent(const char* serviceName, uint32_t localRN, bool wasFound, bool is_shared_object,
                                    bool wasAccepted, uint32_t serviceRN, uint32_t plugin_id, uint32_t plugin_pid,
                                    const char* shared_object_name, uint32_t client_cookie, const char* error_msg) = 0;

  // Answers RequestPluginIdForService.
  virtual void PluginIdForServiceReplyEvent(uint32_t cookie, const char* service_name, uint32_t plugin_id,
                                            bool found) = 0;

  // Answers RegisterServiceList, with a route number for each name, and ReserveRNBlock.
  virtual void RNBlockReservedEvent(ServiceRouterUIntList rn_list) = 0;

  // Answers RequestPluginConnect and RequestPluginLaunch.
  virtual void PluginConnectedEvent(uint32_t cookie, uint32_t pluginID, const char* errors) = 0;

  // Another plugin asks for a value; to be answered with ValueOfNameOnPluginResponseEvent.
  virtual void ForwardedRequestValueOfNameOnPlugin(uint32_t requesting_plugin_id, uint32_t my_plugin_id,
                                                   const char* name) = 0;

  // Answers RequestValueOfNameOnPlugin.
  virtual void ValueOfNameOnPluginEvent(uint32_t plugin_id, const char* name, const char* value) = 0;

  // The router asks this plugin to start another; StartPluginEvent gives the outcome.
  virtual void StartPlugin(ServiceRouterStringList args, uint32_t cookie, const char* working_dir,
                           ServiceRouterStringList envs) = 0;

  // The router asks for log lines as LogMessageEvent.
  virtual void StartLogging(bool log_full_message) = 0;

  // The router orders this plugin to end.
  virtual void ShutdownNowEvent(const char* shutdown_message) = 0;
};
