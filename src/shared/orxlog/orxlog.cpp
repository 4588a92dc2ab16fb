#include "shared/orxlog/orxlog.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "shared/orxlog/client.h"
#include "shared/owners/va_list.h"

constinit ORXLogScope Stack{"Stack"};

namespace {

constexpr size_t kLongestFormattedText = 16384;

bool is_open(const ORXLogScope* scope) { return scope && scope->depth != 0; }

}  // namespace

void ORXLog_FormatRecord(const char* name, uint32_t type, const char* format, va_list arguments, uint32_t depth) {
  if (!ORXLog_HasHost()) return;
  const auto write = [&](const char* text) { ORXLog_WriteRecord(name, text, type, depth); };
  if (!format) return write("(null)");
  if (std::string_view(format) == "%s") return write(va_arg(arguments, const char*));

  PreservedErrors preserved;
  std::array<char, 128> local{};
  const int result = std::vsnprintf(local.data(), local.size(), format, VaCopy(arguments));
  const size_t length = result < 0 ? kLongestFormattedText : std::min<size_t>(result, kLongestFormattedText);
  local.back() = '\0';

  const ORXLogRegistration& host = orxlog_host();
  char* whole = length >= local.size() && host.alloc ? static_cast<char*>(host.alloc(length + 1, 1)) : nullptr;
  if (!whole) return write(local.data());

  whole[0] = '\0';
  std::vsnprintf(whole, length + 1, format, arguments);
  whole[length] = '\0';
  write(whole);
  if (host.free) host.free(whole);
}

void ORXLog_StringImpl(const char* name, const char* text) { ORXLog_WriteRecord(name, text, kORXLogText, 0); }

void ORXLog_StringAltImpl(const char* name, const char* text) { ORXLog_WriteRecord(name, text, kORXLogTextAlt, 0); }

void ORXLog_MarkerImpl(int32_t value, bool flag) {
  ORXLog_WriteRecord(nullptr, &value, flag ? kORXLogMarkerSet : kORXLogMarkerClear, 0);
}

void ORXLog_VPrintfImpl(const char* name, const char* format, va_list arguments) {
  ORXLog_FormatRecord(name, kORXLogText, format, arguments, 0);
}

void ORXLog_PrintfImpl(const char* name, const char* format, ...) {
  VA_ARGUMENTS(arguments, format);
  ORXLog_VPrintf(name, format, arguments);
}

void ORXLog_VPrintfAltImpl(const char* name, const char* format, va_list arguments) {
  ORXLog_FormatRecord(name, kORXLogTextAlt, format, arguments, 0);
}

void ORXLog_PrintfAltImpl(const char* name, const char* format, ...) {
  VA_ARGUMENTS(arguments, format);
  ORXLog_VPrintfAlt(name, format, arguments);
}

void ORXLog_ScopeBeginImpl(ORXLogScope* scope, const char* text) {
  if (scope) ORXLog_WriteRecord(scope->name, text, kORXLogScopeBegin, ++scope->depth);
}

void ORXLog_ScopeBeginVPrintfImpl(ORXLogScope* scope, const char* format, va_list arguments) {
  if (scope) ORXLog_FormatRecord(scope->name, kORXLogScopeBegin, format, arguments, ++scope->depth);
}

void ORXLog_ScopeBeginPrintfImpl(ORXLogScope* scope, const char* format, ...) {
  VA_ARGUMENTS(arguments, format);
  ORXLog_ScopeBeginVPrintf(scope, format, arguments);
}

void ORXLog_ScopeEndImpl(ORXLogScope* scope) { ORXLog_ScopeEndText(scope, nullptr); }

void ORXLog_ScopeEndTextImpl(ORXLogScope* scope, const char* text) {
  if (!is_open(scope)) return;
  ORXLog_WriteRecord(scope->name, text, kORXLogScopeEnd, scope->depth);
  --scope->depth;
}

void ORXLog_ScopeEndVPrintfImpl(ORXLogScope* scope, const char* format, va_list arguments) {
  if (!is_open(scope)) return;
  ORXLog_FormatRecord(scope->name, kORXLogScopeEnd, format, arguments, scope->depth);
  --scope->depth;
}

void ORXLog_ScopeEndPrintfImpl(ORXLogScope* scope, const char* format, ...) {
  VA_ARGUMENTS(arguments, format);
  ORXLog_ScopeEndVPrintf(scope, format, arguments);
}

StackScope::StackScope(const char* format, ...) {
  VA_ARGUMENTS(arguments, format);
  ORXLog_ScopeBeginVPrintf(&Stack, format, arguments);
}
