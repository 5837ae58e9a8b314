// Cuts a stored line into fields, one field per call.
#pragma once

#include <string>
#include <string_view>

namespace kolvane {

class FieldReader {
 public:
  // With `quotedFields`, a line starting with '"' and holding a second '"' gives the quoted text
  // as one field, delimiters included.
  FieldReader(char delimiter, bool quotedFields) : delimiter_(delimiter), quoted_(quotedFields) {}

  // Stores `text` without its leading white space as the line, and returns it.
  std::string Store(std::string_view text);

  // Takes the next field off the line; empty once the line is used up.
  std::string Next();

  // Takes `count` fields and returns the last; for a count below 1 returns the empty text and
  // leaves the line alone.
  std::string Skip(int count);

 private:
  char delimiter_;
  bool quoted_;
  std::string line_;
};

}  // namespace kolvane
