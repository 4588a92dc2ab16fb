// The viewpath's nodes and settings, for the files of this folder.
#pragma once

#include <cstddef>
#include <span>

#include "shared/genout/genout.h"

constexpr size_t kMostViewpathNodes = 128;

// The bytes of a node's path, or of the whole list, with the terminator.
constexpr size_t kViewpathBufferSize = 1024;

struct Viewpath {
  std::span<char* const> nodes() const { return {node_paths, node_count}; }

  bool active = false;  // Only ever with at least one node.
  char* node_paths[kMostViewpathNodes] = {};
  size_t node_count = 0;
  bool pair_mode = false;
  bool copy_up_for_writing = true;
  bool debug = false;
  char* alternate_root = nullptr;  // The first node as it was written, when that is another absolute path.
  char* current_directory = nullptr;
};

const Viewpath& viewpath();

// An informational message, under ORX_VP_DEBUG only.
template <typename... Arguments>
void viewpath_info(const char* format, Arguments... arguments) {
  if (viewpath().debug) gen_info(format, arguments...);
}

// Writes the full path into a buffer of kViewpathBufferSize bytes, cut to fit; while the viewpath is active, the text
// as it is. False only for a null path.
bool V_fullname(const char* path, char* buffer);

// Notes that the current directory was changed to `path`.
void V_setcwd(const char* path);
