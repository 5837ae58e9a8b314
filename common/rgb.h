// The one colour value of the libraries: 8-bit red, green and blue. Windows turn it into a
// QColor where they paint (rgb_qcolor.h); nothing below the windows needs Qt for a colour.
#pragma once

#include <cstdint>

namespace qlx {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

}  // namespace qlx
