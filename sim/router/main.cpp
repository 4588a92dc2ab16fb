// A stand-in for the service router. It prints its port, and serves until a plugin shuts it down.
#include <chrono>
#include <cstdio>
#include <string>

#include "services/servicerouter_proxy/zone_file.h"
#include "shared/genout/genout.h"
#include "shared/indgeninit/indgeninit.h"
#include "shared/owners/stream.h"
#include "sim/router/router.h"

namespace {

constexpr const char* kUsage =
    "usage: router [--zone NAME] [--transcript FILE] [--library SERVICE PATH]... [--on MESSAGE ACTION]...\n"
    "              [--close-on-accept] [--refuse-direct] [--leave-out MESSAGE]\n";

// Should its test crash, nobody is left to end it.
constexpr std::chrono::minutes kLifetime{5};
constexpr int kStepMs = 1000;

}  // namespace

int main(int argc, char** argv) {
  gen_init(&argc, argv, 0, 0);

  sim::RouterSettings settings;
  const char* zone = nullptr;
  Stream transcript;

  int index = 1;
  // Takes the next word of the command line, whether an option or its value. A value missing at
  // the end gets the usage message.
  const auto next = [&] {
    if (index >= argc) gen_fatal(2, "%s", kUsage);
    return argv[index++];
  };
  while (index < argc) {
    const std::string option = next();
    if (option == "--zone") {
      zone = next();
    } else if (option == "--transcript") {
      // Append mode keeps what earlier runs wrote to the same file.
      transcript.reset(std::fopen(next(), "ab"));
    } else if (option == "--library") {
      // The service needs a statement of its own: in an assignment the right side is evaluated
      // first, so two calls of next() in one would swap name and path.
      const char* service = next();
      settings.libraries[service] = next();
    } else if (option == "--on") {
      // Function arguments have no fixed order of evaluation, so the message is taken before the
      // action here too.
      const char* message = next();
      settings.script.emplace(message, next());
    } else if (option == "--close-on-accept") {
      settings.close_on_accept = true;
    } else if (option == "--refuse-direct") {
      settings.refuse_direct = true;
    } else if (option == "--leave-out") {
      settings.left_out = next();
    } else {
      gen_fatal(2, "%s", kUsage);
    }
  }
  settings.transcript = transcript.get();

  sim::Router router(settings);
  // The writer lives only for this statement, so its destructor has run before the port is
  // printed.
  if (zone) const ZoneFileWriter announcement(router.port(), zone);
  std::printf("%d\n", router.port());
  // Output to a pipe is buffered; without the flush, a parent waiting for the port would not see
  // it while the router serves.
  std::fflush(stdout);

  // The deadline is checked only between calls of serve(), so the step bounds how late it is
  // noticed.
  const auto end = std::chrono::steady_clock::now() + kLifetime;
  while (router.serve(kStepMs) && std::chrono::steady_clock::now() < end) continue;
  return 0;
}
