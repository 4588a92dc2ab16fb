#include "shared/libcxxutil/ut_deleteable.h"

#include <cstdlib>
#include <map>
#include <utility>

#include "shared/orxlog/orxlog.h"

namespace {

constexpr char kRecordName[] = "deleteable";

constinit std::multimap<float, DeleteAble*>* registry = nullptr;
constinit bool exit_handler_registered = false;

}  // namespace

void DeleteAble::deleteAtExit(DeleteAble* object, float order) {
  if (!std::exchange(exit_handler_registered, true)) std::atexit(zap_them);
  if (!registry) registry = new std::multimap<float, DeleteAble*>;
  registry->emplace(order, object);
}

void zap_them() {
  ORXLog_String(kRecordName, "zap_them: called");
  if (!registry) {
    ORXLog_String(kRecordName, "zap_them: returning early");
    return;
  }
  for (const auto& [order, object] : *registry) delete object;
  delete std::exchange(registry, nullptr);
  ORXLog_String(kRecordName, "zap_them: returning");
}
