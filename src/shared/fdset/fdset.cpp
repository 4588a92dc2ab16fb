#include "shared/fdset/fdset.h"

#include <algorithm>

#include "shared/fdset/allocate.h"
#include "shared/fdset/select.h"
#include "shared/indgen/memory.h"
#include "shared/indgensys/scheduling.h"

namespace {

constexpr uint32_t kFirstCapacity = 64;

// In the order of gen_fdset::watched.
constexpr std::array<uint32_t, 3> kEvents{kFdRead, kFdWrite, kFdException};

uint32_t socket_count(const gen_fdset::Watched& watched) { return watched.sockets ? watched.sockets->count : 0; }

bool grow(gen_fdset::Watched& watched) {
  const uint32_t count = socket_count(watched);
  const uint32_t capacity = std::max(2 * watched.capacity, kFirstCapacity);
  const size_t size = sizeof(SocketArray) + capacity * sizeof(uintptr_t);
  auto* sockets = require_memory<SocketArray>(gen_reallocarray(watched.sockets, 1, size));
  if (!sockets) return false;
  sockets->count = count;
  watched = {capacity, sockets};
  return true;
}

void append(gen_fdset::Watched& watched, uintptr_t socket) {
  if (socket_count(watched) == watched.capacity && !grow(watched)) return;
  ++watched.sockets->count;
  watched.sockets->sockets().back() = socket;
}

SocketArray* unless_empty(const gen_fdset::Watched& watched) {
  return socket_count(watched) == 0 ? nullptr : watched.sockets;
}

void record_readiness(gen_fdset* set) {
  for (size_t kind = 0; kind < kEvents.size(); ++kind) {
    SocketArray* ready = unless_empty(set->watched[kind]);
    if (!ready) continue;
    for (const uintptr_t socket : ready->sockets())
      gen_intset_add(set->ready, static_cast<int32_t>(socket), kEvents[kind]);
  }
}

uint32_t milliseconds_of(const SelectTimeout* timeout) {
  if (!timeout) return kSleepForever;
  return static_cast<uint32_t>(int64_t{timeout->seconds} * 1000 + timeout->microseconds / 1000);
}

}  // namespace

void gen_fdset_clear(gen_fdset* set) {
  set->nfds = 0;
  for (gen_fdset::Watched& watched : set->watched)
    if (watched.sockets || grow(watched)) watched.sockets->count = 0;
  gen_intset_reset(set->ready);
}

void gen_fdset_add(uintptr_t socket, gen_fdset* set, uint32_t events) {
  set->nfds = std::max(set->nfds, static_cast<int32_t>(socket + 1));
  for (size_t kind = 0; kind < kEvents.size(); ++kind)
    if ((events & kEvents[kind]) != 0) append(set->watched[kind], socket);
}

int gen_fdset_select(gen_fdset* set, const SelectTimeout* timeout) {
  // Windows refuses a select without sockets.
  if (set->nfds <= 0) return gen_msleep(milliseconds_of(timeout));

  // Beforehand, so that nothing comes between a failure and the caller's look at the socket error.
  gen_intset_reset(set->ready);
  const auto& [read, write, exception] = set->watched;
  const int result =
      select_sockets(set->nfds, unless_empty(read), unless_empty(write), unless_empty(exception), timeout);
  if (result > 0 && set->ready) record_readiness(set);
  return result;
}

uint32_t gen_fdset_isready(uintptr_t socket, const gen_fdset* set, uint32_t events) {
  return set->ready ? gen_intset_get(set->ready, static_cast<int32_t>(socket), events) : 0;
}
