// Extension points of the router client. They do nothing.
#pragma once

// Called during globalSetup: the first only in a process that was told where its router is, the second always.
inline void proxyStartHookLaunched() {}
inline void proxyStartHook() {}

// Called when the router asks for a trace. Returns whether one was written.
inline bool writeTraceDump(const char* /*reason*/, const char* /*traceFileName*/) { return false; }
