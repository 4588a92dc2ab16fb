// The command-line options of the router client.
#pragma once

#include <cstdint>

#include "services/servicerouter_proxy/protocol/records.h"
#include "shared/owners/gen_ptr.h"

// What the options say. A string is null until its option is given. Values are not validated.
struct RouterOptions {
  RouterOptions() = default;
  RouterOptions(const RouterOptions&) = delete;
  RouterOptions& operator=(const RouterOptions&) = delete;
  ~RouterOptions() { debugFormat.release(); }

  // Takes in the options among argv[1] and its successors, and removes them with their values. The other arguments
  // close ranks, followed by a null entry. An option that lacks its value stays.
  void parse(int* argc, char** argv);

  // Warns about each combination that has no effect. False when there was one.
  bool check() const;

  // Finding the router.
  bool launchedByRouter = false;  // One of the three connect options was given.
  int32_t routerPort = 0;         // -connect_servicerouter, -sr_connect_servicerouter_port
  GenString routerHost;           // -sr_connect_servicerouter_host; only reported, never dialled.
  GenString zoneName;             // -sr_zone
  bool privateRouter = false;     // -sr_private, -sr_shared; implied by -sr_debug and by the router's own logs.
  bool newRouter = false;         // -sr_new, -sr_reuse
  GenString routerDir;            // -sr_dir

  // -sr_client_start_cookie: names the launch that started this process.
  int32_t clientStartCookie = -1;
  bool hasClientStartCookie = false;

  // Logging. Of -sr_log, -sr_log_router and -sr_log_all, only the first in a vector counts.
  GenString clientLog;              // -sr_log: a file name, or "-" for standard error.
  GenString routerLogPath;          // -sr_log_router, -sr_log_all
  GenString routerInternalLogPath;  // -sr_log_router_internal
  bool logFullMessage = false;      // -sr_log_full_message

  // Having the router debug a plugin.
  GenString debugPluginName;            // -sr_debug, -sr_stop_debug
  bool stopDebug = false;               // -sr_stop_debug
  GenString debugger;                   // -sr_debugger
  GenString debuggerOpts;               // -sr_debugger_opts
  ServiceRouterStringList debugFormat;  // -sr_debug_format, cut at every white-space character.

  // Debugging this process from its start.
  bool debugStartup = false;    // -sr_debug_startup
  GenString debugDebugger;      // -sr_debug_debugger
  GenString debugDebuggerOpts;  // -sr_debug_debugger_opts
};

// How many arguments parse would remove for argv[index]; 0 when that is no option, or the index is out of range.
int router_option_length(int argc, char** argv, int index);

// Whether argv[index] is one of the three connect options, and has its value.
bool is_router_connect_option(int argc, char** argv, int index);
