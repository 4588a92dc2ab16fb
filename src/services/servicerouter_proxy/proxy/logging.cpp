#include "services/servicerouter_proxy/forwarding_log.h"
#include "services/servicerouter_proxy/hooks.h"
#include "services/servicerouter_proxy/servicerouter_proxy.h"
#include "shared/fileio/open.h"
#include "shared/indgensys/current_directory.h"

void ServiceRouter_Proxy::setProxyLog(STPLog* newLog) {
  log = Ref<STPLog>::adopt(newLog);
  for (const Connections* connections : {&incomingConnections, &outgoingConnections}) {
    for (const auto& record : *connections) record->getService()->setLog(newLog);
  }
}

void ServiceRouter_Proxy::logText(const char* line) {
  if (log) log->logLine(this, "%s", line);
}

void ServiceRouter_Proxy::openClientLog(const char* target) {
  if (gen_strequal_exact(target, "-")) return setProxyLog(new TimestampedSTPStdErrLog);

  Stream file(gen_fopen(GenString(gen_abspath(target)).get(), "wt"));
  if (!file) return;
  closeLogFile();
  logFile = std::move(file);
  fileLog = make_ref<TimestampedSTPFileLog>(logFile.get(), false);
  setProxyLog(retain(fileLog.get()).leak());
}

void ServiceRouter_Proxy::closeLogFile() {
  if (fileLog) fileLog->detachFile();
  logFile.reset();
}

// Only later connections are forwarded; the present ones keep their logs.
void ServiceRouter_Proxy::StartLogging(bool log_full_message) {
  log = make_ref<ForwardingSTPLog>(this);
  log->setGrowable(log_full_message);
}

void ServiceRouter_Proxy::RequestLogDump(const char* reason, bool trace, const char* trace_filename,
                                         const char* /*history_dir*/, uint64_t /*history_buf_size*/) {
  if (trace) writeTraceDump(reason, trace_filename);
}
