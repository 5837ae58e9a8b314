/*
 * Reads and writes INI-style profile files as lists of lines, each keeping its own line end, so a
 * rewrite leaves untouched lines exactly as they were. Reading loads the whole file within
 * kLargestSettingsFileBytes, splits it into lines, classifies each line as a section header, a key
 * line or other, and FindKey locates the wanted key. Writing checks every name and value first,
 * edits the line list in memory through SetKeyLine, joins the lines again and hands the result to
 * ReplaceFileAtomically.
 */
#include "platform/profile.h"

#include "platform/atomic_file.h"

#include <fstream>
#include <optional>
#include <vector>

#include "common/file_limits.h"

namespace qlx::platform {
namespace {

constexpr std::string_view kBlanks = " \t\r\n\v\f";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// An all-blank text gives an empty view; "  a b \r" gives "a b".
std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

// Only ASCII letters are folded; bytes of UTF-8 sequences pass unchanged, so non-ASCII names must
// match byte for byte.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// Exactly one pair is removed and both ends must be the same quote: 'x' gives x, "x' stays as it
// is, and a lone quote of size 1 is kept.
std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// One line of the file: its text and the line end that followed it ("" for a last line without).
struct Line {
  std::string text;
  std::string ending;
};

// Joining each text with its ending gives back the content byte for byte: "a\r\nb" gives
// {"a","\r\n"} and {"b",""}. Empty content gives no lines, and a '\r' not directly before '\n'
// stays in the text.
std::vector<Line> SplitLines(const std::string& content) {
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < content.size()) {
    const auto newline = content.find('\n', start);
    if (newline == std::string::npos) {
      lines.push_back({content.substr(start), ""});
      break;
    }
    std::size_t textEnd = newline;
    if (textEnd > start && content[textEnd - 1] == '\r') --textEnd;
    lines.push_back(
        {content.substr(start, textEnd - start), content.substr(textEnd, newline + 1 - textEnd)});
    start = newline + 1;
  }
  return lines;
}

enum class LineKind { Other, Section, Key };

struct ParsedLine {
  LineKind kind = LineKind::Other;
  std::string_view name;
  std::string_view value;
};

// The views point into `text`, so the caller must keep that string alive while using the result.
// Text after ']' is ignored, and "[]" or "=v" give an empty name that no trimmed, non-empty search
// name can match.
ParsedLine ParseLine(std::string_view text, bool firstLine) {
  if (firstLine && text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
  const std::string_view trimmed = Trim(text);
  if (trimmed.empty() || trimmed.front() == ';') return {};
  if (trimmed.front() == '[') {
    const auto close = trimmed.find(']');
    if (close == std::string_view::npos) return {};
    return {LineKind::Section, Trim(trimmed.substr(1, close - 1)), {}};
  }
  const auto equals = trimmed.find('=');
  if (equals == std::string_view::npos) return {};
  return {LineKind::Key, Trim(trimmed.substr(0, equals)), Trim(trimmed.substr(equals + 1))};
}

struct FileRead {
  ProfileFileState state = ProfileFileState::Missing;
  std::string content;  // when Readable
};

// The whole file, unless it is larger than the limit: the size is looked at first, and the read
// stops one byte past the limit (a device or a pipe has no size to look at).
FileRead ReadWholeFile(const std::filesystem::path& file) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(file, error);
  if (!std::filesystem::exists(status)) return {ProfileFileState::Missing, {}};
  if (std::filesystem::is_directory(status)) return {ProfileFileState::Unreadable, {}};
  // When file_size fails, its check is skipped and the bounded read below still catches a file
  // that is too large.
  if (std::filesystem::is_regular_file(status) &&
      std::filesystem::file_size(file, error) > kLargestSettingsFileBytes && !error) {
    return {ProfileFileState::TooLarge, {}};
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) return {ProfileFileState::Unreadable, {}};
  // The buffer is one byte longer than the limit, so a gcount above the limit proves the source is
  // too large without reading it all.
  std::string content(kLargestSettingsFileBytes + 1, '\0');
  in.read(content.data(), static_cast<std::streamsize>(content.size()));
  // Reaching end of file early sets only failbit, so only bad() counts as a read failure.
  if (in.bad()) return {ProfileFileState::Unreadable, {}};
  content.resize(static_cast<std::size_t>(in.gcount()));
  if (content.size() > kLargestSettingsFileBytes) return {ProfileFileState::TooLarge, {}};
  return {ProfileFileState::Readable, std::move(content)};
}

// Where the section's key lines are: the first key line matching `key` in any section named
// `section`, and the first such section's header.
struct KeyLocation {
  std::optional<std::size_t> keyLine;
  std::optional<std::size_t> sectionHeader;
};

// sectionHeader is the first section of that name, while the key may be found in a later section
// of the same name; the search stops at the first match.
KeyLocation FindKey(const std::vector<Line>& lines, std::string_view section,
                    std::string_view key) {
  KeyLocation found;
  bool inSection = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const ParsedLine parsed = ParseLine(lines[i].text, i == 0);
    if (parsed.kind == LineKind::Section) {
      inSection = EqualNoCase(parsed.name, section);
      if (inSection && !found.sectionHeader) found.sectionHeader = i;
    } else if (parsed.kind == LineKind::Key && inSection && EqualNoCase(parsed.name, key)) {
      found.keyLine = i;
      return found;
    }
  }
  return found;
}

