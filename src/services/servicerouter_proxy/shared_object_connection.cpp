#include "services/servicerouter_proxy/shared_object_connection.h"

#include <map>

#include "shared/genout/genout.h"
#include "shared/indgen/concat.h"
#include "shared/indgeninit/shared_library.h"

namespace {

using SharedObjectConnectionMap = std::map<int32_t, SharedObjectConnection*>;

constexpr int kClientRN = 1;
constexpr int kServiceRN = 2;
constexpr int32_t kRefused = -1;

constinit SharedObjectConnectionMap* sharedObjectConnections = nullptr;
constinit int32_t sharedObjectConnectionCounter = 0;

// The addresses of the fields of one side's output buffer, and how to wake that side.
struct Side {
  int* start = nullptr;
  int* length = nullptr;
  int* capacity = nullptr;
  char** block = nullptr;
  STPTransport::WakeFunction wake = nullptr;
  int wake_argument = 0;
};

template <typename Function>
bool resolve(void* library, const char* symbol, Function*& function, const char* name_in_error) {
  function = reinterpret_cast<Function*>(orx_get_shared_library_func_ptr(library, symbol));
  if (!function) gen_error("Failed to get pointer to %s function.\n", name_in_error);
  return function != nullptr;
}

}  // namespace

SharedObjectConnection::~SharedObjectConnection() {
  unregisterSharedObjectConnection(connectionId);

  // The endpoint may keep the transport alive, which must not go on pointing into the buffers that the library frees.
  if (transport) transport->close(nullptr);
  if (shutdownServiceFn) shutdownServiceFn(libraryServiceId);
}

bool SharedObjectConnection::connect(const char* libraryName, const char* serviceName, STPSpecClass* endpoint) {
  service = retain(endpoint);
  return load(libraryName) && resolveEntryPoints() && openService(serviceName) && negotiateService();
}

bool SharedObjectConnection::load(const char* libraryName) {
  if (!libraryName) return false;
  for (const char* extension : {"", ".dll", ".so"}) {
    libraryPath.reset(gen_strconcat2(libraryName, extension));
    library = orx_open_shared_library(libraryPath.get());
    if (library) return true;
  }
  return false;
}

bool SharedObjectConnection::resolveEntryPoints() {
  return resolve(library, "initializeService", initializeServiceFn, "initialize") &&
         resolve(library, "shutdownService", shutdownServiceFn, "shutdownService") &&
         resolve(library, "negotiate", negotiateFn, "negotiate") &&
         resolve(library, "driveIdle", driveIdleFn, "driveIdle");
}

bool SharedObjectConnection::openService(const char* serviceName) {
  transport = make_ref<STPTransport>(kSTPBufferSize);
  connectionId = ++sharedObjectConnectionCounter;

  Side ours;
  transport->getOutputBuffer(&ours.start, &ours.length, &ours.capacity, &ours.block);
  if (!transport->getWakeCallback(&ours.wake, &ours.wake_argument)) return false;

  Side theirs;
  libraryServiceId = initializeServiceFn(serviceName, ours.start, ours.length, ours.capacity, ours.block, ours.wake,
                                         ours.wake_argument, &theirs.start, &theirs.length, &theirs.capacity,
                                         &theirs.block, &theirs.wake, &theirs.wake_argument, sharedObjectDriveCallback,
                                         connectionId, libraryPath.get());
  registerSharedObjectConnection(connectionId, this);
  if (libraryServiceId == kRefused) {
    gen_error("Unable to get handle to shared object transport.\n");
    return false;
  }

  if (!transport->attachPeerBuffers(true, theirs.start, theirs.length, theirs.capacity, theirs.block, theirs.wake,
                                    theirs.wake_argument)) {
    gen_error("Unable to initialize loopback pair.\n");
    return false;
  }
  service->attach(transport.get(), kClientRN, kServiceRN, 0);
  return true;
}

bool SharedObjectConnection::negotiateService() {
  // The library waits for this side's tables on this very thread, so they must be there before it is called.
  STPStatus status;
  service->sendNegotiate(true, nullptr, &status);
  if (!status.ok()) {
    gen_warning("failed to negotiate - %s\n", status.message);
    return false;
  }

  if (!negotiateFn(libraryServiceId)) return false;
  service->awaitTags(nullptr, nullptr);
  return true;
}

void registerSharedObjectConnection(int32_t id, SharedObjectConnection* connection) {
  if (!sharedObjectConnections) sharedObjectConnections = new SharedObjectConnectionMap;
  (*sharedObjectConnections)[id] = connection;
}

void unregisterSharedObjectConnection(int32_t id) {
  if (sharedObjectConnections) sharedObjectConnections->erase(id);
}

SharedObjectConnection* findSharedObjectConnection(int32_t id) {
  if (!sharedObjectConnections) return nullptr;
  const auto found = sharedObjectConnections->find(id);
  return found == sharedObjectConnections->end() ? nullptr : found->second;
}

void sharedObjectDriveCallback(int connectionId) {
  const SharedObjectConnection* connection = findSharedObjectConnection(connectionId);
  if (!connection) return;

  // A handler may drop the connection.
  const Ref<STPTransport> transport = retain(connection->getTransport());
  if (transport && transport->wantsRead()) transport->handleRead(nullptr);
}
