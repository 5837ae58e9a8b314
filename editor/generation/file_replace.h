// Writing a whole file so that a failed write never destroys the file that was there.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace qlx {

class FileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes content to a new file beside path and renames it over path. An existing file keeps
// its permission bits; a symbolic link is followed, so the file it names is replaced. Throws
// FileWriteError ("cannot write PATH: reason") and leaves an existing file untouched on failure.
void ReplaceFileContents(const std::string& path, std::string_view content);

}  // namespace qlx
