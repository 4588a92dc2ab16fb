#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <map>
#include <string>

#include "sim/host/link.h"
#include "sim/host/relay/frames.h"

namespace sim {

// Reaches the real DLL from a native process, through the relay program under Wine. Each link is one Windows process
// with its own copy of the library's process-wide state, so share a link where that does not matter.
//
// When the relay cannot start, crashes or falls silent, failure() says so and every call returns at once. Since Wine
// under load now and then cannot start a process at all, a relay that ends before its first frame is started once
// more, with a line on standard error; a second such end fails the link. A relay that ended after its first frame is
// never started again. The relay does not outlive the link or its process.
class DllLink : public Link {
 public:
  // `dll` is an absolute path, or the name of a file that the Windows build has made. `launcher` runs a Windows program
  // as `launcher PROGRAM ARGUMENT...`; empty, it is the project's Wine script.
  explicit DllLink(const std::string& dll = "stm32_flash_service.dll", const std::string& launcher = {});
  ~DllLink() override;

  int open(const std::string& service, Receiver receiver) override;
  bool negotiate(int id) override;
  void driveIdle(int id) override;
  void shutdown(int id) override;
  void write(int id, std::string_view bytes) override;
  void wake(int id) override;
  std::string pathOf(const std::string& path) const override;

 private:
  void start(const std::string& launcher, const std::string& relay, const std::string& dll);
  void spawn(const std::string& launcher, const std::string& relay, const std::string& dll);
  bool heardFromRelay();
  void discardRelay();
  void endRelay(std::chrono::steady_clock::duration patience);

  // The command's result, or -1 when the link has failed.
  int command(FrameKind kind, int id, std::string_view bytes = {});
  int awaitDone();

  void send(FrameKind kind, int id, std::string_view bytes);
  size_t receive(char* buffer, size_t size);
  size_t transferred(ssize_t result);
  bool await(int16_t event);
  bool intact() const;
  void relayEnded();
  bool relayHasEnded();

  pid_t relay_ = -1;
  int stream_ = -1;
  FrameReader reader_;
  // Until the relay's first frame, its end means that Wine could not start it, which start() answers.
  enum class FirstFrame { awaited, missed, received };
  FirstFrame first_frame_ = FirstFrame::awaited;
  std::map<int, Receiver> receivers_;
};

}  // namespace sim
