// Finding a path in the viewpath's nodes. A `char*` result is a new string, which the caller frees.
#pragma once

#include <cerrno>

#include "shared/fileio/file64.h"
#include "shared/indgen/path.h"
#include "shared/owners/gen_ptr.h"
#include "shared/viewpath/nodes.h"

// A copy of the path, with the first node in place of a leading "^" while the viewpath is active.
GenString expand_caret(const char* path);

// The path relative to the first node or its alternate root, "." for the node itself; null when it lies elsewhere.
char* V_relpath(const char* path);

// True when the call that just failed found nothing at its path, so that another node may have it.
inline bool nothing_was_there() { return errno == ENOENT || errno == ENOTDIR; }

// Hands `visit` the path's counterpart in each lower node, until it returns true. False when it never did.
template <typename Visit>
bool visit_lower_nodes(const char* path, Visit visit) {
  const GenString relative(V_relpath(path));
  if (!relative) return false;
  for (const char* node : viewpath().nodes().subspan(1)) {
    if (visit(GenString(gen_pathcat(node, relative.get())).get())) return true;
  }
  return false;
}

enum ViewpathAccess : int {
  kViewpathRead = 0,       // From the first node that has the file.
  kViewpathChange = 1,     // In the first node, after copying the file up.
  kViewpathOverwrite = 2,  // In the first node, whatever the others hold.
};

// The path that an open must use. Null, with errno set, when the file has to be copied up and cannot be.
char* V_resolve(const char* path, ViewpathAccess access);

// The file that the first fitting pair of nodes has for the path, or else the absolute path.
char* V_pairlookup(const char* path);

// Copies a lower node's file to `path` in the first node, and creates its directory there. Returns 0 or -1.
int V_copyup(const char* path);

// Creates a directory in the first node. Returns 0 or -1.
int V_mkdirlike(const char* directory);

// gen_stat of the path, or else of its first counterpart in a lower node.
int V_statlower(const char* path, gen_statbuf* status);

// The counterpart of a path that is spelt as a node, '/' and a rest: in the first node, or in the following node if it
// exists there. Null when there is none.
char* V_tofirstnode(const char* path);
char* V_tonextnode(const char* path);
