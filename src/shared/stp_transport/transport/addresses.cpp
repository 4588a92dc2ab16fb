// The addresses of a TCP connection as dotted texts.
#include <array>
#include <string>

#include "shared/format/format.h"
#include "shared/indgensys/host.h"
#include "shared/stp_transport/stp_transport.h"
#include "shared/stp_transport/transport/sockets.h"

namespace {

// The first part of the address is in the top byte: 0x7F000001 gives 127.0.0.1. The buffer fits
// the longest such text and its terminator.
std::string dotted(uint32_t address) {
  std::array<char, sizeof "255.255.255.255"> text{};
  gen_snprintf(text.data(), text.size(), "%u.%u.%u.%u", address >> 24, address >> 16 & 0xFF, address >> 8 & 0xFF,
               address & 0xFF);
  return text.data();
}

bool is_dotted(std::string_view text) {
  int dots = 0;
  int number = 0;
  for (const char character : text) {
    if (character == '.') {
      ++dots;
      number = 0;
      continue;
    }
    if (character < '0' || character > '9') return false;
    number = number * 10 + (character - '0');
    // Tested after each digit, so the number cannot overflow: it is at most 255 * 10 + 9 = 2559
    // here.
    if (number > 255) return false;
  }
  // An empty text has no dots, so back() is not reached for it.
  return dots == 3 && text.back() != '.';
}

// A successful query overwrites the cache even without `use_cache`, since the result points into
// that string.
const char* address_text(decltype(stp_socket::peer_endpoint)* query, int socket, bool use_cache, std::string& cache) {
  if (use_cache && !cache.empty()) return cache.c_str();
  const std::optional<stp_socket::Endpoint> endpoint = query(socket);
  if (!endpoint) return nullptr;
  cache = dotted(endpoint->address);
  return cache.c_str();
}

}  // namespace

const char* STPTransport::getPeerAddress(bool useCache) {
  return _connected ? address_text(stp_socket::peer_endpoint, _socket, useCache, _peer_address) : nullptr;
}

const char* STPTransport::getLocalAddress(bool useCache) {
  return _connected ? address_text(stp_socket::local_endpoint, _socket, useCache, _local_address) : nullptr;
}

const char* STPTransport::getPeerHostAddress(bool useCache) {
  // Success also leaves _peer_address filled, which the code below reads.
  if (!getPeerAddress(useCache)) return nullptr;
  if (useCache && !_peer_host_address.empty()) return _peer_host_address.c_str();

  _peer_host_address = _peer_address;
  if (_peer_address != dotted(stp_socket::kLoopbackAddress)) return _peer_host_address.c_str();

  const char* name = gen_getfqdn(useCache);
  // A name that is already dotted skips the lookup and is returned as it stands, through
  // gen_getfqdn's own pointer.
  const std::optional<uint32_t> address = is_dotted(name) ? std::nullopt : stp_socket::resolve(name);
  if (!address) return name;
  _peer_host_address = dotted(*address);
  return _peer_host_address.c_str();
}
