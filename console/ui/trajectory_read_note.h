// What a window tells the user about a speed-position file it read: a file too large to read,
// or lines with text that is not a number (read all the same, as stored files may rely on it).
#pragma once

#include <QString>

#include "console/run/speed_position_file.h"

namespace qlx::ui {

// Empty when there is nothing to say. `fileName` is the file's name as the window shows it.
QString TrajectoryReadNote(const QString& fileName, const SpeedPositionReadReport& report);

}  // namespace qlx::ui
