// The console's program icon, drawn rather than loaded so the program needs no resource files.
#pragma once

#include <QIcon>

namespace qlx::ui {

QIcon QlxProgramIcon();

// The icon at one size in pixels; the installed icon files are drawn from it too.
QPixmap DrawQlxProgramIcon(int size);

}  // namespace qlx::ui
