#include "shared/viewpath/lookup.h"

#include <array>
#include <cstring>
#include <string_view>

#include "shared/fileio/descriptor.h"
#include "shared/indgen/concat.h"
#include "shared/indgen/strings.h"
#include "shared/indgensys/file_operations.h"
#include "shared/owners/scope_exit.h"
#include "shared/viewpath/compath.h"
#include "shared/viewpath/viewpath.h"

namespace {

constexpr int kMostStepsUpFromPair = 3;
constexpr uint32_t kModeAllWrite = 0222;

bool exists_in_place(const char* path) { return V_rawaccess(path, kAccessExists) == 0; }

// A candidate that cannot be examined ends the search too: the open then reports why.
bool located(const char* candidate) {
  if (!exists_in_place(candidate) && nothing_was_there()) return false;
  viewpath_info("Located file: %s", candidate);
  return true;
}

GenString absolute_path(const char* path) {
  return GenString(gen_isabspath(path) ? gen_strdup(path) : gen_pathcat(viewpath().current_directory, path));
}

const char* rest_below(const char* root, const char* path) {
  if (!root) return nullptr;
  const size_t length = common_path_length(root, path);
  return root[length] == '\0' ? rest_of_path(path, length) : nullptr;
}

// The stricter form: the same spelling, and '/' after it.
const char* rest_in_node(std::string_view node, const char* path) {
  if (!std::string_view(path).starts_with(node)) return nullptr;
  return node.ends_with('/') || path[node.size()] == '/' ? rest_of_path(path, node.size()) : nullptr;
}

char* path_for_reading(const char* path) {
  GenString last(gen_strdup(path));
  visit_lower_nodes(path, [&](const char* candidate) {
    last.reset(gen_strdup(candidate));
    return located(candidate);
  });
  return last.release();
}

// Opening a new, empty file instead would hide the one that the lower node has.
bool copy_up_if_lower(const char* path) {
  if (V_copyup(path) == 0) return true;
  ScopedValue keep_errno(errno);
  return V_access(path, kAccessExists) != 0;
}

}  // namespace

GenString expand_caret(const char* path) {
  if (!V_active() || path[0] != '^' || (path[1] != '\0' && path[1] != '/')) return GenString(gen_strdup(path));
  const char* first_node = viewpath().nodes().front();
  return GenString(path[1] == '\0' ? gen_strdup(first_node) : gen_pathcat(first_node, path + 2));
}

char* V_relpath(const char* path) {
  if (!V_active() || !path) return nullptr;
  const GenString absolute = absolute_path(path);
  if (!gen_isabspath(path) && absolute[0] != '\0') V_compath(absolute.get());

  const char* rest = rest_below(viewpath().nodes().front(), absolute.get());
  if (!rest) rest = rest_below(viewpath().alternate_root, absolute.get());
  return gen_strdup(rest && *rest == '\0' ? gen_dotdir() : rest);
}

char* V_resolve(const char* path, ViewpathAccess access) {
  if (!V_active() || !path) return gen_strdup(path);
  if (viewpath().pair_mode) return V_pairlookup(path);

  GenString own = expand_caret(path);
  if (access == kViewpathOverwrite || exists_in_place(own.get())) return own.release();
  if (access == kViewpathRead) return path_for_reading(own.get());
  return copy_up_if_lower(own.get()) ? own.release() : nullptr;
}

char* V_pairlookup(const char* path) {
  GenString absolute = absolute_path(path);
  for (auto nodes = viewpath().nodes(); nodes.size() >= 2; nodes = nodes.subspan(2)) {
    const GenString relative(gen_relpath(nodes[0], absolute.get(), false, kMostStepsUpFromPair));
    if (!relative) continue;
    GenString candidate(gen_pathcat(nodes[1], relative.get()));
    if (located(candidate.get())) return candidate.release();
  }
  return absolute.release();
}

int V_copyup(const char* path) {
  const GenString directory(gen_dirname(path));
  if (directory && !exists_in_place(directory.get())) {
    if (V_access(directory.get(), kAccessExists) != 0) return -1;
    V_mkdirlike(directory.get());
  }

  Descriptor source(V_open(path, kOpenReadOnly | kOpenBinary, 0));
  if (!source) return -1;
  gen_statbuf status;
  V_rawfstat(source.get(), &status);
  Descriptor target(V_rawopen(path, kOpenWriteOnly | kOpenCreate | kOpenBinary, status.mode | kModeAllWrite));
  if (!target) return -1;

  if (copy_to_end(std::move(source), std::move(target))) {
    viewpath_info("Copied file to %s", path);
    return 0;
  }
  ScopedValue keep_errno(errno);
  if (viewpath().debug) gen_perror("Unable to copy file to %s", path);
  V_rawunlink(path);
  return -1;
}

int V_mkdirlike(const char* directory) {
  gen_statbuf status;
  return gen_mkdir(directory, gen_stat(directory, &status) == 0 ? status.mode : 0777);
}

int V_statlower(const char* path, gen_statbuf* status) {
  if (!path || !status) return -1;
  const GenString own = expand_caret(path);
  const auto has_status = [&](const char* candidate) { return gen_stat(candidate, status) == 0; };
  return has_status(own.get()) || visit_lower_nodes(own.get(), has_status) ? 0 : -1;
}

char* V_tofirstnode(const char* path) {
  std::array<char, kViewpathBufferSize> full{};
  if (!V_fullname(path, full.data())) return nullptr;
  const auto nodes = viewpath().nodes();
  for (size_t i = 0; i < nodes.size(); ++i) {
    const char* rest = rest_in_node(nodes[i], full.data());
    if (rest) return i == 0 ? gen_strdup(full.data()) : gen_pathcat(nodes.front(), rest);
  }
  return nullptr;
}

char* V_tonextnode(const char* path) {
  std::array<char, kViewpathBufferSize> full{};
  if (!V_fullname(path, full.data())) return nullptr;
  for (auto nodes = viewpath().nodes(); nodes.size() >= 2; nodes = nodes.subspan(1)) {
    const char* rest = rest_in_node(nodes[0], full.data());
    if (!rest) continue;
    GenString next(gen_pathcat(nodes[1], rest));
    if (exists_in_place(next.get())) return next.release();
  }
  return nullptr;
}
