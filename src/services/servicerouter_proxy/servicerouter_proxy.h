// The client of the service router, a separate process that connects service programs ("plugins") with each other.
//
// The flash library contains the client but never connects it. A program that does calls globalSetup, runs an event
// loop (see event_loop.h) and ends with globalShutdown.
//
// Operations that wait take a retry handler `rh`. Null means the proxy's own, which has no time limit. The router's
// events are handled inside every wait. Most messages are only queued, and leave with the next wait or pass of the
// event loop. Out-parameters may be null unless a contract says otherwise, and the caller frees an error text.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "services/servicerouter_proxy/listeners.h"
#include "services/servicerouter_proxy/named_values.h"
#include "services/servicerouter_proxy/negotiator.h"
#include "services/servicerouter_proxy/options.h"
#include "services/servicerouter_proxy/protocol/plugin_endpoint.h"
#include "services/servicerouter_proxy/proxy/replies.h"
#include "services/servicerouter_proxy/service_connection_record.h"
#include "shared/gen_switch/gen_switch.h"
#include "shared/owners/stream.h"

class ServiceFactory;
class UTCommand;

// The process's proxy. Null until the first ServiceFactory or globalSetup creates it, and after globalShutdown.
extern ServiceRouter_Proxy* globalServiceRouterProxy;

// While on, variables that are set before the proxy is connected are sent once it is; while off, they are lost.
extern GSwitch DelaySvcRouterEnvVarPassing;

// Reference counted: create it with make_ref.
class ServiceRouter_Proxy : public ServiceRouter_plugin_Impl {
 public:
  // Unconnected. Uses no socket or window, so it may run under the loader lock.
  ServiceRouter_Proxy();

  // ---- Life cycle

  // Creates the global proxy if need be, takes its options out of the vector, and connects it when that is requested,
  // any factory is registered or a connect option was given. False when connecting fails. Later calls just give true.
  static bool globalSetup(bool persistent, int* argc, char** argv, bool privateRouter, RetryHandler* rh,
                          bool connectRequested, bool mayLaunch);

  // Disconnects the global proxy, closes its direct connections and releases it.
  static void globalShutdown(bool waitForChildren);

  // Tells the shutdown listeners, and asks the router to end the connection.
  void disconnect(RetryHandler* rh);

  // Makes the destructor wait up to 30 seconds for each launched plugin, and then terminate it.
  void setWaitForChildren(bool wait) { waitForChildren = wait; }

  // Makes a proxy that is destroyed without having told its shutdown listeners say so on standard error.
  static void setReportAbnormalShutdown(bool report) { reportAbnormalProxyShutdown = report; }

  void addShutdownListener(SRProxyShutdownListener* observer) { shutdownListeners.push_back(observer); }
  bool removeShutdownListener(SRProxyShutdownListener* observer);

  // Tells them in order, and forgets them.
  void notifyShutdownListeners();

  // Takes over the caller's reference. Present and later services get the log at once, the proxy's own endpoint when it
  // is next initialised.
  void setProxyLog(STPLog* newLog);
  STPLog* getProxyLog() const { return log.get(); }

  // kNoPlugin until the router has said.
  int32_t getPluginId() const { return pluginId; }

  // False only once a connection that was made has ended.
  bool isAlive() const { return !connected || (hasLiveTransport() && !isConnectionDown()); }
  bool hasLiveTransport() const { return getTransport() && !getTransport()->isDead(); }

  // ---- Options; see options.h

  // Also installs the log of -sr_log, if that can be opened, and calls checkOptions. Null arguments do nothing.
  void parseOptions(int* argc, char** argv);
  bool checkOptions() const { return options.check(); }
  void attachDebuggerAtStartup() const;

  static bool hasRouterConnectOption(int argc, char** argv);

  // If so, *count is the number of arguments that the option takes up.
  static bool isRouterOption(int argc, char** argv, int index, int* count);

  bool isLaunchedByRouter() const { return options.launchedByRouter; }
  const char* getZoneName() const { return options.zoneName.get(); }
  const char* getRouterDir() const { return options.routerDir.get(); }

  // ---- Connecting. Failures are reported through gen_warning and gen_error.

  // Once the router has answered the negotiation the proxy counts as connected for good, even if a later step failed.
  bool ensureConnected(RetryHandler* rh) { return connected || connectOrLaunch(rh); }

