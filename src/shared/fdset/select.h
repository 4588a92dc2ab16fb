// The platform's select, for sets of any size.
#pragma once

#include <cstdint>
#include <span>

#include "shared/fdset/fdset.h"

// The start of a block in the layout of the platform's socket set, whose own type stops at 64 sockets. They follow it.
struct alignas(uintptr_t) SocketArray {
  std::span<uintptr_t> sockets() { return {reinterpret_cast<uintptr_t*>(this + 1), count}; }

  uint32_t count = 0;
};

// Leaves only the ready sockets in the arrays and returns their number, or a negative value. Any pointer may be null.
int select_sockets(int nfds, SocketArray* read, SocketArray* write, SocketArray* exception,
                   const SelectTimeout* timeout);
