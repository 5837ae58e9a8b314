/*
 * Sorts parameter keys into kinds and turns a value text into the text a writable row's cell
 * stores, checking it against that row's entry in the row table. kWrittenRows is the one list
 * behind three things: the Writable kind, the order of writing and the key list in messages, so a
 * row added there changes all three.
 */
#include "console/comm/param_values.h"

#include <array>
#include <cstdint>

#include "console/comm/decimal_text.h"

namespace qlx {

namespace {

constexpr std::array<int, 13> kWrittenRows{
    param_row::kBaudRate,     param_row::kOperationMode, param_row::kControlMode,
    param_row::kPlanningMode, param_row::kQlxPeriod,     param_row::kAlarmLimit,
    param_row::kRunMode,      param_row::kStartStop,     param_row::kSineAmplitude,
    param_row::kSinePeriod,   param_row::kRunCount,      param_row::kFlashRunInterval,
    param_row::kFilter};

std::string Key(int row) { return std::string(ParamRowInfoFor(row).key); }

}  // namespace

// The enabled key is checked first because it is not a table row. A key with no row (ParamRowByKey
// gives 0) is Unknown, and a table row missing from kWrittenRows is only shown.
ParamKeyKind KindOfParamKey(std::string_view key) {
  if (key == kEnabledKey) return ParamKeyKind::Shown;
  const int row = ParamRowByKey(key);
  if (row == 0) return ParamKeyKind::Unknown;
  for (int written : kWrittenRows) {
    if (written == row) return ParamKeyKind::Writable;
  }
  return ParamKeyKind::Shown;
}

std::span<const int> WrittenParamRows() { return kWrittenRows; }

std::string ParamCellText(int row, std::string_view value) {
  const ParamRowInfo& info = ParamRowInfoFor(row);
  if (info.kind == ParamCellKind::Options) {
    for (const std::string_view option : info.options) {
      if (option == value) return std::string(value);
    }
    // A list row takes an option's exact text first, then an index: with three options, "2" gives
    // the third option's text, while "3" or "-1" falls through to the error.
    const auto last = static_cast<std::int64_t>(info.options.size()) - 1;
    const auto index = ParseWholeNumber(value);
    if (index && *index >= 0 && *index <= last) {
      return std::string(info.options[static_cast<std::size_t>(*index)]);
    }
    std::string choices;
    for (const std::string_view option : info.options) {
      choices += (choices.empty() ? "" : ", ") + std::string(option);
    }
    throw ParamValueError(Key(row) + " takes one of " + choices + " (or 0.." +
                          std::to_string(last) + "), not '" + std::string(value) + "'");
  }
  const auto number = ParseWholeNumber(value);
  if (!number || *number < info.low || *number > info.high) {
    throw ParamValueError(Key(row) + " must be a whole number from " + std::to_string(info.low) +
                          " to " + std::to_string(info.high) + ", not '" + std::string(value) +
                          "'");
  }
  // The stored text is the parsed number printed again, not the value as it was typed.
  return std::to_string(*number);
}

std::string WritableParamKeys() {
  std::string keys;
  for (int row : kWrittenRows) keys += (keys.empty() ? "" : ", ") + Key(row);
  return keys;
}

}  // namespace qlx
