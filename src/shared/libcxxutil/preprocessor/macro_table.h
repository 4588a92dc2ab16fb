#pragma once

#include <cstdint>

#include "shared/libcxxutil/containers/ut_splay.h"
#include "shared/libcxxutil/strings/ut_string.h"

struct MacroEntry {
  UTString value;
};

// Macro names and their values. Names are compared byte for byte. Wherever the table takes a UTString a `const char*`
// will do, and null reads as "".
class ut_macro_table {
 public:
  // Adds the macro or replaces its value.
  void define(const UTString& name, const UTString& value) { macros_[name].value = value; }
  void define(const char* name, int32_t name_length, const char* value, int32_t value_length) {
    define({name, name_length}, {value, value_length});
  }

  // Adds those macros of `other`, which may be null, whose names are not present. It never replaces a value.
  void merge(const ut_macro_table* other) {
    if (!other) return;
    for (const auto& macro : other->macros_) macros_.insert(macro);
  }

  // An absent name is ignored.
  void undefine(const UTString& name) { macros_.erase(name); }
  void undefine(const char* name, int32_t length) { undefine({name, length}); }

  // The value, which lasts until the macro is redefined or removed; null for an absent name.
  const char* lookup(const UTString& name) const {
    const auto* macro = macros_.lookup(name);
    return macro ? macro->value.value.c_str() : nullptr;
  }
  const char* lookup(const char* name, int32_t length) const { return lookup({name, length}); }

 private:
  mutable UTSplayMap<MacroEntry> macros_;  // Searching rearranges the tree.
};
