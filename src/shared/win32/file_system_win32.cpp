#include <windows.h>
#include <ktmw32.h>

#include <algorithm>
#include <array>

#include "shared/owners/handle.h"
#include "shared/win32/file_system.h"
#include "shared/win32/late_binding.h"

namespace {

void describe(const WIN32_FIND_DATAA& data, FoundFile* found) {
  static_assert(sizeof found->name == sizeof data.cFileName);
  std::ranges::copy(data.cFileName, found->name);
  found->is_directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  found->is_reparse_point = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

struct Transactions {
  decltype(CreateTransaction)* create = nullptr;
  decltype(CommitTransaction)* commit = nullptr;
  decltype(MoveFileTransactedA)* move_file = nullptr;

  bool available() {
    if (!create) {
      create = system_function<decltype(CreateTransaction)>("ktmw32.dll", "CreateTransaction");
      commit = system_function<decltype(CommitTransaction)>("ktmw32.dll", "CommitTransaction");
      move_file = system_function<decltype(MoveFileTransactedA)>("kernel32.dll", "MoveFileTransactedA");
    }
    return create && commit && move_file;
  }
};

constinit Transactions transactions;

}  // namespace

std::optional<std::string> full_path_name(const char* path, size_t capacity) {
  std::string full(capacity, '\0');
  const DWORD length = GetFullPathNameA(path, static_cast<DWORD>(capacity), full.data(), nullptr);
  if (length == 0 || length >= capacity) return std::nullopt;
  full.resize(length);
  return full;
}

PathKind path_kind(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::kMissing;
  return attributes & FILE_ATTRIBUTE_DIRECTORY ? PathKind::kDirectory : PathKind::kFile;
}

bool is_reparse_point(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

std::optional<FileId> file_id(const char* path) {
  // Opened for no access, the file can be asked even while another process holds it alone.
  const Handle file(
      CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr));
  BY_HANDLE_FILE_INFORMATION info = {};
  if (!file || !GetFileInformationByHandle(file.get(), &info)) return std::nullopt;
  const uint64_t index = uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow;
  if (index == 0 || index == UINT64_MAX) return std::nullopt;
  return FileId{info.dwVolumeSerialNumber, index};
}

void* find_first_file(const char* pattern, FoundFile* found) {
  WIN32_FIND_DATAA data = {};
  HANDLE search = FindFirstFileA(pattern, &data);
  if (search == INVALID_HANDLE_VALUE) return nullptr;
  describe(data, found);
  return search;
}

bool find_next_file(void* search, FoundFile* found) {
  WIN32_FIND_DATAA data = {};
  if (!FindNextFileA(search, &data)) return false;
  describe(data, found);
  return true;
}

void close_file_search(void* search) { FindClose(search); }

bool move_file_transacted(const char* from, const char* to) {
  if (!transactions.available()) return false;
  // Closing a transaction that was not committed rolls it back.
  const Handle transaction(transactions.create(nullptr, nullptr, 0, 0, 0, 0, nullptr));
  return transaction &&
         transactions.move_file(from, to, nullptr, nullptr, MOVEFILE_REPLACE_EXISTING, transaction.get()) &&
         transactions.commit(transaction.get());
}

std::string file_system_name(const char* root) {
  std::array<char, 128> name{};
  return GetVolumeInformationA(root, nullptr, 0, nullptr, nullptr, nullptr, name.data(), name.size()) ? name.data()
                                                                                                      : "";
}

uint64_t available_disk_space(const char* path) {
  std::array<char, 1024> volume{};
  ULARGE_INTEGER available = {};
  const bool known = GetVolumePathNameA(path, volume.data(), volume.size()) &&
                     GetDiskFreeSpaceExA(volume.data(), &available, nullptr, nullptr);
  return known ? available.QuadPart : 0;
}
