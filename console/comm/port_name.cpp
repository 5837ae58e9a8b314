#include "port_name.h"

#include <kolvane.h>

#include <string>

namespace qlx {

std::optional<int> ComPortNumber(std::string_view text) {
  constexpr std::string_view prefix = "COM";
  if (text.size() <= prefix.size() || text.substr(0, prefix.size()) != prefix) return std::nullopt;
  const std::string_view digits = text.substr(prefix.size());
  if (digits.size() > 6) return std::nullopt;
  int number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  return number;
}

bool OpenDrivePort(std::string_view portText, std::uint32_t baud) {
  constexpr std::uint8_t kDataBits = 8, kNoParity = 0, kOneStopBit = 0;
  if (portText.empty()) return false;
  if (const auto number = ComPortNumber(portText)) {
    return OpenCom(*number, baud, kDataBits, kNoParity, kOneStopBit) == 1;
  }
  const std::string path(portText);
  return OpenComPath(path.c_str(), baud, kDataBits, kNoParity, kOneStopBit) == 1;
}

}  // namespace qlx
