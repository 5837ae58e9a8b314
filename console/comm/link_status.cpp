#include "link_status.h"

#include "drive_codes.h"
#include "drive_commands.h"
#include "drive_transact.h"
#include "link_state.h"

namespace qlx {

std::vector<StatusText> RefreshLinkAndEnableState() {
  if (!ProbeDrive()) return {{StatusPart::Link, "断开", kRed}};
  std::vector<StatusText> status{{StatusPart::Link, "连接", kGreen}};
  const auto enable = ReadPair(DriveAddressByte(), Reg::EnableState, Reg::EnablePartner);
  if (!enable) return status;
  MotorEnabled = enable->first != 0;
  status.push_back(MotorEnabled ? StatusText{StatusPart::Enable, "使能", kGreen}
                                : StatusText{StatusPart::Enable, "释放", kRed});
  return status;
}

}  // namespace qlx
