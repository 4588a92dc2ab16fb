#pragma once

#include "shared/stp_transport/stp_log.h"

class ServiceRouter_plugin_Impl;

// Queues each line for the router as a LogMessageEvent, behind the time, the process and the line's connection.
//
// It must not be the log of the endpoint that it forwards through: the line about a forwarded line would be forwarded
// in turn, without end.
class ForwardingSTPLog : public STPLog {
 public:
  // Takes no reference on the endpoint, which must call detachFrom before it ends.
  explicit ForwardingSTPLog(ServiceRouter_plugin_Impl* router);

  // Whether `log`, which may be any log or null, forwards through the endpoint.
  static bool forwardsThrough(const STPLog* log, const ServiceRouter_plugin_Impl* endpoint);

  // Makes all logs that forward through the endpoint drop their lines from now on.
  static void detachFrom(const ServiceRouter_plugin_Impl* endpoint);

 protected:
  ~ForwardingSTPLog() override;

  // The originator must not be null.
  void onStart(STPSpecClass* originator) override;
  void write(const char* line) override;

 private:
  // Services keep their logs for as long as they like, so only a chain of all living ones can reach them all.
  static inline constinit ForwardingSTPLog* newest_ = nullptr;
  ForwardingSTPLog* older_ = nullptr;

  ServiceRouter_plugin_Impl* router = nullptr;
};
