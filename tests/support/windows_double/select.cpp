#include "shared/fdset/select.h"

#include <poll.h>

#include <array>
#include <vector>

// Sockets are descriptors here.
int select_sockets(int /*nfds*/, SocketArray* read, SocketArray* write, SocketArray* exception,
                   const SelectTimeout* timeout) {
  struct Kind {
    SocketArray* array;
    int16_t asked;
    int reported;
  };
  const std::array<Kind, 3> kinds{
      {{read, POLLIN, POLLIN | POLLHUP | POLLERR}, {write, POLLOUT, POLLOUT | POLLERR}, {exception, POLLPRI, POLLPRI}}};

  std::vector<pollfd> polled;
  for (const Kind& kind : kinds) {
    if (!kind.array) continue;
    for (const uintptr_t socket : kind.array->sockets()) polled.push_back({static_cast<int>(socket), kind.asked, 0});
  }
  if (polled.empty()) return -1;
  if (poll(polled.data(), polled.size(), timeout ? timeout->seconds * 1000 + timeout->microseconds / 1000 : -1) < 0)
    return -1;

  int ready = 0;
  auto result = polled.begin();
  for (const Kind& kind : kinds) {
    if (!kind.array) continue;
    const std::span<uintptr_t> sockets = kind.array->sockets();
    kind.array->count = 0;
    for (const uintptr_t socket : sockets) {
      const int found = (result++)->revents;
      if ((found & POLLNVAL) != 0) return -1;
      if ((found & kind.reported) != 0) sockets[kind.array->count++] = socket;
    }
    ready += static_cast<int>(kind.array->count);
  }
  return ready;
}
