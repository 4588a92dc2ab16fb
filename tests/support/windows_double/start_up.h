// What a test may know about the double of start-up. There, a module's handle is the address of its only export.
#pragma once

#include <optional>

// When set, the answer of GSwitch_ModuleFileName, which Windows cannot be made to withhold.
inline constinit std::optional<const char*> pretended_module_file_name;
