#pragma once

#include <string>
#include <utility>

#include "shared/stp_transport/stp_log.h"

// Keeps its lines.
class LineLog : public STPLog {
 public:
  // The lines since the last call.
  std::string take() { return std::exchange(text_, {}); }

 private:
  void write(const char* line) override { text_ += line; }

  std::string text_;
};
