#include "axis_feed.h"

#include <QFile>

#include "dialog_hooks.h"

namespace qlx::axes {

void LoadSpeedPositionFromDialog(QWidget* parent, SpeedPositionData& data) {
  const QString path = ui::AskOpenFileName(parent, QString::fromUtf8(kSpeedPositionFilter));
  if (path.isEmpty()) return;
  ReadSpeedPositionFile(QFile::encodeName(path).toStdString(), data);
}

void AxisFeed::LoadFromDialog(QWidget* parent) { LoadSpeedPositionFromDialog(parent, data); }

void AxisFeed::Step(bool streaming) {
  feeder.streaming = streaming;
  FeedStep(station, data, feeder);
}

}  // namespace qlx::axes
