// The console's program icon, drawn rather than loaded so the program needs no resource files.
#pragma once

#include <QIcon>

namespace qlx::ui {

QIcon QlxProgramIcon();

}  // namespace qlx::ui
