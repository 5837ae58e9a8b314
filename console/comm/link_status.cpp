#include "console/comm/link_status.h"

#include "common/protocol/drive_protocol.h"

namespace qlx {

std::vector<StatusText> RefreshLinkAndEnableState(DriveLink& link) {
  if (!link.ProbeDrive()) return {{StatusPart::Link, std::string(kLinkDownText), kRed}};
  std::vector<StatusText> status{{StatusPart::Link, std::string(kLinkUpText), kGreen}};
  const auto enable =
      link.ReadPair(link.DriveAddressByte(), reg::kEnableState, reg::kEnablePartner);
  if (!enable) return status;
  link.SetMotorEnabled(enable->first != 0);
  status.push_back(link.MotorEnabled()
                       ? StatusText{StatusPart::Enable, std::string(kEnabledText), kGreen}
                       : StatusText{StatusPart::Enable, std::string(kReleasedText), kRed});
  return status;
}

}  // namespace qlx
