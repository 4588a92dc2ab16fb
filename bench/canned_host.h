#pragma once

#include <string>

#include "services/flash/driver_callbacks.h"
#include "shared/owners/scope_exit.h"

// A host that costs next to nothing, so that what is measured is the library: it answers every request with one reply
// that was encoded beforehand. While it lives, the driver callbacks go to it. There may be only one at a time.
class CannedHost {
 public:
  CannedHost(const std::string& request_name, const std::string& reply_fields);
  CannedHost(const CannedHost&) = delete;
  CannedHost& operator=(const CannedHost&) = delete;
  ~CannedHost();

 private:
  // One side's output buffer, as the other side sees it.
  struct Buffer {
    int* start = nullptr;
    int* length = nullptr;
    int* capacity = nullptr;
    char** block = nullptr;
  };

  static void onWake(int);
  void publish(std::string& packet);

  static inline CannedHost* current_ = nullptr;

  ScopedValue<CannedHost*> as_current_{current_, this};
  ScopedValue<FlashDriver_server_Impl*> server_{currentFlashDriverServer};
  int id_ = -1;
  std::string reply_;  // Empty until the connection is negotiated.

  int start_ = 0;
  int length_ = 0;
  int capacity_ = 0;
  char* block_ = nullptr;

  Buffer library_;
  void (*wake_library_)(int) = nullptr;
  int wake_argument_ = 0;
};