  // Connects to 127.0.0.1, on the port of the options or else of the zone file. False when it is already running.
  bool connectOrLaunch(RetryHandler* rh);

  bool connectToRouter(bool isPersistent, const char* host, int port, RetryHandler* rh);

  // Takes over the caller's reference to a transport that is connected to a router.
  bool attachRouterTransport(bool isPersistent, STPTransport* toRouter, RetryHandler* rh);

  // Only the IDE may start a router, so these two always fail.
  bool launchRouter(RetryHandler* rh, bool privateRouter);
  bool startupMe(bool isPersistent, RetryHandler* rh);

  // The steps of connecting. The first, which is silent, closes any earlier connection. The second negotiates, waits
  // for the plugin id, and announces the held variables, the working directory and the services.
  bool connectTcp(const char* host, int port, int marker);
  bool initializeConnection(bool isPersistent, RetryHandler* rh);
  bool waitForPluginId(RetryHandler* rh);

  // Connects first. Null when that fails.
  STPTransport* getRouterTransport();

  // Asks the router unless an option has said. The host stays the proxy's.
  bool getRouterLocation(char** host, int* port, RetryHandler* rh);

  bool setPersistent(bool isPersistent, RetryHandler* rh, STPStatus* status);
  bool isPersistent() const { return persistent; }

  // ---- Providing services

  // Offers the factory's service, connecting first if globalSetup has run. The factory must outlive the proxy.
  bool registerFactory(ServiceFactory* factory, RetryHandler* rh);

  // Whether a factory was ever told of a connection, and how many are established now.
  bool hasLocalServiceConnection() const { return localServiceConnected; }
  int32_t getLocalServiceCount() const { return localServiceCount; }

  // ---- Requesting services
  //
  // On success `service` is attached and negotiated, and the proxy holds a reference until the connection is dropped.
  // *errorText is the router's reason for a refusal, or says why no answer came; otherwise it is null.
  //
  // A direct connection listens on all interfaces and takes the first caller. It needs a handler that drives the global
  // notifier, such as an IdleNotifierRetryHandler: with any other nothing accepts the provider's call, and the two
  // sides end up on different transports.

  // From a provider of the router's choice, which may be a library.
  bool requestServiceConnection(const char* serviceName, STPSpecClass* service, bool* wasFound, bool* wasAccepted,
                                RetryHandler* rh, const char* workingDir, bool localOnly, bool noReuse,
                                bool clientStart, bool directConnect, char** errorText);

  // False, although it is connected, when the router names a library.
  bool requestServiceFromPlugin(const char* serviceName, STPSpecClass* service, int32_t providingPluginId,
                                RetryHandler* rh, bool directConnect, char** errorText);

  // The second half of both. Takes over the caller's reference to `direct`, which may be null.
  bool waitForConnectionReply(const char* serviceName, STPSpecClass* service, bool* wasFound, bool* wasAccepted,
                              int32_t cookie, RetryHandler* rh, DirectConnect_STPSocketListener* direct,
                              char** errorText);
  int32_t newCookie() { return nextCookie++; }

  // kNoPlugin when no answer comes; 0, with *found untouched, when there is no router.
  int32_t getPluginIdForService(const char* serviceName, const char* workingDir, RetryHandler* rh,
                                bool startupIfNotRunning, bool* found);

  // The caller deletes the reply. Null when none comes.
  PluginIdForServiceReply* waitForPluginIdForService(int32_t cookie, RetryHandler* rh);

  // ---- Service connections. "Outgoing" ones are established, whichever side asked; "incoming" ones still negotiate.

  // Marks the service down and tells the router and the listeners. False for a busy service, unless forced.
  bool dropServiceConnection(STPSpecClass* service, RetryHandler* rh, bool force);

  void addConnectionDiedListener(ConnectionDiedListener* observer) { connectionDiedListeners.push_back(observer); }
  bool removeConnectionDiedListener(ConnectionDiedListener* observer);
  void notifyConnectionDied(STPSpecClass* service);

  int32_t numServiceConnections() const;

  // False, kNoPlugin and null when there is no such connection.
  bool isRequestedHere(STPSpecClass* service) const;
  int32_t getPluginIdOfService(STPSpecClass* service) const;
  STPSpecClass* findServiceOfPlugin(int32_t peerPluginId) const;

