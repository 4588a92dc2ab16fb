#include <utility>

#include "services/flash/service_table.h"
#include "shared/genout/genout.h"
#include "shared/indgeninit/indgeninit.h"
#include "shared/indgeninit/load_order.h"
#include "stm32_flash_service.h"

// Included so that the compiler holds the public header to the declaration of the switch hand-over. The log's two
// exports are defined against the public header itself.
#include "shared/gen_switch/gen_switch.h"

constinit bool initCalled = false;
constinit SharedObjectServiceTable* sharedObjectServiceTable = nullptr;

namespace {

constexpr int kViewpathMode = 2;

[[gnu::constructor(kLoadOrderInitFlag)]] void setInitCalled() { initCalled = true; }

}  // namespace

int initializeService(const char* serviceName, int* hostOutStart, int* hostOutLength, int* hostOutCapacity,
                      char** hostOutBuffer, void (*hostWake)(int), int hostWakeArg, int** libOutStart,
                      int** libOutLength, int** libOutCapacity, char*** libOutBuffer, void (**libWake)(int),
                      int* libWakeArg, void (*hostRead)(int), int hostReadArg, const char* libraryPath) {
  if (!initCalled) {
    gen_error("_init not called in shared object.\n");
    return -1;
  }

  // Without these the library could neither reach the host's bytes nor hand over its own, and a host that is never
  // woken would wait for ever on the first request that the library sends.
  if (!hostOutStart || !hostOutLength || !hostOutBuffer || !hostWake || !libOutStart || !libOutLength ||
      !libOutCapacity || !libOutBuffer || !libWake || !libWakeArg) {
    gen_error("initializeService: a buffer field, hostWake or an out-pointer is null.\n");
    return -1;
  }

  // The thread's log buffer is the host's to set up.
  gen_init_done = true;
  gen_init_progpath(libraryPath, 0, kViewpathMode);

  if (!sharedObjectServiceTable) sharedObjectServiceTable = new SharedObjectServiceTable;
  const ConnectionEnd host{hostOutStart, hostOutLength, hostOutCapacity, hostOutBuffer, {hostWake, hostWakeArg}};
  ConnectionEnd library;
  const int id = sharedObjectServiceTable->addService(serviceName, host, {hostRead, hostReadArg}, library);
  if (id == -1) return id;

  *libOutStart = library.start;
  *libOutLength = library.length;
  *libOutCapacity = library.capacity;
  *libOutBuffer = library.buffer;
  *libWake = library.wake.function;
  *libWakeArg = library.wake.argument;
  return id;
}

int negotiate(int id) {
  const Ref<STPSpecClass> service =
      retain(sharedObjectServiceTable ? sharedObjectServiceTable->findService(id) : nullptr);
  if (!service) return 0;
  service->negotiate(nullptr, nullptr);
  return service->isNegotiated();
}

void driveIdle(int id) {
  if (sharedObjectServiceTable) sharedObjectServiceTable->driveIdle(id);
}

void shutdownService(int id) {
  if (!sharedObjectServiceTable) return;
  sharedObjectServiceTable->removeService(id);
  if (sharedObjectServiceTable->count() == 0) std::exchange(sharedObjectServiceTable, nullptr)->release();
}
