// The viewpath's own work on path texts, in which only '/' separates.
#pragma once

// Folds doubled separators, "." and "..", and drops a trailing separator, in place. A path that is or becomes empty
// turns into ".", so the caller's buffer must hold at least two bytes, even for "". A ".." with nothing before it
// stays. A path with more than 128 components is reported, and its remainder is left as it is. Returns `path`.
char* V_compath(char* path);

// The same for a path that begins with '/'; any other is left alone. The first component that follows a folded "." or
// ".." ends the folding.
char* V2_compath(char* path);

// Writes the texts, up to a null one, one after the other into `destination`, which must have room, and returns that.
char* V_strcat(char* destination, const char* text, ...);
