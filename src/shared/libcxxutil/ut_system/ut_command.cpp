// Setting a command up and starting it.
#include "shared/libcxxutil/ut_system/ut_command.h"

#include <utility>

#include "shared/genout/genout.h"
#include "shared/indgen/concat.h"
#include "shared/indgen/path.h"
#include "shared/indgen/strings.h"
#include "shared/indgensys/environment.h"
#include "shared/indgensys/program.h"
#include "shared/libcxxutil/ut_system/invocation.h"
#include "shared/libcxxutil/ut_system/ut_command_line.h"
#include "shared/libcxxutil/ut_system/ut_spawn.h"
#include "shared/libcxxutil/ut_system/ut_spawn_redirected.h"

namespace {

constexpr char kLibraryPathVariable[] = "LD_LIBRARY_PATH";

GenString program_directory(const char* program) {
  return GenString(gen_isabspath(program) ? gen_dirname(program) : gen_whichdir(program, false, true));
}

}  // namespace

UTCommand::UTCommand(const char* command_line) {
  if (command_line) setCommandLine(command_line);
}

UTCommand::UTCommand(const char* const* argv, int argc) {
  ASSERT(argv != nullptr, "argv != NULL");
  setArgv(argv, argc);
}

UTCommand::~UTCommand() {
  if (kill_on_destroy_) kill();
  if (wait_on_destroy_) wait(kNoTimeLimit);
  finishReads();
  ASSERT(!stderr_.pipe() || stderr_.pipe() != stdout_.pipe(), "_stderr_handle != _stdout_handle");
}

void UTCommand::setCommandLine(const char* command_line) {
  argv_.reset(ut_split_command_line(command_line, &argc_, false, false));
}

void UTCommand::setArgv(const char* const* argv, int argc) {
  argc_ = argc < 0 ? count_arguments(argv) : argc;
  argv_.reset(ut_argv_dup(argv, argc_));
}

void UTCommand::appendArg(const char* text) { insertArg(text, argv_ ? argc_ : 0); }

void UTCommand::insertArg(const char* text, int position) {
  if (!text) return;
  if (!argv_) setArgv(nullptr, 0);
  char** argv = argv_.release();
  ut_argv_insert(&argv, &argc_, position, text);
  argv_.reset(argv);
}

void UTCommand::replaceArg(const char* text, int position) {
  if (text && position >= 0 && position < argc_) gen_strassign(argv_[position], text);
}

const char* const* UTCommand::getArgv(int* argc) const {
  if (argc) *argc = argc_;
  return argv_.get();
}

void UTCommand::setCollectStderr(bool collect) {
  stderr_.setCollecting(collect);
  if (collect) merge_stderr_ = false;
}

void UTCommand::setMergeStderr(bool merge) {
  merge_stderr_ = merge;
  if (merge) setCollectStderr(false);
}

void UTCommand::setWorkingDirectory(const char* directory) { working_directory_.reset(gen_strdup(directory)); }

void UTCommand::addEnvironment(const char* name, const char* value) {
  environment_names_.pushBack(name);
  environment_values_.pushBack(value);
}

bool UTCommand::execute() {
  if (_is_executing || is_null_or_empty(getProgram())) return false;
  _child_pid = kNoHandle;
  exit_status_.reset();
  if (add_exe_directory_) addLibraryPath();

  const OwnedArgv argv(ut_argv_dup(argv_.get(), argc_));
  gen_strassign(argv[0], with_default_extension(argv[0]).c_str());

  UTPipeEnd* in = nullptr;
  UTPipeEnd* out = nullptr;
  UTPipeEnd* err = nullptr;
  const int quoted_ampersands = std::exchange(ut_quote_ampersand, !no_ampersand_quoting_);
  _is_executing = ut_spawn_redirected_argv(argv.get(), argc_, &_child_pid, wants_stdin_ ? &in : nullptr,
                                           stdout_.text() ? &out : nullptr, stderr_.text() ? &err : nullptr,
                                           first_hint_, second_hint_, merge_stderr_, working_directory_.get(),
                                           dash_prefix_, &environment_names_, &environment_values_);
  ut_quote_ampersand = quoted_ampersands != 0;

  process_watched_ = _is_executing;
  stdin_pipe_.reset(in);
  stdout_.attach(out);
  stderr_.attach(err);
  return _is_executing;
}

void UTCommand::addLibraryPath() {
  const GenString directory = program_directory(dash_prefix_ ? getProgram() + 1 : getProgram());
  if (!directory) return;
  const GenString path(gen_strjoin(gen_getenv_nonempty(kLibraryPathVariable), ':', directory.get()));
  addEnvironment(kLibraryPathVariable, path.get());
}
