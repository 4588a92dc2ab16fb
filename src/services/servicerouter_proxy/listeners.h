// What the router client tells others. It never owns a listener. A listener may add and remove listeners when called.
#pragma once

#include "shared/owners/ref.h"
#include "shared/stp_transport/stp_specclass.h"

class ServiceRouter_Proxy;

// Told of every service connection that is dropped, by either side.
class ConnectionDiedListener {
 public:
  // The listener's own connection, which it keeps alive, may be null.
  explicit ConnectionDiedListener(STPSpecClass* spec = nullptr) : spec(retain(spec)) {}
  virtual ~ConnectionDiedListener() = default;

  virtual void connectionDied(STPSpecClass* /*dead*/) {}

  // Whether the proxy is to forget the listener once its own connection has died.
  virtual bool removeOnOwnDeath() { return false; }

  STPSpecClass* getSpec() const { return spec.get(); }

 private:
  Ref<STPSpecClass> spec;
};

// Told once, before the proxy asks the router to disconnect it.
class SRProxyShutdownListener {
 public:
  explicit SRProxyShutdownListener(void* data = nullptr) : data(data) {}
  virtual ~SRProxyShutdownListener() = default;

  virtual void proxyShutdown(ServiceRouter_Proxy* proxy) = 0;

 protected:
  void* data = nullptr;  // For subclasses.
};
