/*
 * Loads speed-position files chosen through the injected dialog hooks. One loader reads into the
 * caller's data and reports problems through the hooks. The other copies an axis's data out of the
 * feed, loads into that copy and stores it back.
 */
#include "console/axes/axis_feed.h"

#include <QFile>
#include <QFileInfo>

#include "console/ui/qt_text.h"
#include "console/ui/trajectory_read_note.h"

namespace qlx::axes {

void LoadSpeedPositionFromDialog(const ui::DialogHooks& hooks, QWidget* parent,
                                 SpeedPositionData& data) {
  const QString path = hooks.askOpenFile(parent, ui::WindowText(kSpeedPositionFilter));
  if (path.isEmpty()) return;
  SpeedPositionReadReport report;
  ReadSpeedPositionFile(QFile::encodeName(path).toStdString(), data, &report);
  const QString note = ui::TrajectoryReadNote(QFileInfo(path).fileName(), report);
  // A missing showMessage hook drops the note silently.
  if (!note.isEmpty() && hooks.showMessage) hooks.showMessage(parent, note);
}

void LoadAxisFromDialog(const ui::DialogHooks& hooks, QWidget* parent, ui::StreamFeed& feed,
                        int axis) {
  // The axis's data is written back even when the dialog was cancelled, in which case it is
  // unchanged.
  SpeedPositionData data = feed.Data(axis);
  LoadSpeedPositionFromDialog(hooks, parent, data);
  feed.SetData(axis, data);
}

}  // namespace qlx::axes
