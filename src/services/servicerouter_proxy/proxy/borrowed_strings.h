#pragma once

#include <vector>

#include "services/servicerouter_proxy/protocol/records.h"

// Gathers strings that stay their owners', to be sent as a list.
class BorrowedStrings {
 public:
  void add(const char* text) { entries_.push_back(const_cast<char*>(text)); }

  // Valid until the next add. Never release it.
  ServiceRouterStringList list() { return {static_cast<uint32_t>(entries_.size()), entries_.data()}; }

 private:
  std::vector<char*> entries_;
};
