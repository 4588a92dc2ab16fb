// The DLL as a host sees it.
#include <winsock2.h>
#include <windows.h>

#include <cstdlib>
#include <set>
#include <span>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/fake_host_log.h"

// In c_host_log.c: a host's log in C, and the newest text record in its ring; 0 when that is no text.
extern "C" const ORXLogRegistration* c_host_log();
extern "C" int c_host_log_newest_text(uint32_t* type, const char** name, const char** text);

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

// This process's windows, message-only ones included.
int count_own_windows() {
  int count = 0;
  const auto count_own = [](HWND window, LPARAM counter) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == GetCurrentProcessId()) ++*reinterpret_cast<int*>(counter);
    return TRUE;
  };
  EnumWindows(count_own, reinterpret_cast<LPARAM>(&count));
  for (HWND window = nullptr; (window = FindWindowExA(HWND_MESSAGE, window, nullptr, nullptr));) {
    count_own(window, reinterpret_cast<LPARAM>(&count));
  }
  return count;
}

// The handles of this process that are sockets, among the first ones. The library has loaded the socket library.
int count_own_sockets() {
  const HMODULE sockets = GetModuleHandleA("ws2_32.dll");
  const auto start =
      reinterpret_cast<decltype(&WSAStartup)>(reinterpret_cast<void*>(GetProcAddress(sockets, "WSAStartup")));
  const auto option =
      reinterpret_cast<decltype(&getsockopt)>(reinterpret_cast<void*>(GetProcAddress(sockets, "getsockopt")));
  WSADATA data;
  EXPECT_EQ(start(MAKEWORD(2, 2), &data), 0);
  int count = 0;
  for (UINT_PTR handle = 4; handle < 0x10000; handle += 4) {
    int type = 0;
    int length = sizeof type;
    if (option(handle, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &length) == 0) ++count;
  }
  return count;
}

TEST_IN_CHILD(Dll, LoadingOpensNoSocketOrWindow) {
  const Dll dll;
  EXPECT_EQ(count_own_windows(), 0);
  EXPECT_EQ(count_own_sockets(), 0);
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

TEST_IN_CHILD(Dll, WritesItsRecordsIntoTheRingOfAHostWrittenInC) {
  const Dll dll;
  dll.find<void(const ORXLogRegistration*)>("OSPRA_SharedLibraryRegistrationCallbackV2")(c_host_log());
  const char* argv[] = {"p", "-ORXXnope"};
  dll.find<void(const char*, int, const char**)>("GSwitch_SORegistrationCallback")("p", std::size(argv), argv);

  uint32_t type = 0;
  const char* name = "";
  const char* text = "";
  ASSERT_TRUE(c_host_log_newest_text(&type, &name, &text));
  EXPECT_EQ(type, 4U);
  EXPECT_STREQ(name, "warning");
  EXPECT_STREQ(text, "warning: No ORX switch found for nope, ignoring\n");
}

}  // namespace
