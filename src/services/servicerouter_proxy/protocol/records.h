// The records that ServiceRouter messages carry.
//
// encode writes the members with this side's tag numbers, and decode reads them through the endpoint's tag map; the
// caller opens or enters the structure that holds them. Decoding never fails. What is absent reads as 0, false or null,
// and a list gets no more entries than the bytes that were received can hold, whatever its sender claims.
#pragma once

#include <cstdint>

class STPLog;
class STPMessage;

// Copies share the entries. Whoever owns them calls release.
struct ServiceRouterStringList {
  uint32_t count = 0;
  char** data = nullptr;  // Any entry may be null.

  // Forgets the entries.
  void init() { *this = {}; }

  // Frees the strings and the array, which must come from the allocator hooks.
  void release() const;

  void print(STPLog* log) const;
  void encode(STPMessage* message) const;

  // Forgets the earlier entries, and owns the new ones.
  void decode(STPMessage* message, const int32_t* tagMap);

  char** begin() const { return data; }
  char** end() const { return data + count; }
};

// The same for numbers.
struct ServiceRouterUIntList {
  uint32_t count = 0;
  uint32_t* data = nullptr;

  void init() { *this = {}; }
  void release() const;
  void print(STPLog* log) const;
  void encode(STPMessage* message) const;
  void decode(STPMessage* message, const int32_t* tagMap);

  uint32_t* begin() const { return data; }
  uint32_t* end() const { return data + count; }
};

// A plugin that is connected to the router.
struct ConnectedPluginInfo {
  ConnectedPluginInfo() = default;
  ConnectedPluginInfo(const ConnectedPluginInfo&) = delete;
  ConnectedPluginInfo& operator=(const ConnectedPluginInfo&) = delete;
  virtual ~ConnectedPluginInfo();

  void print(STPLog* log) const;
  void encode(STPMessage* message) const;
  void decode(STPMessage* message, const int32_t* tagMap);

  bool _persistent = false;
  char* _exec = nullptr;  // A library string, which the record owns.
  uint32_t _pid = UINT32_MAX;
  uint32_t _pluginID = UINT32_MAX;
  bool _onSameHostAsCaller = false;
};

struct ConnectedPluginInfoList {
  ConnectedPluginInfoList() = default;
  ConnectedPluginInfoList(const ConnectedPluginInfoList&) = delete;
  ConnectedPluginInfoList& operator=(const ConnectedPluginInfoList&) = delete;
  virtual ~ConnectedPluginInfoList();

  void print(STPLog* log) const;
  void encode(STPMessage* message) const;

  // Replaces the earlier records.
  void decode(STPMessage* message, const int32_t* tagMap);

  ConnectedPluginInfo* begin() const { return data; }
  ConnectedPluginInfo* end() const { return data + count; }

  uint32_t count = 0;
  ConnectedPluginInfo* data = nullptr;  // From new[], and owned; null when there are none.
};
