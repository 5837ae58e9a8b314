/*
 * Keeps one text per table row and carries out the parameter window's drive operations on them
 * over a DriveLink. Most operations first probe the drive with Detect, then read or write
 * registers in a fixed order and report through a ParamActionResult. ReadOnce turns register
 * values into cell texts, and Update turns cell texts back into register values in the same order.
 * The cells, the session's ParamTexts and driveAddress_ are shared state: Update takes the station
 * from the address cell, and Connect and Update copy cells into the texts.
 */
#include "console/comm/param_table.h"

#include <kolvane.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "common/protocol/drive_protocol.h"
#include "console/comm/decimal_text.h"
#include "console/comm/drive_link.h"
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

ParamTable::ParamTable(DriveLink& link, ParamTexts& texts, std::int32_t driveAddress,
                       std::vector<std::string> portList)
    : link_(link), texts_(texts), driveAddress_(driveAddress), portList_(std::move(portList)) {
  // Cells start from the kept texts; the address cell is then replaced by driveAddress_, so it
  // names the station actually used.
  for (int row = kFirstParamRow; row <= kLastParamRow; ++row) {
    cells_[static_cast<std::size_t>(row)] = texts_.Text(row);
  }
  cells_[param_row::kDriveAddress] = std::to_string(driveAddress_);
}

const std::string& ParamTable::Cell(int row) const {
  // Out-of-range rows get a reference to a static empty string, so callers can compare without
  // checking the row first.
  static const std::string kEmpty;
  if (row < 0 || row >= kParamTableRows) return kEmpty;
  return cells_[static_cast<std::size_t>(row)];
}

void ParamTable::SetCell(int row, std::string text) {
  // Row 0 (the header) and rows past 17 are ignored without any error.
  if (row < kFirstParamRow || row > kLastParamRow) return;
  cells_[static_cast<std::size_t>(row)] = std::move(text);
}

void ParamTable::SetRow(ParamActionResult& result, int row, std::string text) {
  // No bounds check here: every caller passes a param_row constant. Each call lists the row in
  // changedRows.
  cells_[static_cast<std::size_t>(row)] = std::move(text);
  result.changedRows.push_back(row);
}

bool ParamTable::Detect(ParamActionResult& result) {
  // A probe answered in a check mode sets driveAnswered; a silent drive turns the result into a
  // failure with the address in its text.
  if (link_.DetectCheckMode(Station())) {
    result.driveAnswered = true;
    return true;
  }
  result.ok = false;
  result.failure =
      "drive " + std::to_string(driveAddress_) + " does not answer a probe in either check mode";
  return false;
}

ParamActionResult ParamTable::Connect() {
  ParamActionResult result;
  const std::string& baudCell = cells_[param_row::kBaudRate];
  // A blank baud cell is set to 115200 and listed as changed, so the cell shows the rate used.
  if (std::all_of(baudCell.begin(), baudCell.end(), IsBlank)) {
    SetRow(result, param_row::kBaudRate, Text(kDefaultBaudText));
  }
  // Port and baud texts are kept before the open, so the session has them even when the open
  // fails.
  texts_.Set(param_row::kPort, cells_[param_row::kPort]);
  texts_.Set(param_row::kBaudRate, cells_[param_row::kBaudRate]);
  // ParseLeadingInt reads the number at the cell's start, for example 115200 from "115200".
  const auto baud = static_cast<std::uint32_t>(ParseLeadingInt(cells_[param_row::kBaudRate]));

  // No second port is opened while IsOpenCom reports one open.
  if (IsOpenCom() != 0) {
    result.ok = false;
    result.failure = "a port is already open";
    return result;
  }
  PortOpenFailure openFailure;
  if (!OpenDrivePort(cells_[param_row::kPort], baud, &openFailure)) {
    result.ok = false;
    result.failure = "cannot open port '" + cells_[param_row::kPort] + "' at " +
                     cells_[param_row::kBaudRate] + " baud: " + openFailure.detail;
    result.openProblem = openFailure.problem;
    result.link = LinkChange::OpenFailed;
    return result;
  }
  link_.LineOpened();
  // A drive that answers no probe leaves the port closed again, so the next connect starts from a
  // closed line.
  if (!Detect(result)) {
    CloseCom();
    result.link = LinkChange::DriveSilent;
    return result;
  }
  result.link = LinkChange::Opened;

  // The run mode is read on its own first, one register given as both ends of the pair, so the
  // result carries it even if ReadOnce stops early. ReadOnce's run mode replaces it when ReadOnce
  // gets that far.
  const auto runMode = link_.ReadPair(Station(), reg::kRunMode, reg::kRunMode);
  if (!runMode) {
    result.ok = false;
    result.failure = NoAnswerReading(reg::kRunMode, reg::kRunMode);
    return result;
  }
  result.runModeText = Text(OptionText(kRunModeOptions, runMode->first));

  ParamActionResult read = ReadOnce();
  // The connect's ok and failure come from ReadOnce; reachedEnd is set once ReadOnce has run,
  // whatever it returned.
  result.ok = read.ok;
  result.failure = std::move(read.failure);
  result.changedRows.insert(result.changedRows.end(), read.changedRows.begin(),
                            read.changedRows.end());
  result.redrawGrid = read.redrawGrid;
  if (read.runModeText) result.runModeText = read.runModeText;
  result.motorEnabled = read.motorEnabled;
  result.reachedEnd = true;
  return result;
}

