// Parameter values given as text (qlxctl update, a backup file): which keys name a parameter
// that can be written, and whether a value is one the drive can take, before anything is sent.
#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/comm/param_rows.h"

namespace qlx {

enum class ParamKeyKind {
  Writable,  // a drive parameter that "更新参数" writes
  Shown,     // printed by `qlxctl params` but not written: port, queue tail and state,
             // address (set with --address or in row 16), enabled
  Unknown,
};

ParamKeyKind KindOfParamKey(std::string_view key);

// The key params prints after the table: whether the motor is enabled.
inline constexpr std::string_view kEnabledKey = "enabled";

// The rows "更新参数" writes, in the order it writes them.
std::span<const int> WrittenParamRows();

// A value refused for a key, with the reason.
class ParamValueError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// The cell text for `value` in writable `row`: a list row takes an entry's text or its index;
// the amplitude a whole number in the signed 32-bit range; every other row one from 0 to
// 65535. Throws ParamValueError naming the key and what it takes.
std::string ParamCellText(int row, std::string_view value);

// The writable keys, comma-separated, for messages.
std::string WritableParamKeys();

}  // namespace qlx
