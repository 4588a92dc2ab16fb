// The records of service connections, and how a connection ends.
#include <algorithm>

#include "services/servicerouter_proxy/listener_list.h"
#include "services/servicerouter_proxy/servicerouter_proxy.h"

namespace {

using Record = ServiceConnectionRecord;
using Records = std::list<std::unique_ptr<Record>>;

// The returned test holds just the pointer and compares identity, so two service objects of the
// same kind do not match each other.
auto of_service(const STPSpecClass* service) {
  return [service](const Record& record) { return record.getService() == service; };
}

// Works on const and non-const lists alike and returns an iterator, which take_record needs for
// the erase.
template <typename List, typename Predicate>
auto find_record(List& records, Predicate matches) {
  return std::ranges::find_if(records, [&](const auto& record) { return matches(*record); });
}

// Ending a connection runs other people's code, which must find the lists in order; so a record leaves its list first.
template <typename Predicate>
std::unique_ptr<Record> take_record(Records& records, Predicate matches) {
  const auto found = find_record(records, matches);
  if (found == records.end()) return nullptr;
  // Ownership leaves the list entry before the entry is erased; otherwise the erase would destroy
  // the record.
  std::unique_ptr<Record> record = std::move(*found);
  records.erase(found);
  return record;
}

}  // namespace

// Searches the outgoing list before the incoming one and returns the first match, so a service
// with a record in both is judged by its outgoing one. The list keeps ownership, and the pointer
// is good only until that record is taken out.
template <typename Predicate>
ServiceConnectionRecord* ServiceRouter_Proxy::findConnection(Predicate matches) const {
  for (const Connections* records : {&outgoingConnections, &incomingConnections}) {
    const auto found = find_record(*records, matches);
    if (found != records->end()) return found->get();
  }
  return nullptr;
}

int32_t ServiceRouter_Proxy::numServiceConnections() const {
  // Counts records, not services: one service with a record in each list counts as two.
  return static_cast<int32_t>(outgoingConnections.size() + incomingConnections.size());
}

bool ServiceRouter_Proxy::isRequestedHere(STPSpecClass* service) const {
  const Record* record = findConnection(of_service(service));
  // False has two meanings here: the service is served here, or it has no record at all.
  return record && !record->isServedHere();
}

int32_t ServiceRouter_Proxy::getPluginIdOfService(STPSpecClass* service) const {
  const Record* record = findConnection(of_service(service));
  return record ? record->getPeerPluginId() : kNoPlugin;
}

STPSpecClass* ServiceRouter_Proxy::findServiceOfPlugin(int32_t peerPluginId) const {
  // A plugin may have several connections; the first one found decides.
  const Record* record = findConnection([&](const Record& each) { return each.getPeerPluginId() == peerPluginId; });
  return record ? record->getService() : nullptr;
}

void ServiceRouter_Proxy::addOutgoingConnection(STPSpecClass* service, bool inLibrary, int32_t peerPluginId,
                                                bool servedHere, SharedObjectConnection* sharedObject,
                                                DirectConnect_STPSocketListener* direct) {
  addOutgoingRecord(new Record(service, inLibrary, peerPluginId, servedHere, sharedObject, direct));
}

void ServiceRouter_Proxy::addIncomingConnection(STPSpecClass* service, int32_t peerPluginId, bool servedHere,
                                                DirectConnect_STPSocketListener* direct) {
  incomingConnections.push_back(std::make_unique<Record>(service, false, peerPluginId, servedHere, nullptr, direct));
}

ServiceConnectionRecord* ServiceRouter_Proxy::takeIncomingRecord(STPSpecClass* service) {
  // The caller becomes the owner of the record and has to delete it. Null means that there was
  // none.
  return take_record(incomingConnections, of_service(service)).release();
}

void ServiceRouter_Proxy::removeIncomingConnection(STPSpecClass* service) {
  take_record(incomingConnections, of_service(service));
}

