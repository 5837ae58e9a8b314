// The programs' icons, drawn rather than loaded so the programs need no resource files.
#pragma once

#include <QIcon>

namespace qlx::ui {

enum class Program { Qlx, Plotwick };

QIcon ProgramIcon(Program program);

// The icon at one size in pixels; the installed icon files are drawn from it too.
QPixmap DrawProgramIcon(Program program, int size);

}  // namespace qlx::ui
