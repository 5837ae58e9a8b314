// Test helper: the console's side of the line, opened on a peer's pseudo-terminal with the
// process-wide link state back at its start values.
#pragma once

#include <kolvane.h>

#include <string>

#include "link_state.h"

namespace qlx::test {

inline void ResetLinkState() {
  CheckMode = 0;
  DriveAddress = 1;
  QueueWriteMode = 1;
  LinkConnected = false;
  MotorEnabled = false;
}

class HostLink {
 public:
  explicit HostLink(const std::string& path, std::uint32_t baud = 115200) {
    static const bool initialised = (InitLib(), true);
    (void)initialised;
    ResetLinkState();
    opened_ = OpenComPath(path.c_str(), baud, 8, 0, 0) == 1;
  }
  ~HostLink() { CloseCom(); }
  HostLink(const HostLink&) = delete;
  HostLink& operator=(const HostLink&) = delete;
  bool Opened() const { return opened_; }

 private:
  bool opened_ = false;
};

}  // namespace qlx::test
