// A service program on the real router client. Besides the router's options it takes:
//
//   --report       print what happens
//   --leave        have no exit condition, and so disconnect at once
//   --note FILE    only write the remaining arguments into the file, as a stand-in for a debugger
#include <cstdio>
#include <fstream>
#include <set>

#include "services/servicerouter_proxy/event_loop.h"
#include "services/servicerouter_proxy/servicerouter_proxy.h"
#include "shared/genout/genout.h"
#include "shared/indgeninit/indgeninit.h"
#include "shared/indgensys/current_directory.h"
#include "shared/indgensys/environment.h"
#include "tests/services/servicerouter_proxy/echo_plugin/echo_service.h"

namespace {

bool reporting = false;

void report(const std::string& event) {
  if (!reporting) return;
  std::printf("%s;", event.c_str());
  std::fflush(stdout);
}

std::string answer(EchoService& service, const std::string& question) {
  if (question == "pid") return std::to_string(gen_getpid());
  if (question == "directory") return gen_getcwd();
  if (question.starts_with('$')) return gen_getenv(question.c_str() + 1, "unset");
  if (!question.starts_with("path ")) return question;
  return GenString(globalServiceRouterProxy->resolvePathForService(&service, question.c_str() + 5, nullptr)).get();
}

struct Reporter : LoopAction, ConnectionDiedListener, LoopExitHandler {
  Reporter() : LoopAction(true) {}

  void run() override {
    const int32_t now = globalServiceRouterProxy->getLocalServiceCount();
    if (std::exchange(count, now) != now) report("serving " + std::to_string(now));
  }
  void connectionDied(STPSpecClass*) override { report("died"); }
  void onLoopExit() override { report("exit handler"); }

  int32_t count = -1;
};

}  // namespace

// Nothing is freed on the way out through gen_exit.
extern "C" int __lsan_is_turned_off() { return gen_exit_in_progress(); }

int main(int argc, char** argv) {
  gen_init(&argc, argv, 0, 0);
  if (argc > 2 && std::string(argv[1]) == "--note") {
    std::ofstream note(argv[2]);
    for (int i = 3; i < argc; ++i) note << argv[i] << ";";
    return 0;
  }

  static EchoFactory factory;
  factory.answer = answer;
  if (!ServiceRouter_Proxy::globalSetup(true, &argc, argv, false, nullptr, false, false)) return 1;
  const std::set<std::string> options(argv + 1, argv + argc);
  reporting = options.contains("--report");

  Reporter reporter;
  globalServiceRouterProxy->addConnectionDiedListener(&reporter);
  globalServiceRouterProxy->addNameValueResolver(new NameValueResolver("colour", "blue", false));
  {
    Svc_EventLoop loop;
    if (!options.contains("--leave")) loop.addExitPredicate([] { return false; });
    loop.setSleepTimeFunction([] { return 20; });
    loop.addExitFunction([] { report("exit function"); });
    loop.addExitHandler(&reporter);
    if (loop.run()) report("loop ended");
  }
  ServiceRouter_Proxy::globalShutdown(false);

  // Tells an end of its own accord from one by the router's order.
  return 7;
}
