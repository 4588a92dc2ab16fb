// A service library that lacks driveIdle.
extern "C" {
__declspec(dllexport) int initializeService() { return -1; }
__declspec(dllexport) int negotiate(int) { return 0; }
__declspec(dllexport) void shutdownService(int) {}
}
