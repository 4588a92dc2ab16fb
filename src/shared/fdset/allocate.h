#pragma once

#include "shared/genout/genout.h"

// Passes a new block through. The default hooks never give null, but an embedding program's may, and that is fatal.
template <typename T>
T* require_memory(void* block) {
  if (!block) gen_fatal(1, "could not allocate memory!");
  return static_cast<T*>(block);
}
