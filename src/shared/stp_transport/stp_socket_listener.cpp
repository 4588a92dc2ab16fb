#include "shared/stp_transport/stp_socket_listener.h"

#include "shared/libcxxutil/ut_idle/idle_notifier.h"

STPSocketListener::STPSocketListener(STPTransport* watched) : transport(retain(watched)) {
  if (IdleNotifier* notifier = IdleNotifier::getGlobalNotifier()) notifier->addSocketListener(this);
}

STPSocketListener::~STPSocketListener() { unregister(); }

void STPSocketListener::unregister() {
  if (IdleNotifier* notifier = IdleNotifier::getGlobalNotifier()) notifier->removeSocketListener(this);
}
