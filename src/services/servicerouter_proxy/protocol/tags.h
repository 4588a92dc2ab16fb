// The field names of the ServiceRouter protocol.
#pragma once

#include <algorithm>
#include <string_view>

// A field's tag number is the position of its name. Negotiation relies on the order.
inline constexpr const char* kRouterTagNames[] = {"_exec",
                                                  "_onSameHostAsCaller",
                                                  "_persistent",
                                                  "_pid",
                                                  "_pluginID",
                                                  "accept",
                                                  "args",
                                                  "argv",
                                                  "client_cookie",
                                                  "client_start",
                                                  "cookie",
                                                  "count",
                                                  "data",
                                                  "debug_format",
                                                  "debugger",
                                                  "debugger_opts",
                                                  "direct_connect",
                                                  "direct_connect_addr",
                                                  "direct_connect_port",
                                                  "do_debug",
                                                  "envs",
                                                  "error_message",
                                                  "error_msg",
                                                  "errors",
                                                  "found",
                                                  "history_buf_size",
                                                  "history_dir",
                                                  "host",
                                                  "hostname",
                                                  "is_shared_object",
                                                  "localRN",
                                                  "local_only",
                                                  "log_full_message",
                                                  "message",
                                                  "my_plugin_id",
                                                  "name",
                                                  "name_list",
                                                  "name_value_pairs",
                                                  "no_reuse",
                                                  "num_persistent",
                                                  "num_total",
                                                  "persistent",
                                                  "pluginID",
                                                  "plugin_id",
                                                  "plugin_info",
                                                  "plugin_name",
                                                  "plugin_pid",
                                                  "port",
                                                  "providingPluginID",
                                                  "reason",
                                                  "remoteRN",
                                                  "requesting_plugin_id",
                                                  "requesting_plugin_pid",
                                                  "rn",
                                                  "rn_list",
                                                  "serviceName",
                                                  "serviceRN",
                                                  "service_name",
                                                  "shared_object_name",
                                                  "shutdown_message",
                                                  "startup_if_not_running",
                                                  "success",
                                                  "trace",
                                                  "trace_filename",
                                                  "value",
                                                  "variable",
                                                  "wasAccepted",
                                                  "wasFound",
                                                  "working_dir"};

// Fails the build when a name is put in the wrong place. The comparison goes through string_view
// because comparing the bare pointers would order addresses, not text. The order is by character
// code, with capitals before the underscore and the underscore before small letters: "localRN"
// comes before "local_only" because 'R' (82) is less than '_' (95), and "debug_format" before
// "debugger" because '_' is less than 'g' (103). A new name moves each later name up by one, so
// its place changes the numbers of existing fields too.
static_assert(std::is_sorted(std::begin(kRouterTagNames), std::end(kRouterTagNames),
                             [](std::string_view a, std::string_view b) { return a < b; }));

// A field, given by its name and resolved while compiling. A name that the protocol lacks does not compile.
class RouterTag {
 public:
  // Walks the table from position 0 and compares text until the name matches: "_pid" passes three
  // entries and stops at 3. The loop has no end test on purpose. An unknown name drives the index
  // past the last entry, which a constant expression may not read, so the compiler rejects the
  // call. This holds only while the constructor is consteval; at run time the same loop would read
  // beyond the table. It is not explicit, so a string literal can stand where a RouterTag is
  // expected.
  consteval RouterTag(const char* name) {
    while (std::string_view(kRouterTagNames[number_]) != name) ++number_;
  }

  // Counts from zero, so "_exec" is 0, "accept" is 5 and the last name, "working_dir", is 68. The
  // number is worked out from the table at each build, so do not store it anywhere that must
  // outlive a change to the names.
  int number() const { return number_; }
  // Needs no range check, because the constructor can only finish on a matching entry. The pointer
  // leads to a literal in the table, so it stays valid for the whole run and must not be released.
  const char* name() const { return kRouterTagNames[number_]; }

 private:
  // The zero is where the constructor's search begins, not just a default. Another start value
  // would skip the names before it, and those would no longer compile.
  int number_ = 0;
};
