// The host's trace log, as a debugger keeps one: a ring laid out as stm32_flash_service_log.h describes, which the
// library writes its records into once the log was handed over, and a reader of those records.
//
//   sim::TraceLog log(OSPRA_SharedLibraryRegistrationCallbackV2);
//   host.detect(bank);
//   for (const sim::TraceRecord& record : log.read().records) show(record);
//
// The library keeps one table of callbacks for its whole process, so one log at a time is handed over: a newer log
// takes the library's records from an older one, and a log that ends while it has them withdraws the table. The host
// has one thread, so the one ring serves every call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "stm32_flash_service_log.h"

namespace sim {

// One record of the ring. The reader folds the high-word records into the time stamps of the records before them.
struct TraceRecord {
  uint32_t type = 0;                // An ORXLogType.
  uint64_t time = 0;                // Both halves of the time stamp.
  std::string name;                 // Empty for markers and function records.
  std::optional<std::string> text;  // Of texts and scopes; none for a null text.
  uint32_t depth = 0;               // Of scopes.
  uint64_t value = 0;               // A number's or marker's bits; a function record's address or value.

  bool operator==(const TraceRecord&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const TraceRecord& record);
};

class TraceLog {
 public:
  // The library's OSPRA_SharedLibraryRegistrationCallbackV2, or that of a loaded copy of it.
  using HandOver = void (*)(const ORXLogRegistration* table);

  static constexpr size_t kDefaultRingWords = size_t{1} << 18;

  // Hands the log over through `hand_over`. A record that would begin beyond the ring's first `ring_words` words
  // begins at its start; the ring has room beyond them for the longest record.
  explicit TraceLog(HandOver hand_over, size_t ring_words = kDefaultRingWords);
  TraceLog(const TraceLog&) = delete;
  TraceLog& operator=(const TraceLog&) = delete;
  ~TraceLog();

  struct Reading {
    std::vector<TraceRecord> records;  // Oldest first.
    std::string error;  // Empty, or the first thing in the ring that its layout does not explain, as a sentence.
  };

  // The records in the ring. After a wrap, the whole records that survive of the previous pass come first. A ring that
  // the layout cannot explain gives the records read before the error, which are the newest.
  Reading read() const;

  // The ring's header, as the library leaves it.
  const ORXLogThreadBuffer& buffer() const { return buffer_; }

 private:
  static ORXLogThreadBuffer* handedOverBuffer();

  static inline TraceLog* handed_over_ = nullptr;

  HandOver hand_over_ = nullptr;
  std::vector<uint32_t> ring_;
  ORXLogThreadBuffer buffer_{};
  uint8_t enable_byte_ = 0;
};

}  // namespace sim
