// The host's end of one connection: negotiation, and requests and replies in both directions. It checks the header of
// every packet that the library sends.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/host/link.h"
#include "sim/host/packet.h"
#include "sim/host/text.h"

namespace sim {

class Connection {
 public:
  // Returns the text of the reply to a request of the library. It may call and close the connection.
  using Server = std::function<std::string(const std::string& name, const std::string& fields)>;

  // Opens the service and negotiates. `offered` are the names that `server` takes, in byte order. Whatever the library
  // does wrong is added to `problems`.
  Connection(Link& link, const std::string& service, std::vector<std::string> offered, Server server,
             std::vector<std::string>& problems);
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { close(); }

  // The library's id of the connection; -1 when it was refused or is closed.
  int id() const { return id_; }
  bool usable() const { return id_ != -1 && !garbled_ && link_.failure().empty(); }

  // The text of the library's negotiation packet.
  const std::string& announcement() const { return announcement_; }

  // Sends a request and returns the text of its reply; nothing when none came. From inside the server, the request is
  // nested in the one being served.
  std::optional<std::string> call(const std::string& name, const std::string& fields);

  // Calls shutdownService.
  void close();

  // From inside the server: sends an invalid packet in place of the reply, which makes the library close its end.
  void garble() { garbled_ = true; }

 private:
  // A request that has not been answered yet.
  struct Exchange {
    uint32_t conversation = 0;
    uint32_t depth = 0;
  };

  void negotiate();
  std::string stamp(Packet packet);
  std::string receive(std::string_view bytes);
  void takeAnnouncement(const Packet& packet);
  void takeReply(const Packet& packet);
  std::string serve(const Packet& packet);
  bool expect(bool condition, std::string_view problem, const Packet& packet);

  Link& link_;
  std::vector<std::string> offered_;
  Server server_;
  std::vector<std::string>& problems_;

  int id_ = -1;
  bool garbled_ = false;
  PacketReader reader_;
  std::string announcement_;
  std::map<std::string, int32_t> library_ids_;

  uint32_t serial_ = 0;
  uint32_t library_serial_ = 1;
  uint16_t sequence_ = 0;
  std::vector<Exchange> open_exchanges_;                    // Innermost last.
  std::map<uint32_t, std::optional<std::string>> replies_;  // By the serial of the request that awaits them.
};

}  // namespace sim
