#include "shared/libcxxutil/preprocessor/string_set.h"

#include "shared/indgen/memory.h"

UTStringSet::~UTStringSet() {
  for (void* block : blocks_) gen_free_hook(block);
}

char* UTStringSet::insert(char* text) {
  if (text) blocks_.insert(text);
  return text;
}

char** UTStringSet::insertAll(char** texts, int count) {
  if (!texts) return nullptr;
  for (int i = 0; count < 0 ? texts[i] != nullptr : i < count; ++i) insert(texts[i]);
  blocks_.insert(texts);
  return texts;
}
