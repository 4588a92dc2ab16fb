#include "shared/fileio/open.h"

#include "shared/viewpath/viewpath.h"
#include "shared/win32/c_runtime.h"

int gen_creat(const char* path, uint32_t permissions) { return V_creat(path, permissions); }

int gen_open(const char* path, int flags, uint32_t permissions) { return V_open(path, flags, permissions); }

std::FILE* gen_fopen(const char* path, const char* mode) { return V_fopen(path, mode); }

std::FILE* gen_freopen(const char* path, const char* mode, std::FILE* stream) { return V_freopen(path, mode, stream); }

int gen_rawcreat(const char* path, uint32_t permissions) { return V_rawcreat(path, permissions); }

int gen_rawopen(const char* path, int flags, uint32_t permissions) { return V_rawopen(path, flags, permissions); }

std::FILE* gen_rawfopen(const char* path, const char* mode) { return V_rawfopen(path, mode); }

std::FILE* gen_rawfreopen(const char* path, const char* mode, std::FILE* stream) {
  return V_rawfreopen(path, mode, stream);
}

void gen_setinheritable(std::FILE* stream, bool inherit) {
  if (stream) crt_set_inheritable(stream, inherit);
}
