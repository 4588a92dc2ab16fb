#pragma once

// Adds one to an endpoint's busy count for its own lifetime.
class [[nodiscard]] BusyScope {
 public:
  explicit BusyScope(int& count) : count_(count) { ++count_; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
  ~BusyScope() { --count_; }

 private:
  int& count_;
};
