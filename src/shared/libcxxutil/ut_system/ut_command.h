#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "shared/libcxxutil/strings/ut_string_list.h"
#include "shared/libcxxutil/ut_system/output_capture.h"
#include "shared/libcxxutil/ut_system/overlapped_transfer.h"
#include "shared/libcxxutil/ut_system/ut_argv.h"
#include "shared/libcxxutil/ut_system/ut_pipe_end.h"
#include "shared/libcxxutil/ut_system/ut_process.h"
#include "shared/owners/gen_ptr.h"

// A child process without a console, optionally with a pipe to its input and its output captured.
//
//   UTCommand command("tool --version");
//   command.setCollectStdout(true);
//   if (command.execute() && command.wait(kNoTimeLimit)) GenString version(command.readStdoutLine(0));
//
// There are no threads: output moves, and the end is noticed, only inside the calls that wait, read or write. The
// command has ended once the process has and the captured streams are at their ends. Times are in milliseconds, and a
// negative one is no limit. Texts that are passed in are copied; a `char*` result is the caller's to free.
class UTCommand {
 public:
  // The line is split without decoding escapes. Null leaves the arguments unset.
  explicit UTCommand(const char* command_line = nullptr);

  // An `argc` of -1 counts the entries.
  UTCommand(const char* const* argv, int argc);

  UTCommand(const UTCommand&) = delete;
  UTCommand& operator=(const UTCommand&) = delete;

  // Kills a running child and waits for it, each if so set. The handle of a child whose end was not seen stays open.
  virtual ~UTCommand();

  // The arguments, of which the first names the program. A null text or a position out of range changes nothing.

  void setCommandLine(const char* command_line);
  void setArgv(const char* const* argv, int argc);
  void appendArg(const char* text);
  void insertArg(const char* text, int position);
  void replaceArg(const char* text, int position);

  // Null, and a count of -1, while they are unset.
  const char* getProgram() const { return argv_ ? argv_[0] : nullptr; }
  const char* const* getArgv(int* argc) const;

  // Settings. Only kill-on-destroy is on at first.

  void setKillOnDestroy(bool kill) { kill_on_destroy_ = kill; }
  void setWaitOnDestroy(bool wait) { wait_on_destroy_ = wait; }
  void setStdinPipe(bool pipe) { wants_stdin_ = pipe; }
  void setNoAmpersandQuoting(bool plain) { no_ampersand_quoting_ = plain; }

  // The first argument begins with a '-' that the child sees but that is no part of the path.
  void setDashPrefix(bool dash) { dash_prefix_ = dash; }

  // Switching collection off drops the text. Collecting standard error and merging it into standard output exclude each
  // other: the later call holds.
  void setCollectStdout(bool collect) { stdout_.setCollecting(collect); }
  void setCollectStderr(bool collect);
  void setMergeStderr(bool merge);

  // Null is this process's.
  void setWorkingDirectory(const char* directory);

  // Additions stand in front of this process's variables, in the order of the calls.
  void addEnvironment(const char* name, const char* value);

  // Has every start add LD_LIBRARY_PATH, extended by the program's directory.
  void addExeDirToLibraryPath() { add_exe_directory_ = true; }

  // Accepted, but without effect on Windows.
  void setFirstSpawnHint(bool hint) { first_hint_ = hint; }
  void setSecondSpawnHint(bool hint) { second_hint_ = hint; }

  // Running.

  // Starts the child. False, without a message, when that fails, without a program, and while the last child runs.
  bool execute();

  bool isExecuting() const { return _is_executing; }

  // The process handle, or with `real_pid` the process id. It is -1 before a start and after the end, and 0 when the
  // process could not be created.
  int32_t getPid(bool real_pid) const;

  // True when the command ends within the time. False also when it was not executing.
  bool wait(int32_t timeout_ms);

  // Waits for one thing to happen and deals with it. False when the command was not executing.
  bool service(int32_t timeout_ms);

  // Terminates the child with exit code 0; a wait then sees the end. False when there is no child.
  bool kill();

  // Must not be called while executing or after a failed start. An unknown status is reported and read as 0.
  int32_t getExitStatus() const;
  int32_t getExitCode() const { return getExitStatus(); }
  static constexpr int32_t getAuxStatus() { return 0; }

  // The child's streams.

  // Sends the bytes with a CR before each LF, capturing output meanwhile. Returns whether all went out.
  bool writeStdin(const char* bytes, int count);
  bool writeStdin(const char* text);

  // These require their stream to be collected. Its CR LF arrives as LF.

  // The next complete line without its end; null when none comes in time.
  [[nodiscard]] char* readLine(int32_t timeout_ms, bool from_stdout);
  [[nodiscard]] char* readStdoutLine(int32_t timeout_ms) { return readLine(timeout_ms, true); }
  [[nodiscard]] char* readStderrLine(int32_t timeout_ms) { return readLine(timeout_ms, false); }

  // The next line or, after one wait, whatever there is of it; null for nothing.
  [[nodiscard]] char* readStdoutRest(int32_t timeout_ms) { return readRest(timeout_ms, true); }
  [[nodiscard]] char* readStderrRest(int32_t timeout_ms) { return readRest(timeout_ms, false); }

  // All that was captured, read or not; null before the first byte. `length` may be null. Only copies are terminated.
  const char* getStdout(int* length) const;
  const char* getStderr(int* length) const;
  [[nodiscard]] char* copyStdout(int* length) const;
  [[nodiscard]] char* copyStderr(int* length) const;

  void clearOutput();

  // From here on, waits are for the process alone.
  void stopReading();

  // The ends that the last start made, else null. They remain this object's.
  UTPipeEnd* getStdinPipe() const { return stdin_pipe_.get(); }
  UTPipeEnd* getStdoutPipe() const { return stdout_.pipe(); }
  UTPipeEnd* getStderrPipe() const { return stderr_.pipe(); }

 private:
  static constexpr int32_t kLongestPassMs = 1000;

  void addLibraryPath();
  bool watchesAnything() const;
  void servicePass(int32_t timeout_ms);
  void awaitActivity(int32_t timeout_ms);
  void finishReads();
  std::optional<uint32_t> writeServicing(std::span<const char> bytes);
  UTByteBuffer& captured(bool from_stdout) const;
  char* readRest(int32_t timeout_ms, bool from_stdout);

  OwnedArgv argv_;
  int argc_ = -1;
  GenString working_directory_;
  UTStringList environment_names_;
  UTStringList environment_values_;
  bool first_hint_ = false;
  bool second_hint_ = false;
  bool merge_stderr_ = false;
  bool kill_on_destroy_ = true;
  bool wait_on_destroy_ = false;
  bool dash_prefix_ = false;
  bool wants_stdin_ = false;
  bool add_exe_directory_ = false;
  bool no_ampersand_quoting_ = false;

  int32_t _child_pid = kNoHandle;
  bool _is_executing = false;
  bool process_watched_ = false;
  std::optional<int32_t> exit_status_;
  uint32_t passes_ = 0;

  std::unique_ptr<UTPipeEnd> stdin_pipe_;
  OverlappedTransfer stdin_write_;
  bool stdin_watched_ = false;
  OutputCapture stdout_;
  OutputCapture stderr_;
};
