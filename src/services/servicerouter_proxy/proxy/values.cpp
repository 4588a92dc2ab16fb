// Named values of plugins, and the paths that are resolved with them.
#include <algorithm>

#include "services/servicerouter_proxy/proxy/reply_wait.h"
#include "services/servicerouter_proxy/servicerouter_proxy.h"
#include "shared/indgen/path.h"
#include "shared/indgen/url.h"
#include "shared/indgensys/current_directory.h"

int32_t ServiceRouter_Proxy::countSentResolvers() const {
  return static_cast<int32_t>(std::ranges::count_if(nameValueResolvers, &NameValueResolver::sendsWithServiceRequests));
}

void ServiceRouter_Proxy::ForwardedRequestValueOfNameOnPlugin(uint32_t requesting_plugin_id, uint32_t my_plugin_id,
                                                              const char* name) {
  const char* value = nullptr;
  for (const auto& resolver : nameValueResolvers) {
    if (name && gen_strequal_exact(resolver->getName(), name)) value = resolver->resolve(name);
  }
  ValueOfNameOnPluginResponseEvent(requesting_plugin_id, my_plugin_id, name, value);
}

void ServiceRouter_Proxy::ValueOfNameOnPluginEvent(uint32_t plugin_id, const char* name, const char* value) {
  if (!name) return;
  const PluginNameKey key(plugin_id, name);
  nameValueCache[key].reset(gen_strdup(value));
  valueReplies[key].reset(gen_strdup(value));
}

void ServiceRouter_Proxy::cacheValues(int32_t plugin, ServiceRouterStringList pairs) {
  for (uint32_t index = 0; index + 1 < pairs.count; index += 2) {
    const char* name = pairs.data[index];
    const char* value = pairs.data[index + 1];
    if (name && value) nameValueCache[PluginNameKey(plugin, name)].reset(gen_strdup(value));
  }
}

const char* ServiceRouter_Proxy::getValueOfNameOnPlugin(int32_t plugin, const char* name, RetryHandler* rh) {
  if (!name) return nullptr;
  const PluginNameKey key(plugin, name);
  if (!nameValueCache.contains(key)) {
    STPStatus status;
    RequestValueOfNameOnPlugin(plugin, name, false, rh, &status);
    if (!status.ok()) return nullptr;
    gen_free_hook(waitForValueOfName(plugin, name, rh));
  }
  const auto cached = nameValueCache.find(key);
  return cached == nameValueCache.end() ? nullptr : cached->second.get();
}

char* ServiceRouter_Proxy::waitForValueOfName(int32_t plugin, const char* name, RetryHandler* rh) {
  auto value = ReplyWait(this, rh).take(valueReplies, PluginNameKey(plugin, name));
  return value ? value->release() : nullptr;
}

const char* ServiceRouter_Proxy::getWorkingDirOfPlugin(int32_t plugin, RetryHandler* rh) {
  return getValueOfNameOnPlugin(plugin, kWorkingDirName, rh);
}

char* ServiceRouter_Proxy::resolvePathOnPlugin(int32_t plugin, const char* path, RetryHandler* rh) {
  if (!path || gen_isurl(path)) return gen_strdup(path);
  if (gen_isabspath(path) || plugin == kNoPlugin || !globalServiceRouterProxy) return gen_abspath(path);

  const char* directory = globalServiceRouterProxy->getWorkingDirOfPlugin(plugin, rh);
  if (!directory) return gen_abspath(path);
  char* resolved = gen_pathjoin(directory, path);
  gen_normpath(resolved);
  return resolved;
}

char* ServiceRouter_Proxy::resolvePathForService(STPSpecClass* service, const char* path, RetryHandler* rh) {
  const int32_t peer = getPluginIdOfService(service);
  return peer == kNoPlugin ? gen_strdup(path) : resolvePathOnPlugin(peer, path, rh);
}
