/*
 * Holds the description of every table row, indexed by row number, and the lookups made on it: by
 * key, between register indexes and option texts, and whether a cell text is one its row takes.
 * Only Options and Decimal rows are checked. Decimal ranges come from the row entries: 16-bit
 * words, except the signed 32-bit amplitude and the 1 to 255 address.
 */
#include "console/comm/param_rows.h"

#include <cassert>
#include <cstdint>
#include <limits>

#include "console/comm/decimal_text.h"

namespace qlx {

namespace {

constexpr OptionList kNone{};

// What a register holds: 16 bits, the amplitude 32 bits (two registers), read back signed.
constexpr std::int64_t kWordMax = 65535;
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// Names in column 0 are window texts; the keys are for the command line and backup files.
const std::array<ParamRowInfo, kParamTableRows> kRows{{
    {"", ParamCellKind::ReadOnly, kNone, ""},
    {QT_TRANSLATE_NOOP("ConsoleText", "COM口"), ParamCellKind::PortList, kNone, "port"},
    {QT_TRANSLATE_NOOP("ConsoleText", "波特率"), ParamCellKind::Options, kBaudRateOptions, "baud"},
    {QT_TRANSLATE_NOOP("ConsoleText", "操作模式"), ParamCellKind::Options, kOperationModeOptions,
     "operation-mode"},
    {QT_TRANSLATE_NOOP("ConsoleText", "控制模式"), ParamCellKind::Options, kControlModeOptions,
     "control-mode"},
    {QT_TRANSLATE_NOOP("ConsoleText", "轨迹规划模式"), ParamCellKind::Options, kPlanningModeOptions,
     "planning-mode"},
    {QT_TRANSLATE_NOOP("ConsoleText", "QLX周期(ms)"), ParamCellKind::Decimal, kNone, "period", 0,
     kWordMax},
    {QT_TRANSLATE_NOOP("ConsoleText", "QLX队列数据报警限值"), ParamCellKind::Decimal, kNone,
     "alarm-limit", 0, kWordMax},
    {QT_TRANSLATE_NOOP("ConsoleText", "QLX运行模式"), ParamCellKind::Options, kRunModeOptions,
     "run-mode"},
    {QT_TRANSLATE_NOOP("ConsoleText", "QLX模式启动/停止"), ParamCellKind::Options,
     kStartStopOptions, "start-stop"},
    {QT_TRANSLATE_NOOP("ConsoleText", "QLX模拟运行幅值"), ParamCellKind::Decimal, kNone,
     "amplitude", kInt32Min, kInt32Max},
    {QT_TRANSLATE_NOOP("ConsoleText", "QLX模拟运行周期(ms)"), ParamCellKind::Decimal, kNone,
     "sine-period", 0, kWordMax},
    {QT_TRANSLATE_NOOP("ConsoleText", "QLX运行次数"), ParamCellKind::Decimal, kNone, "run-count", 0,
     kWordMax},
    {QT_TRANSLATE_NOOP("ConsoleText", "Flash模式运行间隔(qlx周期倍数)"), ParamCellKind::Decimal,
     kNone, "flash-interval", 0, kWordMax},
    {QT_TRANSLATE_NOOP("ConsoleText", "QLX队列尾"), ParamCellKind::ReadOnly, kNone, "queue-tail"},
    {QT_TRANSLATE_NOOP("ConsoleText", "QLX队列状态"), ParamCellKind::ReadOnly,
     kParamQueueStateOptions, "queue-state"},
    {QT_TRANSLATE_NOOP("ConsoleText", "驱动器地址"), ParamCellKind::Decimal, kNone, "address",
     kLowestDriveAddress, kHighestDriveAddress},
    {QT_TRANSLATE_NOOP("ConsoleText", "QLX滤波器"), ParamCellKind::Decimal, kNone, "filter", 0,
     kWordMax},
}};

// Rows whose texts "更新参数" writes (the drive address among them).
bool IsWrittenRow(int row) {
  // Row 0 and out-of-range rows are not written; neither are the port row (PortList) or the queue
  // rows (ReadOnly).
  if (row < kFirstParamRow || row > kLastParamRow) return false;
  const ParamCellKind kind = kRows[static_cast<std::size_t>(row)].kind;
  return kind == ParamCellKind::Options || kind == ParamCellKind::Decimal;
}

}  // namespace

const ParamRowInfo& ParamRowInfoFor(int row) {
  assert(row >= kFirstParamRow && row <= kLastParamRow);
  // The assert stops debug builds; otherwise at() throws std::out_of_range for a bad row.
  return kRows.at(static_cast<std::size_t>(row));
}

int ParamRowByKey(std::string_view key) {
  // The search starts at row 1, so row 0's empty key never matches, and an empty or unknown key
  // gives 0.
  for (int row = kFirstParamRow; row <= kLastParamRow; ++row) {
    if (kRows[static_cast<std::size_t>(row)].key == key) return row;
  }
  return 0;
}

std::string_view OptionText(OptionList list, unsigned index) {
  if (list.empty()) return {};
  // An empty list gives an empty text; register value 7 with the three start-stop options shows
  // the first option.
  return index < list.size() ? list[index] : list[0];
}

std::uint16_t OptionIndex(OptionList list, std::string_view text) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i] == text) return static_cast<std::uint16_t>(i);
  }
  // Returning the length as "not found" lets callers test index < size:
  // OptionIndex(kBaudRateOptions, "4800") gives 5.
  return static_cast<std::uint16_t>(list.size());
}

bool CellTextAccepted(int row, std::string_view text) {
  // Unwritten rows take any text, so RefusedRow never stops on them.
  if (!IsWrittenRow(row)) return true;
  const ParamRowInfo& info = ParamRowInfoFor(row);
  // An Options cell must match an entry exactly, without trimming: "38400" gives index 2, " 38400"
  // is refused.
  if (info.kind == ParamCellKind::Options)
    return OptionIndex(info.options, text) < info.options.size();
  // A typed cell may keep blanks around its number.
  const auto value = ParseWholeNumber(TrimBlanks(text));
  // For period (0 to 65535), " 20 " trims to 20 and is taken, while "70000" is out of range and
  // refused.
  return value && *value >= info.low && *value <= info.high;
}

std::optional<std::int32_t> ParseDriveAddress(std::string_view text) {
  if (!CellTextAccepted(param_row::kDriveAddress, text)) return std::nullopt;
  // The dereference relies on CellTextAccepted having parsed the same trimmed text within 1 to
  // 255.
  return static_cast<std::int32_t>(*ParseWholeNumber(TrimBlanks(text)));
}

}  // namespace qlx
