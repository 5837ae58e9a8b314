// The parameter table's value texts of a session: they outlive the parameter window and are
// saved in the settings file. Rows 1..17; the drive address row is the session's drive address.
// The link thread's jobs and the windows both use them, so each access is locked.
#pragma once

#include <array>
#include <mutex>
#include <string>

#include "console/comm/param_rows.h"

namespace qlx {

class ParamTexts {
 public:
  std::string Text(int row) const;
  void Set(int row, std::string text);

 private:
  mutable std::mutex lock_;
  std::array<std::string, kParamTableRows> texts_;
};

}  // namespace qlx
