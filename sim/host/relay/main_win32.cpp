// relay.exe DLL: loads the library as a debugger would, and lets DllLink work it through the standard streams.
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "sim/host/in_process_link.h"
#include "sim/host/relay/frames.h"

namespace sim {
namespace {

// The end of either stream means that the link is gone, perhaps in the middle of a call into the library.
[[noreturn]] void leave() { ExitProcess(0); }

Frame receive() {
  static FrameReader reader;
  std::optional<Frame> frame = reader.next([](char* buffer, size_t size) {
    DWORD count = 0;
    return ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, size, &count, nullptr) ? count : 0;
  });
  if (!frame) leave();
  return std::move(*frame);
}

void send(FrameKind kind, int32_t value, std::string_view bytes) {
  const std::string frame = encode_frame(kind, value, bytes);
  DWORD count = 0;
  for (std::string_view rest = frame; !rest.empty(); rest.remove_prefix(count)) {
    if (!WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), rest.data(), rest.size(), &count, nullptr)) leave();
  }
}

std::string obey_until_answer(Link& link);

int open(Link& link, const std::string& service) {
  const auto id = std::make_shared<int>();
  return *id = link.open(service, [&link, id](std::string_view bytes) {
    send(FrameKind::output, *id, bytes);
    return obey_until_answer(link);
  });
}

std::string obey_until_answer(Link& link) {
  while (true) {
    Frame frame = receive();
    int result = 0;
    switch (frame.kind) {
      case FrameKind::open: result = open(link, frame.bytes); break;
      case FrameKind::negotiate: result = link.negotiate(frame.value); break;
      case FrameKind::drive_idle: link.driveIdle(frame.value); break;
      case FrameKind::shutdown: link.shutdown(frame.value); break;
      case FrameKind::wake: link.wake(frame.value); break;
      case FrameKind::write: link.write(frame.value, frame.bytes); continue;
      case FrameKind::answer: return std::move(frame.bytes);
      default: leave();
    }
    send(FrameKind::done, result, link.failure());
  }
}

template <typename Function>
bool resolve(HMODULE module, const char* name, Function*& function) {
  function = reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  return function != nullptr;
}

int run(const std::string& path) {
  EntryPoints library;
  const HMODULE module = LoadLibraryA(path.c_str());
  if (!module || !resolve(module, "initializeService", library.initializeService) ||
      !resolve(module, "negotiate", library.negotiate) || !resolve(module, "driveIdle", library.driveIdle) ||
      !resolve(module, "shutdownService", library.shutdownService)) {
    const DWORD error = GetLastError();
    send(FrameKind::done, 0, "cannot load " + path + " (Windows error " + std::to_string(error) + ")");
    return 1;
  }

  InProcessLink link(library, path);
  send(FrameKind::done, 0, "");
  obey_until_answer(link);
  return 1;
}

}  // namespace
}  // namespace sim

int main(int argc, char** argv) {
  sim::send(sim::FrameKind::started, 0, "");
  return argc == 2 ? sim::run(argv[1]) : 2;
}
