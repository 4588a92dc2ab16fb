// Walking and searching directories.
#pragma once

#include "shared/win32/file_system.h"

// A walk over one directory, from gen_opendir to gen_closedir. The entry's fields last until the next step.
struct gen_dir {
  char* directory = nullptr;
  const char* name = nullptr;
  char* path = nullptr;  // The directory joined with the name.
  bool is_directory = false;
  FoundFile* found = nullptr;
  bool dirs_only = false;
  bool files_only = false;
  bool skip_dots = false;
  bool skip_version_control = false;
  char* extension = nullptr;
  void* search = nullptr;
};

// Starts a walk that skips "." and "..". False when `dir` is not a directory; the walk is then empty.
bool gen_opendir(gen_dir* walk, const char* dir);

// Files must have `extension`, as gen_hasext sees it, unless that is null.
void gen_setdirfilter(gen_dir* walk, bool dirs_only, const char* extension);

// The version-control directories are "CVS" and ".svn".
void gen_setdiroptions(gen_dir* walk, bool files_only, bool skip_dots, bool skip_version_control);

// The name of the next entry that passes the filters, in the system's order; null at the end or on an error.
const char* gen_readdir(gen_dir* walk);

// The same without any filter.
const char* gen_nextdirentry(gen_dir* walk);

void gen_closedir(gen_dir* walk);

// A walk that closes itself.
//
//   DirectoryWalk walk(dir);
//   while (gen_readdir(&walk)) use(walk.path);
class DirectoryWalk : public gen_dir {
 public:
  explicit DirectoryWalk(const char* dir) { gen_opendir(this, dir); }
  DirectoryWalk(const DirectoryWalk&) = delete;
  DirectoryWalk& operator=(const DirectoryWalk&) = delete;
  ~DirectoryWalk() { gen_closedir(this); }

  bool opened() const { return directory != nullptr; }
};

// Counts all entries, "." and ".." too; 0 when `dir` is not a directory. Unless `paths` is null it receives their paths
// as a null-terminated vector, null for a count of 0. The caller frees it with gen_freestrvec_n.
int gen_listdir(const char* dir, char*** paths);

// The path of the file with the bare `name` that passes V_access with `mode`, in `dir` or, with `recursive`, depth
// first below it. The caller frees it. Null when there is none.
char* gen_findfile(const char* dir, const char* name, int mode, bool recursive);

// True for a directory that holds nothing.
bool gen_isemptydir(const char* dir);

// True for "CVS", ".svn" and "zrt.log".
bool gen_isvcsname(const char* name);
