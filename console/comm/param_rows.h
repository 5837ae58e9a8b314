// Rows of the parameter table and the option lists whose index a drive register holds.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "console/comm/translatable.h"

namespace qlx {

using OptionList = std::span<const std::string_view>;

inline constexpr std::array<std::string_view, 5> kBaudRateOptions{"9600", "19200", "38400", "57600",
                                                                  "115200"};
// The option values are what the drive's registers mean, as SysConfig.ini, the backups and
// qlxctl keep them; the windows show them translated (marked for the context "ConsoleText").
inline constexpr std::array<std::string_view, 3> kOperationModeOptions{
    QT_TRANSLATE_NOOP("ConsoleText", "网络模式"), QT_TRANSLATE_NOOP("ConsoleText", "脉冲方向模式"),
    QT_TRANSLATE_NOOP("ConsoleText", "模拟量模式")};
inline constexpr std::array<std::string_view, 3> kControlModeOptions{
    QT_TRANSLATE_NOOP("ConsoleText", "电流"), QT_TRANSLATE_NOOP("ConsoleText", "速度"),
    QT_TRANSLATE_NOOP("ConsoleText", "位置")};
inline constexpr std::array<std::string_view, 4> kPlanningModeOptions{
    QT_TRANSLATE_NOOP("ConsoleText", "T曲线"), QT_TRANSLATE_NOOP("ConsoleText", "S曲线"),
    QT_TRANSLATE_NOOP("ConsoleText", "QLX模式"), QT_TRANSLATE_NOOP("ConsoleText", "PT模式")};
// Also the status bar's run-mode part.
inline constexpr std::array<std::string_view, 3> kRunModeOptions{
    QT_TRANSLATE_NOOP("ConsoleText", "实时数据"), QT_TRANSLATE_NOOP("ConsoleText", "内部FLASH"),
    QT_TRANSLATE_NOOP("ConsoleText", "内置正弦曲线")};
inline constexpr std::array<std::string_view, 3> kStartStopOptions{
    QT_TRANSLATE_NOOP("ConsoleText", "停止"), QT_TRANSLATE_NOOP("ConsoleText", "运行"),
    QT_TRANSLATE_NOOP("ConsoleText", "暂停")};
inline constexpr std::array<std::string_view, 4> kParamQueueStateOptions{
    QT_TRANSLATE_NOOP("ConsoleText", "队列满"), QT_TRANSLATE_NOOP("ConsoleText", "队列空"),
    QT_TRANSLATE_NOOP("ConsoleText", "缺少数据"), QT_TRANSLATE_NOOP("ConsoleText", "状态正常")};

// Row numbers of the table (row 0 is the header).
namespace param_row {
inline constexpr int kPort = 1;
inline constexpr int kBaudRate = 2;
inline constexpr int kOperationMode = 3;
inline constexpr int kControlMode = 4;
inline constexpr int kPlanningMode = 5;
inline constexpr int kQlxPeriod = 6;
inline constexpr int kAlarmLimit = 7;
inline constexpr int kRunMode = 8;
inline constexpr int kStartStop = 9;
inline constexpr int kSineAmplitude = 10;
inline constexpr int kSinePeriod = 11;
inline constexpr int kRunCount = 12;
inline constexpr int kFlashRunInterval = 13;
inline constexpr int kQueueTail = 14;
inline constexpr int kQueueState = 15;
inline constexpr int kDriveAddress = 16;
inline constexpr int kFilter = 17;
}  // namespace param_row

inline constexpr int kParamTableRows = 18;  // header + 17 parameter rows
inline constexpr int kFirstParamRow = 1;
inline constexpr int kLastParamRow = 17;

enum class ParamCellKind {
  PortList,  // drop-down of the serial ports found; editable
  Options,   // drop-down of a fixed option list
  Decimal,   // free text read as a decimal number
  ReadOnly,  // shown only
};

struct ParamRowInfo {
  std::string_view name;  // column 0 text
  ParamCellKind kind;
  OptionList options;    // for Options rows (and the read-only queue state row)
  std::string_view key;  // short ASCII name for the command line
  std::int64_t low = 0;  // Decimal rows: the whole numbers the row takes
  std::int64_t high = 0;
};

// The drive address a single-drive window may talk to; 255 reaches every drive.
inline constexpr std::int64_t kLowestDriveAddress = 1;
inline constexpr std::int64_t kHighestDriveAddress = 255;

inline constexpr std::string_view kParamHeaderName = QT_TRANSLATE_NOOP("ConsoleText", "参数名");
inline constexpr std::string_view kParamHeaderValue = QT_TRANSLATE_NOOP("ConsoleText", "当前值");

// Row 1..17; anything else is a programming error (asserted).
const ParamRowInfo& ParamRowInfoFor(int row);

// Row whose key is `key`, or 0.
int ParamRowByKey(std::string_view key);

// Text for a register value; an index past the list shows its first entry.
std::string_view OptionText(OptionList list, unsigned index);

// Index of `text` in the list; a text not in it gives the list's length.
std::uint16_t OptionIndex(OptionList list, std::string_view text);

// True when row `row` takes `text`: an entry of its list, or a whole number in its range.
// Rows that "更新参数" does not write (port, queue tail and state) take any text.
bool CellTextAccepted(int row, std::string_view text);

// The station a typed or stored drive address names, when it is one (1 to 255).
std::optional<std::int32_t> ParseDriveAddress(std::string_view text);

}  // namespace qlx
