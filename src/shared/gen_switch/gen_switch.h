// Run-time switches: named booleans, defined next to the code that they control.
//
//   GSWITCH_DEFINE(RefTransportForDeliver, true);
//   if (GSwitch_IsOn(&RefTransportForDeliver)) ...
//
// The compiled-in value is overridden, in rising order of strength, by the environment variable ORX_GSW_<name>, by a
// line "<name> 0" or "<name> 1" in the file <module>.gsw, by the arguments -ORXX<name> (on) and -ORXZ<name> (off), and
// at run time. Names match without regard to case.
#pragma once

#include <cstdint>

inline constexpr char kGSwitchVariablePrefix[] = "ORX_GSW_";

enum class GSwitch_Source : uint32_t { kCompiledIn, kEnvironment, kGswFile, kCommandLine, kCommandLineArg, kRuntime };

struct alignas(64) GSwitch {
  const char* name = nullptr;
  bool value = false;
  GSwitch* real_switch_ptr = nullptr;  // The first record registered under this name, on which everything acts.
  bool used = false;
  bool registered = false;
  bool used_before_init = false;
  GSwitch_Source source = GSwitch_Source::kCompiledIn;  // What last changed the value.
  const char* file = nullptr;
  uint32_t line = 0;
};

// The records lie back to back in one section of the image, in order of definition, whether or not anything reads them.
#ifdef __clang__
#define GSWITCH_PLACEMENT __attribute__((section("gswitch"), used, retain))
#else
#define GSWITCH_PLACEMENT __attribute__((section("gswitch"), used, no_reorder))
#endif

// Defines a switch at namespace scope.
// NOLINTBEGIN(bugprone-macro-parentheses): `identifier` is declared here.
#define GSWITCH_DEFINE(identifier, initial_value)                                   \
  GSWITCH_PLACEMENT constinit GSwitch identifier {                                  \
    .name = #identifier, .value = initial_value, .file = __FILE__, .line = __LINE__ \
  }
// NOLINTEND(bugprone-macro-parentheses)

// The switch's value. May be called before initialisation, even under the loader lock. After initialisation, a record
// that was never registered is reported and answers true.
bool GSwitch_IsOn(GSwitch* record);

// Changes a switch for this module only. Warns when it has already been read.
void GSwitch_Set(GSwitch* record, bool value);

// Changes a switch after initialisation and passes the setting down; with `pass_unknown`, even one that this module
// lacks. Returns whether it was passed down.
bool GSwitch_SetByName(const char* name, bool value, bool pass_unknown);

// The registered record of that name, or null.
GSwitch* GSwitch_Find(const char* name);

// Stores a new array of all switches, which the caller frees, and their number.
void GSwitch_List(int* count, GSwitch*** records);

const char* GSwitch_SourceName(const GSwitch* record);

// Registers a record and applies the environment and the switch file to it. It is fatal to do so after initialisation,
// or to define one name in two places.
void GSwitch_Register(GSwitch* record);
void GSwitch_RegisterCompiledIn();

// Reads all sources of settings, once per process, and removes the switch arguments before any "--" from the vector.
void GSwitch_Init(int* argc, char** argv);

// A setting that child processes and service libraries inherit, as the argument that carries it.
struct GSwitchPassDown {
  char* argument = nullptr;
  GSwitchPassDown* next = nullptr;
};

// The oldest setting, or null.
const GSwitchPassDown* GSwitch_PassDownList();

// Appends a setting to the list and exports it to the environment.
void GSwitch_AddPassDown(const char* name, bool on);

// Replaces *argv by a new vector that has copies of the pass-down arguments after entry 0, and returns their number.
// The other texts move over as they are; the old array is released when `release` is set. Entry 0 must exist.
int GSwitch_BuildPassDownArgv(int* argc, char*** argv, bool release);

// Hands the pass-down arguments to a loaded module, if that exports GSwitch_SORegistrationCallback.
void GSwitch_RegisterSharedLibrary(const char* module_file, void* module);

// The receiving end of that hand-over: runs GSwitch_Init on a copy of the vector. Only the first call counts.
extern "C" void GSwitch_SORegistrationCallback(const char* program, int argc, char** argv);