// `forbidden` holds the characters that would end the name early when parsed again: ']' for a
// section, '=' for a key.
bool IsStorableName(std::string_view name, std::string_view forbidden) {
  if (name.empty() || name.find_first_of("\r\n") != std::string_view::npos) return false;
  return name.find_first_of(forbidden) == std::string_view::npos;
}

// Replaces the first matching key's line, or adds the key after the last non-blank line of the
// first section of that name, or adds the section at the end.
void SetKeyLine(std::vector<Line>& lines, std::string_view section, std::string_view key,
                std::string_view value, const std::string& newline) {
  const std::string keyLine = std::string(key) + "=" + std::string(value);
  const KeyLocation location = FindKey(lines, section, key);
  if (location.keyLine) {
    // Only the text is replaced; the line's original ending is kept.
    lines[*location.keyLine].text = keyLine;
  } else if (location.sectionHeader) {
    // After the section's last non-blank line, so blank separators stay before the next section.
    std::size_t last = *location.sectionHeader;
    for (std::size_t i = last + 1; i < lines.size(); ++i) {
      const ParsedLine parsed = ParseLine(lines[i].text, false);
      if (parsed.kind == LineKind::Section) break;
      if (!Trim(lines[i].text).empty()) last = i;
    }
    // A last line without a line end gets one, or the inserted key would join it on the same line.
    if (lines[last].ending.empty()) lines[last].ending = newline;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(last + 1), Line{keyLine, newline});
  } else {
    // A blank separator line goes before the new section only when the file already has lines.
    if (!lines.empty()) {
      if (lines.back().ending.empty()) lines.back().ending = newline;
      lines.push_back({"", newline});
    }
    lines.push_back({"[" + std::string(section) + "]", newline});
    lines.push_back({keyLine, newline});
  }
}

}  // namespace

ProfileFileState ProfileFileStateOf(const std::filesystem::path& file) {
  return ReadWholeFile(file).state;
}

std::string ReadProfileString(const std::filesystem::path& file, std::string_view section,
                              std::string_view key, std::string_view defaultValue) {
  section = Trim(section);
  key = Trim(key);
  if (section.empty() || key.empty()) return std::string(defaultValue);
  const FileRead read = ReadWholeFile(file);
  if (read.state != ProfileFileState::Readable) return std::string(defaultValue);
  const std::vector<Line> lines = SplitLines(read.content);
  const KeyLocation location = FindKey(lines, section, key);
  if (!location.keyLine) return std::string(defaultValue);
  // The first-line flag must match FindKey's, so a byte order mark is stripped in the same way.
  const ParsedLine parsed = ParseLine(lines[*location.keyLine].text, *location.keyLine == 0);
  return std::string(Unquote(parsed.value));
}

bool WriteProfileStrings(const std::filesystem::path& file, std::string_view section,
                         std::span<const ProfileEntry> entries) {
  section = Trim(section);
  // Every check comes before the file is read, so invalid input never causes a write.
  if (!IsStorableName(section, "]")) return false;
  for (const ProfileEntry& entry : entries) {
    const std::string_view key = Trim(entry.key);
    // A key starting with '[' or ';' would parse back as a section header or a comment.
    if (!IsStorableName(key, "=") || key.front() == '[' || key.front() == ';' ||
        entry.value.find_first_of("\r\n") != std::string_view::npos) {
      return false;
    }
  }

  // A file too large or unreadable is left as it is: it may be someone's, not ours.
  FileRead existing = ReadWholeFile(file);
  if (existing.state == ProfileFileState::TooLarge ||
      existing.state == ProfileFileState::Unreadable) {
    return false;
  }
  // A Missing file leaves the content empty, so the write creates the file holding only the new
  // section.
  std::string content = std::move(existing.content);

  std::vector<Line> lines = SplitLines(content);
  // New lines copy the first line's ending: a file starting with "a\r\n" gets "\r\n", and an empty
  // file gets "\n".
  const std::string newline =
      (!lines.empty() && !lines.front().ending.empty()) ? lines.front().ending : "\n";
  for (const ProfileEntry& entry : entries) {
    // Entries are applied in order; a repeated key overwrites the line the earlier entry put in,
    // so the last value wins.
    SetKeyLine(lines, section, Trim(entry.key), entry.value, newline);
  }

  std::string updated;
  for (const Line& line : lines) updated += line.text + line.ending;
  // A failed replace leaves the old file in place, so it is reported as false rather than thrown.
  try {
    ReplaceFileAtomically(file, updated);
  } catch (const FileWriteError&) {
    return false;
  }
  return true;
}

bool WriteProfileString(const std::filesystem::path& file, std::string_view section,
                        std::string_view key, std::string_view value) {
  const ProfileEntry entry{key, value};
  // A span over the single local entry, which lives until the call returns.
  return WriteProfileStrings(file, section, std::span<const ProfileEntry>(&entry, 1));
}

}  // namespace qlx::platform
