// The messages that a subclass can intercept.
#include "services/servicerouter_proxy/proxy/borrowed_strings.h"
#include "services/servicerouter_proxy/servicerouter_proxy.h"

// Sends the names and values as one flat list: two resolvers that take part give four entries, in
// the order name, value, name, value. A receiver has to read them in twos. With no such resolver
// the list is empty and the request still goes out.
void ServiceRouter_Proxy::RequestServiceConnection(const char* serviceName, uint32_t providingPluginID,
                                                   const char* working_dir, bool local_only, uint32_t client_cookie,
                                                   bool no_reuse, bool client_start, bool direct_connect,
                                                   uint32_t direct_connect_port, bool sendNow, RetryHandler* rt,
                                                   STPStatus* status) {
  BorrowedStrings pairs;
  for (const auto& resolver : nameValueResolvers) {
    if (!resolver->sendsWithServiceRequests()) continue;
    pairs.add(resolver->getName());
    // Resolved anew for each request, so the router gets the present value. Only the pointer is
    // kept, so the text must stay valid until the send below returns; a resolver must not reuse
    // one buffer that another entry still points to.
    pairs.add(resolver->resolve(resolver->getName()));
  }
  send_RequestServiceConnection(serviceName, providingPluginID, pairs.list(), working_dir, local_only, client_cookie,
                                no_reuse, client_start, direct_connect, direct_connect_port, sendNow, rt, status);
}

void ServiceRouter_Proxy::ReleaseRN(uint32_t rn, bool sendNow, RetryHandler* rt, STPStatus* status) {
  // The number is forgotten here first, whatever becomes of the message. A status that reports
  // failure therefore does not mean that the RN is still held.
  rnInUse.erase(rn);
  send_ReleaseRN(rn, sendNow, rt, status);
}

void ServiceRouter_Proxy::ValueOfNameOnPluginResponseEvent(uint32_t requesting_plugin_id, uint32_t plugin_id,
                                                           const char* name, const char* value) {
  // The caller has no say in the sending and gets no status, so a failure here is not passed back.
  send_ValueOfNameOnPluginResponseEvent(requesting_plugin_id, plugin_id, name, value, true, nullptr, nullptr);
}

void ServiceRouter_Proxy::NumPersistentServices(uint32_t* num_persistent, uint32_t* num_total, RetryHandler* rt,
                                                STPStatus* status) {
  // Brings numbers back through the two pointers, where the other forwarders hand back a status at
  // most.
  send_NumPersistentServices(num_persistent, num_total, rt, status);
}

// announceDebugRequest calls this as soon as one of its options is given, so an override must be
// ready for null strings and an empty debug_format.
void ServiceRouter_Proxy::DebugPlugin(const char* plugin_name, bool do_debug, const char* debugger,
                                      const char* debugger_opts, ServiceRouterStringList debug_format, bool sendNow,
                                      RetryHandler* rt, STPStatus* status) {
  send_DebugPlugin(plugin_name, do_debug, debugger, debugger_opts, debug_format, sendNow, rt, status);
}

void ServiceRouter_Proxy::RequestPluginConnect(const char* host, uint32_t port, uint32_t cookie, bool sendNow,
                                               RetryHandler* rt, STPStatus* status) {
  send_RequestPluginConnect(host, port, cookie, sendNow, rt, status);
}

void ServiceRouter_Proxy::RequestPluginIdForService(uint32_t cookie, const char* serviceName, const char* working_dir,
                                                    bool startup_if_not_running, bool sendNow, RetryHandler* rt,
                                                    STPStatus* status) {
  // No plugin id comes back from this call; the status is all that it can report.
  send_RequestPluginIdForService(cookie, serviceName, working_dir, startup_if_not_running, sendNow, rt, status);
}

void ServiceRouter_Proxy::RequestServiceRouterDisconnect(bool sendNow, RetryHandler* rt, STPStatus* status) {
  send_RequestServiceRouterDisconnect(sendNow, rt, status);
}

// dropServiceConnection passes the service's remote RN as serviceRN. In ConnectionDroppedEvent the
// same name stands for the local one, so do not match the two by name.
void ServiceRouter_Proxy::DropServiceConnection(uint32_t localRN, uint32_t serviceRN, bool sendNow, RetryHandler* rt,
                                                STPStatus* status) {
  send_DropServiceConnection(localRN, serviceRN, sendNow, rt, status);
}

void ServiceRouter_Proxy::ConnectionAcceptedEvent(uint32_t serviceRN, uint32_t remoteRN, bool accept, bool sendNow,
                                                  RetryHandler* rt, STPStatus* status) {
  send_ConnectionAcceptedEvent(serviceRN, remoteRN, accept, sendNow, rt, status);
}

// The greeting uses this to return the client start cookie, with success true and an empty
// message, before the services are announced.
void ServiceRouter_Proxy::StartPluginEvent(uint32_t cookie, bool success, const char* error_message, bool sendNow,
                                           RetryHandler* rt, STPStatus* status) {
  send_StartPluginEvent(cookie, success, error_message, sendNow, rt, status);
}

void ServiceRouter_Proxy::SetWorkingDir(const char* working_dir, bool sendNow, RetryHandler* rt, STPStatus* status) {
  send_SetWorkingDir(working_dir, sendNow, rt, status);
}

// The parameter hides the member of the same name, which this method does not change.
// setPersistent stores the member first and then calls here.
void ServiceRouter_Proxy::PersistentService(bool persistent, bool sendNow, RetryHandler* rt, STPStatus* status) {
  send_PersistentService(persistent, sendNow, rt, status);
}

void ServiceRouter_Proxy::ReserveRNBlock(uint32_t count, bool sendNow, RetryHandler* rt, STPStatus* status) {
  send_ReserveRNBlock(count, sendNow, rt, status);
}

// During the greeting the list belongs to announceServices and is gone when that returns. An
// override that wants the names later must copy them.
void ServiceRouter_Proxy::RegisterServiceList(ServiceRouterStringList name_list, bool sendNow, RetryHandler* rt,
                                              STPStatus* status) {
  send_RegisterServiceList(name_list, sendNow, rt, status);
}

void ServiceRouter_Proxy::RequestValueOfNameOnPlugin(uint32_t plugin_id, const char* name, bool sendNow,
                                                     RetryHandler* rt, STPStatus* status) {
  // The value is not returned here. ValueOfNameOnPluginResponseEvent is the message that carries
  // such an answer.
  send_RequestValueOfNameOnPlugin(plugin_id, name, sendNow, rt, status);
}
