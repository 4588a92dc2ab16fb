// Values that plugins publish to each other by name, such as their current directories.
#pragma once

#include <cstdint>
#include <map>

#include "shared/indgen/concat.h"
#include "shared/indgen/strings.h"
#include "shared/libcxxutil/strings/ut_string.h"
#include "shared/owners/gen_ptr.h"

// Every plugin publishes its current directory under this name.
inline constexpr const char* kWorkingDirName = "cwd";

// One value that this plugin publishes. The texts are copied, and those that it returns stay its own.
class NameValueResolver {
 public:
  // With `sendWithServiceRequests`, the provider of every service that this plugin requests is told the value unasked.
  NameValueResolver(const char* name, const char* value, bool sendWithServiceRequests)
      : sendWithServiceRequests(sendWithServiceRequests), name(gen_strdup(name)), value(gen_strdup(value)) {}
  virtual ~NameValueResolver() = default;

  virtual const char* getName() { return name.get(); }

  // Null matches nothing.
  virtual bool matches(const char* wanted) { return wanted && gen_strequal_exact(wanted, name.get()); }

  // Null unless the name matches.
  virtual const char* resolve(const char* wanted) { return matches(wanted) ? value.get() : nullptr; }

  bool sendsWithServiceRequests() const { return sendWithServiceRequests; }

 private:
  bool sendWithServiceRequests = false;
  GenString name;
  GenString value;
};

// A name on a plugin.
struct PluginNameKey {
  PluginNameKey(int32_t pluginId, const UTString& name) : pluginId(pluginId), name(name) {}

  bool operator<(const PluginNameKey& other) const {
    return pluginId != other.pluginId ? pluginId < other.pluginId : gen_strcmp(name, other.name) < 0;
  }

  int32_t pluginId = 0;
  UTString name;
};

// A null value says that the plugin has no such name.
using NameValueCacheMap = std::map<PluginNameKey, GenString>;
using ValueReplyMap = std::map<PluginNameKey, GenString>;
