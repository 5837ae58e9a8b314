// Test helper: the console's side of the line, opened on a peer's pseudo-terminal, with a link
// of the test's own (the console's state at its start values).
#pragma once

#include <kolvane.h>

#include <string>

#include "console/comm/drive_link.h"

namespace qlx::test {

class HostLink {
 public:
  explicit HostLink(const std::string& path, std::uint32_t baud = 115200) {
    static const bool kInitialised = (InitLib(), true);
    (void)kInitialised;
    opened_ = OpenComPath(path.c_str(), baud, 8, 0, 0) == 1;
    link_.LineOpened();
  }
  ~HostLink() { CloseCom(); }
  HostLink(const HostLink&) = delete;
  HostLink& operator=(const HostLink&) = delete;
  bool Opened() const { return opened_; }
  DriveLink& Link() { return link_; }

 private:
  DriveLink link_;
  bool opened_ = false;
};

}  // namespace qlx::test
