// The client's end of a connection to a service that lives in a library, which is loaded into this process.
#pragma once

#include <cstdint>

#include "shared/owners/gen_ptr.h"
#include "shared/owners/ref.h"
#include "shared/stp_transport/stp_specclass.h"
#include "stm32_flash_service.h"

class SharedObjectConnection {
 public:
  SharedObjectConnection() = default;
  SharedObjectConnection(const SharedObjectConnection&) = delete;
  SharedObjectConnection& operator=(const SharedObjectConnection&) = delete;

  // Closes the transport and shuts the library's service down. The library stays loaded.
  virtual ~SharedObjectConnection();

  // Loads the library, under its name as given or with ".dll" or ".so" added, opens the named service in it, and
  // attaches and negotiates `endpoint`. After a failure, which is reported unless no library loads, delete the object.
  bool connect(const char* libraryName, const char* serviceName, STPSpecClass* endpoint);

  // Null until the library has been loaded and found complete.
  STPTransport* getTransport() const { return transport.get(); }

 private:
  bool load(const char* libraryName);
  bool resolveEntryPoints();
  bool openService(const char* serviceName);
  bool negotiateService();

  Ref<STPTransport> transport;
  Ref<STPSpecClass> service;
  GenString libraryPath;
  void* library = nullptr;
  int32_t libraryServiceId = 0;
  int32_t connectionId = 0;

  decltype(&initializeService) initializeServiceFn = nullptr;
  decltype(&negotiate) negotiateFn = nullptr;
  decltype(&shutdownService) shutdownServiceFn = nullptr;
  decltype(&driveIdle) driveIdleFn = nullptr;  // Never called, but a library without it is no service library.
};

// The living connections by id, for libraries to call back into. A later registration replaces an earlier one; an
// unknown id gives null.
void registerSharedObjectConnection(int32_t id, SharedObjectConnection* connection);
void unregisterSharedObjectConnection(int32_t id);
SharedObjectConnection* findSharedObjectConnection(int32_t id);

// What a library calls to make the client read its pending output. An unknown id is ignored.
void sharedObjectDriveCallback(int connectionId);
