#include <windows.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "shared/indgensys/program.h"
#include "shared/libcxxutil/ut_clock.h"
#include "shared/libcxxutil/ut_system/ut_debugger.h"
#include "shared/libcxxutil/ut_system/ut_documents.h"
#include "tests/shared/libcxxutil/ut_system/fixtures.h"
#include "tests/support/child_process.h"
#include "tests/support/library_string.h"

namespace {

constexpr char kCommandKey[] = R"(page\shell\open\command)";

// Copies of the scripted child that report the arguments they were started with.
class Recorder {
 public:
  std::string install(const std::string& name) {
    std::string path = scratch_.write(name, "");
    EXPECT_TRUE(CopyFileA(child_path().c_str(), path.c_str(), FALSE));
    programs_.push_back(path);
    return path;
  }

  // A program's file cannot be removed before its process has ended.
  ~Recorder() {
    for (const std::string& program : programs_) eventually([&] { return DeleteFileA(program.c_str()); });
  }

  // Under load the file can show before it can be opened, so the test is for its contents.
  std::string takeArguments() const {
    std::string arguments;
    eventually([&] { return (arguments = scratch_.read("record")) != "<missing>"; });
    std::filesystem::remove(scratch_.path("record"));
    return arguments;
  }

  const ScratchDirectory& scratch() const { return scratch_; }

 private:
  template <typename Condition>
  static void eventually(Condition holds) {
    for (const int32_t start = ut_tick_ms(); !holds() && ut_ms_since(start) < kPatienceMs;) Sleep(10);
  }

  ScratchDirectory scratch_;
  ScopedVariable variable_{"RECORD_ARGUMENTS_IN", scratch_.path("record").c_str()};
  Words programs_;
};

// An empty HKEY_CLASSES_ROOT that only this process sees.
class PrivateClasses {
 public:
  PrivateClasses() {
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, name_.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &root_, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegOverridePredefKey(HKEY_CLASSES_ROOT, root_), ERROR_SUCCESS);
  }
  PrivateClasses(const PrivateClasses&) = delete;
  PrivateClasses& operator=(const PrivateClasses&) = delete;
  ~PrivateClasses() {
    RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
    RegCloseKey(root_);
    RegDeleteTreeA(HKEY_CURRENT_USER, name_.c_str());
  }

  // Makes a key, with a default value unless that is null.
  void set(const char* key, const char* value, DWORD type = REG_SZ) const {
    HKEY opened = nullptr;
    ASSERT_EQ(RegCreateKeyExA(root_, key, 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &opened, nullptr),
              ERROR_SUCCESS);
    if (value) RegSetValueExA(opened, nullptr, 0, type, reinterpret_cast<const BYTE*>(value), lstrlenA(value) + 1);
    RegCloseKey(opened);
  }

  void setBrowser(const std::string& command) const {
    set(".html", "page");
    set(kCommandKey, command.c_str());
  }

 private:
  std::string name_ = R"(Software\ut_system_test_)" + std::to_string(GetCurrentProcessId());
  HKEY root_ = nullptr;
};

// Process ids are multiples of 4, so this one is never the test's own.
constexpr int32_t kOtherProcess = 77;

TEST(AttachDebugger, TakesAPathWithBlanksWholeAndSplitsAQuotedOne) {
  Recorder recorder;
  const std::string debugger = recorder.install("Program Files/it's.exe");
  EXPECT_TRUE(ut_attach_debugger(kOtherProcess, debugger.c_str(), ""));
  EXPECT_EQ(recorder.takeArguments(), "[77]");
  EXPECT_TRUE(ut_attach_debugger(kOtherProcess, ('"' + debugger + "\" -own").c_str(), "-a 'b c'"));
  EXPECT_EQ(recorder.takeArguments(), "[-own][-a][b c][77]");
  EXPECT_FALSE(ut_attach_debugger_to_self("no_such_debugger", nullptr));
}

TEST_IN_CHILD(AttachDebugger, StartsTheIdeByDefault) {
  Recorder recorder;
  recorder.install("my tools/win64-ide/quirn.exe");
  gen_setprogdir(recorder.scratch().makeDirectory("my tools/bin").c_str());
  EXPECT_TRUE(ut_attach_debugger(kOtherProcess, nullptr, nullptr));
  EXPECT_EQ(recorder.takeArguments(), "[-sr_private][-nosplash][-P][77]");
}

TEST(Browser, AnIncompleteRegistrationIsAnError) {
  const PrivateClasses classes;
  const auto expect_error = [](const char* state) {
    const char* error = nullptr;
    EXPECT_EQ(take_string(ut_default_browser_command(0, &error)), "<null>") << state;
    EXPECT_STREQ(error, "Error: Could not read Windows registry to find the default HTML browser.") << state;
    EXPECT_FALSE(ut_open_url("address", nullptr, 0)) << state;
  };
  expect_error("no extension");
  classes.set(".html", "page");
  expect_error("no class");
  classes.set(kCommandKey, nullptr);
  expect_error("no command");
  classes.setBrowser(std::string(5000, 'x'));
  expect_error("command too long");
  classes.setBrowser("browser");
  classes.set(".html", "page", REG_BINARY);
  expect_error("class is no text");
}

TEST(Browser, CommandLineHoldsTheAddress) {
  const PrivateClasses classes;
  classes.setBrowser(R"(browser "%1" %1)");
  EXPECT_EQ(take_string(ut_browser_command_line("%s", nullptr, 0)), R"(browser "%s" %1)");
  EXPECT_EQ(take_string(ut_browser_command_line("", nullptr, 0)), R"(browser "" %1)");
  classes.set(kCommandKey, "%PATH%", REG_EXPAND_SZ);
  EXPECT_EQ(take_string(ut_browser_command_line("url", nullptr, 0)), "%PATH% url");
  EXPECT_EQ(take_string(ut_browser_command_line("", nullptr, 0)), "%PATH%");
}

TEST(Browser, AddressStaysOneArgument) {
  Recorder recorder;
  const std::string browser = '"' + recorder.install("web browser.exe") + '"';
  const PrivateClasses classes;
  classes.setBrowser(browser + R"( "-url=%1" -last)");
  EXPECT_TRUE(ut_open_url(R"(http://a" -evil ")", nullptr, 0));
  EXPECT_EQ(recorder.takeArguments(), R"([-url=http://a" -evil "][-last])");
  classes.setBrowser(browser);
  EXPECT_TRUE(ut_open_url("http://a -evil", nullptr, 0));
  EXPECT_EQ(recorder.takeArguments(), "[http://a -evil]");
}

TEST(Browser, AddressCannotChooseTheProgram) {
  const struct {
    const char* browser;
    const char* address;
  } cases[] = {{"O'Brien/browser.exe", R"(x\..\..\other.exe)"}, {"%1.exe", "other"}};
  for (const auto& [browser, address] : cases) {
    Recorder recorder;
    const std::string program = recorder.install(browser);
    recorder.install("other.exe");
    const PrivateClasses classes;
    classes.setBrowser(program + " %1");
    EXPECT_TRUE(ut_open_url(address, nullptr, 0)) << browser;
    EXPECT_EQ(recorder.takeArguments(), '[' + std::string(address) + ']') << browser;
  }
}

TEST(OpenDocument, AnswersWhetherTheShellAcceptedIt) {
  Recorder recorder;
  EXPECT_TRUE(ut_open_document(recorder.install("viewer.exe").c_str()));
  EXPECT_EQ(recorder.takeArguments(), "");
  EXPECT_FALSE(ut_open_document(recorder.scratch().path("missing.txt").c_str()));
}

}  // namespace
