// The viewpath lets a program work in one directory tree while reading files that exist only in others.
//
// The trees, or nodes, are listed in NVPATH. Files are created and changed in the first node. One that is missing there
// is sought at the same place in each lower node, and copied up before it is changed. "^" and "^/x" name the first
// node. With NVSRPATH instead, the nodes are pairs, and a file in or near a pair's first is opened from its second.
//
// Without either variable every operation is the run-time's own. Results and errno are the run-time's too, and a null
// argument gives -1 or null.
#pragma once

#include <cstdint>
#include <cstdio>

#include "shared/fileio/file64.h"
#include "shared/fileio/flags.h"

enum ViewpathMode : int {
  kViewpathOff = 0,
  kViewpathSlow = 1,  // A file that is opened just for writing is copied up too.
  kViewpathFast = 2,  // Such a file is simply created in the first node.
};

// Sets a ViewpathMode, unless ORX_VP_OFF or ORX_VP_SLOW overrides it; ORX_VP_DEBUG makes the layer talk. The nodes are
// read once per process, so a viewpath that was turned off stays off.
void gen_viewpathing(int mode);

// Reads the nodes from the environment, the first time only.
void V_get_vpath();

// Drops the nodes of an active viewpath, which makes it inactive.
void V_freevpath();

// True while the viewpath is on and has nodes.
bool V_active();

// The value of NVPATH, or null.
const char* V_vpathvar();

// Not supported: reports an error, stores 0 in *count unless that is null, and returns null.
char** gen_getviewpathnodes(int* count, void* unused1, void* unused2, void* unused3);

// Tests AccessMode bits; execution is tested as reading. A file in a lower node counts as writable.
int V_access(const char* path, int mode);
int V_access_nowrite(const char* path, int mode);

// A file of 4 GiB or more gives -1 with ERANGE.
int V_stat(const char* path, gen_statbuf* status);

// These two create in the first node a directory that they need and only a lower node has.
int V_chdir(const char* path);
int V_creat(const char* path, uint32_t permissions);

// These fail when a file has to be copied up and cannot be; V_freopen then leaves the stream as it was. Child processes
// do not inherit V_fopen's stream.
int V_open(const char* path, int flags, uint32_t permissions);
std::FILE* V_fopen(const char* path, const char* mode);
std::FILE* V_freopen(const char* path, const char* mode, std::FILE* stream);

// A file that only a lower node has stays, and gives EPERM.
int V_unlink(const char* path);

// Closes a stream. Does nothing, and returns 0, for null or while the process is exiting.
int V_fclose(std::FILE* stream);

// The same operations at exactly the given path.
int V_rawaccess(const char* path, int mode);
int V_rawstat(const char* path, gen_statbuf* status);
int V_rawfstat(int descriptor, gen_statbuf* status);
int V_rawchdir(const char* path);
int V_rawcreat(const char* path, uint32_t permissions);
int V_rawopen(const char* path, int flags, uint32_t permissions);
std::FILE* V_rawfopen(const char* path, const char* mode);
std::FILE* V_rawfreopen(const char* path, const char* mode, std::FILE* stream);
int V_rawunlink(const char* path);
