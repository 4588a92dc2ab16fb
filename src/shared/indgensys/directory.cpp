#include "shared/indgensys/directory.h"

#include <string_view>
#include <utility>
#include <vector>

#include "shared/indgen/concat.h"
#include "shared/indgen/path.h"
#include "shared/indgen/strings.h"
#include "shared/indgensys/file_info.h"
#include "shared/owners/gen_ptr.h"
#include "shared/viewpath/viewpath.h"

namespace {

bool is_dot_entry(std::string_view name) { return name == "." || name == ".."; }

bool is_version_control_directory(std::string_view name) { return name == "CVS" || name == ".svn"; }

bool passes_filters(const gen_dir& walk) {
  if (!walk.is_directory) return !walk.dirs_only && (!walk.extension || gen_hasext(walk.name, walk.extension));
  if (walk.files_only || (walk.skip_dots && is_dot_entry(walk.name))) return false;
  return !walk.skip_version_control || !is_version_control_directory(walk.name);
}

bool find_next(gen_dir& walk) {
  if (!walk.directory) return false;
  if (walk.search) return find_next_file(walk.search, walk.found);
  if (!walk.found) walk.found = make_gen_block<FoundFile>(1).release();
  walk.search = find_first_file(GenString(gen_pathcat(walk.directory, "*.*")).get(), walk.found);
  return walk.search != nullptr;
}

// Takes the strings over.
char** terminated_vector(std::vector<GenString>& strings) {
  GenBlock<char*> vector = make_gen_block<char*>(strings.size() + 1);
  for (size_t i = 0; i < strings.size(); ++i) vector[i] = strings[i].release();
  return vector.release();
}

}  // namespace

bool gen_opendir(gen_dir* walk, const char* dir) {
  *walk = {};
  if (gen_isdir(dir) != 1) return false;
  walk->directory = gen_strdup(dir);
  walk->skip_dots = true;
  return true;
}

void gen_setdirfilter(gen_dir* walk, bool dirs_only, const char* extension) {
  walk->dirs_only = dirs_only;
  gen_strassign(walk->extension, extension);
}

void gen_setdiroptions(gen_dir* walk, bool files_only, bool skip_dots, bool skip_version_control) {
  walk->files_only = files_only;
  walk->skip_dots = skip_dots;
  walk->skip_version_control = skip_version_control;
}

const char* gen_readdir(gen_dir* walk) {
  while (gen_nextdirentry(walk) && !passes_filters(*walk)) continue;
  return walk->name;
}

const char* gen_nextdirentry(gen_dir* walk) {
  gen_free_and_null(&walk->path);
  walk->name = nullptr;
  if (!find_next(*walk)) return nullptr;
  walk->name = walk->found->name;
  walk->path = gen_pathcat(walk->directory, walk->name);
  walk->is_directory = walk->found->is_directory;
  return walk->name;
}

void gen_closedir(gen_dir* walk) {
  if (walk->search) close_file_search(walk->search);
  gen_free_hook(walk->directory);
  gen_free_hook(walk->extension);
  gen_free_hook(walk->found);
  gen_free_hook(walk->path);
  *walk = {};
}

int gen_listdir(const char* dir, char*** paths) {
  std::vector<GenString> entries;
  for (DirectoryWalk walk(dir); gen_nextdirentry(&walk);) entries.emplace_back(gen_strdup(walk.path));
  if (paths) *paths = entries.empty() ? nullptr : terminated_vector(entries);
  return static_cast<int>(entries.size());
}

char* gen_findfile(const char* dir, const char* name, int mode, bool recursive) {
  DirectoryWalk walk(dir);
  if (!walk.opened() || !gen_isbarename(name)) return nullptr;
  GenString here(gen_pathcat(dir, name));
  if (V_access(here.get(), mode) == 0 && gen_isdir(here.get()) != 1) return here.release();

  gen_setdirfilter(&walk, true, nullptr);
  while (recursive && gen_readdir(&walk)) {
    if (char* below = gen_findfile(walk.path, name, mode, true)) return below;
  }
  return nullptr;
}

bool gen_isemptydir(const char* dir) {
  DirectoryWalk walk(dir);
  return walk.opened() && !gen_readdir(&walk);
}

bool gen_isvcsname(const char* name) {
  return is_version_control_directory(or_empty(name)) || gen_strequal_exact(name, "zrt.log");
}
