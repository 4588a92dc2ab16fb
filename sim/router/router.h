// The least of a service router that lets plugins in separate processes find and talk to each other.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/router/plugin_link.h"

namespace sim {

struct RouterSettings {
  // Receives a line for each message, behind the id of the plugin that sent it, and one behind 0 for each packet that
  // is relayed. May be null.
  std::FILE* transcript = nullptr;

  // Services that live in libraries, with their paths. These go before the services of plugins.
  std::map<std::string, std::string> libraries;

  // What to do in place of serving a message: "ignore", "close", send an event, or "raw " and a packet that the tables
  // need not describe (see PluginLink). The actions for "greeting" follow the plugin's id.
  std::multimap<std::string, std::string> script;

  bool close_on_accept = false;
  bool refuse_direct = false;  // Providers are not told that a requester wants a direct connection.
  std::string left_out;        // A message that the router does not know.
};

class Router final : STPForwardingResolver {
 public:
  // Listens on a free port of 127.0.0.1.
  explicit Router(RouterSettings settings);

  int port() const { return port_; }

  // Waits up to `ms` and serves what has come. False once a plugin has shut the router down.
  bool serve(int ms);

 private:
  struct Plugin {
    uint32_t id = 0;
    Ref<PluginLink> link;
    std::string last_service;
    bool greeted = false;
    bool persistent = true;
    bool leaving = false;
  };

  // A connection from the route number of its requester to that of a service.
  struct Connection {
    uint32_t service_rn = 0;
    Value service_name;
    Value cookie;
  };

  struct Launch {
    uint32_t requester = 0;
    Value cookie;
  };

  STPTransport* findTransport(int dstRN) override;

  void admit();
  void greet(Plugin& plugin);
  void dismiss(Plugin& plugin);
  bool runScript(Plugin& plugin, const std::string& occasion) const;
  void record(uint32_t plugin, std::string line) const;
  void tell(uint32_t plugin, const char* event, const Values& values);
  uint32_t allotRoute(uint32_t owner);
  uint32_t ownerOf(uint32_t rn) const;
  uint32_t findService(const Value& name, uint32_t provider) const;
  void dropConnection(uint32_t closing_rn, uint32_t other_rn);

  std::optional<Values> receive(Plugin& from, const Message& message);
  Values answerRequest(const Message& request) const;
  void serveEvent(Plugin& from, const Message& event);

  void registerServices(Plugin& from, const Message& event);
  void reserveRoutes(Plugin& from, const Message& event);
  void requestConnection(Plugin& from, const Message& event);
  void finishConnection(Plugin& from, const Message& event);
  void requestLaunch(Plugin& from, const Message& event);
  void finishLaunch(Plugin& from, const Message& event);

  RouterSettings settings_;
  Ref<STPTransport> door_;  // Listens, and becomes the next plugin's transport.
  int listen_socket_ = 0;
  int port_ = 0;
  bool shut_down_ = false;

  uint32_t last_plugin_ = 0;
  uint32_t last_route_ = PluginLink::kPluginRN;
  uint32_t last_launch_ = 0;
  std::map<uint32_t, Plugin> plugins_;
  std::map<uint32_t, uint32_t> route_owners_;
  std::map<uint32_t, std::string> services_;    // By route number.
  std::map<uint32_t, Connection> connections_;  // By the requester's route number.
  std::map<uint32_t, Launch> launches_;
  std::map<std::string, Value> variables_;
};

}  // namespace sim