ParamActionResult ParamTable::Disconnect() {
  ParamActionResult result;
  CloseCom();
  result.link = LinkChange::Closed;
  return result;
}

ParamActionResult ParamTable::PortLost() {
  ParamActionResult result;
  // When the link reports no lost port, nothing is done and the result stays ok with
  // LinkChange::None.
  if (!link_.PortLost()) return result;
  CloseCom();
  result.ok = false;
  result.failure = "the port failed";
  result.link = LinkChange::Closed;
  return result;
}

ParamActionResult ParamTable::ReadOnce() {
  ParamActionResult result;
  if (!Detect(result)) return result;
  const std::uint8_t address = Station();
  // Each read fetches two registers. A missing answer marks the result failed and the caller
  // returns, so rows read before it keep their new texts and later rows their old ones.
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
  // A register value past an option list shows that list's first entry (OptionText).
  SetRow(result, param_row::kBaudRate, Text(OptionText(kBaudRateOptions, v->first)));
  SetRow(result, param_row::kOperationMode, Text(OptionText(kOperationModeOptions, v->second)));

  if (!(v = read(reg::kControlMode, reg::kPlanningMode))) return result;
  SetRow(result, param_row::kControlMode, Text(OptionText(kControlModeOptions, v->first)));
  SetRow(result, param_row::kPlanningMode, Text(OptionText(kPlanningModeOptions, v->second)));

  if (!(v = read(reg::kQlxPeriod, reg::kQueueAlarmLimit))) return result;
  SetRow(result, param_row::kQlxPeriod, Unsigned(v->first));
  SetRow(result, param_row::kAlarmLimit, Unsigned(v->second));

  if (!(v = read(reg::kRunMode, reg::kStartStop))) return result;
  const std::string runMode = Text(OptionText(kRunModeOptions, v->first));
  SetRow(result, param_row::kRunMode, runMode);
  // The run mode is also reported in runModeText.
  result.runModeText = runMode;
  SetRow(result, param_row::kStartStop, Text(OptionText(kStartStopOptions, v->second)));

  if (!(v = read(reg::kSineAmplitudeHigh, reg::kSineAmplitudeLow))) return result;
  // JoinWords combines the high and low registers, in that order, into the amplitude's value.
  SetRow(result, param_row::kSineAmplitude, std::to_string(JoinWords(v->first, v->second)));

  if (!(v = read(reg::kSinePeriod, reg::kRunCount))) return result;
  SetRow(result, param_row::kSinePeriod, Unsigned(v->first));
  SetRow(result, param_row::kRunCount, Unsigned(v->second));

  if (!(v = read(reg::kFlashRunInterval, reg::kQueueTail))) return result;
  SetRow(result, param_row::kFlashRunInterval, Unsigned(v->first));
  SetRow(result, param_row::kQueueTail, Unsigned(v->second));

  if (!(v = read(reg::kQueueState, reg::kQueueState))) return result;
  SetRow(result, param_row::kQueueState, Text(OptionText(kParamQueueStateOptions, v->first)));
  // redrawGrid is set only once the queue state has been read; the enable and filter reads after
  // it do not touch it.
  result.redrawGrid = true;

  if (!(v = read(reg::kEnableState, reg::kEnablePartner))) return result;
  // Only the first register of the enable and filter pairs is used; a nonzero enable register
  // means enabled.
  result.motorEnabled = v->first != 0;

  if (!(v = read(reg::kFilter, reg::kFilterPartner))) return result;
  SetRow(result, param_row::kFilter, Unsigned(v->first));
  return result;
}

std::optional<int> ParamTable::RefusedRow() const {
  // Rows are checked from 1 to 17, so the lowest refused row is the one reported.
  for (int row = kFirstParamRow; row <= kLastParamRow; ++row) {
    if (!CellTextAccepted(row, cells_[static_cast<std::size_t>(row)])) return row;
  }
  return std::nullopt;
}

