// The main window's 200 ms link and enable check: probe the drive, then read its enable state.
#pragma once

#include <optional>
#include <vector>

#include "console/comm/drive_link.h"
#include "console/comm/status_text.h"

namespace qlx {

struct LinkAndEnableState {
  // Status-bar changes in order: part 1 "连接" green or "断开" red; when the drive answered and
  // registers 40/41 were read, part 3 "使能" green or "释放" red.
  std::vector<StatusText> status;
  std::optional<bool> motorEnabled;  // when registers 40/41 were read
  bool portLost = false;             // the port failed under the link
};

LinkAndEnableState RefreshLinkAndEnableState(DriveLink& link, std::uint8_t station);

}  // namespace qlx
