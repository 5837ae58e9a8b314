#include "console/comm/param_table.h"

#include <kolvane.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "common/protocol/drive_protocol.h"
#include "console/comm/decimal_text.h"
#include "console/comm/drive_link.h"
#include "console/comm/param_texts.h"
#include "console/comm/port_name.h"
#include "console/comm/words.h"

namespace qlx {

namespace {

std::string Unsigned(std::uint16_t value) { return std::to_string(value); }

std::string Text(std::string_view view) { return std::string(view); }

std::string NoAnswerReading(std::uint16_t a, std::uint16_t b) {
  return "no answer reading registers " + std::to_string(a) + " and " + std::to_string(b);
}

}  // namespace

ParamTableModel::ParamTableModel(DriveLink& link, std::vector<std::string> portList)
    : link_(link), portList_(std::move(portList)) {
  for (int row = kFirstParamRow; row <= kLastParamRow; ++row) {
    cells_[static_cast<std::size_t>(row)] = ParamText(row);
  }
  cells_[ParamRow::DriveAddress] = std::to_string(link_.DriveAddress());
  connectCaption_ = Text(link_.Connected() ? kDisconnectCaption : kConnectCaption);
  enableCaption_ = Text(link_.MotorEnabled() ? kReleaseCaption : kEnableCaption);
}

const std::string& ParamTableModel::Cell(int row) const {
  static const std::string kEmpty;
  if (row < 0 || row >= kParamTableRows) return kEmpty;
  return cells_[static_cast<std::size_t>(row)];
}

void ParamTableModel::SetCell(int row, std::string text) {
  if (row < kFirstParamRow || row > kLastParamRow) return;
  cells_[static_cast<std::size_t>(row)] = std::move(text);
}

void ParamTableModel::SetRow(ParamActionResult& result, int row, std::string text) {
  cells_[static_cast<std::size_t>(row)] = std::move(text);
  result.changedRows.push_back(row);
}

void ParamTableModel::SetEnabled(bool enabled) {
  link_.SetMotorEnabled(enabled);
  enableCaption_ = Text(enabled ? kReleaseCaption : kEnableCaption);
}

bool ParamTableModel::Detect(ParamActionResult& result) {
  if (link_.DetectCheckMode()) return true;
  result.ok = false;
  result.failure = "drive " + std::to_string(link_.DriveAddress()) +
                   " does not answer a probe in either check mode";
  return false;
}

ParamActionResult ParamTableModel::PressConnect() {
  ParamActionResult result;
  const std::string& baudCell = cells_[ParamRow::BaudRate];
  if (std::all_of(baudCell.begin(), baudCell.end(), IsBlank)) {
    SetRow(result, ParamRow::BaudRate, Text(kDefaultBaudText));
  }
  SetParamText(ParamRow::Port, cells_[ParamRow::Port]);
  SetParamText(ParamRow::BaudRate, cells_[ParamRow::BaudRate]);
  const auto baud = static_cast<std::uint32_t>(ParseLeadingInt(cells_[ParamRow::BaudRate]));
  const StatusText offline{StatusPart::Link, Text(kLinkDownText), kRed};

  if (connectCaption_ != kConnectCaption) {
    connectCaption_ = Text(kConnectCaption);
    result.status.push_back(offline);
    CloseCom();
    link_.SetConnected(false);
    result.mainTimers = TimerAction::Stop;
    return result;
  }
  if (IsOpenCom() != 0) {
    result.ok = false;
    result.failure = "a port is already open";
    return result;
  }
  PortOpenFailure openFailure;
  if (!OpenDrivePort(cells_[ParamRow::Port], baud, &openFailure)) {
    result.ok = false;
    result.failure = "cannot open port '" + cells_[ParamRow::Port] + "' at " +
                     cells_[ParamRow::BaudRate] + " baud: " + openFailure.detail;
    result.status.push_back({StatusPart::Message, Text(kOpenPortFailedText), kLightGrey});
    result.status.push_back(offline);
    result.openProblem = openFailure.problem;
    connectCaption_ = Text(kConnectCaption);
    link_.SetConnected(false);
    return result;
  }
  link_.LineOpened();
  if (!Detect(result)) {
    result.status.push_back({StatusPart::Message, Text(kDriveSilentText), kLightGrey});
    result.status.push_back(offline);
    connectCaption_ = Text(kConnectCaption);
    CloseCom();
    link_.SetConnected(false);
    return result;
  }
  result.status.push_back({StatusPart::Link, Text(kLinkUpText), kGreen});
  result.status.push_back({StatusPart::Message, Text(kConnectedToDriveText), kLightGrey});
  connectCaption_ = Text(kDisconnectCaption);

  const auto runMode = link_.ReadPair(link_.DriveAddressByte(), reg::kRunMode, reg::kRunMode);
  if (!runMode) {
    result.ok = false;
    result.failure = NoAnswerReading(reg::kRunMode, reg::kRunMode);
    return result;
  }
  result.status.push_back(
      {StatusPart::RunMode, Text(OptionText(kRunModeOptions, runMode->first)), kLightGrey});

  ParamActionResult read = ReadOnce();
  result.ok = read.ok;
  result.failure = std::move(read.failure);
  result.status.insert(result.status.end(), read.status.begin(), read.status.end());
  result.changedRows.insert(result.changedRows.end(), read.changedRows.begin(),
                            read.changedRows.end());
  result.redrawGrid = read.redrawGrid;
  link_.SetConnected(true);
  result.mainTimers = TimerAction::Start;
  return result;
}

ParamActionResult ParamTableModel::PortLost() {
  ParamActionResult result;
  if (!link_.PortLost()) return result;
  CloseCom();
  link_.SetConnected(false);
  connectCaption_ = Text(kConnectCaption);
  result.ok = false;
  result.failure = "the port failed";
  result.status.push_back({StatusPart::Link, Text(kLinkDownText), kRed});
  return result;
}

ParamActionResult ParamTableModel::ReadOnce() {
  ParamActionResult result;
  if (!Detect(result)) return result;
  const std::uint8_t address = link_.DriveAddressByte();
  auto read = [&](std::uint16_t a, std::uint16_t b) {
    auto values = link_.ReadPair(address, a, b);
    if (!values) {
      result.ok = false;
      result.failure = NoAnswerReading(a, b);
    }
    return values;
  };

  auto v = read(reg::kBaudRateIndex, reg::kOperationMode);
  if (!v) return result;
  SetRow(result, ParamRow::BaudRate, Text(OptionText(kBaudRateOptions, v->first)));
  SetRow(result, ParamRow::OperationMode, Text(OptionText(kOperationModeOptions, v->second)));

  if (!(v = read(reg::kControlMode, reg::kPlanningMode))) return result;
  SetRow(result, ParamRow::ControlMode, Text(OptionText(kControlModeOptions, v->first)));
  SetRow(result, ParamRow::PlanningMode, Text(OptionText(kPlanningModeOptions, v->second)));

  if (!(v = read(reg::kQlxPeriod, reg::kQueueAlarmLimit))) return result;
  SetRow(result, ParamRow::QlxPeriod, Unsigned(v->first));
  SetRow(result, ParamRow::AlarmLimit, Unsigned(v->second));

  if (!(v = read(reg::kRunMode, reg::kStartStop))) return result;
  const std::string runMode = Text(OptionText(kRunModeOptions, v->first));
  SetRow(result, ParamRow::RunMode, runMode);
  result.status.push_back({StatusPart::RunMode, runMode, kLightGrey});
  SetRow(result, ParamRow::StartStop, Text(OptionText(kStartStopOptions, v->second)));

  if (!(v = read(reg::kSineAmplitudeHigh, reg::kSineAmplitudeLow))) return result;
  SetRow(result, ParamRow::SineAmplitude, std::to_string(JoinWords(v->first, v->second)));

  if (!(v = read(reg::kSinePeriod, reg::kRunCount))) return result;
  SetRow(result, ParamRow::SinePeriod, Unsigned(v->first));
  SetRow(result, ParamRow::RunCount, Unsigned(v->second));

  if (!(v = read(reg::kFlashRunInterval, reg::kQueueTail))) return result;
  SetRow(result, ParamRow::FlashRunInterval, Unsigned(v->first));
  SetRow(result, ParamRow::QueueTail, Unsigned(v->second));

  if (!(v = read(reg::kQueueState, reg::kQueueState))) return result;
  SetRow(result, ParamRow::QueueState, Text(OptionText(kParamQueueStateOptions, v->first)));
  result.redrawGrid = true;

  if (!(v = read(reg::kEnableState, reg::kEnablePartner))) return result;
  SetEnabled(v->first != 0);

  if (!(v = read(reg::kFilter, reg::kFilterPartner))) return result;
  SetRow(result, ParamRow::Filter, Unsigned(v->first));
  return result;
}

std::optional<int> ParamTableModel::RefusedRow() const {
  for (int row = kFirstParamRow; row <= kLastParamRow; ++row) {
    if (!CellTextAccepted(row, cells_[static_cast<std::size_t>(row)])) return row;
  }
  return std::nullopt;
}

ParamActionResult ParamTableModel::Update() {
  ParamActionResult result;
  if (const auto row = RefusedRow()) {
    const ParamRowInfo& info = ParamRowInfoFor(*row);
    result.ok = false;
    result.refusedRow = *row;
    result.failure = std::string(info.key) + " '" + cells_[static_cast<std::size_t>(*row)] + "' " +
                     (info.kind == ParamCellKind::Options
                          ? std::string("is not one of its choices")
                          : "is not a whole number from " + std::to_string(info.low) + " to " +
                                std::to_string(info.high)) +
                     "; nothing was written";
    return result;
  }
  link_.SetDriveAddress(*ParseDriveAddress(cells_[ParamRow::DriveAddress]));
  if (!Detect(result)) return result;
  for (int row = kFirstParamRow; row <= kLastParamRow; ++row) {
    SetParamText(row, cells_[static_cast<std::size_t>(row)]);
  }
  const std::uint8_t address = link_.DriveAddressByte();
  auto write = [&](std::uint16_t reg, std::uint16_t value) {
    if (link_.WriteRegister(address, reg, value)) return true;
    result.ok = false;
    result.failure = "register " + std::to_string(reg) + " not written (no answer or wrong echo)";
    return false;
  };
  auto index = [&](int row, OptionList list) { return OptionIndex(list, cells_[row]); };
  // Every cell passed RefusedRow: the decimal rows hold whole numbers in their ranges.
  auto whole = [&](int row) {
    return *ParseWholeNumber(TrimBlanks(cells_[static_cast<std::size_t>(row)]));
  };
  auto decimal = [&](int row) { return static_cast<std::uint16_t>(whole(row)); };

  if (!write(reg::kBaudRateIndex, index(ParamRow::BaudRate, kBaudRateOptions))) return result;
  if (!write(reg::kOperationMode, index(ParamRow::OperationMode, kOperationModeOptions)))
    return result;
  if (!write(reg::kControlMode, index(ParamRow::ControlMode, kControlModeOptions))) return result;
  if (!write(reg::kPlanningMode, index(ParamRow::PlanningMode, kPlanningModeOptions)))
    return result;
  if (!write(reg::kQlxPeriod, decimal(ParamRow::QlxPeriod))) return result;
  if (!write(reg::kQueueAlarmLimit, decimal(ParamRow::AlarmLimit))) return result;

  result.status.push_back({StatusPart::RunMode, cells_[ParamRow::RunMode], kLightGrey});
  if (!write(reg::kRunMode, index(ParamRow::RunMode, kRunModeOptions))) return result;
  if (!write(reg::kStartStop, index(ParamRow::StartStop, kStartStopOptions))) return result;

  const WordPair amplitude = SplitWords(static_cast<std::int32_t>(whole(ParamRow::SineAmplitude)));
  if (!write(reg::kSineAmplitudeHigh, amplitude.high)) return result;
  if (!write(reg::kSineAmplitudeLow, amplitude.low)) return result;

  if (!write(reg::kSinePeriod, decimal(ParamRow::SinePeriod))) return result;
  if (!write(reg::kRunCount, decimal(ParamRow::RunCount))) return result;
  if (!write(reg::kFlashRunInterval, decimal(ParamRow::FlashRunInterval))) return result;
  write(reg::kFilter, decimal(ParamRow::Filter));
  return result;
}

ParamActionResult ParamTableModel::PressEnable() {
  return enableCaption_ == kEnableCaption ? Enable() : Release();
}

ParamActionResult ParamTableModel::Enable() { return SwitchMotor(true); }

ParamActionResult ParamTableModel::Release() { return SwitchMotor(false); }

ParamActionResult ParamTableModel::SwitchMotor(bool enable) {
  ParamActionResult result;
  if (!Detect(result)) return result;
  // The outcome does not change what is shown: the main window's link timer corrects it from
  // register 40.
  if (!link_.SendCommand(link_.DriveAddressByte(),
                         enable ? code::kMotorEnable : code::kMotorRelease)) {
    result.ok = false;
    result.failure =
        std::string("the drive did not answer the ") + (enable ? "enable" : "release") + " command";
  }
  result.status.push_back(
      {StatusPart::Enable, Text(enable ? kEnabledText : kReleasedText), enable ? kGreen : kRed});
  SetEnabled(enable);
  return result;
}

ParamActionResult ParamTableModel::ClearFault() {
  ParamActionResult result;
  if (!Detect(result)) return result;
  if (!link_.WriteRegister(link_.DriveAddressByte(), reg::kClearFault, 1)) {
    result.ok = false;
    result.failure = "register 52 not written (no answer or wrong echo)";
  }
  result.status.push_back({StatusPart::Message, Text(kClearFaultCaption), kLightGrey});
  return result;
}

ParamActionResult ParamTableModel::SaveToFlash() {
  ParamActionResult result;
  if (!Detect(result)) return result;
  if (!link_.SendCommand(link_.DriveAddressByte(), code::kSaveToFlash)) {
    result.ok = false;
    result.failure = "the drive did not confirm the save to flash";
  }
  return result;
}

}  // namespace qlx