  // Records are made as by their constructor. The proxy owns one from when it is added until it is taken.
  void addOutgoingConnection(STPSpecClass* service, bool inLibrary, int32_t peerPluginId, bool servedHere,
                             SharedObjectConnection* sharedObject, DirectConnect_STPSocketListener* direct);
  void addIncomingConnection(STPSpecClass* service, int32_t peerPluginId, bool servedHere,
                             DirectConnect_STPSocketListener* direct);
  void addOutgoingRecord(ServiceConnectionRecord* record) { outgoingConnections.emplace_back(record); }
  [[nodiscard]] ServiceConnectionRecord* takeIncomingRecord(STPSpecClass* service);
  void removeIncomingConnection(STPSpecClass* service);
  void removeOutgoingConnection(STPSpecClass* service);

  // ---- Other plugins

  // These give the plugin's id or kNoPlugin. *errorText is the router's text, and is untouched when no answer comes.
  int32_t launchPlugin(char** argv, int argc, RetryHandler* rh, bool clientStart, char** errorText,
                       const char* workingDir);
  int32_t launchPluginCommand(const char* commandLine, RetryHandler* rh, bool clientStart, char** errorText);
  int32_t connectPlugin(const char* host, int port, RetryHandler* rh, char** errorText);
  int32_t waitForPluginConnected(int32_t cookie, RetryHandler* rh, char** errorText);

  // The processes that this proxy has started for the router. Forgetting one leaves it running.
  std::vector<int32_t> getLaunchedPluginPids() const;
  bool forgetLaunchedPlugin(int32_t pid);

  // Both give true, whatever became of the message.
  bool requestPluginDebug(const char* plugin_name, bool do_debug);
  bool dumpPluginLog(int32_t plugin_id, const char* reason, bool trace, const char* trace_filename,
                     const char* history_dir, uint64_t history_buf_size);

  // ---- The router as a whole

  // False only when there is no router.
  bool requestRouterShutdown(const char* message);

  // -1 on failure.
  int32_t numPersistentServices(RetryHandler* rh, int32_t* numTotal);

  bool getConnectedPluginInfo(RetryHandler* rh, ConnectedPluginInfoList* list);

  // Polls through the global proxy until at most one plugin is persistent or the query fails. False on time-out.
  static bool waitForSinglePersistentService(RetryHandler* rh, int32_t timeoutMs);

  // When several plugins are persistent, lists the others on standard error and gives true.
  static bool reportExtraPersistentServices(RetryHandler* rh);

  // Variables of the router's process. The caller frees the value; it is null on any failure.
  void setEnvironmentVariable(const char* name, const char* value);
  char* getEnvironmentVariable(const char* name);

  // ---- Named values

  // Takes the resolver over. Of several with one name, the oldest answers.
  void addNameValueResolver(NameValueResolver* resolver) { nameValueResolvers.emplace_front(resolver); }
  int32_t countSentResolvers() const;

  // Ask once, without connecting, and remember the answer, even a null one. The value lasts until the plugin sends
  // another. Null on failure.
  const char* getValueOfNameOnPlugin(int32_t plugin, const char* name, RetryHandler* rh);
  const char* getWorkingDirOfPlugin(int32_t plugin, RetryHandler* rh);

  // The caller frees the value.
  char* waitForValueOfName(int32_t plugin, const char* name, RetryHandler* rh);

  // What a path means to that plugin, as a new string; null for null. URLs stay as they are. A relative path starts at
  // the plugin's directory as the global proxy knows it, else at this process's.
  char* resolvePathOnPlugin(int32_t plugin, const char* path, RetryHandler* rh);

  // The same for the other end of a service connection. Without one, the path stays as it is.
  char* resolvePathForService(STPSpecClass* service, const char* path, RetryHandler* rh);

  // ---- Messages that a subclass can intercept. Each goes to the send_ routine of its name.

