// What the switch system needs to know about the module, library or program, that holds this code.
#pragma once

// Stands for the module's file name when no module of the process holds this code.
inline constexpr char kUnknownModuleFileName[] = "UNABLE_TO_LOAD_MODULE_FILENAME";

// The module's file name, owned by the library, or kUnknownModuleFileName. Null, after an error message, when the
// system will not tell.
const char* GSwitch_ModuleFileName();

// The address at which a section of this module's image starts or ends. Null when there is no such section.
void* GSwitch_FindSection(const char* name, bool end);
