#include "sim/host/connection.h"

#include <algorithm>
#include <utility>

namespace sim {
namespace {

constexpr uint32_t kHostRoute = 1;
constexpr uint32_t kServiceRoute = 2;
constexpr int32_t kNegotiateId = 1;

// The top bit is set to catch a library that treats conversations as signed.
constexpr uint32_t kNode = 0x8001;

// The host's ids lie outside the library's own row numbers and run the other way.
int32_t id_of_row(size_t row) { return static_cast<int32_t>(0x300 - 3 * row); }

}  // namespace

Connection::Connection(Link& link, const std::string& service, std::vector<std::string> offered, Server server,
                       std::vector<std::string>& problems)
    : link_(link), offered_(std::move(offered)), server_(std::move(server)), problems_(problems) {
  id_ = link_.open(service, [this](std::string_view bytes) { return receive(bytes); });
  if (id_ != -1) negotiate();
}

std::optional<std::string> Connection::call(const std::string& name, const std::string& fields) {
  if (!usable()) return std::nullopt;

  Exchange exchange = open_exchanges_.empty() ? Exchange{kNode << 16 | ++sequence_, 0} : open_exchanges_.back();
  ++exchange.depth;
  const auto known = library_ids_.find(name);
  link_.write(id_, stamp({.type = Packet::kText,
                          .id = known == library_ids_.end() ? -1 : known->second,
                          .flags = Packet::kReplyWanted,
                          .conversation = exchange.conversation,
                          .depth = exchange.depth,
                          .body = name + " " + fields}));

  const auto awaited = replies_.emplace(serial_, std::nullopt).first;
  open_exchanges_.push_back(exchange);
  link_.wake(id_);
  open_exchanges_.pop_back();

  std::optional<std::string> reply = std::move(replies_.extract(awaited).mapped());
  if (!reply && usable()) problems_.push_back("no reply to " + name);
  return reply;
}

void Connection::close() {
  if (id_ != -1) link_.shutdown(std::exchange(id_, -1));
}

void Connection::negotiate() {
  TextWriter rows;
  for (size_t row = 0; row < offered_.size(); ++row) {
    rows.record(
        "",
        TextWriter().number("id", id_of_row(row)).word("name", offered_[row]).number("flags", Packet::kReplyWanted));
  }
  TextWriter body;
  body.word("name", "client").text("vstamp", "1").number("flags", 0);
  body.list("tags", 0, {}).list("msgs", offered_.size(), rows);
  link_.write(id_, stamp({.type = Packet::kControl,
                          .id = kNegotiateId,
                          .flags = Packet::kOneWay,
                          .conversation = kNode << 16 | ++sequence_,
                          .depth = 1,
                          .body = body.str()}));
  if (link_.negotiate(id_) && !library_ids_.empty()) return;
  problems_.emplace_back("the negotiation failed");
  close();
}

std::string Connection::stamp(Packet packet) {
  packet.source = kHostRoute;
  packet.destination = kServiceRoute;
  packet.serial = ++serial_;
  return encode(packet);
}

std::string Connection::receive(std::string_view bytes) {
  if (!usable()) return {};

  std::string answers;
  reader_.feed(bytes);
  while (const std::optional<Packet> packet = reader_.next()) {
    expect(packet->source == kServiceRoute && packet->destination == kHostRoute, "wrong route", *packet);
    expect(packet->serial == ++library_serial_, "serial out of sequence", *packet);
    if (packet->type == Packet::kText) {
      answers += serve(*packet);
    } else if (packet->type == Packet::kReply) {
      takeReply(*packet);
    } else if (expect(packet->type == Packet::kControl && packet->id == kNegotiateId, "unexpected type", *packet)) {
      takeAnnouncement(*packet);
    }
  }
  if (reader_.malformed()) {
    problems_.emplace_back("a malformed packet");
    close();
  }

  constexpr size_t kGarbageBytes = 8;
  return garbled_ ? std::string(kGarbageBytes, '\xFF') : answers;
}

void Connection::takeAnnouncement(const Packet& packet) {
  announcement_ = packet.body;
  const Value fields = parse_fields(packet.body).value_or(Value());
  expect(fields.names() == "name vstamp flags tags msgs", "malformed negotiation", packet);
  for (const Value& row : fields["msgs"].members) library_ids_[row["name"].text.value_or("")] = row["id"].integer();
}

void Connection::takeReply(const Packet& packet) {
  const auto awaited = replies_.find(packet.reply_to);
  if (!expect(awaited != replies_.end() && !awaited->second, "a reply to nothing", packet)) return;
  const Exchange& exchange = open_exchanges_.back();
  expect(packet.id == -1 && packet.conversation == exchange.conversation && packet.depth == exchange.depth,
         "a reply that does not match its request", packet);
  awaited->second = packet.body;
}

std::string Connection::serve(const Packet& packet) {
  const size_t blank = std::min(packet.body.find(' '), packet.body.size());
  const std::string name = packet.body.substr(0, blank);
  const auto row = std::ranges::find(offered_, name);
  const bool offered = row != offered_.end() && packet.id == id_of_row(row - offered_.begin());
  expect(offered, "a request that was not offered under this id", packet);
  expect(packet.flags == (Packet::kReplyWanted | Packet::kStrictWait), "wrong flags", packet);
  expect(open_exchanges_.empty() || (packet.conversation == open_exchanges_.back().conversation &&
                                     packet.depth == open_exchanges_.back().depth + 1),
         "a request outside the open conversation", packet);

  open_exchanges_.push_back({packet.conversation, packet.depth});
  std::string reply = offered ? server_(name, packet.body.substr(std::min(blank + 1, packet.body.size()))) : "";
  open_exchanges_.pop_back();
  return stamp({.reply_to = packet.serial,
                .type = Packet::kReply,
                .id = -1,
                .conversation = packet.conversation,
                .depth = packet.depth,
                .body = std::move(reply)});
}

bool Connection::expect(bool condition, std::string_view problem, const Packet& packet) {
  constexpr size_t kExcerpt = 80;
  if (!condition) problems_.push_back(std::string(problem) + ": " + packet.body.substr(0, kExcerpt));
  return condition;
}

}  // namespace sim
