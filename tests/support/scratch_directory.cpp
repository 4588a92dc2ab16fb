#include "tests/support/scratch_directory.h"

#include <fstream>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

const fs::path kStartDirectory = fs::current_path();

}  // namespace

ScratchDirectory::ScratchDirectory() {
  // Inside the build tree, so that what a killed test leaves behind goes with it.
  const fs::path parent = beside_test_program("scratch");
  fs::create_directories(parent);
  std::random_device random;
  do root_ = parent / std::to_string(random());
  while (!fs::create_directory(root_));
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

std::string ScratchDirectory::path(std::string_view name) const {
  return (name.empty() ? fs::path(root_) : root_ / name).make_preferred().string();
}

std::string ScratchDirectory::write(std::string_view name, std::string_view contents) const {
  const fs::path file = path(name);
  fs::create_directories(file.parent_path());
  EXPECT_TRUE(std::ofstream(file, std::ios::binary) << contents << std::flush) << "cannot write " << file;
  return file.string();
}

std::string ScratchDirectory::makeDirectory(std::string_view name) const {
  fs::create_directories(path(name));
  return path(name);
}

std::string ScratchDirectory::read(std::string_view name) const {
  const std::ifstream file(path(name), std::ios::binary);
  if (!file) return "<missing>";
  std::ostringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

bool ScratchDirectory::exists(std::string_view name) const {
  std::error_code ignored;
  return fs::exists(path(name), ignored);
}

std::string beside_test_program(std::string_view file_name) {
  const fs::path program = kStartDirectory / testing::internal::GetArgvs().front();
  return (program.parent_path() / file_name).lexically_normal().make_preferred().string();
}
