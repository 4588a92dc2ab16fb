// Putting a new file in the place of an old one, which survives a replacement that fails.
#pragma once

// Renames `path` to a free name beside it and returns that name, which the caller releases with std::free; null, with
// errno set, when the file stays where it is.
char* move_aside(const char* path);

// Removes whatever a failed step left at `path`, such as the start of a copy between volumes. errno stays as it was.
void remove_leftover(const char* path);

// Ends a replacement of `path`, whose old file waits at `aside`, and releases that name. When the replacement took
// place the old file is removed; otherwise whatever the replacement left at `path` goes first, and the old file is put
// back. errno stays as it was.
void finish_replacing(const char* path, char* aside, bool replaced);

// Calls `replace`, which puts a new file at `path` and returns 0 or more, or else -1 with errno set. `path` steps aside
// rather than being removed first, so that it is put back as it was when `replace` fails; where it cannot have its
// name back, as when what `replace` left cannot be removed, it stays under the free name. Returns what `replace`
// returned, with its errno, or -1 with errno set, before `replace` is called, when `path` cannot step aside.
template <typename Replace>
int replace_keeping_until_done(const char* path, Replace replace) {
  char* aside = move_aside(path);
  if (!aside) return -1;
  const int result = replace();
  finish_replacing(path, aside, result >= 0);
  return result;
}
