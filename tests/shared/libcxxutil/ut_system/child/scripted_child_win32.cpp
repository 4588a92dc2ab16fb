// A child process for the tests. It does what its first argument says:
//
//   arguments ...        prints every argument in brackets, its own name first
//   say OUT ERR STATUS   prints OUT and ERR on their streams and exits with STATUS
//   flood LINES          prints numbered lines on both streams and exits with 7
//   echo                 copies its input, byte for byte, up to a '$', and exits with 8 once it has read that
//   hex                  the same, as hexadecimal digits
//   sleep                prints a line and a half, and stays for a minute
//   environment          prints its environment block, an entry a line
//   directory            prints its current directory
//   streams              prints a digit for each standard stream: 1 when it has it
//
// When RECORD_ARGUMENTS_IN names a file, it writes its other arguments there instead.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr DWORD kMinute = 60'000;

void print_arguments(std::FILE* stream, char** argv) {
  for (; *argv; ++argv) std::fprintf(stream, "[%s]", *argv);
}

// The file appears complete or not at all.
int record_arguments(const std::string& path, char** argv) {
  const std::string draft = path + ".draft";
  std::FILE* file = std::fopen(draft.c_str(), "wb");
  if (!file) return 1;
  print_arguments(file, argv);
  std::fclose(file);
  return std::rename(draft.c_str(), path.c_str());
}

// Output goes in blocks throughout: a write for each line makes large amounts very slow.
void put(std::FILE* stream, std::string_view text) { std::fwrite(text.data(), 1, text.size(), stream); }

// Whether the input went on up to the '$'.
bool copy_input(const char* format) {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  int c = std::getchar();
  for (; c != EOF && c != '$'; c = std::getchar()) {
    std::array<char, 3> text{};
    std::snprintf(text.data(), text.size(), format, c);
    put(stdout, text.data());
  }
  return c == '$';
}

void flood(int lines) {
  constexpr int kLinesPerBlock = 1000;
  for (int line = 0; line < lines;) {
    std::string out;
    std::string err;
    for (const int end = std::min(lines, line + kLinesPerBlock); line < end; ++line) {
      out += "out " + std::to_string(line) + '\n';
      err += "err " + std::to_string(line) + '\n';
    }
    put(stdout, out);
    put(stderr, err);
  }
}

void print_streams() {
  for (const DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    HANDLE stream = GetStdHandle(which);
    std::printf("%d", stream != nullptr && stream != INVALID_HANDLE_VALUE);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* path = std::getenv("RECORD_ARGUMENTS_IN")) return record_arguments(path, argv + 1);

  const std::string_view action = argc > 1 ? argv[1] : "";
  if (action == "arguments") {
    print_arguments(stdout, argv);
  } else if (action == "say") {
    std::fputs(argv[2], stdout);
    std::fflush(stdout);
    std::fputs(argv[3], stderr);
    return std::atoi(argv[4]);
  } else if (action == "flood") {
    flood(std::atoi(argv[2]));
    return 7;
  } else if (action == "echo" || action == "hex") {
    return copy_input(action == "echo" ? "%c" : "%02x") ? 8 : 0;
  } else if (action == "sleep") {
    std::fputs("asleep\nzz", stdout);
    std::fflush(stdout);
    Sleep(kMinute);
    return 9;
  } else if (action == "environment") {
    for (const char* entry = GetEnvironmentStrings(); *entry != '\0'; entry += std::strlen(entry) + 1) std::puts(entry);
  } else if (action == "directory") {
    std::array<char, MAX_PATH> directory{};
    GetCurrentDirectoryA(directory.size(), directory.data());
    std::fputs(directory.data(), stdout);
  } else if (action == "streams") {
    print_streams();
  }
  return 0;
}
