// A service with one request, which either end may make: a text for a text.
#pragma once

#include <functional>
#include <string>

#include "services/flash/service_factory.h"
#include "shared/indgen/strings.h"
#include "shared/stp_transport/stp_specclass.h"

class EchoService : public STPSpecClass {
 public:
  using Answer = std::function<std::string(EchoService& service, const std::string& question)>;

  explicit EchoService(Answer answer = {}) : STPSpecClass(kProtocol), answer_(std::move(answer)) {}

  // The answer, or the status text between angle brackets.
  std::string ask(const std::string& question, RetryHandler* rh) {
    std::string answer;
    STPStatus status;
    const bool replied =
        request({0, STP_TYPE_BINARY, STP_FLAG_REPLY_WANTED},
                {field(STPField::kInRequest, question), field(STPField::kInReply, answer)}, rh, &status);
    return replied ? answer : "<" + std::string(status.message) + ">";
  }

 private:
  struct TextCodec {
    static void encode(STPMessage& out, const STPField&, const std::string& text) {
      out.putStringField(0, text.c_str());
    }
    static void decode(STPMessage& in, const STPField&, const int32_t* tagMap, std::string& text) {
      text = or_empty(GenString(in.getStringField(tagMap[0])).get());
    }
    static void print(STPLog& log, const std::string& text) { log.append(text.c_str()); }
  };

  template <typename Text>
  static STPField field(STPField::Carrier carrier, Text& text) {
    return STPField::of<TextCodec>(carrier, kTags[0], text, 0);
  }

  int defaultLocalRN() override { return 1; }
  int defaultRemoteRN() override { return 2; }

  void handleBinaryMessage(STPMessage* message, STPMessage* reply, int id) override {
    std::string question;
    std::string answer;
    serve(id, message, reply, {field(STPField::kInRequest, question), field(STPField::kInReply, answer)},
          [&] { answer = answer_ ? answer_(*this, question) : question; });
  }

  static constexpr const char* kTags[] = {"text"};
  static constexpr STPMessageSpec kRows[] = {{"Ask", "text:%str% | text:%str% ", 0, STP_FLAG_REPLY_WANTED}};
  static constexpr STPProtocol kProtocol{"Echo", "peer", "1", 0, kTags, kRows, kRows};

  Answer answer_;
};

// Offers the service "echo".
class EchoFactory : public ServiceFactory {
 public:
  EchoFactory() : ServiceFactory("echo", kUnlimited, true) {}
  explicit EchoFactory(ServiceRouter_Proxy* proxy, const char* name = "echo", int32_t limit = kUnlimited)
      : ServiceFactory(proxy, name, limit) {}

  STPSpecClass* create(STPTransport* transport, int localRN, int remoteRN) override {
    auto* service = new EchoService(answer);
    service->attach(transport, localRN, remoteRN, 0);
    if (on_created) on_created(service);
    return service;
  }

  void localServiceConnected(STPSpecClass* service) override {
    ++connected;
    if (on_connected) on_connected(service);
  }

  EchoService::Answer answer;
  std::function<void(STPSpecClass*)> on_created;
  std::function<void(STPSpecClass*)> on_connected;
  int connected = 0;
};