  virtual void DebugPlugin(const char* plugin_name, bool do_debug, const char* debugger, const char* debugger_opts,
                           ServiceRouterStringList debug_format, bool sendNow, RetryHandler* rt, STPStatus* status);
  virtual void RequestPluginConnect(const char* host, uint32_t port, uint32_t cookie, bool sendNow, RetryHandler* rt,
                                    STPStatus* status);
  virtual void RequestPluginIdForService(uint32_t cookie, const char* serviceName, const char* working_dir,
                                         bool startup_if_not_running, bool sendNow, RetryHandler* rt,
                                         STPStatus* status);
  virtual void RequestServiceRouterDisconnect(bool sendNow, RetryHandler* rt, STPStatus* status);
  virtual void DropServiceConnection(uint32_t localRN, uint32_t serviceRN, bool sendNow, RetryHandler* rt,
                                     STPStatus* status);
  virtual void ConnectionAcceptedEvent(uint32_t serviceRN, uint32_t remoteRN, bool accept, bool sendNow,
                                       RetryHandler* rt, STPStatus* status);
  virtual void StartPluginEvent(uint32_t cookie, bool success, const char* error_message, bool sendNow,
                                RetryHandler* rt, STPStatus* status);
  virtual void SetWorkingDir(const char* working_dir, bool sendNow, RetryHandler* rt, STPStatus* status);
  virtual void PersistentService(bool persistent, bool sendNow, RetryHandler* rt, STPStatus* status);
  virtual void ReserveRNBlock(uint32_t count, bool sendNow, RetryHandler* rt, STPStatus* status);
  virtual void RegisterServiceList(ServiceRouterStringList name_list, bool sendNow, RetryHandler* rt,
                                   STPStatus* status);
  virtual void RequestValueOfNameOnPlugin(uint32_t plugin_id, const char* name, bool sendNow, RetryHandler* rt,
                                          STPStatus* status);
  virtual void NumPersistentServices(uint32_t* num_persistent, uint32_t* num_total, RetryHandler* rt,
                                     STPStatus* status);

  // Adds the values that travel with every request.
  virtual void RequestServiceConnection(const char* serviceName, uint32_t providingPluginID, const char* working_dir,
                                        bool local_only, uint32_t client_cookie, bool no_reuse, bool client_start,
                                        bool direct_connect, uint32_t direct_connect_port, bool sendNow,
                                        RetryHandler* rt, STPStatus* status);

  // Also forgets that the number is in use.
  virtual void ReleaseRN(uint32_t rn, bool sendNow, RetryHandler* rt, STPStatus* status);

  // Always sent at once.
  virtual void ValueOfNameOnPluginResponseEvent(uint32_t requesting_plugin_id, uint32_t plugin_id, const char* name,
                                                const char* value);

 protected:
  // Marks all service connections down, without telling the router or the listeners, and closes the router's.
  ~ServiceRouter_Proxy() override;

  void RequestLogDump(const char* reason, bool trace, const char* trace_filename, const char* history_dir,
                      uint64_t history_buf_size) override;
  void LocationEvent(const char* hostname, uint32_t port) override;
  void PluginId(uint32_t plugin_id) override;
  void ConnectionRequestedEvent(uint32_t requesting_plugin_id, uint32_t requesting_plugin_pid, uint32_t serviceRN,
                                uint32_t remoteRN, ServiceRouterStringList name_value_pairs, bool direct_connect,
                                uint32_t direct_connect_port, const char* direct_connect_addr) override;
  void ConnectionDroppedEvent(uint32_t serviceRN, uint32_t remoteRN) override;
  void ConnectionReplyEvent(const char* serviceName, uint32_t localRN, bool wasFound, bool is_shared_object,
                            bool wasAccepted, uint32_t serviceRN, uint32_t plugin_id, uint32_t plugin_pid,
                            const char* shared_object_name, uint32_t client_cookie, const char* error_msg) override;
  void PluginIdForServiceReplyEvent(uint32_t cookie, const char* service_name, uint32_t plugin_id, bool found) override;
  void RNBlockReservedEvent(ServiceRouterUIntList rn_list) override;
  void PluginConnectedEvent(uint32_t cookie, uint32_t pluginID, const char* errors) override;
  void ForwardedRequestValueOfNameOnPlugin(uint32_t requesting_plugin_id, uint32_t my_plugin_id,
                                           const char* name) override;
  void ValueOfNameOnPluginEvent(uint32_t plugin_id, const char* name, const char* value) override;
  void StartPlugin(ServiceRouterStringList args, uint32_t cookie, const char* working_dir,
                   ServiceRouterStringList envs) override;
  void StartLogging(bool log_full_message) override;
  void ShutdownNowEvent(const char* shutdown_message) override;

