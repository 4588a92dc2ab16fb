#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <utility>

#include "sim/host/dll_link.h"

namespace sim {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Long enough for Wine to create its prefix on a loaded machine. The library itself never pauses.
constexpr auto kSilenceLimit = 120s;
constexpr auto kExitLimit = 5s;
constexpr auto kExitPollInterval = 2ms;

// Wine's failure to start a process is rare enough that a second one in a row means that it cannot.
constexpr int kStarts = 2;

// A server that Wine starts on demand inherits the relay's streams, so their end is not a sure sign of the relay's.
constexpr int kLifeCheckIntervalMs = 100;

constexpr std::string_view kRelayEnded = "the Windows process that holds the library has ended";
constexpr std::string_view kRelayNotStarted =
    "the Windows process that holds the library could not be started: it ended each time before its first frame";

// Wine shows the root directory as drive Z.
std::string windows_path(const std::string& path) {
  std::error_code ignored;
  std::string converted = "Z:" + std::filesystem::absolute(path, ignored).string();
  std::ranges::replace(converted, '/', '\\');
  return converted;
}

}  // namespace

DllLink::DllLink(const std::string& dll, const std::string& launcher) {
  const std::filesystem::path built = WINDOWS_BIN_DIR;
  const std::string relay = built / "relay.exe";
  const std::string library = built / dll;
  for (const std::string& file : {relay, library}) {
    if (access(file.c_str(), R_OK) != 0) fail(file + " is missing; the Windows build makes it");
  }
  if (failure().empty()) start(launcher.empty() ? WINE_SCRIPT : launcher, relay, windows_path(library));
  awaitDone();
}

DllLink::~DllLink() {
  close(stream_);
  endRelay(failure().empty() ? kExitLimit : 0s);
}

int DllLink::open(const std::string& service, Receiver receiver) {
  const int id = command(FrameKind::open, 0, service);
  if (id != -1) receivers_[id] = std::move(receiver);
  return id;
}

bool DllLink::negotiate(int id) { return command(FrameKind::negotiate, id) == 1; }

void DllLink::driveIdle(int id) { command(FrameKind::drive_idle, id); }

void DllLink::shutdown(int id) {
  command(FrameKind::shutdown, id);
  receivers_.erase(id);
}

void DllLink::write(int id, std::string_view bytes) { send(FrameKind::write, id, bytes); }

void DllLink::wake(int id) { command(FrameKind::wake, id); }

std::string DllLink::pathOf(const std::string& path) const { return windows_path(path); }

void DllLink::start(const std::string& launcher, const std::string& relay, const std::string& dll) {
  for (int attempt = 1; attempt <= kStarts; ++attempt) {
    spawn(launcher, relay, dll);
    if (heardFromRelay() || !failure().empty()) return;
    discardRelay();
    if (attempt < kStarts) {
      std::fprintf(stderr,
                   "sim::DllLink: the relay ended before its first frame, as when Wine cannot start a process; "
                   "starting it once more\n");
    }
  }
  fail(kRelayNotStarted);
}

void DllLink::spawn(const std::string& launcher, const std::string& relay, const std::string& dll) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return fail("cannot create a socket pair");
  stream_ = ends[0];

  relay_ = fork();
  if (relay_ == 0) {
    // The script and Wine's loader replace themselves, so this process becomes the relay.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    dup2(ends[1], STDIN_FILENO);
    dup2(ends[1], STDOUT_FILENO);
    execl(launcher.c_str(), launcher.c_str(), relay.c_str(), dll.c_str(), nullptr);
    _exit(EXIT_FAILURE);
  }
  close(ends[1]);
  if (relay_ < 0) fail("cannot start a process");
}

// False when the relay ended without a word, and the link has not failed then; or when the link has failed.
bool DllLink::heardFromRelay() {
  const auto read = [this](char* buffer, size_t size) { return receive(buffer, size); };
  const std::optional<Frame> frame = reader_.next(read);
  if (!frame) return false;
  first_frame_ = FirstFrame::received;
  if (frame->kind != FrameKind::started) fail("the relay sent an unexpected frame");
  return true;
}

// Reaps a relay that ended without a word, and leaves the link as it was before that relay was started.
void DllLink::discardRelay() {
  endRelay(kExitLimit);
  close(stream_);
  stream_ = -1;
  reader_ = FrameReader();
  first_frame_ = FirstFrame::awaited;
}

// Gives the relay `patience` to end by itself, then ends it. Either way it is reaped.
void DllLink::endRelay(Clock::duration patience) {
  const Clock::time_point deadline = Clock::now() + patience;
  while (!relayHasEnded() && Clock::now() < deadline) std::this_thread::sleep_for(kExitPollInterval);
  if (relayHasEnded()) return;
  kill(relay_, SIGKILL);
  waitpid(relay_, nullptr, 0);
  relay_ = -1;
}

int DllLink::command(FrameKind kind, int id, std::string_view bytes) {
  send(kind, id, bytes);
  return awaitDone();
}

int DllLink::awaitDone() {
  const auto read = [this](char* buffer, size_t size) { return receive(buffer, size); };
  while (const std::optional<Frame> frame = reader_.next(read)) {
    if (frame->kind == FrameKind::done) {
      fail(frame->bytes);
      return frame->value;
    }
    const auto found = receivers_.find(frame->value);
    if (frame->kind != FrameKind::output || found == receivers_.end()) {
      fail("the relay sent an unexpected frame");
      break;
    }
    // A copy, since the receiver may close its own connection.
    send(FrameKind::answer, frame->value, Receiver(found->second)(frame->bytes));
  }
  return -1;
}

void DllLink::send(FrameKind kind, int id, std::string_view bytes) {
  if (!failure().empty()) return;
  const std::string frame = encode_frame(kind, id, bytes);
  std::string_view rest = frame;
  do {
    rest.remove_prefix(transferred(::send(stream_, rest.data(), rest.size(), MSG_DONTWAIT | MSG_NOSIGNAL)));
  } while (!rest.empty() && await(POLLOUT));
}

size_t DllLink::receive(char* buffer, size_t size) {
  size_t count = 0;
  while (count == 0 && await(POLLIN)) count = transferred(recv(stream_, buffer, size, MSG_DONTWAIT));
  return count;
}

size_t DllLink::transferred(ssize_t result) {
  if (result > 0) return result;
  if (result == 0 || (errno != EAGAIN && errno != EINTR)) relayEnded();
  return 0;
}

bool DllLink::await(int16_t event) {
  const Clock::time_point deadline = Clock::now() + kSilenceLimit;
  pollfd watched{stream_, event, 0};
  while (intact() && poll(&watched, 1, kLifeCheckIntervalMs) <= 0) {
    // The relay may have written its last frames just before it ended, after the poll; those are still read.
    if (relayHasEnded() && poll(&watched, 1, 0) <= 0) relayEnded();
    if (Clock::now() > deadline) fail("the library has stopped responding");
  }
  return intact();
}

bool DllLink::intact() const { return failure().empty() && first_frame_ != FirstFrame::missed; }

void DllLink::relayEnded() {
  if (first_frame_ == FirstFrame::received) return fail(kRelayEnded);
  first_frame_ = FirstFrame::missed;
}

bool DllLink::relayHasEnded() {
  if (relay_ > 0 && waitpid(relay_, nullptr, WNOHANG) != 0) relay_ = -1;
  return relay_ < 0;
}

}  // namespace sim
