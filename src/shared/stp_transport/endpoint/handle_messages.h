#pragma once

#include "shared/stp_transport/stp_specclass.h"

// Receives, for as long as it lives, what an endpoint's peer sends to it over the endpoint's present transport.
class STPSpecClass_HandleMessages final : public ResponseListener {
 public:
  explicit STPSpecClass_HandleMessages(STPSpecClass* endpoint) : spec(endpoint) {
    for (const int type : {STP_TYPE_CONTROL, STP_TYPE_COMMAND, STP_TYPE_ASCII, STP_TYPE_BINARY}) {
      spec->getTransport()->addResponseListener(spec->getRemoteRN(), spec->getLocalRN(), this, type);
    }
  }
  STPSpecClass_HandleMessages(const STPSpecClass_HandleMessages&) = delete;
  STPSpecClass_HandleMessages& operator=(const STPSpecClass_HandleMessages&) = delete;
  ~STPSpecClass_HandleMessages() { spec->getTransport()->removeResponseListener(this); }

  bool deliver(STPMessage* message, bool /*sole*/) override {
    return spec->deliverMessage(message, message->header.type, message->header.id);
  }

  const char* getGroupName() override { return spec->getGroupName(); }

  const char* getMessageName(STPMessage* message) override {
    const int type = message->header.type;
    return type == STP_TYPE_ASCII || type == STP_TYPE_BINARY ? spec->getRecvMessageName(message->header.id) : nullptr;
  }

 private:
  STPSpecClass* spec = nullptr;
};
