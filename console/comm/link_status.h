// The main window's 200 ms link and enable check: probe the drive, then read its enable state.
#pragma once

#include <vector>

#include "console/comm/drive_link.h"
#include "console/comm/status_text.h"

namespace qlx {

// Status-bar changes in order: part 1 "连接" green or "断开" red; when the drive answered and
// registers 40/41 were read, part 3 "使能" green or "释放" red (and the link's enable state
// follows).
std::vector<StatusText> RefreshLinkAndEnableState(DriveLink& link);

}  // namespace qlx
