#include "axis_feed.h"

#include <QFile>

#include "dialog_hooks.h"
#include "qt_text.h"

namespace qlx::axes {

void LoadSpeedPositionFromDialog(QWidget* parent, SpeedPositionData& data) {
  const QString path = ui::AskOpenFileName(parent, ui::WindowText(kSpeedPositionFilter));
  if (path.isEmpty()) return;
  ReadSpeedPositionFile(QFile::encodeName(path).toStdString(), data);
}

void LoadAxisFromDialog(QWidget* parent, ui::StreamFeed& feed, int axis) {
  SpeedPositionData data = feed.data(axis);
  LoadSpeedPositionFromDialog(parent, data);
  feed.setData(axis, data);
}

}  // namespace qlx::axes
