// The parameter table's value texts kept for the whole run (they outlive the window and are
// saved in the settings file). Rows 1..17; the drive address row is kept in DriveAddress instead.
#pragma once

#include <string>

namespace qlx {

std::string ParamText(int row);
void SetParamText(int row, std::string text);

}  // namespace qlx
