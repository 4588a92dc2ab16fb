/*
 * Calls the library directly and lets both sides share buffers through pointers exchanged on
 * opening. Outgoing bytes are appended to a connection's Port, and wake() makes the library read
 * them. In return the library calls onWake() with the port's key; receive() then empties the
 * library's buffer, runs the receiver and sends its answer with another, nested wake. The list of
 * links and the last key are static and unlocked, so all links belong to one thread.
 */
#include "sim/host/in_process_link.h"

#include <utility>
#include <vector>

namespace sim {

struct InProcessLink::Port {
  // Every append moves to a block of the exact size and a start other than 0, as the contract allows. A library that
  // keeps an old pointer, ignores the start or reads too far is caught at once.
  void append(std::string_view bytes) {
    // With 4 unread bytes and 2 new ones, the block gets 3 + 4 + 2 = 9 bytes, start 3 and length
    // 6.
    constexpr int kStart = 3;
    std::vector<char> moved;
    moved.reserve(kStart + length + bytes.size());
    moved.resize(kStart, '?');
    moved.insert(moved.end(), block + start, block + start + length);
    moved.insert(moved.end(), bytes.begin(), bytes.end());
    storage = std::move(moved);
    block = storage.data();
    capacity = static_cast<int>(storage.size());
    start = kStart;
    length = capacity - kStart;
  }

  // Copies the bytes before it resets the library's counters. The buffer is thus empty when the
  // receiver runs, and output from nested calls is not mixed with bytes already taken.
  std::string takeOutput() const {
    std::string bytes(*library_block + *library_start, *library_length);
    *library_length = 0;
    *library_start = 0;
    return bytes;
  }

  int key = 0;
  Receiver receiver;

  std::vector<char> storage;
  int start = 0;
  int length = 0;
  int capacity = 0;
  char* block = nullptr;

  int* library_start = nullptr;
  int* library_length = nullptr;
  int* library_capacity = nullptr;
  char** library_block = nullptr;
  void (*library_wake)(int) = nullptr;
  int library_wake_argument = 0;
};

InProcessLink::InProcessLink(const EntryPoints& library, std::string library_path)
    : older_(std::exchange(newest_, this)), library_(library), library_path_(std::move(library_path)) {}

InProcessLink::~InProcessLink() {
  while (!ports_.empty()) close(ports_.begin()->first);
  // Walks over the pointers, not the links, so the newest link is taken out in the same way as one
  // further down.
  InProcessLink** place = &newest_;
  while (*place != this) place = &(*place)->older_;
  *place = older_;
}

int InProcessLink::open(const std::string& service, Receiver receiver) {
  // Made before the call, since the library is given the addresses of its fields; being shared, it
  // never moves. It joins the map only once the id is known.
  const auto port = std::make_shared<Port>();
  port->key = ++last_key_;
  port->receiver = std::move(receiver);
  const int id = library_.initializeService(service.c_str(), &port->start, &port->length, &port->capacity, &port->block,
                                            onWake, port->key, &port->library_start, &port->library_length,
                                            &port->library_capacity, &port->library_block, &port->library_wake,
                                            &port->library_wake_argument, onWake, port->key, library_path_.c_str());
  if (id != -1 && !ports_.emplace(id, port).second) fail("the library gave out the id of an open connection");
  return id;
}

bool InProcessLink::negotiate(int id) { return library_.negotiate(id) == 1; }

void InProcessLink::driveIdle(int id) { library_.driveIdle(id); }

void InProcessLink::shutdown(int id) { close(id); }

void InProcessLink::write(int id, std::string_view bytes) {
  if (const auto port = find(id)) port->append(bytes);
}

void InProcessLink::wake(int id) {
  const auto found = ports_.find(id);
  if (found != ports_.end()) found->second->library_wake(found->second->library_wake_argument);
}

void InProcessLink::onWake(int key) {
  for (InProcessLink* link = newest_; link; link = link->older_) {
    for (const auto& [id, port] : link->ports_) {
      // Returns at once, because the receiver may open or close connections and so invalidate the
      // iterators of this loop.
      if (port->key == key) return link->receive(id);
    }
  }
  if (newest_) newest_->fail("the library called the host on a closed connection");
}

std::shared_ptr<InProcessLink::Port> InProcessLink::find(int id) const {
  const auto found = ports_.find(id);
  return found == ports_.end() ? nullptr : found->second;
}

void InProcessLink::receive(int id) {
  const auto port = find(id);
  const std::string answer = port->receiver(port->takeOutput());
  // The receiver may have closed this connection, and even opened another under its id.
  if (answer.empty() || find(id) != port) return;
  port->append(answer);
  wake(id);
}

void InProcessLink::close(int id) {
  // Out of the map first, so that a wake during the shutdown finds no connection, yet alive until
  // the library has let go of its buffer.
  const auto kept_until_closed = ports_.extract(id);
  library_.shutdownService(id);
}

}  // namespace sim
