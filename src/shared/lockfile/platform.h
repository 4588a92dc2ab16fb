// What lock files need from Windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

struct ExclusiveFile {
  void* handle = nullptr;  // Null when the file was not created.
  bool hopeless = false;   // Its directory is missing, or the volume is full.
};

// Creates a file that did not exist, that nobody else can open, and that is deleted when its handle is closed.
ExclusiveFile create_exclusive_file(const char* path);

// False unless all was written.
bool write_exclusive_file(void* handle, std::span<const std::byte> bytes);
bool close_exclusive_file(void* handle);

// The serial number of the volume with that root directory; for null, of the current directory's volume.
std::optional<uint32_t> volume_serial_number(const char* root);