ParamActionResult ParamTable::Update() {
  ParamActionResult result;
  // Validation runs before any probe or write. Period "70000" fails with "period '70000' is not a
  // whole number from 0 to 65535; nothing was written".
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
  // The accepted address cell becomes the station for the probe and every write below; no register
  // write here carries it.
  driveAddress_ = *ParseDriveAddress(cells_[param_row::kDriveAddress]);
  if (!Detect(result)) return result;
  for (int row = kFirstParamRow; row <= kLastParamRow; ++row) {
    // The session's texts take all cells once the drive answered, before any register write, so a
    // failed write leaves them holding the attempted values.
    texts_.Set(row, cells_[static_cast<std::size_t>(row)]);
  }
  const std::uint8_t address = Station();
  auto write = [&](std::uint16_t reg, std::uint16_t value) {
    if (link_.WriteRegister(address, reg, value)) return true;
    result.ok = false;
    result.failure = "register " + std::to_string(reg) + " not written (no answer or wrong echo)";
    return false;
  };
  // After RefusedRow each option cell matches an entry, so the index lies within its list.
  auto index = [&](int row, OptionList list) { return OptionIndex(list, cells_[row]); };
  // Every cell passed RefusedRow: the decimal rows hold whole numbers in their ranges.
  auto whole = [&](int row) {
    return *ParseWholeNumber(TrimBlanks(cells_[static_cast<std::size_t>(row)]));
  };
  // The decimal rows passed here range from 0 to 65535, so the cast to 16 bits keeps the value.
  auto decimal = [&](int row) { return static_cast<std::uint16_t>(whole(row)); };

  if (!write(reg::kBaudRateIndex, index(param_row::kBaudRate, kBaudRateOptions))) return result;
  if (!write(reg::kOperationMode, index(param_row::kOperationMode, kOperationModeOptions)))
    return result;
  if (!write(reg::kControlMode, index(param_row::kControlMode, kControlModeOptions))) return result;
  if (!write(reg::kPlanningMode, index(param_row::kPlanningMode, kPlanningModeOptions)))
    return result;
  if (!write(reg::kQlxPeriod, decimal(param_row::kQlxPeriod))) return result;
  if (!write(reg::kQueueAlarmLimit, decimal(param_row::kAlarmLimit))) return result;

  // runModeText names the run mode being written, set before that write is tried.
  result.runModeText = cells_[param_row::kRunMode];
  if (!write(reg::kRunMode, index(param_row::kRunMode, kRunModeOptions))) return result;
  if (!write(reg::kStartStop, index(param_row::kStartStop, kStartStopOptions))) return result;

  // The amplitude is split into two words and written high then low, the order ReadOnce reads
  // them.
  const WordPair amplitude =
      SplitWords(static_cast<std::int32_t>(whole(param_row::kSineAmplitude)));
  if (!write(reg::kSineAmplitudeHigh, amplitude.high)) return result;
  if (!write(reg::kSineAmplitudeLow, amplitude.low)) return result;

  if (!write(reg::kSinePeriod, decimal(param_row::kSinePeriod))) return result;
  if (!write(reg::kRunCount, decimal(param_row::kRunCount))) return result;
  if (!write(reg::kFlashRunInterval, decimal(param_row::kFlashRunInterval))) return result;
  // The filter write comes last; write records a failure in result, which is returned either way.
  write(reg::kFilter, decimal(param_row::kFilter));
  return result;
}

ParamActionResult ParamTable::Enable() { return SwitchMotor(true); }

ParamActionResult ParamTable::Release() { return SwitchMotor(false); }

ParamActionResult ParamTable::SwitchMotor(bool enable) {
  ParamActionResult result;
  if (!Detect(result)) return result;
  // The outcome does not change what is shown: the main window's link timer corrects it from
  // register 40.
  if (!link_.SendCommand(Station(), enable ? code::kMotorEnable : code::kMotorRelease)) {
    result.ok = false;
    result.failure =
        std::string("the drive did not answer the ") + (enable ? "enable" : "release") + " command";
  }
  // motorEnabled reports the requested state even when the command went unanswered.
  result.motorEnabled = enable;
  return result;
}

ParamActionResult ParamTable::ClearFault() {
  ParamActionResult result;
  if (!Detect(result)) return result;
  // Writes 1 to the clear-fault register; no answer or a wrong echo fails the result.
  if (!link_.WriteRegister(Station(), reg::kClearFault, 1)) {
    result.ok = false;
    result.failure = "register 52 not written (no answer or wrong echo)";
  }
  return result;
}

ParamActionResult ParamTable::SaveToFlash() {
  ParamActionResult result;
  if (!Detect(result)) return result;
  // A single command; the result says only whether the drive confirmed it.
  if (!link_.SendCommand(Station(), code::kSaveToFlash)) {
    result.ok = false;
    result.failure = "the drive did not confirm the save to flash";
  }
  return result;
}

}  // namespace qlx
