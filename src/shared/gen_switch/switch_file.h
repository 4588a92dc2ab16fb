// The switch file, <module>.gsw: lines of the form "<name> 0" or "<name> 1", and comment lines that begin with '#'.
#pragma once

#include <string>
#include <vector>

struct GSwitchSetting {
  std::string name;
  bool value = false;
};

// Reads the file on the first call, skipping each bad line with a warning; a missing file is an empty one. Returns the
// settings that are still pending, in file order. The caller removes those that it applies.
std::vector<GSwitchSetting>& GSwitch_ReadGswFile();
