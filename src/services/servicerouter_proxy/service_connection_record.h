#pragma once

#include <cstdint>
#include <memory>

#include "services/servicerouter_proxy/direct_connection.h"
#include "services/servicerouter_proxy/shared_object_connection.h"

// Stands for no plugin, and for the other end of a connection to a library.
inline constexpr int32_t kNoPlugin = -1;

// One service connection of this process. Deleting the record ends the library's service or closes the direct socket.
class ServiceConnectionRecord {
 public:
  // Takes a reference on the service, and takes over `sharedObject` and the caller's reference to `direct`. Those two
  // may be null.
  ServiceConnectionRecord(STPSpecClass* service, bool isSharedObject, int32_t peerPluginId, bool servedHere,
                          SharedObjectConnection* sharedObject, DirectConnect_STPSocketListener* direct)
      : direct(direct),
        sharedObject(sharedObject),
        service(retain(service)),
        peerPluginId(peerPluginId),
        isSharedObject(isSharedObject),
        servedHere(servedHere) {}

  STPSpecClass* getService() const { return service.get(); }
  int32_t getPeerPluginId() const { return peerPluginId; }
  bool isSharedObjectConnection() const { return isSharedObject; }

  // Whether a factory of this process created the service, at a plugin's request.
  bool isServedHere() const { return servedHere; }

  SharedObjectConnection* getSharedObject() const { return sharedObject.get(); }
  DirectConnect_STPSocketListener* getDirectListener() const { return direct.get(); }

 private:
  // The service is released first, while its way to the peer is still open.
  DirectConnection direct;
  std::unique_ptr<SharedObjectConnection> sharedObject;
  Ref<STPSpecClass> service;

  int32_t peerPluginId = kNoPlugin;
  bool isSharedObject = false;
  bool servedHere = false;
};
