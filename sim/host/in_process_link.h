#pragma once

#include <map>
#include <memory>
#include <string>

#include "sim/host/link.h"
#include "stm32_flash_service.h"

namespace sim {

struct EntryPoints {
  decltype(&::initializeService) initializeService = nullptr;
  decltype(&::negotiate) negotiate = nullptr;
  decltype(&::driveIdle) driveIdle = nullptr;
  decltype(&::shutdownService) shutdownService = nullptr;
};

// Keeps the host's side of the buffer contract with a library in this process.
//
//   sim::InProcessLink link({initializeService, negotiate, driveIdle, shutdownService});
class InProcessLink : public Link {
 public:
  // Start-up takes the library's name from `library_path` when that is absolute.
  explicit InProcessLink(const EntryPoints& library, std::string library_path = "stm32_flash_service.dll");

  // Shuts down the connections that are still open.
  ~InProcessLink() override;

  int open(const std::string& service, Receiver receiver) override;
  bool negotiate(int id) override;
  void driveIdle(int id) override;
  void shutdown(int id) override;
  void write(int id, std::string_view bytes) override;
  void wake(int id) override;

 private:
  struct Port;

  // The library's callbacks carry one int: a key that is unique among the connections of all links.
  static void onWake(int key);

  std::shared_ptr<Port> find(int id) const;
  void receive(int id);
  void close(int id);

  static inline InProcessLink* newest_ = nullptr;
  static inline int last_key_ = 0;

  InProcessLink* older_ = nullptr;
  EntryPoints library_;
  std::string library_path_;
  std::map<int, std::shared_ptr<Port>> ports_;
};

}  // namespace sim
