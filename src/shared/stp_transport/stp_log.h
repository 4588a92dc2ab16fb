// Logs of the messages that endpoints send and receive, one line for each.
//
//   log->logStart(endpoint);
//   log->append("count:");
//   log->appendHex32(count, false);
//   log->logEnd(endpoint);
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>

#include "shared/owners/gen_ptr.h"
#include "shared/owners/ref_counted.h"

class STPSpecClass;

// Collects a line and hands it to the host's log, under the instance name of its originator, and then to write(). Logs
// are shared: create them with make_ref. A line is cut at 16383 characters unless the log is growable.
class STPLog : public RefCounted {
 public:
  STPLog();

  void setGrowable(bool enabled) { growable = enabled; }

  // The originator may be null; the direction is not used. A line that was never ended is reported and dropped.
  void logStart(STPSpecClass* originator, int direction = 0);
  void logEnd(STPSpecClass* originator, int direction = 0);

  // A whole line: logStart, printf and logEnd.
  void logLine(STPSpecClass* originator, const char* format, ...);

  // Null is ignored.
  void append(const char* text);
  void appendBytes(const void* bytes, uint32_t count);

  // The text between double quotes, unescaped; null counts as empty.
  void appendQuoted(const char* text);

  // "0x" and the digits, then ", " if `comma` is set.
  void appendHex32(uint32_t value, bool comma) { appendHex64(value, comma); }
  void appendHex64(uint64_t value, bool comma);

  // appendHex32 with a comma for each element, but much faster, and stopping once the line is full.
  void appendHexArray(std::span<const uint8_t> elements);
  void appendHexArray(std::span<const uint16_t> elements);
  void appendHexArray(std::span<const uint32_t> elements);

  // In the language of shared/format/format.h. A format that fails appends nothing.
  void printf(const char* format, ...);
  void vprintf(const char* format, va_list arguments);

  // The local time of day as "14:03:27.019342", which the caller frees with gen_free_hook.
  static char* newTimestamp();

 protected:
  // Called by logStart, to begin the line with a prefix.
  virtual void onStart(STPSpecClass* /*originator*/) {}

  // Receives each line, which ends in a newline unless it is empty.
  virtual void write(const char* /*line*/) {}

  void appendTimestamp();

 private:
  template <typename Element>
  void appendHexElements(std::span<const Element> elements);
  void appendView(std::string_view text);
  uint32_t room() const { return capacity - 1 - length; }
  void growFor(size_t count);
  void resize(uint32_t size);
  void setLength(uint32_t characters);

  bool growable = false;
  GenString data;  // Always terminated.
  uint32_t capacity = 0;
  uint32_t length = 0;
};

// Also writes to a file, without flushing it and ignoring errors.
class STPFileLog : public STPLog {
 public:
  // Nothing is written to a null file.
  STPFileLog(std::FILE* file, bool ownsFile) : file(file), ownsFile(ownsFile) {}

  // Stops writing, and closes the file if the log owns it. For a creator whose file ends before the log's last holder.
  void detachFile();

 protected:
  ~STPFileLog() override { detachFile(); }
  void write(const char* line) override;

 private:
  std::FILE* file = nullptr;
  bool ownsFile = false;
};

// Begins each line with the time of day.
class TimestampedSTPFileLog : public STPFileLog {
 public:
  using STPFileLog::STPFileLog;

 protected:
  void onStart(STPSpecClass* /*originator*/) override { appendTimestamp(); }
};

// Begins each line with the time of day, and writes it to standard error at once.
class TimestampedSTPStdErrLog : public STPLog {
 protected:
  void onStart(STPSpecClass* /*originator*/) override { appendTimestamp(); }
  void write(const char* line) override;
};
