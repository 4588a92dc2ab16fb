// The machine that the library runs on. Returned texts are cached and owned by the library. Failures are not reported.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shared/win32/machine.h"

// Empty when the system cannot tell.
const char* gen_gethostname();

// The host name with its domain, or without when it does not resolve. Resolving needs the sockets of start-up.
const char* gen_getfqdn(bool use_cache);

// "Windows", its version word and its service pack for index 0 or 1; null for any other.
const char* gen_getosname(int index);

// False when the version cannot be had.
bool gen_iswin98();
bool gen_isxporlater();
bool gen_isvistaorlater();
bool gen_iswin8orlater();

// True when the file system that holds `path` calls itself "MVFS".
bool gen_isonmvfs(const char* path);

// The bytes that the caller may still use on the volume that holds `path`; 0 when unknown.
uint64_t gen_getdiskfree(const char* path);

// The physical memory in bytes.
uint64_t gen_getphysmem();

// The text of gen_getosname for a version.
std::string windows_name(const WindowsVersion& version);

// The "C:\" or "\\host\share\" that holds the file at a full path; empty when the path has no such root or no file.
std::string volume_root_of(std::string_view full_path);
