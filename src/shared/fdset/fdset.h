// select for any number of sockets, in cycles of clear, add, select and query.
//
// A set starts empty and needs no set-up. It never releases its storage, so keep one for the life of the process.
#pragma once

#include <array>
#include <cstdint>

#include "shared/fdset/intset.h"

// Events, to be combined with |.
inline constexpr uint32_t kFdRead = 1;
inline constexpr uint32_t kFdWrite = 2;
inline constexpr uint32_t kFdException = 4;

struct SelectTimeout {
  int32_t seconds = 0;
  int32_t microseconds = 0;

  static constexpr SelectTimeout fromMilliseconds(int32_t milliseconds) {
    return {milliseconds / 1000, milliseconds % 1000 * 1000};
  }
};

struct SocketArray;

struct gen_fdset {
  struct Watched {
    uint32_t capacity = 0;
    SocketArray* sockets = nullptr;
  };

  int32_t nfds = 0;                  // The highest socket added, plus 1.
  std::array<Watched, 3> watched{};  // For reading, writing and exceptions.
  gen_intset* ready = nullptr;
};

// Forgets all sockets and all readiness.
void gen_fdset_clear(gen_fdset* set);

// Watches a socket for `events`, which must name at least one: select fails on a set that has only such sockets.
void gen_fdset_add(uintptr_t socket, gen_fdset* set, uint32_t events);

// Waits, for ever when `timeout` is null, and returns select's result: 0 on time-out, negative on error. An empty set
// sleeps for the time and gives 0. The set must be cleared and filled again before the next wait.
int gen_fdset_select(gen_fdset* set, const SelectTimeout* timeout);

// Those of `events` that the last wait found for the socket.
uint32_t gen_fdset_isready(uintptr_t socket, const gen_fdset* set, uint32_t events);
