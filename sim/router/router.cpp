#include "sim/router/router.h"

#include <algorithm>
#include <string_view>

#include "shared/genout/genout.h"

namespace sim {
namespace {

constexpr uint32_t kNobody = 0xFFFFFFFF;
constexpr uint32_t kPluginAtAnyPort = 77;
constexpr const char* kRaw = "raw ";  // The id of whatever a plugin asks the router to connect to.

Value this_machine() { return std::string("127.0.0.1"); }

// The router cannot know a plugin's process.
uint32_t pid_of(uint32_t plugin) { return 1000 + plugin; }

}  // namespace

Router::Router(RouterSettings settings) : settings_(std::move(settings)), door_(make_ref<STPTransport>()) {
  STPStatus status;
  listen_socket_ = STPTransport::getAnyPortListenSocket(&port_, &status, true);
  GEN_ASSERT(status.ok(), "%s", status.message);
  door_->startListenOnFD(listen_socket_, nullptr);
}

// ---- Plugins come and go

bool Router::serve(int ms) {
  UTSplaySet<STPTransport*> transports;
  transports.insert(door_.get());
  for (auto& [id, plugin] : plugins_) transports.insert(plugin.link->getTransport());
  STPTransport::serviceFirst(ms, transports, nullptr);

  if (door_->tryAccept(false, nullptr)) admit();
  for (auto& [id, plugin] : plugins_) {
    if (!plugin.greeted && plugin.link->isNegotiated()) greet(plugin);
    if (plugin.leaving || shut_down_ || plugin.link->getTransport()->isDead()) dismiss(plugin);
  }
  std::erase_if(plugins_, [](const auto& entry) { return !entry.second.link; });
  return !shut_down_;
}

void Router::admit() {
  const Ref<STPTransport> socket = std::exchange(door_, make_ref<STPTransport>());
  door_->startListenOnFD(listen_socket_, nullptr);
  if (settings_.close_on_accept) return;

  Plugin& plugin = plugins_[++last_plugin_];
  plugin.id = last_plugin_;
  socket->setForwardingResolver(this);
  plugin.link = make_ref<PluginLink>(router_side(settings_.left_out), socket.get(),
                                     [this, &plugin](const Message& message) { return receive(plugin, message); });
}

void Router::greet(Plugin& plugin) {
  plugin.greeted = true;
  plugin.link->tell("PluginId", {plugin.id});
  runScript(plugin, "greeting");
}

void Router::dismiss(Plugin& plugin) {
  for (const auto& [requester_rn, connection] : std::map(connections_)) {
    if (ownerOf(requester_rn) == plugin.id) dropConnection(requester_rn, connection.service_rn);
    if (ownerOf(connection.service_rn) == plugin.id) dropConnection(connection.service_rn, requester_rn);
  }
  std::erase_if(route_owners_, [&](const auto& route) { return route.second == plugin.id; });

  plugin.link->getTransport()->handleWrite(nullptr);
  plugin.link->getTransport()->close(nullptr);
  plugin.link.reset();
}

bool Router::runScript(Plugin& plugin, const std::string& occasion) const {
  const auto [first, last] = settings_.script.equal_range(occasion);
  for (auto rule = first; rule != last; ++rule) {
    const std::string& action = rule->second;
    if (action == "close") {
      plugin.leaving = true;
    } else if (action.starts_with(kRaw)) {
      plugin.link->tellRaw(action.substr(std::string_view(kRaw).size()));
    } else if (action != "ignore") {
      plugin.link->tellScripted(action);
    }
  }
  return first != last;
}

void Router::record(uint32_t plugin, std::string line) const {
  if (!settings_.transcript) return;
  std::erase(line, '\n');
  std::fprintf(settings_.transcript, "%u %s\n", plugin, line.c_str());
  std::fflush(settings_.transcript);
}

void Router::tell(uint32_t plugin, const char* event, const Values& values) {
  const auto found = plugins_.find(plugin);
  if (found != plugins_.end() && found->second.link) found->second.link->tell(event, values);
}

// ---- Routes

STPTransport* Router::findTransport(int dstRN) {
  const auto owner = plugins_.find(ownerOf(dstRN));
  if (owner == plugins_.end()) return nullptr;
  record(0, "relays to " + std::to_string(dstRN));
  return owner->second.link->getTransport();
}

uint32_t Router::allotRoute(uint32_t owner) {
  route_owners_[++last_route_] = owner;
  return last_route_;
}

uint32_t Router::ownerOf(uint32_t rn) const {
  const auto route = route_owners_.find(rn);
  return route == route_owners_.end() ? kNobody : route->second;
}

// The oldest route of that service, or 0.
uint32_t Router::findService(const Value& name, uint32_t provider) const {
  for (const auto& [rn, service] : services_) {
    const uint32_t owner = ownerOf(rn);
    if (service == name.text && owner != kNobody && (provider == kNobody || provider == owner)) return rn;
  }
  return 0;
}

void Router::dropConnection(uint32_t closing_rn, uint32_t other_rn) {
  if (connections_.erase(closing_rn) + connections_.erase(other_rn) == 0) return;
  tell(ownerOf(other_rn), "ConnectionDroppedEvent", {other_rn, closing_rn});
}

// ---- Messages

std::optional<Values> Router::receive(Plugin& from, const Message& message) {
  record(from.id, message.description);
  if (runScript(from, message.name)) return std::nullopt;
  serveEvent(from, message);
  return answerRequest(message);
}

Values Router::answerRequest(const Message& request) const {
  if (request.name == "GetEnvironmentVariable") {
    const auto variable = variables_.find(request["variable"].text.value_or(""));
    return {variable == variables_.end() ? Value() : variable->second};
  }

  Values rows;
  uint32_t persistent = 0;
  for (const auto& [id, plugin] : plugins_) {
    rows.emplace_back(Values{plugin.persistent, plugin.last_service, pid_of(id), id, true});
    persistent += plugin.persistent;
  }
  if (request.name == "NumPersistentServices") return {persistent, rows.size()};
  return Values(1, rows);
}

void Router::serveEvent(Plugin& from, const Message& event) {
  const std::string& name = event.name;
  if (name == "RegisterServiceList") return registerServices(from, event);
  if (name == "ReserveRNBlock") return reserveRoutes(from, event);
  if (name == "RequestServiceConnection") return requestConnection(from, event);
  if (name == "ConnectionAcceptedEvent") return finishConnection(from, event);
  if (name == "DropServiceConnection") return dropConnection(event["localRN"].u32(), event["serviceRN"].u32());
  if (name == "RequestPluginLaunch") return requestLaunch(from, event);
  if (name == "StartPluginEvent") return finishLaunch(from, event);

  if (name == "RequestPluginIdForService") {
    const uint32_t provider = ownerOf(findService(event["serviceName"], kNobody));
    tell(from.id, "PluginIdForServiceReplyEvent",
         {event["cookie"], event["serviceName"], provider, provider != kNobody});
  } else if (name == "RequestValueOfNameOnPlugin") {
    tell(event["plugin_id"].u32(), "ForwardedRequestValueOfNameOnPlugin", {from.id, event["plugin_id"], event["name"]});
  } else if (name == "ValueOfNameOnPluginResponseEvent") {
    tell(event["requesting_plugin_id"].u32(), "ValueOfNameOnPluginEvent",
         {event["plugin_id"], event["name"], event["value"]});
  } else if (name == "RequestPluginConnect") {
    tell(from.id, "PluginConnectedEvent", {event["cookie"], kPluginAtAnyPort, std::string("pretended")});
  } else if (name == "RequestLocation") {
    tell(from.id, "LocationEvent", {this_machine(), static_cast<uint32_t>(port_)});
  } else if (name == "DumpPluginLog") {
    tell(event["plugin_id"].u32(), "RequestLogDump",
         {event["reason"], event["trace"], event["trace_filename"], event["history_dir"], event["history_buf_size"]});
  } else if (name == "SetEnvironmentVariable") {
    variables_[event["variable"].text.value_or("")] = event["value"];
  } else if (name == "PersistentService") {
    from.persistent = event["persistent"].number != 0;
  } else if (name == "RequestServiceRouterDisconnect") {
    from.leaving = true;
  } else if (name == "ShutdownNow") {
    for (const auto& [id, plugin] : plugins_) tell(id, "ShutdownNowEvent", {event["shutdown_message"]});
    shut_down_ = true;
  }
}

void Router::registerServices(Plugin& from, const Message& event) {
  Values routes;
  for (const Value& name : event["name_list"].items) {
    routes.emplace_back(allotRoute(from.id));
    from.last_service = services_[last_route_] = name.text.value_or("");
  }
  tell(from.id, "RNBlockReservedEvent", Values(1, routes));
}

void Router::reserveRoutes(Plugin& from, const Message& event) {
  Values routes(event["count"].number);
  for (Value& route : routes) route = allotRoute(from.id);
  tell(from.id, "RNBlockReservedEvent", Values(1, routes));
}

void Router::requestConnection(Plugin& from, const Message& event) {
  const Value& name = event["serviceName"];
  const Value& cookie = event["client_cookie"];
  const Value none;

  const auto library = settings_.libraries.find(name.text.value_or(""));
  if (library != settings_.libraries.end()) {
    return tell(from.id, "ConnectionReplyEvent",
                {name, none, true, true, false, none, kNobody, none, library->second, cookie, none});
  }

  const uint32_t service_rn = findService(name, event["providingPluginID"].u32());
  if (service_rn == 0) {
    return tell(from.id, "ConnectionReplyEvent",
                {name, none, false, false, false, none, kNobody, none, none, cookie, std::string("No such service.")});
  }

  const uint32_t requester_rn = allotRoute(from.id);
  connections_[requester_rn] = {service_rn, name, cookie};
  const bool direct = event["direct_connect"].number != 0 && !settings_.refuse_direct;
  tell(ownerOf(service_rn), "ConnectionRequestedEvent",
       {from.id, pid_of(from.id), service_rn, requester_rn, event["name_value_pairs"], direct,
        event["direct_connect_port"], this_machine()});
}

void Router::finishConnection(Plugin& from, const Message& event) {
  const uint32_t requester_rn = event["remoteRN"].u32();
  const auto found = connections_.find(requester_rn);
  if (found == connections_.end()) return;

  const Connection connection = found->second;
  const bool accepted = event["accept"].number != 0;
  if (!accepted) connections_.erase(found);
  tell(ownerOf(requester_rn), "ConnectionReplyEvent",
       {connection.service_name, requester_rn, true, false, accepted, connection.service_rn, from.id, pid_of(from.id),
        Value(), connection.cookie, accepted ? Value() : std::string("The provider refused.")});
}

// The router starts nothing itself: it hands the job back to the plugin that asked.
void Router::requestLaunch(Plugin& from, const Message& event) {
  launches_[++last_launch_] = {from.id, event["cookie"]};

  Values arguments = event["argv"].items;
  const std::string options = "-sr_connect_servicerouter_host 127.0.0.1 -sr_connect_servicerouter_port " +
                              std::to_string(port_) + " -sr_client_start_cookie " + std::to_string(last_launch_);
  for (const std::string& word : split(options, ' ')) arguments.emplace_back(word);

  const Values variables{std::string("LAUNCHED_BY"), std::string("router")};
  tell(from.id, "StartPlugin", {arguments, last_launch_, event["working_dir"], variables});
}

void Router::finishLaunch(Plugin& from, const Message& event) {
  const auto launch = launches_.extract(event["cookie"].u32());
  if (!launch) return;
  const uint32_t launched = event["success"].number != 0 ? from.id : kNobody;
  tell(launch.mapped().requester, "PluginConnectedEvent", {launch.mapped().cookie, launched, event["error_message"]});
}

}  // namespace sim
