#include "services/servicerouter_proxy/protocol/records.h"

#include <algorithm>
#include <array>
#include <utility>

#include "services/servicerouter_proxy/protocol/codec.h"

using router_protocol::Codec;
using router_protocol::field;

namespace {

constexpr RouterTag kCount = "count";
constexpr RouterTag kData = "data";

// A string or a record takes at least its tag word and its length word.
constexpr int32_t kSmallestEntryBytes = 8;

template <typename Info>
std::array<STPField, 5> members_of(Info& info) {
  return {field("_persistent", info._persistent), field("_exec", info._exec), field("_pid", info._pid),
          field("_pluginID", info._pluginID), field("_onSameHostAsCaller", info._onSameHostAsCaller)};
}

template <typename List>
void print_list(STPLog& log, const List& list) {
  log.append("{count:");
  log.appendHex32(list.count, false);
  log.append(" data:");
  for (const auto& entry : list) {
    Codec::print(log, entry);
    log.append(", ");
  }
  log.append("}");
}

// A list of strings or records has its length twice: as its member, and in front of its array.
template <typename List>
void encode_entries(STPMessage& message, const List& list) {
  field(kCount, list.count).encode(message);
  field(kCount, list.count).encode(message);
  for (const auto& entry : list) field(kData, entry).encode(message);
}

int32_t read_count(STPMessage& message, const int32_t* tagMap) {
  return static_cast<int32_t>(message.getInt32Field(tagMap[kCount.number()]));
}

// The member is passed over: a list's count is that of the entries that it really has.
uint32_t decode_array_length(STPMessage& message, const int32_t* tagMap) {
  read_count(message, tagMap);
  const int32_t claimed = read_count(message, tagMap);
  return std::max(0, std::min(claimed, message.searchableBytes() / kSmallestEntryBytes));
}

template <typename List>
void decode_entries(STPMessage& message, const int32_t* tagMap, List& list) {
  for (auto& entry : list) field(kData, entry).decode(message, tagMap);
}

}  // namespace

void ServiceRouterStringList::release() const {
  for (char* text : *this) gen_free_hook(text);
  gen_free_hook(data);
}

void ServiceRouterStringList::print(STPLog* log) const { print_list(*log, *this); }

void ServiceRouterStringList::encode(STPMessage* message) const { encode_entries(*message, *this); }

void ServiceRouterStringList::decode(STPMessage* message, const int32_t* tagMap) {
  count = decode_array_length(*message, tagMap);
  data = make_gen_block<char*>(count).release();
  decode_entries(*message, tagMap, *this);
}

void ServiceRouterUIntList::release() const { gen_free_hook(data); }

void ServiceRouterUIntList::print(STPLog* log) const { print_list(*log, *this); }

void ServiceRouterUIntList::encode(STPMessage* message) const {
  field(kCount, count).encode(*message);
  message->putCountedArrayField(kData.number(), data, count, sizeof *data);
}

void ServiceRouterUIntList::decode(STPMessage* message, const int32_t* tagMap) {
  constexpr int32_t kNumberBytes = sizeof *data;
  read_count(*message, tagMap);
  const int32_t room = message->searchableBytes() / kNumberBytes;

  int length = 0;
  data = static_cast<uint32_t*>(message->getCountedArrayField(tagMap[kData.number()], &length, kNumberBytes));
  count = std::min(length, room);
}

ConnectedPluginInfo::~ConnectedPluginInfo() { gen_free_hook(_exec); }

void ConnectedPluginInfo::print(STPLog* log) const {
  const char* before = "{";
  for (const STPField& member : members_of(*this)) {
    log->printf("%s%s:", std::exchange(before, " "), member.name);
    member.print(*log);
  }
  log->append("}");
}

void ConnectedPluginInfo::encode(STPMessage* message) const {
  for (const STPField& member : members_of(*this)) member.encode(*message);
}

void ConnectedPluginInfo::decode(STPMessage* message, const int32_t* tagMap) {
  for (const STPField& member : members_of(*this)) member.decode(*message, tagMap);
}

ConnectedPluginInfoList::~ConnectedPluginInfoList() { delete[] data; }

void ConnectedPluginInfoList::print(STPLog* log) const { print_list(*log, *this); }

void ConnectedPluginInfoList::encode(STPMessage* message) const { encode_entries(*message, *this); }

void ConnectedPluginInfoList::decode(STPMessage* message, const int32_t* tagMap) {
  delete[] data;
  count = decode_array_length(*message, tagMap);
  data = count > 0 ? new ConnectedPluginInfo[count] : nullptr;
  decode_entries(*message, tagMap, *this);
}
