// Profile files and the library's text exports. The input is "section NUL key NUL value NUL
// file content" (missing parts are empty).
//  - ReadProfileString and Translate find what a plain reading of the profile rules finds.
//  - WriteProfileStrings either leaves the file byte for byte as it was (and says so), or the key
//    then reads back as written and every other key of the file reads as before.
//  - The field readers never write past the caller's buffer, which only needs to hold the line.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/fuzz_file.h"
#include "kolvane.h"
#include "platform/atomic_file.h"
#include "platform/profile.h"

namespace {

namespace fs = std::filesystem;
using qlx::platform::ProfileEntry;

constexpr std::string_view kBlanks = " \t\r\n\v\f";

std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    v = v.substr(1, v.size() - 2);
  }
  return std::string(v);
}

struct KeyLine {
  std::string section;  // as written in its header, trimmed
  std::string key;
  std::string value;  // as a lookup returns it
};

// Every key line of the file that stands in a section, in file order.
std::vector<KeyLine> KeyLines(std::string_view content) {
  std::vector<KeyLine> found;
  bool inSection = false;
  std::string section;
  bool first = true;
  while (!content.empty() || first) {
    const auto end = content.find('\n');
    std::string_view line = content.substr(0, end);
    content = end == std::string_view::npos ? std::string_view() : content.substr(end + 1);
    if (first && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    first = false;
    line = Trim(line);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      const auto close = line.find(']');
      if (close == std::string_view::npos) continue;
      section = std::string(Trim(line.substr(1, close - 1)));
      inSection = true;
      continue;
    }
    const auto equals = line.find('=');
    if (equals == std::string_view::npos || !inSection) continue;
    found.push_back({section, std::string(Trim(line.substr(0, equals))),
                     Unquote(Trim(line.substr(equals + 1)))});
  }
  return found;
}

std::string Lookup(const std::vector<KeyLine>& lines, std::string_view section,
                   std::string_view key) {
  section = Trim(section);
  key = Trim(key);
  if (section.empty() || key.empty()) return "<default>";
  for (const KeyLine& line : lines) {
    if (SameName(line.section, section) && SameName(line.key, key)) return line.value;
  }
  return "<default>";
}

std::string Load(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void Store(const fs::path& file, std::string_view content) {
  std::ofstream out(file, std::ios::binary);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) std::abort();
}

std::string_view TakePart(std::string_view& input) {
  const auto end = input.find('\0');
  const std::string_view part = input.substr(0, end);
  input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
  return part;
}

void CheckLookups(const fs::path& file, std::string_view content, std::string_view section,
                  std::string_view key) {
  const std::vector<KeyLine> lines = KeyLines(content);
  if (qlx::platform::ReadProfileString(file, section, key, "<default>") !=
      Lookup(lines, section, key)) {
    std::abort();
  }

  // Translate: the same value, cut at 511 bytes without splitting a UTF-8 character.
  if (section.find('\0') == std::string_view::npos && section.size() < 512 &&
      key.find('\0') == std::string_view::npos) {
    char buffer[512] = {};
    std::memcpy(buffer, section.data(), section.size());
    const std::string keyText(key);
    qlx::platform::ReplaceFileAtomically(file.parent_path() / "Message.dai", content);
    const std::string directory = file.parent_path().string() + "/";
    SetPath(directory.c_str(), directory.c_str());
    Translate(buffer, keyText.c_str(), 0);
    std::string expected = Lookup(lines, section, key);
    if (expected == "<default>") expected.clear();
    if (expected.size() > 511) {
      std::size_t cut = 511;
      while (cut > 0 && (static_cast<unsigned char>(expected[cut]) & 0xC0) == 0x80) --cut;
      expected.resize(cut);
    }
    // A C caller sees the value up to its first NUL.
    if (expected.substr(0, expected.find('\0')) != buffer) std::abort();
  }
}

void CheckWrite(const fs::path& file, std::string_view content, std::string_view section,
                std::string_view key, std::string_view value) {
  Store(file, content);
  // Two entries: the second repeats the key with another value, so the last one must win.
  const std::string secondValue = std::string(value) + "2";
  const ProfileEntry entries[] = {{key, value}, {key, secondValue}};
  const bool written = qlx::platform::WriteProfileStrings(file, section, entries);
  const std::string after = Load(file);
  if (!written) {
    if (after != content) std::abort();
    return;
  }
  const std::vector<KeyLine> before = KeyLines(content);
  const std::vector<KeyLine> now = KeyLines(after);
  if (Lookup(now, section, key) != Unquote(Trim(secondValue))) std::abort();
  for (const KeyLine& line : before) {
    if (SameName(line.section, Trim(section)) && SameName(line.key, Trim(key))) continue;
    if (Lookup(now, line.section, line.key) != Lookup(before, line.section, line.key)) std::abort();
  }
}

void CheckFieldReaders(std::string_view line) {
  if (line.find('\0') != std::string_view::npos || line.empty()) return;
  std::vector<char> buffer(line.size() + 1);
  for (auto* reader : {&ReadSpaceTxt, &ReadCommaTxt}) {
    std::memcpy(buffer.data(), line.data(), line.size());
    buffer[line.size()] = '\0';
    reader(buffer.data(), 0);
    for (int i = 0; i <= static_cast<int>(line.size()) + 1; ++i) {
      buffer[0] = '\0';
      reader(buffer.data(), 0);
      if (std::strlen(buffer.data()) > line.size()) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  static const bool kLibraryReady = [] {
    InitLib();
    return true;
  }();
  (void)kLibraryReady;

  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view section = TakePart(input);
  const std::string_view key = TakePart(input);
  const std::string_view value = TakePart(input);
  const std::string_view content = input;

  const fs::path file = qlx::fuzz::ScratchDirectory() / "settings.ini";
  Store(file, content);
  CheckLookups(file, content, section, key);
  CheckWrite(file, content, section, key, value);
  CheckFieldReaders(content.substr(0, content.find('\n')));
  return 0;
}
