// An endpoint's life, attachment and tables.
#include <algorithm>
#include <string_view>

#include "shared/genout/genout.h"
#include "shared/indgen/strings.h"
#include "shared/libcxxutil/strings/gen_asprintf.h"
#include "shared/stp_transport/endpoint/handle_messages.h"
#include "shared/stp_transport/stp_retry_handler.h"
#include "shared/stp_transport/stp_specclass.h"

namespace {

const char* group_or_unknown(const char* group) { return group ? group : "UnknownGroupName"; }

// One name for each row; the row's own name is the format's last argument.
template <typename... Arguments>
std::vector<GenString> trace_names(std::span<const STPMessageSpec> rows, const char* format, Arguments... arguments) {
  std::vector<GenString> names;
  names.reserve(rows.size());
  for (const STPMessageSpec& row : rows) names.emplace_back(gen_asprintf(format, arguments..., row.name));
  return names;
}

template <typename Table>
auto find_row(Table& table, const char* text, int length) -> decltype(table.data()) {
  if (!text || length <= 0) return nullptr;
  const std::string_view name(text, length);
  const auto row = std::ranges::find_if(table, [name](const STPMessageSpec& spec) { return name == spec.name; });
  return row == table.end() ? nullptr : &*row;
}

int length_of(const char* name) { return static_cast<int>(std::string_view(or_empty(name)).size()); }

}  // namespace

STPSpecClass::STPSpecClass(const STPProtocol& tables)
    : protocol(tables),
      tagMap(tables.tags.size(), kSTPNoTag),
      recvTraceNames(trace_names(tables.recvTable, "%s[?,?]::msg_%s", group_or_unknown(tables.groupName))),
      sendTraceNames(trace_names(tables.sendTable, "%s[?,?]::send_%s", group_or_unknown(tables.groupName))),
      instanceName(gen_asprintf("Uninitialized STPSpecClass: 0x%I64x", uint64_t{reinterpret_cast<uintptr_t>(this)})),
      defaultLog(make_ref<STPLog>()) {
  onConstruct();
  sendTable.reserve(tables.sendTable.size());
  for (const STPMessageSpec& row : tables.sendTable) sendTable.push_back({row});
  setLog(nullptr);
  setDefaultRetryHandler(new STPRetryHandler);
}

STPSpecClass::~STPSpecClass() {
  onDestruct();
  ASSERT(refCount() == 0, "refCount == 0");
}

void STPSpecClass::attach(STPTransport* newTransport, int local, int remote, int marker) {
  listener.reset();
  transport = retain(newTransport);
  localRN = local != 0 ? local : defaultLocalRN();
  remoteRN = remote != 0 ? remote : defaultRemoteRN();
  logMarker = marker;
  if (transport) listener = std::make_unique<STPSpecClass_HandleMessages>(this);

  const char* group = group_or_unknown(protocol.groupName);
  instanceName.reset(gen_asprintf("STP__%s [%d,%d]", group, localRN, remoteRN));
  attached = true;
  recvTraceNames = trace_names(protocol.recvTable, "%s[%d,%d]::msg_%s", group, localRN, remoteRN);
  sendTraceNames = trace_names(protocol.sendTable, "%s[%d,%d]::send_%s", group, localRN, remoteRN);
  setDefaultRetryHandler(new STPRetryHandler(newTransport));
}

void STPSpecClass::setRetryHandler(RetryHandler* rt) {
  ASSERT(rt != nullptr, "rt != NULL");
  if (rt != retryHandler.get()) retryHandler.reset(rt);
  retryHandlerFromUser = true;
}

void STPSpecClass::setDefaultRetryHandler(RetryHandler* rt) {
  ASSERT(rt != nullptr, "rt != NULL");
  std::unique_ptr<RetryHandler> offered(rt);
  if (!retryHandlerFromUser) retryHandler = std::move(offered);
}

void STPSpecClass::setLog(STPLog* log) {
  if (!log) log = defaultLog.get();
  setSendLog(log);
  setRecvLog(log);
}

void STPSpecClass::setLogsGrowable(bool growable) {
  if (sendLog) sendLog->setGrowable(growable);
  if (recvLog) recvLog->setGrowable(growable);
}

// Null when a line would reach nobody, and need not be composed.
STPLog* STPSpecClass::audible(const Ref<STPLog>& log) const {
  return log.get() == defaultLog.get() && !ORXLog_HasHost() ? nullptr : log.get();
}

void STPSpecClass::setConnectionDown() {
  if (isConnectionDown()) return;
  sendUp = false;
  recvUp = false;
  onConnectionDown();
}

const char* STPSpecClass::getRecvMessageName(int index) const {
  return index >= 0 && index < getRecvMessageCount() ? protocol.recvTable[index].name : "";
}

int STPSpecClass::findRecvMessageId(const char* name) const { return findRecvMessageIdN(name, length_of(name)); }

int STPSpecClass::findRecvMessageIdN(const char* text, int length) const {
  const STPMessageSpec* row = find_row(protocol.recvTable, text, length);
  return row ? row->id : kSTPNoMessageId;
}

STPMessageSpec* STPSpecClass::findSendEntry(const char* name) { return findSendEntryN(name, length_of(name)); }

STPMessageSpec* STPSpecClass::findSendEntryN(const char* text, int length) {
  STPMessageSpec* row = find_row(sendTable, text, length);
  return row ? row : find_row(extraTable, text, length);
}
