#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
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

// A server that Wine starts on demand inherits the relay's streams, so their end is not a sure sign of the relay's.
constexpr int kLifeCheckIntervalMs = 100;

constexpr std::string_view kRelayEnded = "the Windows process that holds the library has ended";

// Wine shows the root directory as drive Z.
std::string windows_path(const std::string& path) {
  std::error_code ignored;
  std::string converted = "Z:" + std::filesystem::absolute(path, ignored).string();
  std::ranges::replace(converted, '/', '\\');
  return converted;
}

}  // namespace

DllLink::DllLink(const std::string& dll) {
  const std::filesystem::path built = WINDOWS_BIN_DIR;
  const std::string relay = built / "relay.exe";
  const std::string library = built / dll;
  for (const std::string& file : {relay, library}) {
    if (access(file.c_str(), R_OK) != 0) fail(file + " is missing; the Windows build makes it");
  }
  if (failure().empty()) start(relay, windows_path(library));
  awaitDone();
}

DllLink::~DllLink() {
  close(stream_);
  const Clock::time_point deadline = Clock::now() + (failure().empty() ? kExitLimit : 0s);
  while (!relayHasEnded() && Clock::now() < deadline) std::this_thread::sleep_for(kExitPollInterval);
  if (relayHasEnded()) return;
  kill(relay_, SIGKILL);
  waitpid(relay_, nullptr, 0);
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

void DllLink::start(const std::string& relay, const std::string& dll) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return fail("cannot create a socket pair");
  stream_ = ends[0];

  relay_ = fork();
  if (relay_ == 0) {
    // The script and Wine's loader replace themselves, so this process becomes the relay.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    dup2(ends[1], STDIN_FILENO);
    dup2(ends[1], STDOUT_FILENO);
    execl(WINE_SCRIPT, WINE_SCRIPT, relay.c_str(), dll.c_str(), nullptr);
    _exit(EXIT_FAILURE);
  }
  close(ends[1]);
  if (relay_ < 0) fail("cannot start a process");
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
  if (result == 0 || (errno != EAGAIN && errno != EINTR)) fail(kRelayEnded);
  return 0;
}

bool DllLink::await(int16_t event) {
  const Clock::time_point deadline = Clock::now() + kSilenceLimit;
  pollfd watched{stream_, event, 0};
  while (failure().empty() && poll(&watched, 1, kLifeCheckIntervalMs) <= 0) {
    if (relayHasEnded()) fail(kRelayEnded);
    if (Clock::now() > deadline) fail("the library has stopped responding");
  }
  return failure().empty();
}

bool DllLink::relayHasEnded() {
  if (relay_ > 0 && waitpid(relay_, nullptr, WNOHANG) != 0) relay_ = -1;
  return relay_ < 0;
}

}  // namespace sim
