#pragma once

// Registers a ring buffer as the host's trace log. Without one the library would not even compose its log lines, and
// the figures would flatter it.
void register_trace_log();
