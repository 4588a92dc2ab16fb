// The two written forms of an attribute tree. Errors stay in the stream; `hooks` may be null.
#pragma once

#include <cstdio>

#include "shared/libcxxutil/attributes/attribute_node.h"
#include "shared/libcxxutil/preprocessor/hooks.h"

// An attribute file, with the children as indented blocks. Every name and text is escaped where a text-mode read
// would otherwise lose or split it.
void write_nested(std::FILE* stream, const AttributeNode& root, const ut_simple_preprocessor_hooks* hooks);

// One "a.b.name=value" line for each attribute, with "..." for a list.
void write_flat(std::FILE* stream, const AttributeNode& root, const ut_simple_preprocessor_hooks* hooks);
