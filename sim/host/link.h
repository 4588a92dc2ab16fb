// A way to reach one loaded copy of the library. It carries bytes, for any number of connections.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace sim {

class Link {
 public:
  // Runs inside the library's wake call with the bytes that the library has sent, and may use the link meanwhile. What
  // it returns is sent back, with a wake, before that call ends.
  using Receiver = std::function<std::string(std::string_view bytes)>;

  Link() = default;
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;
  virtual ~Link() = default;

  // The library's entry points. Opening gives the connection's id, or -1.
  virtual int open(const std::string& service, Receiver receiver) = 0;
  virtual bool negotiate(int id) = 0;
  virtual void driveIdle(int id) = 0;
  virtual void shutdown(int id) = 0;

  // Appends to the host's output buffer, and calls the library's wake function.
  virtual void write(int id, std::string_view bytes) = 0;
  virtual void wake(int id) = 0;

  // The name by which the library finds a file or directory of this process.
  virtual std::string pathOf(const std::string& path) const { return path; }

  // Empty until the link breaks or the library breaches its contract; then the first such event, as a sentence.
  const std::string& failure() const { return failure_; }

 protected:
  void fail(std::string_view what) {
    if (failure_.empty()) failure_ = what;
  }

 private:
  std::string failure_;
};

}  // namespace sim
