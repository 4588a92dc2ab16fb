#include <winsock2.h>
#include <windows.h>
#include <fcntl.h>

#include <array>
#include <cstdlib>

#include "shared/win32/process_setup.h"

bool start_socket_layer() {
  WSADATA data{};
  return WSAStartup(MAKEWORD(1, 1), &data) == 0;
}

void end_socket_layer() { WSACleanup(); }

void make_binary_the_default_file_mode() { _fmode = _O_BINARY; }

std::string executable_file_name() {
  std::array<char, MAX_PATH + 1> name{};
  GetModuleFileNameA(nullptr, name.data(), name.size());
  name.back() = '\0';
  return name.data();
}

void* find_exported_symbol(void* module, const char* symbol) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), symbol));
}
