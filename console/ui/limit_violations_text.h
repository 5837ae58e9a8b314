// The violations of qlxctl check's limits in the windows' words: what a loaded trajectory asks of
// the drive beyond what it takes, each with its points and file lines.
#pragma once

#include <QString>

#include "console/analysis/trajectory_limits.h"

namespace qlx::ui {

// One line a violation, at most `most` of them and a line saying how many more there are; an
// empty text when there is none.
QString LimitViolationsText(const analysis::LimitReport& report, int most = 8);

}  // namespace qlx::ui
