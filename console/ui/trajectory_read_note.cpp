/*
 * Turns a speed-position read report into the one note a window shows. A file too large to read
 * comes first, then lines that were not numbers, else nothing.
 */
#include "console/ui/trajectory_read_note.h"

#include <QCoreApplication>

#include "common/file_limits.h"

namespace qlx::ui {

QString TrajectoryReadNote(const QString& fileName, const SpeedPositionReadReport& report) {
  if (report.tooLarge) {
    return QCoreApplication::translate("TrajectoryReadNote", "%1大于%2 MB，不是轨迹文件，未读取。")
        .arg(fileName)
        .arg(kLargestTrajectoryFileBytes / kBytesPerMegabyte);
  }
  // Not too large and no odd lines gives an empty note, so the window shows nothing.
  if (report.notNumberLines == 0) return {};
  return QCoreApplication::translate("TrajectoryReadNote",
                                     "%1中有不是数字的文本：第%2行（共%"
                                     "3行）。每个值已按其开头的数字读取（没有数字时为0）。")
      .arg(fileName, QString::fromStdString(ListedNotNumberLines(report)))
      .arg(report.notNumberLines);
}

}  // namespace qlx::ui
