#include "console/axes/axis_feed.h"

#include <QFile>

#include "console/ui/qt_text.h"

namespace qlx::axes {

void LoadSpeedPositionFromDialog(const ui::DialogHooks& hooks, QWidget* parent,
                                 SpeedPositionData& data) {
  const QString path = hooks.askOpenFile(parent, ui::WindowText(kSpeedPositionFilter));
  if (path.isEmpty()) return;
  ReadSpeedPositionFile(QFile::encodeName(path).toStdString(), data);
}

void LoadAxisFromDialog(const ui::DialogHooks& hooks, QWidget* parent, ui::StreamFeed& feed,
                        int axis) {
  SpeedPositionData data = feed.Data(axis);
  LoadSpeedPositionFromDialog(hooks, parent, data);
  feed.SetData(axis, data);
}

}  // namespace qlx::axes
