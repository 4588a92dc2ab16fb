// The statements of an attribute file.
//
//   statement:  name = value  |  name += value  |  [name] {  |  }  |  name .  |  ;
//   name:       word  |  string
//   value:      string  |  boolean  |  [-] number  |  { element, element, ... }
//
// A name and its operator share a line, and so do a list's '{' or ',' and the element after it.
#pragma once

#include "shared/libcxxutil/attributes/attribute_node.h"
#include "shared/libcxxutil/preprocessor/source_reader.h"

// See the options of AttributeDatabase.
struct ParserOptions {
  bool keep_going = false;
  bool flat_mode = false;
  bool size_suffixes = false;
  bool int_lists = false;
};

// Parses into `node` until the reader gives no token. False when a parse error was reported; the reader's own errors
// are for the caller to ask about.
bool parse_attributes(ut_source_reader& reader, AttributeNode& node, const ParserOptions& options);
