// A transport's life: the process-wide registry, its state, and the end of its connection.
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "shared/genout/genout.h"
#include "shared/stp_transport/stp_transport.h"
#include "shared/stp_transport/transport/sockets.h"

namespace {

using TransportRegistryMap = std::map<int, STPTransport*>;

// The two containers exist only while they have entries, so nothing is left to destroy at unload.
constinit TransportRegistryMap* _transport_registry = nullptr;
constinit std::vector<STPTransport*>* _live_transports = nullptr;
constinit int _last_transport_id = 0;

// A peer's wake-up call looks its transport up for every packet.
constinit int _cached_transport_id = -1;
constinit STPTransport* _cached_transport = nullptr;

}  // namespace

STPTransport::STPTransport(int bufferSize)
    : _socket_library_started(stp_socket::start_library()), _output(bufferSize), _input(bufferSize) {
  enterRegistry();
  registerLive(this);
}

STPTransport::~STPTransport() {
  close(nullptr);
  if (_listening && _owns_listen_socket) closeSocket(_listen_socket, true);
  ASSERT(_forwarding_blocking_set.empty(), "_forwarding_blocking_set->empty()");
  ASSERT(_forwarding_blocked_by_set.empty(), "_forwarding_blocked_by_set->empty()");
  leaveRegistry();
  // The library's start-up count is shared with the host, so only our own start may be undone.
  if (_socket_library_started) stp_socket::stop_library();
  unregisterLive(this);
}

void STPTransport::enterRegistry() {
  if (!_transport_registry) _transport_registry = new TransportRegistryMap;
  _id = ++_last_transport_id;
  _transport_registry->emplace(_id, this);
}

void STPTransport::leaveRegistry() {
  if (_cached_transport == this) {
    _cached_transport_id = -1;
    _cached_transport = nullptr;
  }
  _transport_registry->erase(_id);
  if (!_transport_registry->empty()) return;
  delete std::exchange(_transport_registry, nullptr);
  freeConversations();
}

STPTransport* STPTransport::findById(int id) {
  if (id == _cached_transport_id && _cached_transport) return _cached_transport;
  if (!_transport_registry) return nullptr;
  const auto entry = _transport_registry->find(id);
  if (entry == _transport_registry->end()) return nullptr;
  _cached_transport_id = id;
  _cached_transport = entry->second;
  return _cached_transport;
}

void STPTransport::registerLive(STPTransport* transport) {
  if (!_live_transports) _live_transports = new std::vector<STPTransport*>;
  _live_transports->push_back(transport);
}

void STPTransport::unregisterLive(STPTransport* transport) {
  if (!_live_transports) return;
  std::erase(*_live_transports, transport);
  if (_live_transports->empty()) delete std::exchange(_live_transports, nullptr);
}

bool STPTransport::anyLive() { return _live_transports != nullptr; }

bool STPTransport::wantsRead() const {
  // After a close the peer's buffer may be gone.
  if (_in_process) return _connected && *_peer_out_len != 0;
  return _forwarding_blocked_by_set.empty() && !isDead();
}

void STPTransport::close(STPStatus* status) {
  _status = {};
  _status.copyTo(status);
  if (!_connected) return;

  if (!_in_process) {
    if (_close_without_shutdown) {
      stp_socket::close(_socket);
    } else {
      closeSocket(_socket, false);
    }
  }
  resetConnection();
  _peer_address.clear();
  _peer_host_address.clear();
  _local_address.clear();
  unblockSources();
  unblockFromTargets();
}

void STPTransport::resetConnection() {
  if (!_connected) return;
  discardReplies();
  _serial = 1;
  _socket = -1;
  _connected = false;
  _output.reset();
  _input.reset();
}

void STPTransport::failConnection(const STPStatus& failure) {
  close(nullptr);
  _status = failure;
}
