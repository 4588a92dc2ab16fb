#include "shared/indgensys/host.h"

#include <array>
#include <cstring>
#include <optional>
#include <tuple>

#include "shared/indgen/concat.h"
#include "shared/win32/file_system.h"

namespace {

constexpr uint32_t kPlatform95 = 1;
constexpr uint32_t kPlatformNt = 2;
constexpr uint32_t kAnyMinor = UINT32_MAX;

struct VersionWord {
  uint32_t platform = 0;
  uint32_t major = 0;
  uint32_t minor = 0;
  const char* word = nullptr;
};

// The first row that fits counts.
constexpr VersionWord kVersionWords[] = {
    {.platform = kPlatform95, .major = 4, .minor = 0, .word = "95"},
    {.platform = kPlatform95, .major = 4, .minor = kAnyMinor, .word = "98"},
    {.platform = kPlatformNt, .major = 4, .minor = kAnyMinor, .word = "NT"},
    {.platform = kPlatformNt, .major = 5, .minor = 0, .word = "2000"},
    {.platform = kPlatformNt, .major = 5, .minor = 1, .word = "XP"},
    {.platform = kPlatformNt, .major = 5, .minor = 2, .word = "Server2003"},
    {.platform = kPlatformNt, .major = 6, .minor = 0, .word = "Vista"},
    {.platform = kPlatformNt, .major = 6, .minor = 1, .word = "7"},
};

constinit std::array<char, 256> host_name{};
constinit std::array<char, 1024> qualified_host_name{};
constinit char* os_name = nullptr;
constinit std::optional<WindowsVersion> cached_version;

template <size_t Size>
void store_cut(std::array<char, Size>& buffer, std::string_view text) {
  buffer[text.copy(buffer.data(), Size - 1)] = '\0';
}

// All zero when the system cannot tell, which is older than any real version and has no name.
const WindowsVersion& windows_version() {
  if (!cached_version) cached_version = query_windows_version().value_or(WindowsVersion{});
  return *cached_version;
}

bool is_nt_at_least(uint32_t major, uint32_t minor) {
  const WindowsVersion& version = windows_version();
  return std::tie(version.platform, version.major, version.minor) >= std::tie(kPlatformNt, major, minor);
}

const char* version_word(const WindowsVersion& version) {
  for (const VersionWord& row : kVersionWords) {
    if (row.platform != version.platform || row.major != version.major) continue;
    if (row.minor == version.minor || row.minor == kAnyMinor) return row.word;
  }
  return "";
}

}  // namespace

const char* gen_gethostname() {
  if (host_name.front() == '\0') store_cut(host_name, local_host_name());
  return host_name.data();
}

const char* gen_getfqdn(bool use_cache) {
  if (use_cache && qualified_host_name.front() != '\0') return qualified_host_name.data();
  const char* name = gen_gethostname();
  const std::string official = std::strchr(name, '.') ? "" : official_host_name(name);
  store_cut(qualified_host_name, official.empty() ? name : official.c_str());
  return qualified_host_name.data();
}

std::string windows_name(const WindowsVersion& version) {
  std::string name = "Windows";
  for (const char* part : {version_word(version), version.service_pack}) {
    if (*part != '\0') name.append(" ").append(part);
  }
  return name;
}

const char* gen_getosname(int index) {
  if (index != 0 && index != 1) return nullptr;
  if (!os_name) os_name = new_library_string(windows_name(windows_version()));
  return os_name;
}

bool gen_iswin98() { return std::string_view(version_word(windows_version())) == "98"; }

bool gen_isxporlater() { return is_nt_at_least(5, 1); }

bool gen_isvistaorlater() { return is_nt_at_least(6, 0); }

bool gen_iswin8orlater() { return is_nt_at_least(6, 2); }

std::string volume_root_of(std::string_view full_path) {
  if (full_path.size() < 2 || full_path.ends_with('\\')) return {};
  if (full_path[1] == ':') return {full_path[0], ':', '\\'};
  if (!full_path.starts_with("\\\\")) return {};
  const size_t host_end = full_path.find('\\', 2);
  const size_t share_end = host_end == std::string_view::npos ? host_end : full_path.find('\\', host_end + 1);
  return share_end == std::string_view::npos ? std::string() : std::string(full_path.substr(0, share_end + 1));
}

bool gen_isonmvfs(const char* path) {
  constexpr size_t kFullPathCapacity = 1024;
  if (!path) return false;
  const std::string root = volume_root_of(full_path_name(path, kFullPathCapacity).value_or(""));
  return !root.empty() && file_system_name(root.c_str()) == "MVFS";
}

uint64_t gen_getdiskfree(const char* path) { return path ? available_disk_space(path) : 0; }

uint64_t gen_getphysmem() { return physical_memory_size(); }
