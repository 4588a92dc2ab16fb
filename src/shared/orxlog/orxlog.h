// Records in the host's trace log.
//
// No call fails, blocks or changes errno or the last-error value: without a host, or while another record is being
// written on this thread, the record is dropped. Names are cut to 255 characters and texts to 16383. Formats here are
// the standard library's, not those of shared/format/format.h.
//
// Each operation is declared as ORXLog_...Impl; call it by its name without that ending.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "shared/orxlog/host_interface.h"

// False while every record is sure to be dropped, so that a caller can spare itself the work of composing one.
bool ORXLog_HasHost();

// Hands a record to the host's writer, or else to the library's. `value` points at the number, or is the text, which
// may be null. Only markers go without a name, and only scope records use `depth`.
void ORXLog_WriteRecord(const char* name, const void* value, uint32_t type, uint32_t depth);

// Writes a text-carrying record. A text above 127 characters needs the host's allocator, and is cut without it.
void ORXLog_FormatRecord(const char* name, uint32_t type, const char* format, va_list arguments, uint32_t depth);

template <typename Number, ORXLogType type>
void orxlog_number(const char* name, Number value) {
  ORXLog_WriteRecord(name, &value, type, 0);
}
inline constexpr auto& ORXLog_Int32Impl = orxlog_number<int32_t, kORXLogInt32>;
inline constexpr auto& ORXLog_Int32AltImpl = orxlog_number<int32_t, kORXLogInt32Alt>;
inline constexpr auto& ORXLog_UInt32Impl = orxlog_number<uint32_t, kORXLogUInt32>;
inline constexpr auto& ORXLog_UInt32AltImpl = orxlog_number<uint32_t, kORXLogUInt32Alt>;
inline constexpr auto& ORXLog_FloatImpl = orxlog_number<float, kORXLogFloat>;
inline constexpr auto& ORXLog_FloatAltImpl = orxlog_number<float, kORXLogFloatAlt>;
inline constexpr auto& ORXLog_Int64Impl = orxlog_number<int64_t, kORXLogInt64>;
inline constexpr auto& ORXLog_Int64AltImpl = orxlog_number<int64_t, kORXLogInt64Alt>;
inline constexpr auto& ORXLog_UInt64Impl = orxlog_number<uint64_t, kORXLogUInt64>;
inline constexpr auto& ORXLog_UInt64AltImpl = orxlog_number<uint64_t, kORXLogUInt64Alt>;
inline constexpr auto& ORXLog_DoubleImpl = orxlog_number<double, kORXLogDouble>;
inline constexpr auto& ORXLog_DoubleAltImpl = orxlog_number<double, kORXLogDoubleAlt>;

void ORXLog_StringImpl(const char* name, const char* text);
void ORXLog_StringAltImpl(const char* name, const char* text);
void ORXLog_MarkerImpl(int32_t value, bool flag);

void ORXLog_PrintfImpl(const char* name, const char* format, ...);
void ORXLog_VPrintfImpl(const char* name, const char* format, va_list arguments);
void ORXLog_PrintfAltImpl(const char* name, const char* format, ...);
void ORXLog_VPrintfAltImpl(const char* name, const char* format, va_list arguments);

// A family of nested scopes. The scope functions ignore a null one, and an end at depth 0.
struct ORXLogScope {
  const char* name = nullptr;
  uint32_t depth = 0;
};

// The scope object that the whole library shares.
extern ORXLogScope Stack;

void ORXLog_ScopeBeginImpl(ORXLogScope* scope, const char* text);
void ORXLog_ScopeBeginPrintfImpl(ORXLogScope* scope, const char* format, ...);
void ORXLog_ScopeBeginVPrintfImpl(ORXLogScope* scope, const char* format, va_list arguments);
void ORXLog_ScopeEndImpl(ORXLogScope* scope);
void ORXLog_ScopeEndTextImpl(ORXLogScope* scope, const char* text);
void ORXLog_ScopeEndPrintfImpl(ORXLogScope* scope, const char* format, ...);
void ORXLog_ScopeEndVPrintfImpl(ORXLogScope* scope, const char* format, va_list arguments);

