#include "link/src/field_reader.h"

namespace kolvane {

std::string FieldReader::Store(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n\v\f");
  line_ = first == std::string_view::npos ? std::string() : std::string(text.substr(first));
  return line_;
}

std::string FieldReader::Next() {
  if (line_.empty()) return {};
  if (quoted_ && line_.size() > 2 && line_.front() == '"') {
    const auto closing = line_.find('"', 1);
    if (closing != std::string::npos) {
      std::string field = line_.substr(1, closing - 1);
      // The character after the closing quote is the delimiter; the line goes on after it.
      line_ = closing + 2 < line_.size() ? line_.substr(closing + 2) : std::string();
      return field;
    }
  }
  // The appended delimiter ends the last field. It stays on the line, so a used-up line keeps
  // giving empty fields.
  line_ += delimiter_;
  const auto end = line_.find(delimiter_);
  std::string field = line_.substr(0, end);
  line_.erase(0, end + 1);
  return field;
}

std::string FieldReader::Skip(int count) {
  std::string field;
  for (int i = 0; i < count; ++i) field = Next();
  return field;
}

}  // namespace kolvane
