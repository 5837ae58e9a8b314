// The parameter table without its window: the value texts it shows and the drive operations
// behind its buttons. Each operation returns what it did and learned (ParamActionResult); what
// a window makes of that (captions, status texts, timers) is the window's own
// (console/params/param_presenter.h). Operations run on the link thread; the window reads the
// cells only between them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/comm/drive_link.h"
#include "console/comm/param_rows.h"
#include "console/comm/param_texts.h"
#include "console/comm/port_name.h"

namespace qlx {

// The line's rate when the baud cell is empty: the drives' and the simulator's default.
inline constexpr std::string_view kDefaultBaudText = "115200";

// What a connect did with the line.
enum class LinkChange {
  None,
  Opened,       // the port opened and the drive answered a probe
  OpenFailed,   // the port would not open
  DriveSilent,  // the port opened, the drive answered no probe: the port is closed again
  Closed,       // disconnected, or the port failed under the link
};

struct ParamActionResult {
  bool ok = true;                // every exchange the action needed was answered
  std::string failure;           // one line for a person when !ok
  std::vector<int> changedRows;  // value cells that got new texts
  bool redrawGrid = false;
  // "更新参数" wrote nothing: this row's text is not one the row takes.
  std::optional<int> refusedRow;
  // The port would not open, and the system says why.
  PortOpenProblem openProblem = PortOpenProblem::Other;
  // What the action did with the line and learned of the drive.
  LinkChange link = LinkChange::None;
  bool driveAnswered = false;              // the drive answered the action's probe
  std::optional<bool> motorEnabled;        // the enable state the action set or read
  std::optional<std::string> runModeText;  // the run mode the action read or is writing
  bool reachedEnd = false;                 // a connect read the run mode and everything else
};

class ParamTable {
 public:
  // Fills the value cells from the session's kept texts and `driveAddress`. Every operation
  // works on `link`; the texts are updated as the table reads and writes them.
  ParamTable(DriveLink& link, ParamTexts& texts, std::int32_t driveAddress,
             std::vector<std::string> portList = {});

  DriveLink& Link() const { return link_; }

  const std::vector<std::string>& PortList() const { return portList_; }
  const std::string& Cell(int row) const;
  void SetCell(int row, std::string text);
  // The station the table talks to: its address cell as the last update applied it.
  std::int32_t DriveAddress() const { return driveAddress_; }
  std::uint8_t Station() const { return static_cast<std::uint8_t>(driveAddress_ & 0xFF); }
  // The station to talk to from now on, as the session has it (the address cell stays).
  void UseDriveAddress(std::int32_t address) { driveAddress_ = address; }

  // Opens the port of row 1 at the baud rate of row 2 (115200 when the cell is empty, which then
  // shows it), finds the check mode, reads the run mode and everything else.
  ParamActionResult Connect();
  ParamActionResult Disconnect();
  // The port failed under the link (device unplugged): closes it, so that the next connect opens
  // it afresh.
  ParamActionResult PortLost();
  // "读一次": reads every parameter pair, stopping at the first unanswered one.
  ParamActionResult ReadOnce();
  // "更新参数": writes every parameter from the cells, stopping at the first refused write.
  // Writes nothing at all while a cell holds a text its row does not take (RefusedRow).
  ParamActionResult Update();
  // The first written row whose cell is not an entry of its list or a whole number in its range.
  std::optional<int> RefusedRow() const;
  ParamActionResult Enable();
  ParamActionResult Release();
  ParamActionResult ClearFault();
  ParamActionResult SaveToFlash();

 private:
  bool Detect(ParamActionResult& result);
  ParamActionResult SwitchMotor(bool enable);
  void SetRow(ParamActionResult& result, int row, std::string text);

  DriveLink& link_;
  ParamTexts& texts_;
  std::int32_t driveAddress_;
  std::vector<std::string> portList_;
  std::array<std::string, kParamTableRows> cells_;
};

}  // namespace qlx
