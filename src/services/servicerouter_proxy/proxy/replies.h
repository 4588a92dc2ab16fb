// Copies of the router's answers, kept until whoever asked takes them.
#pragma once

#include <cstdint>

#include "shared/indgen/concat.h"
#include "shared/owners/gen_ptr.h"

struct ConnectionReplyRecord {
  GenString serviceName;
  uint32_t localRN = 0;
  bool wasFound = false;
  bool is_shared_object = false;
  bool wasAccepted = false;
  uint32_t serviceRN = 0;
  uint32_t plugin_id = 0;
  uint32_t plugin_pid = 0;
  GenString shared_object_name;
  uint32_t client_cookie = 0;
  GenString error_msg;
};

struct PluginIdForServiceReply {
  PluginIdForServiceReply(const char* service_name, int32_t plugin_id, bool found)
      : service_name(gen_strdup(service_name)), plugin_id(plugin_id), found(found) {}

  GenString service_name;
  int32_t plugin_id = 0;
  bool found = false;
};

struct PluginConnectedReply {
  int32_t pluginID = 0;
  GenString errors;
};
