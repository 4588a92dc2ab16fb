#pragma once

#include <string>

#include "shared/genout/genout.h"
#include "shared/owners/scope_exit.h"

// Collects the library's diagnostics, and what it prints with gen_printf, for as long as it lives.
//
//   CapturedMessages messages;
//   gen_warning("x%d", 1);
//   EXPECT_EQ(messages.take(), "warning: x1\n");
class CapturedMessages {
 public:
  CapturedMessages();

  // What standard error would have received since the last call, without the program name.
  std::string take();

 private:
  static void onMessage(gen_message_code code, const char* format, va_list arguments);
  static int onPrint(const char* format, va_list arguments);

  static inline CapturedMessages* current_ = nullptr;

  std::string text_;
  ScopedValue<CapturedMessages*> as_current_;
  ScopedValue<decltype(gen_message_hook)> message_hook_;
  ScopedValue<decltype(gen_vprintf_hook)> vprintf_hook_;
};
