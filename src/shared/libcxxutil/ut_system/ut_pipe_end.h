#pragma once

// This process's end of a pipe, as both a system handle and a descriptor of the C run-time.
class UTPipeEnd {
 public:
  // Take the end over, unless `no_close` is set.
  UTPipeEnd(int descriptor, bool no_close);
  UTPipeEnd(void* handle, bool no_close);

  UTPipeEnd(const UTPipeEnd&) = delete;
  UTPipeEnd& operator=(const UTPipeEnd&) = delete;
  ~UTPipeEnd();

  // False once a transfer has failed, and after markClosed, which closes nothing.
  bool isOpen() const { return open_; }
  void markClosed() { open_ = false; }

  // Leaves the closing to someone else.
  void setNoClose() { no_close_ = true; }

  int getFd() const { return descriptor_; }  // -1 when the run-time had none to give.
  void* getHandle() const { return handle_; }

  // Blocking transfers, which store the number of bytes moved. `read` takes at most size - 1 and puts a NUL after them.
  bool read(int* count, char* buffer, int size);
  bool write(int* count, const char* bytes, int size);

  // True when `read` would not block: there are bytes, or the other side is gone.
  bool hasInput() const;

 private:
  int descriptor_ = -1;
  bool no_close_ = false;
  bool open_ = true;
  void* handle_ = nullptr;
};

// Makes a named pipe whose ends allow overlapped transfers and are not inherited. The caller closes both. On failure
// both are INVALID_HANDLE_VALUE.
bool ut_create_pipe_pair(void** write_end, void** read_end);
