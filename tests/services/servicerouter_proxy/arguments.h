#pragma once

#include <sstream>
#include <string>
#include <vector>

// An argument vector as main receives it.
class Arguments {
 public:
  explicit Arguments(std::vector<std::string> words) : words_(std::move(words)) {
    for (std::string& word : words_) pointers_.push_back(word.data());
    argc = static_cast<int>(pointers_.size());
    pointers_.push_back(nullptr);
    argv = pointers_.data();
  }

  // Cuts the line at its blanks.
  static Arguments of(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream stream(line);
    for (std::string word; stream >> word;) words.push_back(word);
    return Arguments(std::move(words));
  }

  Arguments(const Arguments&) = delete;

  // The entries before the first null one.
  std::string line() const {
    std::string joined;
    for (char** entry = argv; *entry; ++entry) joined += (entry == argv ? "" : " ") + std::string(*entry);
    return joined;
  }

  int argc = 0;
  char** argv = nullptr;

 private:
  std::vector<std::string> words_;
  std::vector<char*> pointers_;
};
