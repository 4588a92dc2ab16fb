#pragma once

#include <set>

// Owns library strings, by address, and frees them when it ends.
//
//   UTStringSet paths;
//   database.read(paths.insert(gen_pathcat(directory, name)));
class UTStringSet {
 public:
  UTStringSet() = default;
  UTStringSet(const UTStringSet&) = delete;
  UTStringSet& operator=(const UTStringSet&) = delete;
  ~UTStringSet();

  // Takes over a string, once however often it is given, and returns it. Null is ignored.
  char* insert(char* text);

  // Takes over `count` strings, or with -1 those before the first null, and the array too, which it returns.
  char** insertAll(char** texts, int count);

  // Hand one string, or all, back to the caller without freeing anything.
  void erase(char* text) { blocks_.erase(text); }
  void clear() { blocks_.clear(); }

 private:
  std::set<void*> blocks_;
};
