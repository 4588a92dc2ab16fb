// The root of an attribute tree, which can be read from attribute files and written to one.
//
//   %define BASE 0x40023C00          # Lines that start with '%' go to the preprocessor.
//   chips {                          # A block is a child node; naming it again reopens it.
//     f4.reg_base = ${BASE}          # A dot selects a child for the rest of the line.
//     f4 { eeprom = no; name = "F4" ; aliases = { "a", "b" } ; name += " at $BASE" }
//     { count = 4 }                  # Each block without a name is a new child.
//   }
#pragma once

#include <cstdint>
#include <cstdio>

#include "shared/libcxxutil/attributes/attribute_node.h"
#include "shared/libcxxutil/preprocessor/hooks.h"
#include "shared/libcxxutil/preprocessor/macro_table.h"
#include "shared/libcxxutil/strings/ut_string_list.h"
#include "shared/owners/gen_ptr.h"

class AttributeDatabase : public AttributeNode {
 public:
  // Starts empty, with the macros that name the install directories and the host. `hooks` may be null. With
  // `owns_hooks` the record must come from the allocator hooks, and is released with the database.
  AttributeDatabase(const char* source_name, ut_simple_preprocessor_hooks* hooks, bool owns_hooks);
  ~AttributeDatabase() override;

  const char* sourceName() const { return source_name_.get(); }

  // Merges a file into the root, or into a node of this database: blocks reopen, `=` replaces and `+=` adds.
  // False, without a message, when the file cannot be opened; false, with a message that gives file and line, after a
  // parse error or a failed include. What came before the error stays in the tree. A file that the hooks' include
  // filter refuses counts as read.
  bool read(const char* path);
  bool readInto(const char* path, AttributeNode* node);

  // Whether any read so far met an error, also one that keepGoing let pass.
  bool hadErrors() const { return openFailed || parseError; }

  // Every file that was opened, includes too, in that order.
  const UTStringList* filesRead() const { return &files_read_; }

  // Writes the tree as a text file. False, without a message, when it cannot be opened, and with one when writing
  // fails.
  bool write(const char* path) const;

  // True when the stream shows no error afterwards.
  bool writeTo(std::FILE* stream) const;

  // Unquoted values are read as str, and the tree is written as "a.b.name=value" lines, which are not for reading back.
  void setFlatMode(bool on) { flatMode = on; }

  // Numbers may end in K or M.
  void setSizeSuffixes(bool on) { sizeSuffixes = on; }

  // A list whose first element is not quoted is an int32 list.
  void setIntLists(bool on) { intLists = on; }

  // Macros that a file defines stay for later reads, unless the database has them already.
  void setImportMacros(bool on) { importMacros = on; }

  // Define or redefine macros that every file sees. A null value reads as "".
  void defineMacro(const char* name, const char* value);
  void defineMacroAssignment(const char* text);  // "name=value" or "name".
  void defineMacroInt(const char* name, int32_t value);
  void defineMacrosFromNode(const AttributeNode* node);  // One for each attribute; only a str gives a value.

  // Adds the macros of `other`, which may be null, that this database lacks.
  void importMacrosFrom(const AttributeDatabase* other);

  // The value, which belongs to the database, or null: with `must_exist` after an error message.
  const char* getMacro(const char* name, bool must_exist) const;

  // After a parse error, drop the rest of the line and go on. Such errors then leave the read's result true.
  bool keepGoing = false;

 private:
  const char* onlyFileRead() const override;
  void definePredefinedMacros();

  GenString source_name_;
  ut_macro_table macros_;
  UTStringList files_read_;
  ut_simple_preprocessor_hooks* hooks_ = nullptr;
  bool openFailed = false;
  bool parseError = false;
  bool flatMode = false;
  bool sizeSuffixes = false;
  bool intLists = false;
  bool ownsHooks = false;
  bool importMacros = false;
};