 private:
  friend class Negotiator;

  using Connections = std::list<std::unique_ptr<ServiceConnectionRecord>>;
  struct ServiceRequest;

  void logText(const char* line);
  void openClientLog(const char* target);
  void closeLogFile();
  void endConnections(bool (*which)(const ServiceConnectionRecord&));
  void waitForLaunchedProcesses();

  bool connectThroughZoneFile(RetryHandler* rh);
  bool replaceZoneRouter(RetryHandler* rh);
  bool initializeOrWarn(bool isPersistent, RetryHandler* rh);
  void useRouterTransport(STPTransport* toRouter, int marker);
  void closeRouterTransport();
  bool announceProcess(RetryHandler* rh, STPStatus& status);
  bool announceServices(RetryHandler* rh, STPStatus& status);
  void announceDebugRequest();

  bool requestService(const ServiceRequest& wanted, STPSpecClass* service, bool* wasFound, bool* wasAccepted,
                      RetryHandler* rh, char** errorText);
  DirectConnection listenForProvider(int* port);
  bool connectToLibrary(const ConnectionReplyRecord& reply, STPSpecClass* service);
  bool connectToProvider(const ConnectionReplyRecord& reply, STPSpecClass* service, DirectConnection direct,
                         RetryHandler* rh);

  DirectConnection dialRequester(const char* address, int port);
  void establishOwnConnection(STPSpecClass* service, ServiceFactory* factory);
  void cacheValues(int32_t plugin, ServiceRouterStringList pairs);

  template <typename Predicate>
  ServiceConnectionRecord* findConnection(Predicate matches) const;
  void finishDroppedConnection(std::unique_ptr<ServiceConnectionRecord> record, bool fromOutgoing, bool requestedHere);

  static inline constinit uint32_t globalRequestCounter = 0;  // The cookie of the last request about a plugin.
  static inline constinit bool reportAbnormalProxyShutdown = false;

  RouterOptions options;
  bool persistent = false;
  bool mayLaunch = true;
  bool connectRequested = false;
  bool waitForChildren = false;

  bool setupStarted = false;
  bool setupDone = false;
  bool connecting = false;
  bool connected = false;
  bool shutdownNotified = false;
  int32_t pluginId = kNoPlugin;

  std::unique_ptr<STPSocketListener> routerListener;
  std::map<std::string, GenString> queuedEnvVars;

  Ref<STPLog> log;
  Stream logFile;
  Ref<STPFileLog> fileLog;  // Writes to logFile, and may outlive it in the hands of a service.

  // A factory is pending until it is announced, and then waits for its route number.
  std::vector<ServiceFactory*> pendingFactories;
  std::list<ServiceFactory*> factoriesAwaitingRN;
  std::map<uint32_t, ServiceFactory*> rnFactories;
  std::set<uint32_t> rnInUse;
  std::vector<uint32_t> freeRNs;

  Connections outgoingConnections;
  Connections incomingConnections;
  std::unique_ptr<Negotiator> negotiator;
  bool localServiceConnected = false;
  int32_t localServiceCount = 0;

  std::vector<ConnectionDiedListener*> connectionDiedListeners;
  std::vector<SRProxyShutdownListener*> shutdownListeners;

  // Answers stay here until their waiter takes them; one that comes too late, until the proxy ends.
  int32_t nextCookie = 0;
  std::list<ConnectionReplyRecord> connectionReplies;
  std::map<uint32_t, std::unique_ptr<PluginIdForServiceReply>> pluginIdReplies;
  std::map<uint32_t, PluginConnectedReply> pluginConnectedReplies;
  ValueReplyMap valueReplies;

  std::list<std::unique_ptr<NameValueResolver>> nameValueResolvers;  // Newest first.
  NameValueCacheMap nameValueCache;

  std::unique_ptr<UTCommand> routerProcess;  // Only a successful launchRouter would set it.
  std::vector<std::unique_ptr<UTCommand>> launchedPlugins;
  std::map<int32_t, std::string> launchedPluginNames;  // By process handle.
};

inline constexpr const char* kRouterProgram = "svc_router";

// Runs before a router that is late in ending is terminated: says on standard error which plugins still hold on to it.
// Does nothing without a global proxy, or unless `name` contains kRouterProgram.
void routerShutdownTimeoutCallback(int32_t handle, const char* name);
