// The DLL as a host sees it.
#include <windows.h>

#include <cstdlib>
#include <set>
#include <span>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/fake_host_log.h"

namespace {

using Names = std::set<std::string>;

class Dll {
 public:
  Dll() { EXPECT_NE(module_, nullptr); }
  ~Dll() { EXPECT_TRUE(FreeLibrary(module_)); }

  template <typename Function>
  Function* find(const char* name) const {
    return reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
  }

  Names exports() const {
    const auto* table = directory<IMAGE_EXPORT_DIRECTORY>(IMAGE_DIRECTORY_ENTRY_EXPORT);
    Names names;
    for (const DWORD name : std::span(at<DWORD>(table->AddressOfNames), table->NumberOfNames))
      names.insert(at<char>(name));
    return names;
  }

  Names imports() const {
    Names names;
    for (const auto* entry = directory<IMAGE_IMPORT_DESCRIPTOR>(IMAGE_DIRECTORY_ENTRY_IMPORT); entry->Name; ++entry) {
      names.insert(CharLowerA(std::string(at<char>(entry->Name)).data()));
    }
    return names;
  }

 private:
  template <typename T>
  const T* at(DWORD offset) const {
    return reinterpret_cast<const T*>(reinterpret_cast<const char*>(module_) + offset);
  }

  template <typename T>
  const T* directory(int index) const {
    const auto* headers = at<IMAGE_NT_HEADERS>(at<IMAGE_DOS_HEADER>(0)->e_lfanew);
    return at<T>(headers->OptionalHeader.DataDirectory[index].VirtualAddress);
  }

  HMODULE module_ = LoadLibraryA("stm32_flash_service.dll");
};

TEST(Dll, ExportsExactlyItsEntryPoints) {
  EXPECT_EQ(Dll().exports(), (Names{"GSwitch_SORegistrationCallback", "OSPRA_GetSharedLibraryLoggingVersion",
                                    "OSPRA_SharedLibraryRegistrationCallbackV2", "driveIdle", "initializeService",
                                    "negotiate", "shutdownService"}));
}

TEST(Dll, ImportsOnlySystemLibraries) {
  const Names system = {"advapi32.dll", "kernel32.dll", "msvcrt.dll", "ole32.dll",
                        "psapi.dll",    "shell32.dll",  "user32.dll", "ws2_32.dll"};
  for (const std::string& name : Dll().imports()) EXPECT_TRUE(system.contains(name)) << name;
}

TEST_IN_CHILD(Dll, HoldsAllNineSwitchesAndLogsItsWarningsToTheHost) {
  const Dll dll;
  EXPECT_EQ(dll.find<int()>("OSPRA_GetSharedLibraryLoggingVersion")(), 4);
  FakeHostLog log(dll.find<void(const ORXLogRegistration*)>("OSPRA_SharedLibraryRegistrationCallbackV2"));

  const char* argv[] = {"p",
                        "-ORXXnope",
                        "-ORXXDelaySvcRouterEnvVarPassing",
                        "-ORXXFixOutOfOrderSTPTagFinding",
                        "-ORXXRefTransportForDeliver",
                        "-ORXXFixSocketActivityStarvation",
                        "-ORXXFixNotifySocketActivityObjectSignal",
                        "-ORXXReportORXLogStats",
                        "-ORXXHostProcessorsEnvVariable",
                        "-ORXXOspraLogArgsOnStartup",
                        "-ORXXSampleGSwitch"};
  const auto hand_over = dll.find<void(const char*, int, const char**)>("GSwitch_SORegistrationCallback");
  hand_over("p", std::size(argv), argv);
  hand_over("p", std::size(argv), argv);

  EXPECT_EQ(log.records(),
            (std::vector<HostLogRecord>{{4, "warning", "warning: No ORX switch found for nope, ignoring\n"}}));
  EXPECT_STREQ(std::getenv("ORX_GSW_nope"), "1");
  EXPECT_STREQ(argv[1], "-ORXXnope") << "the host's vector is not changed";
}

}  // namespace
