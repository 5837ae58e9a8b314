#include "axis_feed.h"

#include <QFile>

#include "window_hooks.h"

namespace qlx::axes {

void AxisFeed::LoadFromDialog(QWidget* parent) {
  const QString path = AskSpeedPositionFile(parent);
  if (path.isEmpty()) return;
  ReadSpeedPositionFile(QFile::encodeName(path).toStdString(), data);
}

void AxisFeed::Step(bool streaming) {
  feeder.streaming = streaming;
  FeedStep(station, data, feeder);
}

}  // namespace qlx::axes
