// A file's bytes as a test compares them.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace qlx::test {

// The whole file as it is on disk (no line-end translation); empty when it cannot be read.
inline std::string FileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace qlx::test
