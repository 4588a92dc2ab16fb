/*
 * Holds the process's one viewpath: node paths, settings and the recorded current directory, all
 * in the static `state` that other code reads through viewpath(). Switching on reads the list from
 * the environment, expands its items to full paths, notes the current directory and only then
 * marks the state active. Switching off frees those strings, but the flag that the list was read
 * stays set, so the nodes do not come back.
 */
#include "shared/viewpath/nodes.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "shared/indgen/characters.h"
#include "shared/indgen/concat.h"
#include "shared/indgen/numbers.h"
#include "shared/indgen/path.h"
#include "shared/indgen/strings.h"
#include "shared/indgensys/environment.h"
#include "shared/owners/gen_ptr.h"
#include "shared/owners/scope_exit.h"
#include "shared/viewpath/compath.h"
#include "shared/viewpath/viewpath.h"
#include "shared/win32/c_runtime.h"

namespace {

constexpr const char* kListVariable = "NVPATH";
constexpr const char* kPairListVariable = "NVSRPATH";
constexpr const char* kDebugVariable = "ORX_VP_DEBUG";
constexpr const char* kSlowVariable = "ORX_VP_SLOW";
constexpr const char* kOffVariable = "ORX_VP_OFF";
constexpr const char* kExtraSwitchesVariable = "ORX_VP_XSW";

constexpr int32_t kNoAlternateRoot = 1;

constinit Viewpath state;
constinit int32_t extra_switches = 0;
constinit bool list_was_read = false;

// The ':' of a leading "C:\" does not end an item.
size_t item_length(const char* list) {
  // In "C:\a;D:\b" the drive part is 3 and the scan from "a" adds 1, so the item is "C:\a". In
  // "a:b" no separator follows the ':', so the item is just "a".
  const size_t drive = gen_isalnum(list[0]) && list[1] == ':' && gen_isdirsep(list[2]) ? 3 : 0;
  return drive + std::strcspn(list + drive, ":;");
}

// An alternate root is needed only when the first item is absolute and V_fullname changed its
// spelling; paths may then begin with either form.
void choose_alternate_root(const char* written, const char* full_path) {
  if (!gen_isabspath(written) || gen_strequal_exact(written, full_path)) return;
  if (extra_switches & kNoAlternateRoot) {
    viewpath_info("Ignoring alternate root: %s", written);
    return;
  }
  viewpath_info("Using alternate root: %s", written);
  gen_strassign(state.alternate_root, written);
}

void add_node(const char* item) {
  std::array<char, kViewpathBufferSize> full_path{};
  V_fullname(item, full_path.data());
  // `state` owns this copy until V_freevpath.
  state.node_paths[state.node_count++] = gen_strdup(full_path.data());
  viewpath_info("Adding viewpath node %d: %s", static_cast<int>(state.node_count), full_path.data());
  if (state.node_count == 1) choose_alternate_root(item, full_path.data());
}

void add_nodes(const std::string& list) {
  for (size_t start = 0; start < list.size() && state.node_count < kMostViewpathNodes;) {
    const size_t length = item_length(&list[start]);
    // Half an item would name some other directory.
    if (start + length >= kViewpathBufferSize) return;
    if (length > 0) add_node(list.substr(start, length).c_str());
    // Skips the separator as well. After the last item `start` is one past the list's size, which
    // ends the loop.
    start += length + 1;
  }
}

void activate() {
  ScopedValue keep_errno(errno);
  V_get_vpath();
  if (state.node_count == 0) return;
  std::array<char, 4096> directory{};
  gen_strassign(state.current_directory, crt_getcwd(directory.data(), directory.size()));
  // Set last, because V_fullname stops expanding once this is true and the nodes would be stored
  // as written.
  state.active = true;
}

int apply_overrides(int mode) {
  // Tested first, so it wins when both variables are set. With ORX_VP_SLOW alone, kViewpathFast
  // (2) becomes kViewpathSlow (1).
  if (mode != kViewpathOff && gen_getenv_nonempty(kOffVariable)) {
    viewpath_info("Disabling viewpathing mode \n\tbecause environment variable (%s) is set.", kOffVariable);
    return kViewpathOff;
  }
  if (mode == kViewpathFast && gen_getenv_nonempty(kSlowVariable)) {
    viewpath_info("Disabling FAST viewpathing mode \n\tbecause environment variable (%s) is set.", kSlowVariable);
    return kViewpathSlow;
  }
  return mode;
}

}  // namespace

const Viewpath& viewpath() { return state; }

void gen_viewpathing(int mode) {
  // The switches and the debug flag must be set before activate(), which consults both while it
  // adds nodes.
  if (const char* text = gen_getenv_nonempty(kExtraSwitchesVariable)) extra_switches = gen_strtoint(text, nullptr, 10);
  if (gen_getenv_nonempty(kDebugVariable)) state.debug = true;

  mode = apply_overrides(mode);
  if (mode == kViewpathSlow || mode == kViewpathFast) {
    viewpath_info(mode == kViewpathSlow ? "Viewpathing support is ON (SLOW)." : "Viewpathing support is ON (FAST).");
    state.copy_up_for_writing = mode == kViewpathSlow;
    // When the viewpath is already on, a new mode changes only copy_up_for_writing.
    if (!state.active) activate();
    return;
  }
  if (mode != kViewpathOff) gen_error("Illegal viewpath option passed to gen_viewpathing");
  viewpath_info("Viewpathing support is OFF.");
  V_freevpath();
}

void V_get_vpath() {
  if (std::exchange(list_was_read, true)) return;
  const char* list = V_vpathvar();
  if (!list) {
    list = gen_getenv_nonempty(kPairListVariable);
    // Pair mode needs NVPATH to be unset or empty; NVSRPATH is not looked at otherwise.
    state.pair_mode = list != nullptr;
  }
  add_nodes(or_empty(list));
}

void V_freevpath() {
  // Nodes that were read but not yet activated are kept, since V_get_vpath would not read them
  // again.
  if (!state.active) return;
  state.active = false;
  while (state.node_count > 0) gen_free_and_null(&state.node_paths[--state.node_count]);
  gen_free_and_null(&state.current_directory);
  gen_free_and_null(&state.alternate_root);
}

bool V_active() { return state.active; }

const char* V_vpathvar() { return gen_getenv_nonempty(kListVariable); }

char** gen_getviewpathnodes(int* count, void* /*unused1*/, void* /*unused2*/, void* /*unused3*/) {
  gen_error("[gen_getviewpathnodes]: not implemented");
  if (count) *count = 0;
  return nullptr;
}

bool V_fullname(const char* path, char* buffer) {
  if (!path) return false;
  const GenString full_path(state.active ? gen_strdup(path) : gen_fullpath(path));
  // copy() returns the number of characters written, at most 1023, which is also the terminator's
  // index.
  buffer[std::string_view(full_path.get()).copy(buffer, kViewpathBufferSize - 1)] = '\0';
  return true;
}

void V_setcwd(const char* path) {
  // Joined before the exchange below, because the old directory is still needed as the base.
  GenString directory(gen_pathcat(state.current_directory, path));
  if (path[0] != '/') {
    // V_compath knows only '/': it would take all of "C:\a\b" for the component that a following "/.." removes.
    gen_normpath(directory.get());
    V_compath(directory.get());
  }
  gen_free_hook(std::exchange(state.current_directory, directory.release()));
}
