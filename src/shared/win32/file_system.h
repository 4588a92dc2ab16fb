// What Windows knows about paths and volumes, behind portable declarations. No path may be null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The full form of a path; nothing unless it fits, with its terminator, into `capacity` bytes.
std::optional<std::string> full_path_name(const char* path, size_t capacity);

enum class PathKind { kMissing, kFile, kDirectory };
PathKind path_kind(const char* path);

// True for a junction or a symbolic link itself, whatever it leads to.
bool is_reparse_point(const char* path);

// Tells a file from every other, whichever link, short name or drive letter leads to it.
struct FileId {
  uint64_t volume = 0;
  uint64_t index = 0;

  bool operator==(const FileId&) const = default;
};

// Nothing for a missing file, or where the file system does not number its files.
std::optional<FileId> file_id(const char* path);

struct FoundFile {
  char name[260] = {};
  bool is_directory = false;
  bool is_reparse_point = false;  // A junction or a symbolic link.
};

// Starts a search for `pattern`, a directory and "*.*". Returns its handle, or null when nothing matches.
void* find_first_file(const char* pattern, FoundFile* found);
bool find_next_file(void* search, FoundFile* found);
void close_file_search(void* search);

// Replaces `to` in a kernel transaction. False, with nothing changed, when that fails or is not available.
bool move_file_transacted(const char* from, const char* to);

// The name of the file system at a volume's root; empty when unknown.
std::string file_system_name(const char* root);

// The bytes available to the caller on the volume that holds `path`; 0 when unknown.
uint64_t available_disk_space(const char* path);
