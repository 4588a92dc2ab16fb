// Having a debugger attach to a process.
#pragma once

#include <cstdint>

// Starts the debugger with the arguments and then the process id, and leaves it running. Null stands for the IDE's
// debugger and its usual arguments. The executable is one path, unless it begins with a quote: then it may carry
// arguments of its own. For this process, the call then stays busy for some seconds while the debugger attaches.
// Returns whether the debugger started.
bool ut_attach_debugger(int32_t process_id, const char* executable, const char* arguments);
bool ut_attach_debugger_to_self(const char* executable, const char* arguments);

// Does nothing, but is really called: a place for the attaching debugger to find this process.
void ut_debugger_spin();
