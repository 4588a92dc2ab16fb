#include <winsock2.h>

#include <cstddef>

#include "shared/fdset/select.h"

static_assert(offsetof(fd_set, fd_array) == sizeof(SocketArray) && sizeof(SOCKET) == sizeof(uintptr_t));

int select_sockets(int nfds, SocketArray* read, SocketArray* write, SocketArray* exception,
                   const SelectTimeout* timeout) {
  timeval limit = timeout ? timeval{timeout->seconds, timeout->microseconds} : timeval{};
  return select(nfds, reinterpret_cast<fd_set*>(read), reinterpret_cast<fd_set*>(write),
                reinterpret_cast<fd_set*>(exception), timeout ? &limit : nullptr);
}
