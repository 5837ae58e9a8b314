#include "link_status.h"

#include "drive_codes.h"

namespace qlx {

std::vector<StatusText> RefreshLinkAndEnableState(DriveLink& link) {
  if (!link.ProbeDrive()) return {{StatusPart::Link, "断开", kRed}};
  std::vector<StatusText> status{{StatusPart::Link, "连接", kGreen}};
  const auto enable = link.ReadPair(link.DriveAddressByte(), Reg::EnableState, Reg::EnablePartner);
  if (!enable) return status;
  link.SetMotorEnabled(enable->first != 0);
  status.push_back(link.MotorEnabled() ? StatusText{StatusPart::Enable, "使能", kGreen}
                                       : StatusText{StatusPart::Enable, "释放", kRed});
  return status;
}

}  // namespace qlx
