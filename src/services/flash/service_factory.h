// Named creators of service objects, and the process-wide list of them.
#pragma once

#include <cstdint>
#include <list>

#include "shared/owners/gen_ptr.h"

class ServiceRouter_Proxy;
class STPSpecClass;
class STPTransport;

// The services are built into a library that a host loads, not into a program of their own.
inline constexpr bool isSharedObject = true;

// A factory is never unregistered, so one that is registered must live to the end of the process.
class ServiceFactory {
 public:
  static constexpr int32_t kUnlimited = -1;

  // Creates the process-wide router client if there is none and, when asked, joins globalServiceFactoryList.
  ServiceFactory(const char* name, int32_t maxInstances, bool register_globally);

  // Registers with `proxy` in place of the global list.
  ServiceFactory(ServiceRouter_Proxy* proxy, const char* name, int32_t maxInstances);

  ServiceFactory(const ServiceFactory&) = delete;
  ServiceFactory& operator=(const ServiceFactory&) = delete;
  virtual ~ServiceFactory() = default;

  virtual bool canCreate() const { return max_instances_ == kUnlimited || count_ < max_instances_; }

  // Returns a new service that is attached to the transport, with one reference that the caller owns; or null.
  virtual STPSpecClass* create(STPTransport* transport, int localRN, int remoteRN) = 0;

  // Told of a new service whose connection the router client has set up.
  virtual void localServiceConnected(STPSpecClass* /*service*/) {}

  // As create, but null when canCreate refuses.
  [[nodiscard]] STPSpecClass* createService(STPTransport* transport, int localRN, int remoteRN);

  const char* getServiceName() const { return name_.get(); }

  // The services counted against the limit. Creating one does not count, so only a limit of 0 ever refuses.
  int32_t getCount() const { return count_; }

  // Whether this factory, or any, has created a service.
  bool wasCreated() const { return created_; }
  static bool anyServiceCreated();

 private:
  GenString name_;
  int32_t max_instances_ = kUnlimited;
  int32_t count_ = 0;
  bool created_ = false;
};

// Factories in the order of their registration. Appending leaves iterators valid.
class ServiceFactoryList {
 public:
  using Iterator = std::list<ServiceFactory*>::const_iterator;

  void append(ServiceFactory* factory) { factories_.push_back(factory); }
  int32_t count() const { return static_cast<int32_t>(factories_.size()); }

  // The first factory with exactly this name. Null when there is none, and for a null name.
  ServiceFactory* findByName(const char* name) const;

  Iterator first() const { return factories_.begin(); }
  Iterator begin() const { return first(); }
  Iterator end() const { return factories_.end(); }

 private:
  std::list<ServiceFactory*> factories_;
};

// Null until the first factory registers; never freed.
extern ServiceFactoryList* globalServiceFactoryList;
