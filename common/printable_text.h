#pragma once
// Outside text (an argument, a file name) quoted in a message to a terminal: control characters
// are written as \xNN, so what a user typed or a file is called can neither steer the terminal
// (an ESC sequence) nor split the message into lines that look like the program's own.
#include <string>
#include <string_view>

namespace qlx {

enum class LineBreaks { Escape, Keep };

inline std::string PrintableText(std::string_view text, LineBreaks breaks = LineBreaks::Escape) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const bool control = c < 0x20 || c == 0x7f;
    // U+0080..U+009F, the C1 controls in UTF-8; some terminals read U+009B as an escape.
    const bool c1 = c == 0xC2 && i + 1 < text.size() &&
                    static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if (control && !(c == '\n' && breaks == LineBreaks::Keep)) {
      shown += "\\x";
      shown += kHex[c >> 4];
      shown += kHex[c & 0xF];
    } else if (c1) {
      const auto code = static_cast<unsigned char>(text[++i]);
      shown += "\\u00";
      shown += kHex[code >> 4];
      shown += kHex[code & 0xF];
    } else {
      shown += static_cast<char>(c);
    }
  }
  return shown;
}

}  // namespace qlx
