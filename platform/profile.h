// Profile (INI) files with the lookup rules Windows programs expect of them.
//
// File layout: "[section]" lines open a section; "key=value" lines inside it hold the values.
// Lines starting with ';' are comments. Both "\n" and "\r\n" line ends are read; a UTF-8 byte
// order mark at the start is ignored. Texts are UTF-8.
//
// Lookup rules:
//  - section and key names compare without regard to ASCII case, ignoring blanks around them;
//  - the first matching key wins, searching the sections of that name in file order;
//  - the value is trimmed of blanks, and one pair of matching quotes ('...' or "...") around it
//    is removed.
//
// Writing replaces the first matching key's line, or adds the key at the end of the first
// section of that name, or adds the section at the end of the file; every other line stays as
// it was. The file is created when missing (not its directory). The new content goes to a
// temporary file beside the target, which then replaces it in one rename, so a crash leaves
// either the old or the new file, never a truncated one.
//
// A file larger than kLargestSettingsFileBytes (common/file_limits.h) is no settings file: its
// size is checked before it is read (and the read stops past the limit, for a device), lookups
// in it give their default, and writes leave it alone and fail.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace qlx::platform {

enum class ProfileFileState {
  Missing,     // nothing at the path (also a symbolic link that names nothing)
  Readable,    // a file within the size limit that could be read
  TooLarge,    // larger than kLargestSettingsFileBytes: never read
  Unreadable,  // there, but it cannot be opened or read (no permission, a folder)
};

// Where the file stands, as the lookups find it.
ProfileFileState ProfileFileStateOf(const std::filesystem::path& file);

// The value of `key` in `section` of `file`, or `defaultValue` when the file, the section or the
// key is missing (or the section or key name is empty).
std::string ReadProfileString(const std::filesystem::path& file, std::string_view section,
                              std::string_view key, std::string_view defaultValue);

// Stores `value` under `key` in `section` of `file`. Returns false, leaving the file untouched,
// when the names are not storable (empty; a line break; '=' in a key; ']' in a section; a key
// starting with '[' or ';'), when the value holds a line break, or when the file cannot be
// written.
bool WriteProfileString(const std::filesystem::path& file, std::string_view section,
                        std::string_view key, std::string_view value);

struct ProfileEntry {
  std::string_view key;
  std::string_view value;
};

// Stores several keys of one section with a single rewrite of the file, each as
// WriteProfileString would. Nothing is written when any name or value is not storable.
bool WriteProfileStrings(const std::filesystem::path& file, std::string_view section,
                         std::span<const ProfileEntry> entries);

}  // namespace qlx::platform