void ServiceRouter_Proxy::removeOutgoingConnection(STPSpecClass* service) {
  const auto record = take_record(outgoingConnections, of_service(service));
  // localServiceCount goes down only for outgoing records that are served here. Each path that
  // takes such a record out must lower it once, as endConnections and finishDroppedConnection also
  // do.
  if (record && record->isServedHere()) --localServiceCount;
}

void ServiceRouter_Proxy::endConnections(bool (*which)(const ServiceConnectionRecord&)) {
  while (const auto record = take_record(incomingConnections, which)) record->getService()->setConnectionDown();
  // Searches afresh from the front after each record, because setConnectionDown may change the
  // lists and would make a kept iterator invalid. The record itself lives until the end of its
  // round.
  while (const auto record = take_record(outgoingConnections, which)) {
    if (record->isServedHere()) --localServiceCount;
    record->getService()->setConnectionDown();
  }
}

// Without force, a busy service is left as it is and the answer is false. With force, the busy
// count is not looked at.
bool ServiceRouter_Proxy::dropServiceConnection(STPSpecClass* service, RetryHandler* rh, bool force) {
  if (!force && service->getBusyCount() > 0) return false;
  const auto keep_proxy = retain(this);
  // The steps below run listeners and drop the record, either of which could let go of the last
  // reference to the service.
  const auto keep_service = retain(service);

  service->setConnectionDown();
  DropServiceConnection(service->getLocalRN(), service->getRemoteRN(), true, rh, nullptr);
  // Looks the service up in the lists, so the record must still be there; removing it earlier
  // would make this false and the RN would not be released.
  if (isRequestedHere(service)) ReleaseRN(service->getLocalRN(), false, rh, nullptr);
  notifyConnectionDied(service);
  removeOutgoingConnection(service);
  return true;
}

// Here serviceRN is the local number and remoteRN the other side's. Both must match. A route
// without a record is ignored, as happens when this side has already removed it.
void ServiceRouter_Proxy::ConnectionDroppedEvent(uint32_t serviceRN, uint32_t remoteRN) {
  const auto on_that_route = [&](const Record& record) {
    const STPSpecClass* service = record.getService();
    return service->getLocalRN() == static_cast<int>(serviceRN) && service->getRemoteRN() == static_cast<int>(remoteRN);
  };
  auto record = take_record(outgoingConnections, on_that_route);
  const bool established = record != nullptr;
  if (!record) record = take_record(incomingConnections, on_that_route);
  if (!record) return;

  // Read before the record is moved into the call, since the pointer is empty afterwards.
  const bool requested_here = !record->isServedHere();
  finishDroppedConnection(std::move(record), established, requested_here);
}

// A service requested here gives its RN back. One served here lowers localServiceCount, but only
// if its record was outgoing; an incoming one needs neither step. The record stays owned by this
// call until the listeners have been told.
void ServiceRouter_Proxy::finishDroppedConnection(std::unique_ptr<ServiceConnectionRecord> record, bool fromOutgoing,
                                                  bool requestedHere) {
  STPSpecClass* service = record->getService();
  if (requestedHere) {
    ReleaseRN(service->getLocalRN(), false, nullptr, nullptr);
  } else if (fromOutgoing) {
    --localServiceCount;
  }
  service->setConnectionDown();
  notifyConnectionDied(service);
}

bool ServiceRouter_Proxy::removeConnectionDiedListener(ConnectionDiedListener* observer) {
  return remove_first(connectionDiedListeners, observer);
}

void ServiceRouter_Proxy::notifyConnectionDied(STPSpecClass* service) {
  visit_listed(connectionDiedListeners, [&](ConnectionDiedListener* observer) { observer->connectionDied(service); });
  // A second pass, so that everyone hears of the death before anyone is removed. With a null
  // service the first pass still runs, but nobody is removed.
  visit_listed(connectionDiedListeners, [&](ConnectionDiedListener* observer) {
    if (service && observer->getSpec() == service && observer->removeOnOwnDeath())
      removeConnectionDiedListener(observer);
  });
}