// Keeps a scope of `Stack` open for its own lifetime.
//
//   StackScope scope("orx_open_shared_library: %s", file);
class [[nodiscard]] StackScope {
 public:
  explicit StackScope(const char* format, ...);
  StackScope(const StackScope&) = delete;
  StackScope& operator=(const StackScope&) = delete;
  ~StackScope() { ORXLog_ScopeEndImpl(&Stack); }
};

// Function trace, which bypasses the host's writer. The first two record their call site and set the enable byte.
void ORXLog_FunctionEnter();
void ORXLog_FunctionExit();
void ORXLog_FunctionExitValue(uint32_t value);

// A text in the host's memory.
struct ORXLogHostString {
  char* text = nullptr;
  void* reserved = nullptr;
};

// Returns a copy for ORXLog_HostFree to release; null for a null text or when the host gives no memory.
ORXLogHostString* ORXLog_HostStrdup(const char* text);
void ORXLog_HostFree(ORXLogHostString* holder);

// The calling thread's buffer, or null.
ORXLogThreadBuffer* ORXLog_GetThreadBufferImpl();

inline void ORXLog_Noop() {}

inline constexpr auto& ORXLog_Int32 = ORXLog_Int32Impl;
inline constexpr auto& ORXLog_Int32Alt = ORXLog_Int32AltImpl;
inline constexpr auto& ORXLog_UInt32 = ORXLog_UInt32Impl;
inline constexpr auto& ORXLog_UInt32Alt = ORXLog_UInt32AltImpl;
inline constexpr auto& ORXLog_Float = ORXLog_FloatImpl;
inline constexpr auto& ORXLog_FloatAlt = ORXLog_FloatAltImpl;
inline constexpr auto& ORXLog_Int64 = ORXLog_Int64Impl;
inline constexpr auto& ORXLog_Int64Alt = ORXLog_Int64AltImpl;
inline constexpr auto& ORXLog_UInt64 = ORXLog_UInt64Impl;
inline constexpr auto& ORXLog_UInt64Alt = ORXLog_UInt64AltImpl;
inline constexpr auto& ORXLog_Double = ORXLog_DoubleImpl;
inline constexpr auto& ORXLog_DoubleAlt = ORXLog_DoubleAltImpl;
inline constexpr auto& ORXLog_String = ORXLog_StringImpl;
inline constexpr auto& ORXLog_StringAlt = ORXLog_StringAltImpl;
inline constexpr auto& ORXLog_Marker = ORXLog_MarkerImpl;
inline constexpr auto& ORXLog_Printf = ORXLog_PrintfImpl;
inline constexpr auto& ORXLog_VPrintf = ORXLog_VPrintfImpl;
inline constexpr auto& ORXLog_PrintfAlt = ORXLog_PrintfAltImpl;
inline constexpr auto& ORXLog_VPrintfAlt = ORXLog_VPrintfAltImpl;
inline constexpr auto& ORXLog_ScopeBegin = ORXLog_ScopeBeginImpl;
inline constexpr auto& ORXLog_ScopeBeginPrintf = ORXLog_ScopeBeginPrintfImpl;
inline constexpr auto& ORXLog_ScopeBeginVPrintf = ORXLog_ScopeBeginVPrintfImpl;
inline constexpr auto& ORXLog_ScopeEnd = ORXLog_ScopeEndImpl;
inline constexpr auto& ORXLog_ScopeEndText = ORXLog_ScopeEndTextImpl;
inline constexpr auto& ORXLog_ScopeEndPrintf = ORXLog_ScopeEndPrintfImpl;
inline constexpr auto& ORXLog_ScopeEndVPrintf = ORXLog_ScopeEndVPrintfImpl;
inline constexpr auto& ORXLog_GetThreadBuffer = ORXLog_GetThreadBufferImpl;
