#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "stm32_flash_service.h"
#include "stm32_flash_service_log.h"

struct HostLogRecord {
  uint32_t type = 0;
  std::string name;
  std::string text;  // Integers and markers in decimal; empty for a null text.
  uint32_t depth = 0;

  bool operator==(const HostLogRecord&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const HostLogRecord& record);
};

// The host's trace log, registered for as long as it lives. Pass a loaded DLL's entry point to register with that.
class FakeHostLog {
 public:
  using Register = void (*)(const ORXLogRegistration*);

  explicit FakeHostLog(Register register_with = OSPRA_SharedLibraryRegistrationCallbackV2);
  FakeHostLog(const FakeHostLog&) = delete;
  FakeHostLog& operator=(const FakeHostLog&) = delete;
  ~FakeHostLog();

  const std::vector<HostLogRecord>& records() const { return records_; }

  // The texts of the records of that name, oldest first.
  std::vector<std::string> texts(std::string_view name) const;

  // The texts of the scopes that were begun, oldest first.
  std::vector<std::string> scopes() const;

  void clear() { records_.clear(); }

 private:
  static void write(const char* name, const void* value, uint32_t type, uint32_t depth);

  static inline FakeHostLog* current_ = nullptr;

  Register register_with_ = nullptr;
  std::vector<HostLogRecord> records_;
};
