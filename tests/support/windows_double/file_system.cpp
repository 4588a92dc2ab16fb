#include "shared/win32/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "tests/support/windows_double/linux_path.h"

std::optional<std::string> full_path_name(const char* path, size_t capacity) {
  std::error_code error;
  std::string full = std::filesystem::absolute(linux_path(path), error).lexically_normal().string();
  if (error || full.size() >= capacity) return std::nullopt;
  // Windows ends the result in a separator only when the path does.
  if (full.size() > 1 && full.ends_with('/') && !linux_path(path).ends_with('/')) full.pop_back();
  return full;
}

PathKind path_kind(const char* path) {
  const std::string name = linux_path(path);
  struct stat status = {};
  if (stat(name.c_str(), &status) == 0) return S_ISDIR(status.st_mode) ? PathKind::kDirectory : PathKind::kFile;

  // A Linux program, such as the running test, stands in for the .exe of its name.
  constexpr std::string_view kExtension = ".exe";
  if (!name.ends_with(kExtension)) return PathKind::kMissing;
  const std::string program = name.substr(0, name.size() - kExtension.size());
  const bool runs = stat(program.c_str(), &status) == 0 && S_ISREG(status.st_mode) && (status.st_mode & S_IXUSR);
  return runs ? PathKind::kFile : PathKind::kMissing;
}

bool is_reparse_point(const char* path) {
  struct stat status = {};
  return lstat(linux_path(path).c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

std::optional<FileId> file_id(const char* path) {
  struct stat status = {};
  if (stat(linux_path(path).c_str(), &status) != 0) return std::nullopt;
  return FileId{status.st_dev, status.st_ino};
}

void* find_first_file(const char* pattern, FoundFile* found) {
  const std::filesystem::path directory = std::filesystem::path(linux_path(pattern)).replace_filename(".");
  DIR* search = opendir(directory.c_str());
  if (!search || find_next_file(search, found)) return search;
  closedir(search);
  return nullptr;
}

bool find_next_file(void* search, FoundFile* found) {
  auto* directory = static_cast<DIR*>(search);
  const dirent* entry = readdir(directory);
  if (!entry) return false;
  struct stat status = {};
  const auto is = [&](mode_t type, int flags) {
    return fstatat(dirfd(directory), entry->d_name, &status, flags) == 0 && (status.st_mode & S_IFMT) == type;
  };
  std::snprintf(found->name, sizeof found->name, "%s", entry->d_name);
  found->is_directory = is(S_IFDIR, 0);
  found->is_reparse_point = is(S_IFLNK, AT_SYMLINK_NOFOLLOW);
  return true;
}

void close_file_search(void* search) { closedir(static_cast<DIR*>(search)); }

bool move_file_transacted(const char* /*from*/, const char* /*to*/) { return false; }
